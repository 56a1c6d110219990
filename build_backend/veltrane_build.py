"""The build backend of the veltrane package (pip loads it from this folder).

It needs nothing but the standard library, CMake and a C++ compiler, so
``pip install .`` and ``pip wheel .`` work without a package index.  A wheel
is built in four steps:

1. configure the source tree with CMake, as scripts/build does (Release,
   ``-O2 -g``, the interpreter that runs the backend), into a build directory
   that is kept between runs: ``build-wheel`` in the source tree, or the one
   given by ``--config-settings build-dir=DIR`` (relative to the source tree);
2. build the ``veltrane_package`` target (the modules, the SDK libraries and
   the Python files; not the tests);
3. ``cmake --install`` it into an empty staging folder;
4. zip the staging folder with a ``.dist-info`` folder made from the
   ``[project]`` table of pyproject.toml.

CMake and the compiler write to the backend's output, which pip shows when a
step fails.
"""

from __future__ import annotations

import base64
import csv
import functools
import hashlib
import importlib.machinery
import io
import os
import re
import shlex
import subprocess
import sys
import sysconfig
import tempfile
import tomllib
import zipfile
from pathlib import Path
from typing import Any, Mapping

PACKAGE_TARGET = "veltrane_package"
DEFAULT_BUILD_DIR = "build-wheel"
GENERATOR = "veltrane_build"

# The configuration of scripts/build.
CMAKE_ARGS = [
    "-DCMAKE_BUILD_TYPE=Release",
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -g",
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -g",
]

# Every [project] key the backend knows, with the metadata field it fills.
PROJECT_FIELDS = {
    "name": "Name",
    "version": "Version",
    "description": "Summary",
    "requires-python": "Requires-Python",
    "readme": None,
}
README_TYPES = {".md": "text/markdown", ".rst": "text/x-rst", ".txt": "text/plain"}

# Wheel entries get one fixed time, so that the same build gives the same wheel.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)


class BackendError(Exception):
    """A fault of the project's files or of the build, told to the user."""


# ---------------------------------------------------------------------------
# Metadata
# ---------------------------------------------------------------------------

def read_project(root: Path) -> dict[str, Any]:
    """The [project] table of root/pyproject.toml, checked."""
    with open(root / "pyproject.toml", "rb") as f:
        project = tomllib.load(f).get("project")
    if not isinstance(project, dict):
        raise BackendError("pyproject.toml has no [project] table")
    unknown = sorted(set(project) - set(PROJECT_FIELDS))
    if unknown:
        raise BackendError(f"pyproject.toml: [project] key {unknown[0]!r} is not supported by "
                           "build_backend/veltrane_build.py")
    for key, value in project.items():
        if not isinstance(value, str) or not value:
            raise BackendError(f"pyproject.toml: [project] {key} must be a non-empty string")
    for key in ("name", "version"):
        if key not in project:
            raise BackendError(f"pyproject.toml: [project] has no {key}")
    if not re.fullmatch(r"[A-Za-z0-9]([A-Za-z0-9._-]*[A-Za-z0-9])?", project["name"]):
        raise BackendError(f"pyproject.toml: [project] name {project['name']!r} is not a valid name")
    if not re.fullmatch(r"[0-9]+(\.[0-9]+)*", project["version"]):
        raise BackendError(f"pyproject.toml: [project] version {project['version']!r} is not of the "
                           "form N.N.N")
    return project


def metadata_text(root: Path, project: Mapping[str, str]) -> str:
    """The METADATA file of the wheel."""
    lines = ["Metadata-Version: 2.1"]
    lines += [f"{field}: {project[key]}" for key, field in PROJECT_FIELDS.items()
              if field and key in project]
    body = ""
    if "readme" in project:
        readme = root / project["readme"]
        content_type = README_TYPES.get(readme.suffix.lower())
        if content_type is None:
            raise BackendError(f"pyproject.toml: [project] readme {project['readme']!r} is not a "
                               f"{', '.join(README_TYPES)} file")
        try:
            body = readme.read_text(encoding="utf-8")
        except OSError as exc:
            raise BackendError(f"pyproject.toml: [project] readme: {exc}") from None
        lines.append(f"Description-Content-Type: {content_type}")
    return "\n".join(lines) + "\n\n" + body


def wheel_tag() -> str:
    """The tag of a wheel of extension modules for the running interpreter:
    cp313-cp313-linux_x86_64 for CPython 3.13 on 64-bit Linux."""
    if sys.implementation.name != "cpython":
        raise BackendError(f"the modules are built for CPython, not {sys.implementation.name}")
    python = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{python}-{python}{sys.abiflags}-{platform}"


def wheel_text(tag: str) -> str:
    """The WHEEL file of the wheel."""
    return (f"Wheel-Version: 1.0\nGenerator: {GENERATOR}\nRoot-Is-Purelib: false\nTag: {tag}\n")


def dist_name(project: Mapping[str, str]) -> str:
    """The name of the .dist-info folder: the name with runs of -_. as _."""
    name = re.sub(r"[-_.]+", "_", project["name"]).lower()
    return f"{name}-{project['version']}"


def write_dist_info(directory: Path, root: Path, project: Mapping[str, str], tag: str) -> str:
    """Writes METADATA and WHEEL into directory/<name>-<version>.dist-info."""
    name = dist_name(project) + ".dist-info"
    target = directory / name
    target.mkdir(parents=True, exist_ok=True)
    (target / "METADATA").write_text(metadata_text(root, project), encoding="utf-8")
    (target / "WHEEL").write_text(wheel_text(tag), encoding="utf-8")
    return name


