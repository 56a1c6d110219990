"""The in-repository build backend: the metadata it writes and the faults of
pyproject.toml it reports, the wheel tag, the wheel file with its RECORD,
and builds of small CMake projects, successful or failing, with the failing
step's own messages in the output."""

import base64
import csv
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "build_backend"))

import veltrane_build as backend  # noqa: E402

PYPROJECT = """\
[project]
name = "My.Package_x"
version = "2.0.1"
description = "A package of tests"
readme = "notes.rst"
requires-python = ">=3.13,<3.14"
"""


def write(directory, files):
    for name, text in files.items():
        path = Path(directory, name)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def sha256(data):
    return "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()


class Case(unittest.TestCase):
    def setUp(self):
        temp = tempfile.TemporaryDirectory()
        self.addCleanup(temp.cleanup)
        self.dir = Path(temp.name)


class MetadataTests(Case):
    def test_metadata_of_a_project(self):
        write(self.dir, {"pyproject.toml": PYPROJECT, "notes.rst": "Notes\n=====\n\nÜber alles.\n"})
        project = backend.read_project(self.dir)
        self.assertEqual(backend.metadata_text(self.dir, project),
                         "Metadata-Version: 2.1\n"
                         "Name: My.Package_x\n"
                         "Version: 2.0.1\n"
                         "Summary: A package of tests\n"
                         "Requires-Python: >=3.13,<3.14\n"
                         "Description-Content-Type: text/x-rst\n"
                         "\n"
                         "Notes\n=====\n\nÜber alles.\n")
        self.assertEqual(backend.dist_name(project), "my_package_x-2.0.1")

    def test_metadata_hook_writes_metadata_and_wheel_files(self):
        write(self.dir, {"pyproject.toml": PYPROJECT, "notes.rst": "Notes\n"})
        cwd = os.getcwd()
        os.chdir(self.dir)
        try:
            name = backend.prepare_metadata_for_build_wheel(str(self.dir / "meta"))
        finally:
            os.chdir(cwd)
        self.assertEqual(name, "my_package_x-2.0.1.dist-info")
        info = self.dir / "meta" / name
        self.assertEqual(sorted(p.name for p in info.iterdir()), ["METADATA", "WHEEL"])
        self.assertEqual((info / "WHEEL").read_text(),
                         f"Wheel-Version: 1.0\nGenerator: veltrane_build\nRoot-Is-Purelib: false\n"
                         f"Tag: {backend.wheel_tag()}\n")

    def test_faults_of_pyproject(self):
        good = PYPROJECT.replace('readme = "notes.rst"\n', "")
        cases = [
            ("[build-system]\nrequires = []\n", "pyproject.toml has no [project] table"),
            (good + 'dependencies = ["numpy"]\n',
             "pyproject.toml: [project] key 'dependencies' is not supported by build_backend/veltrane_build.py"),
            (good.replace('version = "2.0.1"\n', ""), "pyproject.toml: [project] has no version"),
            (good.replace('"2.0.1"', '"2.0-beta"'),
             "pyproject.toml: [project] version '2.0-beta' is not of the form N.N.N"),
            (good.replace('"My.Package_x"', '"-x"'), "pyproject.toml: [project] name '-x' is not a valid name"),
            (good.replace('"A package of tests"', "5"),
             "pyproject.toml: [project] description must be a non-empty string"),
            (good + 'readme = "notes.html"\n',
             "pyproject.toml: [project] readme 'notes.html' is not a .md, .rst, .txt file"),
            (good + 'readme = "gone.md"\n',
             "pyproject.toml: [project] readme: [Errno 2] No such file or directory: '{dir}/gone.md'"),
        ]
        for text, message in cases:
            with self.subTest(message=message):
                write(self.dir, {"pyproject.toml": text})
                with self.assertRaises(backend.BackendError) as raised:
                    backend.metadata_text(self.dir, backend.read_project(self.dir))
                self.assertEqual(str(raised.exception), message.format(dir=self.dir))


