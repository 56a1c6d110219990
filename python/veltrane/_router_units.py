"""The router's intermediate-result receiver.  Imported into
veltrane.router, whose class it is."""

from __future__ import annotations

from typing import Any

from . import _VeltraneCore as _core
from . import _VeltraneOrvellaRouter as _router
from .core import (CAbstractIntermediateResultReceiver, CBinaryImageUnit, CColourImageUnit, CContoursUnit,
                   CEnhancedGrayscaleImageUnit, CGrayscaleImageUnit, CIntermediateResult, CLineSegmentsUnit,
                   CObservationParameters, CPredetectedRegionsUnit, CScaledColourImageUnit, CShortLinesUnit,
                   CTextRemovedBinaryImageUnit, CTextureDetectionResultUnit, CTextureRemovedBinaryImageUnit,
                   CTextureRemovedGrayscaleImageUnit, CTextZonesUnit, CTransformedGrayscaleImageUnit,
                   IntermediateResultExtraInfo, _kept_by)

__all__ = ["CIntermediateResultReceiver"]


def _give_back(unit: Any) -> None:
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

    # One method per unit class, in the order of the router's operations;
    # units of the classes typed Any come as bare proxies.
    def on_predetected_regions_received(self, unit: CPredetectedRegionsUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_localized_barcodes_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_decoded_barcodes_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_localized_text_lines_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_recognized_text_lines_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_detected_quads_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_deskewed_image_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_colour_image_unit_received(self, unit: CColourImageUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_scaled_colour_image_unit_received(self, unit: CScaledColourImageUnit,
                                             info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_grayscale_image_unit_received(self, unit: CGrayscaleImageUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_transformed_grayscale_image_unit_received(self, unit: CTransformedGrayscaleImageUnit,
                                                     info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_enhanced_grayscale_image_unit_received(self, unit: CEnhancedGrayscaleImageUnit,
                                                  info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_binary_image_unit_received(self, unit: CBinaryImageUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_texture_detection_result_unit_received(self, unit: CTextureDetectionResultUnit,
                                                  info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_texture_removed_grayscale_image_unit_received(self, unit: CTextureRemovedGrayscaleImageUnit,
                                                         info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_texture_removed_binary_image_unit_received(self, unit: CTextureRemovedBinaryImageUnit,
                                                      info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_contours_unit_received(self, unit: CContoursUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_short_lines_unit_received(self, unit: CShortLinesUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_line_segments_unit_received(self, unit: CLineSegmentsUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_text_zones_unit_received(self, unit: CTextZonesUnit, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_text_removed_binary_image_unit_received(self, unit: CTextRemovedBinaryImageUnit,
                                                   info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_long_lines_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_corners_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_candidate_quad_edges_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_candidate_barcode_zones_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_scaled_barcode_image_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_deformation_resisted_barcode_image_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_complemented_barcode_image_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_raw_text_lines_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_logic_lines_unit_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)

    def on_enhanced_image_received(self, unit: Any, info: IntermediateResultExtraInfo) -> None:
        _give_back(unit)


CIntermediateResultReceiver.__module__ = "veltrane.router"
_router.CIntermediateResultReceiver_register(CIntermediateResultReceiver)
