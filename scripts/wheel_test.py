"""The wheel as a user gets it (run by scripts/test-wheel).

Builds the wheel with pip from the checkout (CMake build directory: the one
given), without a package index; checks its name, files, RECORD and metadata;
installs it into a new virtual environment; from a directory outside the
checkout, with no path into the build, imports the package, captures a
fixture, runs the scan example and type-checks a call with mypy; then
uninstalls it and checks that nothing of it is left.
"""

import csv
import email.parser
import hashlib
import base64
import importlib.machinery
import json
import os
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import time
import tomllib
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MODULES = ["_VeltraneCore", "_VeltraneOrvellaRouter", "_VeltraneTessilon", "_construct"]
LIBRARIES = ["VeltraneCorex64", "VeltraneImageProcessingx64", "VeltraneOrvellaRouterx64", "VeltraneTessilonx64"]
FIXTURE = "qr.png"

# What a user's environment may hold that would point into the build, or
# give pip an index or other wheels to look in.
SCRUBBED = ("PYTHONPATH", "PYTHONHOME", "LD_LIBRARY_PATH", "LD_PRELOAD", "VELTRANE_BUILD_DIR")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def environment():
    env = {k: v for k, v in os.environ.items() if k not in SCRUBBED and not k.startswith("PIP_")}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_CACHE_DIR="1")
    return env


def run(command, cwd, expect=0, **env):
    done = subprocess.run([str(c) for c in command], cwd=cwd, env={**environment(), **env},
                          capture_output=True, text=True, timeout=900)
    if expect is not None and done.returncode != expect:
        raise Failure(f"{' '.join(map(str, command))} exited with {done.returncode}:\n"
                      f"{done.stdout}{done.stderr}")
    return done


def expected_tag():
    python = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{python}-{python}{sys.abiflags}-{platform}"


def expected_files(dist_info):
    suffix = importlib.machinery.EXTENSION_SUFFIXES[0]
    files = {f"veltrane/{p.name}" for p in (ROOT / "python" / "veltrane").glob("*.py")}
    files |= {"veltrane/py.typed"}
    files |= {f"veltrane/{m}{suffix}" for m in MODULES}
    files |= {f"veltrane/lib{name}.so" for name in LIBRARIES}
    files |= {f"{dist_info}/{name}" for name in ("METADATA", "WHEEL", "RECORD")}
    return files


def check_wheel(wheel, project):
    version = project["version"]
    tag = expected_tag()
    check(wheel.name == f"veltrane-{version}-{tag}.whl", f"wheel name {wheel.name}")
    from pip._vendor.packaging.tags import sys_tags
    check(tag in {str(t) for t in sys_tags()}, f"{tag} is not a tag this interpreter installs")
    dist_info = f"veltrane-{version}.dist-info"
    with zipfile.ZipFile(wheel) as z:
        names = set(z.namelist())
        expected = expected_files(dist_info)
        check(names == expected, f"the wheel lacks {sorted(expected - names)} and has more: "
                                 f"{sorted(names - expected)}")
        rows = list(csv.reader(z.read(f"{dist_info}/RECORD").decode().splitlines()))
        check(sorted(row[0] for row in rows) == sorted(names), "RECORD does not list the wheel's files")
        for name, digest, size in rows:
            if name.endswith("/RECORD"):
                check(digest == size == "", "RECORD's own row has a hash")
                continue
            data = z.read(name)
            actual = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
            check((digest, size) == (actual, str(len(data))), f"RECORD row of {name}: {digest},{size}")
        metadata = email.parser.Parser().parsestr(z.read(f"{dist_info}/METADATA").decode())
        wheel_file = email.parser.Parser().parsestr(z.read(f"{dist_info}/WHEEL").decode())
    for field, value in (("Name", "veltrane"), ("Version", version),
                         ("Requires-Python", project["requires-python"]),
                         ("Summary", project["description"])):
        check(metadata[field] == value, f"METADATA {field}: {metadata[field]!r}, not {value!r}")
    check(wheel_file["Tag"] == tag and wheel_file["Root-Is-Purelib"] == "false",
          f"WHEEL file:\n{wheel_file}")
    return sorted(names)


PROBE = """
import json, os, sys
import veltrane
from veltrane.router import COrvellaRouter
with open(sys.argv[1], "rb") as f:
    result = COrvellaRouter().capture(f.read())
texts = [item.get_text() for item in result.get_decoded_barcodes_result().get_items()]
with open("/proc/self/maps") as f:
    package = os.path.dirname(veltrane.__file__) + os.sep
    loaded = sorted({line.split()[-1] for line in f if line.split()[-1].startswith(package)})
print(json.dumps({"package": veltrane.__file__, "texts": texts, "loaded": loaded}))
"""

CLIENT = """
from veltrane.router import COrvellaRouter
result = COrvellaRouter().capture("qr.png")
reveal_type(result.get_decoded_barcodes_result())
COrvellaRouter().capture(5)
"""
CLIENT_NOTES = [
    'client.py:4: note: Revealed type is "Union[veltrane.barcode.CDecodedBarcodesResult, None]"',
    'client.py:5: error: Argument 1 to "capture" of "COrvellaRouter" has incompatible type "int"; '
    'expected "Union[str, bytes, CImageData]"  [arg-type]',
]


