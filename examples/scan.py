"""Loads the veltrane package and its three native modules.

Usage: scan.py [IMAGE ...]

Scanning the given images for barcodes will come here; for now the script
only shows that the package and its modules load.
"""

import importlib
import sys

MODULES = ("_VeltraneCore", "_VeltraneOrvellaRouter", "_VeltraneTessilon")


def main() -> int:
    try:
        import veltrane  # noqa: F401

        modules = [importlib.import_module("veltrane." + name) for name in MODULES]
    except ImportError as exc:
        print(f"scan.py: cannot import the veltrane package: {exc}", file=sys.stderr)
        print(
            "Build it first with scripts/build, then run this script with build/python "
            "on PYTHONPATH (scripts/demo does both).",
            file=sys.stderr,
        )
        return 1
    for module in modules:
        print(f"loaded {module.__name__}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
