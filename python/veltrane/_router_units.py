"""The router's intermediate-result receiver.  Imported into
veltrane.router, where it is used."""

from . import _VeltraneCore as _core
from . import _VeltraneOrvellaRouter as _router
from . import core as _c
from .core import CAbstractIntermediateResultReceiver, CIntermediateResult, CIntermediateResultUnit
from .core import CObservationParameters, IntermediateResultExtraInfo, _kept_by

__all__ = ["CIntermediateResultReceiver"]

# The receiver's method for each unit class, in the order the router's
# operations have them, with the name of the class.  A unit comes as the
# package's class of that name, or the base class where veltrane.core has
# none (see the class's docs).
_UNIT_METHODS = (
    ("on_predetected_regions_received", "CPredetectedRegionsUnit"),
    ("on_localized_barcodes_received", "CLocalizedBarcodesUnit"),
    ("on_decoded_barcodes_received", "CDecodedBarcodesUnit"),
    ("on_localized_text_lines_received", "CLocalizedTextLinesUnit"),
    ("on_recognized_text_lines_received", "CRecognizedTextLinesUnit"),
    ("on_detected_quads_received", "CDetectedQuadsUnit"),
    ("on_deskewed_image_received", "CDeskewedImageUnit"),
    ("on_colour_image_unit_received", "CColourImageUnit"),
    ("on_scaled_colour_image_unit_received", "CScaledColourImageUnit"),
    ("on_grayscale_image_unit_received", "CGrayscaleImageUnit"),
    ("on_transformed_grayscale_image_unit_received", "CTransformedGrayscaleImageUnit"),
    ("on_enhanced_grayscale_image_unit_received", "CEnhancedGrayscaleImageUnit"),
    ("on_binary_image_unit_received", "CBinaryImageUnit"),
    ("on_texture_detection_result_unit_received", "CTextureDetectionResultUnit"),
    ("on_texture_removed_grayscale_image_unit_received", "CTextureRemovedGrayscaleImageUnit"),
    ("on_texture_removed_binary_image_unit_received", "CTextureRemovedBinaryImageUnit"),
    ("on_contours_unit_received", "CContoursUnit"),
    ("on_short_lines_unit_received", "CShortLinesUnit"),
    ("on_line_segments_unit_received", "CLineSegmentsUnit"),
    ("on_text_zones_unit_received", "CTextZonesUnit"),
    ("on_text_removed_binary_image_unit_received", "CTextRemovedBinaryImageUnit"),
    ("on_long_lines_unit_received", "CLongLinesUnit"),
    ("on_corners_unit_received", "CCornersUnit"),
    ("on_candidate_quad_edges_unit_received", "CCandidateQuadEdgesUnit"),
    ("on_candidate_barcode_zones_unit_received", "CCandidateBarcodeZonesUnit"),
    ("on_scaled_barcode_image_unit_received", "CScaledBarcodeImageUnit"),
    ("on_deformation_resisted_barcode_image_unit_received", "CDeformationResistedBarcodeImageUnit"),
    ("on_complemented_barcode_image_unit_received", "CComplementedBarcodeImageUnit"),
    ("on_raw_text_lines_unit_received", "CRawTextLinesUnit"),
    ("on_logic_lines_unit_received", "CLogicLinesUnit"),
    ("on_enhanced_image_received", "CEnhancedImageUnit"),
)


def _give_back(unit) -> None:
    """Gives back the reference of a unit that came as a bare proxy (no
    class of the package is registered for it, so nothing else would)."""
    if type(unit).__name__ == "VeltranePyObject" and unit.own():
        _core.CIntermediateResultUnit_Release(unit)
        unit.disown()


class CIntermediateResultReceiver(CAbstractIntermediateResultReceiver):
    """A receiver of the router's intermediate results.  Subclass it and
    define the methods you want; give it to the router's intermediate-result
    manager.  The router calls ``on_task_results_received(result, info)``
    with the units of each task, ``on_target_roi_results_received(result,
    info)`` with those of each target region, and one method per unit class
    with each unit as it is made, such as
    ``on_grayscale_image_unit_received(unit, info)``; its observation
    parameters choose which.  ``info`` is the call's
    IntermediateResultExtraInfo, read-only; a result is lent for the call.

    A unit holds a reference of its own: keep it as long as you need it.
    A unit of a class that no module of the package registers (the text-line
    and document units) comes as a bare proxy that owns a reference; the
    default method gives that reference back, so an override that does not
    keep such a unit passes it on to ``super()``.

    The router calls from the capturing thread: the caller's for a single
    capture, its own threads while capturing continuously.  Exceptions are
    dropped.
    """

    __destroy__ = _router.delete_CIntermediateResultReceiver

    def __init__(self) -> None:
        _router.Class_init(self, _router.new_CIntermediateResultReceiver(self))

    def get_observation_parameters(self) -> CObservationParameters:
        """The receiver's own parameters (valid while the receiver lives)."""
        return _kept_by(_router.CIntermediateResultReceiver_GetObservationParameters(self), self)

    def on_task_results_received(self, result: CIntermediateResult, info: IntermediateResultExtraInfo) -> None:
        pass

    def on_target_roi_results_received(self, result: CIntermediateResult, info: IntermediateResultExtraInfo) -> None:
        pass


def _unit_method(name: str, class_name: str):
    def method(self, unit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    method.__name__ = name
    method.__qualname__ = f"CIntermediateResultReceiver.{name}"
    method.__annotations__ = {"unit": getattr(_c, class_name, CIntermediateResultUnit),
                              "info": IntermediateResultExtraInfo, "return": None}
    method.__doc__ = f"Called with each {class_name} observed, as it is made."
    return method


for _name, _class_name in _UNIT_METHODS:
    setattr(CIntermediateResultReceiver, _name, _unit_method(_name, _class_name))
del _name, _class_name

_router.CIntermediateResultReceiver_register(CIntermediateResultReceiver)