def site_packages(venv):
    done = run([venv / "bin" / "python", "-c", "import sysconfig; print(sysconfig.get_paths()['platlib'])"], venv)
    return Path(done.stdout.strip())


def tree(directory):
    # Byte code that the venv's own pip writes for itself is not ours.
    return {str(p.relative_to(directory)) for p in directory.rglob("*")
            if not ("__pycache__" in p.parts and "veltrane" not in p.parts)}


def check_installed(venv, elsewhere, fixtures):
    python = venv / "bin" / "python"
    package = site_packages(venv) / "veltrane"
    run([python, "-c", "import veltrane.router"], elsewhere)

    shutil.copy(fixtures / FIXTURE, elsewhere / FIXTURE)
    probe = json.loads(run([python, "-c", PROBE, FIXTURE], elsewhere).stdout)
    with open(fixtures / "fixtures.json") as f:
        texts = [s["text"] for s in json.load(f)["files"][FIXTURE]["symbols"][0]]
    check(probe["texts"] == texts, f"capture of {FIXTURE}: {probe['texts']}, not {texts}")
    check(Path(probe["package"]).parent == package, f"veltrane imported from {probe['package']}")
    wanted = sorted(str(package / f"{m}{importlib.machinery.EXTENSION_SUFFIXES[0]}") for m in MODULES)
    wanted = sorted(wanted + [str(package / f"lib{name}.so") for name in LIBRARIES])
    check(probe["loaded"] == wanted, f"loaded {probe['loaded']}, not {wanted}")

    scan = run([python, ROOT / "examples" / "scan.py", FIXTURE], elsewhere)
    check(scan.stdout.startswith(f"{FIXTURE}: 1 barcode\n") and repr(texts[0]) in scan.stdout,
          f"scan.py {FIXTURE}:\n{scan.stdout}")
    shutil.copy(ROOT / "examples" / "scan.py", elsewhere / "scan.py")
    alone = run([python, "scan.py"], elsewhere, expect=1)
    check("scan.py: no sample image at " in alone.stderr, f"scan.py without an image:\n{alone.stderr}")

    mypy = shutil.which("mypy")
    check(mypy is not None, "mypy is missing (scripts/setup installs it)")
    (elsewhere / "client.py").write_text(CLIENT)
    # PYTHONSAFEPATH: mypy runs a script of its own with the venv's python to
    # find its site-packages; with mypy's folder first on that script's path,
    # mypy's types.py would shadow the standard library's.
    typed = run([mypy, "--python-executable", python, "--no-incremental", "--no-error-summary",
                 "--show-error-codes", "client.py"],
                elsewhere, expect=1, PYTHONSAFEPATH="1")
    check(typed.stdout.splitlines() == CLIENT_NOTES, f"mypy on the installed package:\n{typed.stdout}")


def main(argv):
    if len(argv) != 1:
        print("usage: wheel_test.py BUILD_DIR", file=sys.stderr)
        return 2
    sys.stdout.reconfigure(line_buffering=True)
    build_dir = Path(argv[0]).resolve()
    fixtures = build_dir / "fixtures"
    with open(ROOT / "pyproject.toml", "rb") as f:
        project = tomllib.load(f)["project"]
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="veltrane-wheel-test-") as temp:
        temp = Path(temp)
        dist, venv, elsewhere = temp / "dist", temp / "venv", temp / "elsewhere"
        elsewhere.mkdir()
        try:
            check((fixtures / "fixtures.json").exists(), f"no fixtures in {fixtures}: build it first")
            run([sys.executable, "-m", "pip", "wheel", "--no-deps", "-w", dist,
                 "--config-settings", f"build-dir={build_dir}", ROOT], ROOT)
            wheels = list(dist.glob("*.whl"))
            check(len(wheels) == 1, f"pip wrote {wheels}")
            names = check_wheel(wheels[0], project)
            print(f"wheel test: {wheels[0].name}:")
            for name in names:
                print(f"  {name}")

            run([sys.executable, "-m", "venv", venv], temp)
            before = tree(venv)
            run([venv / "bin" / "python", "-m", "pip", "install", wheels[0]], elsewhere)
            check_installed(venv, elsewhere, fixtures)
            run([venv / "bin" / "python", "-m", "pip", "uninstall", "-y", "veltrane"], elsewhere)
            gone = run([venv / "bin" / "python", "-c", "import veltrane"], elsewhere, expect=1)
            check("No module named 'veltrane'" in gone.stderr, gone.stderr)
            left = tree(venv) - before
            check(not left, f"left after pip uninstall: {sorted(left)}")
        except Failure as exc:
            print(f"wheel test: FAILED: {exc}", file=sys.stderr)
            return 1
    print(f"wheel test: built, installed, captured, type-checked and uninstalled in "
          f"{time.monotonic() - started:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
