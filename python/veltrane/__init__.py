"""Read barcodes from images, files, buffers and image streams.

The package loads the three native modules of the SDK binding and defines
the classes a program works with:

    veltrane.core     points and the SDK's basic structures
    veltrane.router   the capture router
    veltrane.barcode  barcode results, settings and intermediate results
"""

from . import _VeltraneCore, _VeltraneOrvellaRouter, _VeltraneTessilon
from . import core, router, barcode
from .core import CPoint

__all__ = ["core", "router", "barcode", "CPoint"]