class TagTests(Case):
    def test_tag_is_the_plain_platform_tag_of_this_interpreter(self):
        from pip._vendor.packaging.tags import sys_tags
        tags = [str(t) for t in sys_tags()]
        tag = backend.wheel_tag()
        self.assertIn(tag, tags)
        # The interpreter and ABI of the most specific tag, and the platform
        # without a manylinux claim: the wheel links this system's libraries.
        self.assertEqual(tag.split("-")[:2], tags[0].split("-")[:2])
        self.assertEqual(tag.split("-")[2], "linux_" + os.uname().machine)

    def test_modules_built_for_another_python_are_refused(self):
        suffix = backend.importlib.machinery.EXTENSION_SUFFIXES[0]
        write(self.dir, {f"veltrane/_Mine{suffix}": "", "veltrane/libplain.so": ""})
        backend.check_modules(self.dir)
        write(self.dir, {"veltrane/_Old.cpython-312-x86_64-linux-gnu.so": ""})
        with self.assertRaises(backend.BackendError) as raised:
            backend.check_modules(self.dir)
        self.assertEqual(str(raised.exception),
                         f"veltrane/_Old.cpython-312-x86_64-linux-gnu.so is built for another Python than "
                         f"{sys.executable} (its modules end in {suffix})")


class WheelFileTests(Case):
    def test_files_record_and_modes(self):
        staging = self.dir / "staging"
        write(staging, {"pkg/a.py": "A = 1\n", "pkg/sub/data, with comma.txt": "x" * 5000, "pkg/b.so": "\x7fELF"})
        os.chmod(staging / "pkg" / "b.so", 0o755)
        write(self.dir, {"pyproject.toml": PYPROJECT, "notes.rst": "Notes\n"})
        project = backend.read_project(self.dir)
        info = backend.write_dist_info(staging, self.dir, project, "cp313-cp313-linux_x86_64")
        wheel = self.dir / "out.whl"
        backend.write_wheel(wheel, staging, info)

        with zipfile.ZipFile(wheel) as z:
            entries = z.infolist()
            names = [e.filename for e in entries]
            self.assertEqual(names, ["pkg/a.py", "pkg/b.so", "pkg/sub/data, with comma.txt",
                                     f"{info}/METADATA", f"{info}/WHEEL", f"{info}/RECORD"])
            modes = {e.filename: stat.S_IMODE(e.external_attr >> 16) for e in entries}
            self.assertEqual((modes["pkg/b.so"], modes["pkg/a.py"], modes[f"{info}/RECORD"]),
                             (0o755, 0o644, 0o644))
            self.assertEqual({(e.compress_type, e.date_time) for e in entries},
                             {(zipfile.ZIP_DEFLATED, (1980, 1, 1, 0, 0, 0))})
            rows = list(csv.reader(z.read(f"{info}/RECORD").decode().splitlines()))
            expected = [[name, sha256(z.read(name)), str(len(z.read(name)))] for name in names[:-1]]
            self.assertEqual(rows, expected + [[f"{info}/RECORD", "", ""]])

    def test_a_symbolic_link_is_refused(self):
        staging = self.dir / "staging"
        write(staging, {"pkg/libx.so.1": "x"})
        os.symlink("libx.so.1", staging / "pkg" / "libx.so")
        with self.assertRaises(backend.BackendError) as raised:
            backend.write_wheel(self.dir / "out.whl", staging, "x-1.dist-info")
        self.assertEqual(str(raised.exception), "pkg/libx.so is a symbolic link: a wheel cannot hold one")


TINY_CMAKE = """\
cmake_minimum_required(VERSION 3.20)
project(tiny C)
{extra}
add_library(tiny SHARED tiny.c)
add_library(unpackaged SHARED broken.c)
add_custom_target(veltrane_package)
add_dependencies(veltrane_package tiny{more})
install(TARGETS tiny LIBRARY DESTINATION veltrane)
install(FILES __init__.py DESTINATION veltrane)
"""


