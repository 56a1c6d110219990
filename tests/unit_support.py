"""Shared helpers of the intermediate-result tests: the stand-in's test hooks
that make units, drive receivers on a new thread and capture with a
receiver, the templates that make every unit, and the live counters.

The hooks run with the interpreter lock released (ctypes.CDLL), so the
receivers take it themselves, on the hook's thread or on the calling one.
"""

import contextlib
import ctypes
import gc
import json

from capture_support import FIXTURE_INFO, fixture
from probe_support import rt
from value_support import TESTING, CountedCase, joined, live
from veltrane import _VeltraneCore as core_module
from veltrane import core, router

_c = ctypes.c_void_p
for _name, _args, _result in (
        ("veltrane_new_unit", [ctypes.c_ulonglong], _c),
        ("veltrane_release_unit", [_c], None),
        ("veltrane_receive_unit_on_thread", [_c, _c, ctypes.c_char_p], ctypes.c_int),
        ("veltrane_receive_task_on_thread", [_c, _c, ctypes.c_char_p], ctypes.c_int),
):
    getattr(TESTING, _name).argtypes = _args
    getattr(TESTING, _name).restype = _result

UNIT_RECORD = "_p_veltrane__intermediate_results__CIntermediateResultUnit"
UNIT_TEXT = "veltrane::intermediate_results::CIntermediateResultUnit *"
CONST_UNIT_TEXT = "veltrane::intermediate_results::CIntermediateResultUnit const *"
INFO_READ_ONLY = "This IntermediateResultExtraInfo instance is read-only and cannot be modified."
IMAGE_READ_ONLY = "This ImageData instance is read-only and cannot be modified."
IDENTITY = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]

# The core library's unit classes, by their bit.
CORE_UNITS = {
    core.IRUT_COLOUR_IMAGE: "CColourImageUnit",
    core.IRUT_SCALED_COLOUR_IMAGE: "CScaledColourImageUnit",
    core.IRUT_GRAYSCALE_IMAGE: "CGrayscaleImageUnit",
    core.IRUT_TRANSFORMED_GRAYSCALE_IMAGE: "CTransformedGrayscaleImageUnit",
    core.IRUT_ENHANCED_GRAYSCALE_IMAGE: "CEnhancedGrayscaleImageUnit",
    core.IRUT_PREDETECTED_REGIONS: "CPredetectedRegionsUnit",
    core.IRUT_BINARY_IMAGE: "CBinaryImageUnit",
    core.IRUT_TEXTURE_DETECTION_RESULT: "CTextureDetectionResultUnit",
    core.IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE: "CTextureRemovedGrayscaleImageUnit",
    core.IRUT_TEXTURE_REMOVED_BINARY_IMAGE: "CTextureRemovedBinaryImageUnit",
    core.IRUT_CONTOURS: "CContoursUnit",
    core.IRUT_LINE_SEGMENTS: "CLineSegmentsUnit",
    core.IRUT_TEXT_ZONES: "CTextZonesUnit",
    core.IRUT_TEXT_REMOVED_BINARY_IMAGE: "CTextRemovedBinaryImageUnit",
    core.IRUT_SHORT_LINES: "CShortLinesUnit",
}
IMAGE_UNITS = ("CColourImageUnit", "CScaledColourImageUnit", "CGrayscaleImageUnit", "CTransformedGrayscaleImageUnit",
               "CEnhancedGrayscaleImageUnit", "CBinaryImageUnit", "CTextureRemovedGrayscaleImageUnit",
               "CTextureRemovedBinaryImageUnit", "CTextRemovedBinaryImageUnit")

# The text-line and document units: records of the router module only.
OTHER_UNITS = {
    core.IRUT_LONG_LINES: ("vfdl", "CLongLinesUnit"),
    core.IRUT_CORNERS: ("vfdl", "CCornersUnit"),
    core.IRUT_CANDIDATE_QUAD_EDGES: ("vfdl", "CCandidateQuadEdgesUnit"),
    core.IRUT_DETECTED_QUADS: ("vfdl", "CDetectedQuadsUnit"),
    core.IRUT_LOCALIZED_TEXT_LINES: ("vqln", "CLocalizedTextLinesUnit"),
    core.IRUT_RECOGNIZED_TEXT_LINES: ("vqln", "CRecognizedTextLinesUnit"),
    core.IRUT_DESKEWED_IMAGE: ("vfdl", "CDeskewedImageUnit"),
    core.IRUT_RAW_TEXT_LINES: ("vqln", "CRawTextLinesUnit"),
    core.IRUT_LOGIC_LINES: ("vfdl", "CLogicLinesUnit"),
    core.IRUT_ENHANCED_IMAGE: ("vfdl", "CEnhancedImageUnit"),
}

