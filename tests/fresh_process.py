"""Runs test code in a fresh interpreter.

Which module makes the shared type table, which records win and what a dying
proxy prints all depend on what a process has imported, in which order; the
tests that check these run their code in a new interpreter with this
process's environment (sanitizer preloads included).

The child code may call ``load(*names)`` to import native modules in a given
order: "core", "router" and "barcode" load the package's extension modules
without running the package's own imports, "probe" is the test-only runtime
module.  ``report(value)`` hands a JSON value back to the parent.
"""

import importlib.util
import json
import os
import subprocess
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))

PRELUDE = '''
import importlib.util, json, os, sys

_PACKAGE_DIR = importlib.util.find_spec("veltrane").submodule_search_locations[0]
_NATIVE = {"core": "_VeltraneCore", "router": "_VeltraneOrvellaRouter",
           "barcode": "_VeltraneTessilon"}

def load(*names):
    """Imports the named modules in this order; returns the last one."""
    module = None
    for name in names:
        if name == "probe":
            import _veltrane_runtime_test as module
            continue
        full = "veltrane." + _NATIVE[name]
        path = [os.path.join(_PACKAGE_DIR, f) for f in os.listdir(_PACKAGE_DIR)
                if f.startswith(_NATIVE[name] + ".") and f.endswith(".so")][0]
        where = importlib.util.spec_from_file_location(full, path)
        module = importlib.util.module_from_spec(where)
        sys.modules[full] = module
        where.loader.exec_module(module)
    return module

def report(value):
    sys.stdout.flush()
    os.write(1, ("\\n@@" + json.dumps(value) + "\\n").encode())
'''


def _environment():
    """os.environ, with the directories of the package and the probe put first."""
    package = importlib.util.find_spec("veltrane").submodule_search_locations[0]
    probe = importlib.util.find_spec("_veltrane_runtime_test").origin
    paths = [os.path.dirname(package), os.path.dirname(probe), HERE]
    if os.environ.get("PYTHONPATH"):
        paths.append(os.environ["PYTHONPATH"])
    return dict(os.environ, PYTHONPATH=os.pathsep.join(paths))


def run_python(code):
    """Runs the prelude and `code` in a new interpreter; returns its standard
    output.  A failing child fails the calling test with its error output."""
    source = PRELUDE + textwrap.dedent(code)
    child = subprocess.run([sys.executable, "-c", source], capture_output=True, text=True,
                           env=_environment(), cwd=HERE, timeout=300)
    if child.returncode != 0:
        raise AssertionError(f"child exited with {child.returncode}:\n{child.stderr}")
    return child.stdout


def run_report(code):
    """As run_python; returns (the value the child reported, the rest of its output)."""
    out = run_python(code)
    text, marker, value = out.rpartition("\n@@")
    if not marker:
        raise AssertionError(f"child reported nothing; output:\n{out}")
    return json.loads(value), text