class BuildTests(Case):
    """build_wheel run as pip runs it: in a process of its own, in the
    project's folder."""

    def project(self, extra="", more=""):
        write(self.dir, {
            "pyproject.toml": '[project]\nname = "veltrane"\nversion = "1.2"\nrequires-python = ">=3.13"\n',
            "CMakeLists.txt": TINY_CMAKE.format(extra=extra, more=more),
            "tiny.c": "int tiny(void) { return 7; }\n",
            "broken.c": "#error not a part of the package\n",
            "__init__.py": "",
        })

    def build(self, config=None, path=None):
        code = (f"import veltrane_build; print('->', veltrane_build.build_wheel({str(self.dir / 'dist')!r}, "
                f"{config!r}))")
        # CMake and the compiler run as pip runs them: not under the sanitizers.
        env = {k: v for k, v in os.environ.items()
               if k not in ("LD_PRELOAD", "PYTHONMALLOC", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
        env.update(PYTHONPATH=str(ROOT / "build_backend"), CMAKE_BUILD_PARALLEL_LEVEL="2")
        if path is not None:
            env["PATH"] = path
        return subprocess.run([sys.executable, "-c", code], cwd=self.dir, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=300)

    def test_builds_the_package_target_only_and_zips_what_it_installs(self):
        self.project()
        done = self.build({"build-dir": "out/cmake"})
        self.assertEqual(done.returncode, 0, done.stdout)
        name = f"veltrane-1.2-{backend.wheel_tag()}.whl"
        self.assertEqual(done.stdout.splitlines()[-1], f"-> {name}")
        with zipfile.ZipFile(self.dir / "dist" / name) as z:
            self.assertEqual(sorted(z.namelist()), ["veltrane-1.2.dist-info/METADATA", "veltrane-1.2.dist-info/RECORD",
                                                    "veltrane-1.2.dist-info/WHEEL", "veltrane/__init__.py",
                                                    "veltrane/libtiny.so"])
        cache = (self.dir / "out" / "cmake" / "CMakeCache.txt").read_text()
        for line in ("CMAKE_BUILD_TYPE:STRING=Release", "CMAKE_C_FLAGS_RELEASE:STRING=-O2 -g",
                     f"Python3_EXECUTABLE:UNINITIALIZED={sys.executable}"):
            self.assertIn(line + "\n", cache)
        # A second build reuses the build directory: nothing is compiled again.
        again = self.build({"build-dir": "out/cmake"})
        self.assertEqual(again.returncode, 0, again.stdout)
        self.assertNotIn("Building C object", again.stdout)

    def test_default_build_directory(self):
        self.project()
        done = self.build()
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertTrue((self.dir / "build-wheel" / "CMakeCache.txt").exists())

    def test_the_configuration_is_that_of_scripts_build(self):
        script = (ROOT / "scripts" / "build").read_text()
        for argument in backend.CMAKE_ARGS:
            self.assertIn(argument, script)
        self.assertIn('"-DPython3_EXECUTABLE=$python"', script)

    def test_a_failing_step_shows_its_own_messages(self):
        no_cmake = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, no_cmake)
        os.symlink(sys.executable, os.path.join(no_cmake, "python3"))
        cases = [
            ("configure", dict(extra='message(FATAL_ERROR "the zxing library is missing")'), None,
             ["CMake Error at CMakeLists.txt:3 (message):", "  the zxing library is missing"],
             "veltrane_build: error: configuring with CMake failed (exit status 1): see the messages above"),
            ("compile", dict(more=" unpackaged"), None,
             ["broken.c:1:2: error: #error not a part of the package"],
             "veltrane_build: error: building with CMake failed (exit status 2): see the messages above"),
            ("no cmake", {}, no_cmake, [],
             "veltrane_build: error: configuring with CMake: cannot run cmake: [Errno 2] No such file or "
             "directory: 'cmake'"),
        ]
        for what, project, path, messages, last in cases:
            with self.subTest(what):
                shutil.rmtree(self.dir / "build-wheel", ignore_errors=True)
                self.project(**project)
                done = self.build(path=path)
                self.assertEqual(done.returncode, 1, done.stdout)
                lines = done.stdout.splitlines()
                for message in messages:
                    self.assertTrue(any(line.endswith(message) for line in lines), done.stdout)
                self.assertEqual(done.stdout.splitlines()[-1], last)
                self.assertNotIn("Traceback", done.stdout)
                self.assertFalse((self.dir / "dist").exists())


if __name__ == "__main__":
    unittest.main()