COUNTED = ["CIntermediateResultUnit", "CIntermediateResult", "CTextZone", "CImageData", "CContour", "CVector4",
           "CLineSegment", "CRegionObjectElement", "CQuadrilateral", "CCapturedResult"]


def record_of(class_name, namespace="intermediate_results"):
    if namespace != "intermediate_results":
        namespace += "__intermediate_results"
    return f"_p_veltrane__{namespace}__{class_name}"


def new_unit(unit_type, record=UNIT_RECORD):
    """A new empty unit of the SDK's class for unit_type, owned by the
    returned object and typed as `record`."""
    address = TESTING.veltrane_new_unit(unit_type)
    assert address, "the stand-in made no unit"
    return rt.wrap(record, address, 1)


def new_core_unit(class_name):
    """A new empty unit of a core unit class, as an instance of its class."""
    bit = next(bit for bit, name in CORE_UNITS.items() if name == class_name)
    return new_unit(bit, record_of(class_name))


def address(obj):
    """The native address of an object or of a bare proxy; None for None."""
    if obj is None:
        return None
    return int(obj.this) if hasattr(obj, "this") else int(obj)


def receive_unit(receiver, unit, task=b"task-test"):
    """The receiver's OnUnitResultReceived with the unit, on a new thread."""
    assert TESTING.veltrane_receive_unit_on_thread(address(receiver), address(unit), task) == 0


def receive_task(receiver, unit, task=b"task-test"):
    """The receiver's OnTaskResultsReceived with a result holding the unit
    (none for None), on a new thread."""
    assert TESTING.veltrane_receive_task_on_thread(address(receiver), address(unit), task) == 0


# A template that makes every unit: the text-line and document ones (task
# AllUnits) and the transformed grayscale image (GTM_INVERTED).
ALL_UNITS_TEMPLATE = "all-units"
ALL_UNITS_SETTINGS = json.dumps({"templates": [{
    "name": ALL_UNITS_TEMPLATE, "task": "AllUnits",
    "barcodeSettings": {"grayscaleTransformationModes": [core.GTM_ORIGINAL, core.GTM_INVERTED]}}]})


def new_router(settings=ALL_UNITS_SETTINGS):
    capturer = router.COrvellaRouter()
    code, message = capturer.init_settings(settings)
    assert code == core.EC_OK, message
    return capturer


def capture_with(capturer, receiver, name, template=ALL_UNITS_TEMPLATE):
    """Captures a fixture on the calling thread with the receiver added to
    the router's intermediate-result manager for the capture; returns the
    captured result."""
    manager = capturer.get_intermediate_result_manager()
    assert manager.add_result_receiver(receiver) == core.EC_OK
    try:
        return capturer.capture(fixture(name), template)
    finally:
        assert manager.remove_result_receiver(receiver) == core.EC_OK


@contextlib.contextmanager
def registered(register, cls, original):
    """`cls` registered in place of `original` for the length of the block."""
    register(cls)
    try:
        yield
    finally:
        register(original)


class Unmakeable:
    """A class whose instances cannot be made, so that every wrap of its
    type fails after the proxy exists."""

    def __new__(cls, *args):
        raise MemoryError("no instance")


class UnmakeableReleasing(Unmakeable):
    __destroy__ = core_module.CIntermediateResultUnit_Release


class UnitCase(CountedCase):
    """Every test leaves the live counts of COUNTED as it found them."""

    COUNTED = COUNTED


__all__ = ["TESTING", "live", "joined", "rt", "core", "router", "gc", "UNIT_RECORD", "UNIT_TEXT", "CONST_UNIT_TEXT",
           "INFO_READ_ONLY", "IMAGE_READ_ONLY", "IDENTITY", "CORE_UNITS", "IMAGE_UNITS", "OTHER_UNITS", "COUNTED",
           "FIXTURE_INFO", "record_of", "address", "new_unit", "new_core_unit", "receive_unit", "receive_task", "fixture",
           "ALL_UNITS_TEMPLATE", "ALL_UNITS_SETTINGS", "new_router", "capture_with", "UnitCase", "registered",
           "Unmakeable", "UnmakeableReleasing", "core_module"]
