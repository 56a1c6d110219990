"""Shared imports of the conversion, list and point tests.

The package is imported before the test-only runtime module so that the
core module, not the probe, makes the shared type table: the probe then
only joins it, as a fourth module would.
"""

import veltrane
from veltrane import CPoint
from veltrane import _VeltraneCore as core

import _veltrane_runtime_test as rt

OK, ERR_FAIL, ERR_INDEX, ERR_TYPE, ERR_OVERFLOW = 0, -1, -4, -5, -7

IMAGE_TYPE = "_p_veltrane__basic_structures__CImageData"
READ_ONLY_TEXT = "This ImageData instance is read-only and cannot be modified."


def proxy_of(obj):
    """The proxy an object carries (the object itself when it is one)."""
    return obj if type(obj).__name__ == "VeltranePyObject" else obj.this


def coords(points):
    return [(p.x, p.y) for p in points]


__all__ = ["veltrane", "CPoint", "core", "rt", "proxy_of", "coords", "OK", "ERR_FAIL",
           "ERR_INDEX", "ERR_TYPE", "ERR_OVERFLOW", "IMAGE_TYPE", "READ_ONLY_TEXT"]