# ---------------------------------------------------------------------------
# The wheel file
# ---------------------------------------------------------------------------

def record_hash(data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
    return "sha256=" + digest.decode("ascii")


def _add(wheel: zipfile.ZipFile, name: str, data: bytes, mode: int) -> None:
    entry = zipfile.ZipInfo(name, ZIP_TIME)
    entry.external_attr = (mode & 0xFFFF) << 16
    entry.compress_type = zipfile.ZIP_DEFLATED
    wheel.writestr(entry, data)


def write_wheel(path: Path, staging: Path, dist_info: str) -> None:
    """Zips every file below staging (which holds dist_info, without its
    RECORD) into the wheel at path, the .dist-info folder last, then the
    RECORD of them all."""
    files = {p.relative_to(staging).as_posix(): p for p in staging.rglob("*")
             if p.is_file() or p.is_symlink()}
    record = io.StringIO()
    writer = csv.writer(record, lineterminator="\n")
    with zipfile.ZipFile(path, "w") as wheel:
        for name in sorted(files, key=lambda name: (name.startswith(dist_info + "/"), name)):
            if files[name].is_symlink():
                raise BackendError(f"{name} is a symbolic link: a wheel cannot hold one")
            data = files[name].read_bytes()
            _add(wheel, name, data, files[name].stat().st_mode)
            writer.writerow([name, record_hash(data), len(data)])
        writer.writerow([f"{dist_info}/RECORD", "", ""])
        _add(wheel, f"{dist_info}/RECORD", record.getvalue().encode("utf-8"), 0o100644)


# ---------------------------------------------------------------------------
# CMake
# ---------------------------------------------------------------------------

def run(step: str, command: list[str]) -> None:
    """Runs a build step with its output on the backend's output."""
    print("veltrane_build: " + shlex.join(command), flush=True)
    try:
        status = subprocess.call(command)
    except OSError as exc:
        raise BackendError(f"{step}: cannot run {command[0]}: {exc}") from None
    if status != 0:
        raise BackendError(f"{step} failed (exit status {status}): see the messages above")


def build_dir_of(root: Path, config_settings: Mapping[str, Any] | None) -> Path:
    value = (config_settings or {}).get("build-dir", DEFAULT_BUILD_DIR)
    if not isinstance(value, str) or not value:
        raise BackendError("--config-settings build-dir=DIR takes one directory")
    return root / value


def cmake_build(root: Path, build_dir: Path, staging: Path) -> None:
    """Configures and builds the package target, then installs it into staging."""
    run("configuring with CMake",
        ["cmake", "-S", str(root), "-B", str(build_dir), *CMAKE_ARGS, f"-DPython3_EXECUTABLE={sys.executable}"])
    # CMAKE_BUILD_PARALLEL_LEVEL, when set, tells cmake --build how many jobs to run.
    jobs = [] if os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") else ["-j", str(os.cpu_count() or 1)]
    run("building with CMake", ["cmake", "--build", str(build_dir), "--target", PACKAGE_TARGET, *jobs])
    run("installing into the wheel's staging folder",
        ["cmake", "--install", str(build_dir), "--prefix", str(staging)])


def check_modules(staging: Path) -> None:
    """Every extension module installed is one this interpreter loads."""
    suffix = importlib.machinery.EXTENSION_SUFFIXES[0]
    for p in staging.rglob("*.cpython-*"):
        if not p.name.endswith(suffix):
            raise BackendError(f"{p.relative_to(staging)} is built for another Python "
                               f"than {sys.executable} (its modules end in {suffix})")


# ---------------------------------------------------------------------------
# The hooks pip calls
# ---------------------------------------------------------------------------

def _reported(hook):
    """A hook that ends the backend with the message of a BackendError
    (shown by pip after CMake's output) instead of a traceback."""
    @functools.wraps(hook)
    def run_hook(*args, **kwargs):
        try:
            return hook(*args, **kwargs)
        except BackendError as exc:
            raise SystemExit(f"veltrane_build: error: {exc}") from None
    return run_hook


def get_requires_for_build_wheel(config_settings: Mapping[str, Any] | None = None) -> list[str]:
    """Nothing to install before a build."""
    return []


@_reported
def prepare_metadata_for_build_wheel(metadata_directory: str,
                                     config_settings: Mapping[str, Any] | None = None) -> str:
    root = Path.cwd()
    return write_dist_info(Path(metadata_directory), root, read_project(root), wheel_tag())


@_reported
def build_wheel(wheel_directory: str, config_settings: Mapping[str, Any] | None = None,
                metadata_directory: str | None = None) -> str:
    root = Path.cwd()
    project = read_project(root)
    tag = wheel_tag()
    build_dir = build_dir_of(root, config_settings)
    with tempfile.TemporaryDirectory(prefix="veltrane-wheel-") as temp:
        staging = Path(temp)
        cmake_build(root, build_dir, staging)
        check_modules(staging)
        dist_info = write_dist_info(staging, root, project, tag)
        name = f"{dist_name(project)}-{tag}.whl"
        os.makedirs(wheel_directory, exist_ok=True)
        write_wheel(Path(wheel_directory) / name, staging, dist_info)
    print(f"veltrane_build: wrote {name}", flush=True)
    return name
