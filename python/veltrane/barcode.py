"""Barcode results and barcode settings."""

from . import _VeltraneTessilon as _barcode  # noqa: F401
