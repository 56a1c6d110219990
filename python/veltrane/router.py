"""The capture router: captures images and hands out captured results."""

from . import _VeltraneOrvellaRouter as _router  # noqa: F401
