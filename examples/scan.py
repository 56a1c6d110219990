"""Prints the barcodes found in images.

Usage: scan.py [IMAGE ...]

For each barcode: its format, its text and its four corner points (in image
pixels).  Without an argument it scans the sample image that the build makes
(build/fixtures/several.png, or VELTRANE_BUILD_DIR/fixtures/several.png).
The package is the installed one (pip install .) or the build's
(PYTHONPATH=build/python).
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("VELTRANE_BUILD_DIR", os.path.join(HERE, "..", "build"))
SAMPLE = os.path.normpath(os.path.join(BUILD, "fixtures", "several.png"))


def scan(router, path):
    result = router.capture(path)
    if result.get_error_code() != 0:
        print(f"{path}: {result.get_error_string()}")
        return False
    decoded = result.get_decoded_barcodes_result()
    items = decoded.get_items() if decoded is not None else []
    print(f"{path}: {len(items)} barcode{'' if len(items) == 1 else 's'}")
    for item in items:
        location = item.get_location()
        corners = " ".join(f"({p.x},{p.y})" for p in location.points)
        print(f"  {item.get_format_string():<12} {item.get_text()!r:<28} {corners}")
    return True


def main(argv):
    try:
        from veltrane.router import COrvellaRouter
    except ImportError as exc:
        print(f"scan.py: cannot import the veltrane package: {exc}", file=sys.stderr)
        print("Install it (python3.13 -m pip install . in the checkout), or build it with "
              "scripts/build and put build/python on PYTHONPATH (scripts/demo does both).", file=sys.stderr)
        return 1
    paths = argv or [SAMPLE]
    if not argv and not os.path.exists(SAMPLE):
        print(f"scan.py: no sample image at {SAMPLE}: name an image, or run scripts/build "
              "to make the sample.", file=sys.stderr)
        return 1
    router = COrvellaRouter()
    ok = [scan(router, path) for path in paths]
    return 0 if all(ok) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
