"""Intermediate results: the units that the SDK's processing steps make,
their containers, observation parameters, text zones and the abstract
intermediate-result receiver.  Imported into veltrane.core, whose classes
they are."""

from __future__ import annotations

from typing import Any

from . import _VeltraneCore as _core
from ._binding import NativeObject as _NativeObject
from .core import (CContour, CImageData, CImageTag, CLineSegment, CPredetectedRegionElement, CQuadrilateral,
                   CVector4, IntermediateResultExtraInfo, _kept_by)

__all__ = [
    "CIntermediateResultUnit", "CColourImageUnit", "CScaledColourImageUnit", "CGrayscaleImageUnit",
    "CTransformedGrayscaleImageUnit", "CEnhancedGrayscaleImageUnit", "CBinaryImageUnit",
    "CTextureRemovedGrayscaleImageUnit", "CTextureRemovedBinaryImageUnit", "CTextRemovedBinaryImageUnit",
    "CTextureDetectionResultUnit", "CPredetectedRegionsUnit", "CLineSegmentsUnit", "CShortLinesUnit",
    "CTextZone", "CTextZonesUnit", "CContoursUnit", "CIntermediateResult", "CObservationParameters",
    "CAbstractIntermediateResultReceiver",
]

# The matrix of an element given without one: its image is the original.
_IDENTITY = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]


class CIntermediateResultUnit(_NativeObject):
    """What one processing step of a capture made, of the class that its
    type (one ``IRUT_`` bit) names; units come back as their most specific
    class.  Besides its content a unit carries the hash id of that content,
    the hash id and tag of the image it was made from, a usage count and one
    transform matrix per ``TMT_`` type.

    Units are reference counted: an instance that owns its unit holds a
    reference of its own and gives it back when it dies, so a unit may be
    kept as long as it is needed, also past the callback that handed it out.
    """

    __destroy__ = _core.CIntermediateResultUnit_Release

    def get_type(self) -> int:
        """The unit's type, one ``IRUT_`` bit."""
        return _core.CIntermediateResultUnit_GetType(self)

    def get_hash_id(self) -> str | None:
        return _core.CIntermediateResultUnit_GetHashId(self)

    def set_hash_id(self, hash_id: str | None) -> None:
        _core.CIntermediateResultUnit_SetHashId(self, hash_id)

    def get_original_image_hash_id(self) -> str | None:
        return _core.CIntermediateResultUnit_GetOriginalImageHashId(self)

    def set_original_image_hash_id(self, hash_id: str | None) -> None:
        _core.CIntermediateResultUnit_SetOriginalImageHashId(self, hash_id)

    def get_original_image_tag(self) -> CImageTag | None:
        """The tag of the image the unit was made from, as its most specific
        class (valid until the tag is replaced), or None."""
        return _kept_by(_core.CIntermediateResultUnit_GetOriginalImageTag(self), self)

    def set_original_image_tag(self, tag: CImageTag | None) -> None:
        """Gives the unit a copy of ``tag`` (None removes it)."""
        _core.CIntermediateResultUnit_SetOriginalImageTag(self, tag)

    def get_transform_matrix(self, matrix_type: int) -> list[float]:
        """The unit's matrix of a ``TMT_`` type: nine floats, row after row."""
        return _core.CIntermediateResultUnit_GetTransformMatrix(self, matrix_type)

    def set_transform_matrix(self, matrix_type: int, matrix: list[float]) -> None:
        """Sets the matrix of a ``TMT_`` type from a list of nine numbers."""
        _core.CIntermediateResultUnit_SetTransformMatrix(self, matrix_type, matrix)

    def clone(self) -> CIntermediateResultUnit:
        """A new unit of the same class and content."""
        return _core.CIntermediateResultUnit_Clone(self)

    def replace(self, unit: CIntermediateResultUnit | None) -> int:
        """Takes the content of another unit of the same type; an ``EC_`` code."""
        return _core.CIntermediateResultUnit_Replace(self, unit)

    def get_usage_count(self) -> int:
        return _core.CIntermediateResultUnit_GetUsageCount(self)

    def set_usage_count(self, count: int) -> None:
        _core.CIntermediateResultUnit_SetUsageCount(self, count)


class _ImageUnit(CIntermediateResultUnit):
    """A unit that holds one image: each class names its module functions."""

    _get_image: Any
    _set_image: Any

    def get_image_data(self) -> CImageData | None:
        """The unit's image, read-only, or None; the same object on every
        call while the unit keeps that image."""
        return _kept_by(type(self)._get_image(self), self)

    def set_image_data(self, image: CImageData | None) -> int:
        """Gives the unit a copy of ``image`` (None: no image); an ``EC_`` code."""
        return type(self)._set_image(self, image)


class CColourImageUnit(_ImageUnit):
    """The image captured."""
    _get_image, _set_image = _core.CColourImageUnit_GetImageData, _core.CColourImageUnit_SetImageData


class CScaledColourImageUnit(_ImageUnit):
    """The image captured, scaled down to the size that is read."""
    _get_image, _set_image = _core.CScaledColourImageUnit_GetImageData, _core.CScaledColourImageUnit_SetImageData


class CGrayscaleImageUnit(_ImageUnit):
    """The grayscale image that is read."""
    _get_image, _set_image = _core.CGrayscaleImageUnit_GetImageData, _core.CGrayscaleImageUnit_SetImageData


class CTransformedGrayscaleImageUnit(_ImageUnit):
    """The grayscale image transformed as the template asks (inverted)."""
    _get_image = _core.CTransformedGrayscaleImageUnit_GetImageData
    _set_image = _core.CTransformedGrayscaleImageUnit_SetImageData


class CEnhancedGrayscaleImageUnit(_ImageUnit):
    """The grayscale image enhanced as the template asks."""
    _get_image = _core.CEnhancedGrayscaleImageUnit_GetImageData
    _set_image = _core.CEnhancedGrayscaleImageUnit_SetImageData


class CBinaryImageUnit(_ImageUnit):
    """The binary image thresholded from the grayscale image."""
    _get_image, _set_image = _core.CBinaryImageUnit_GetImageData, _core.CBinaryImageUnit_SetImageData


class CTextureRemovedGrayscaleImageUnit(_ImageUnit):
    """The grayscale image with its texture removed."""
    _get_image = _core.CTextureRemovedGrayscaleImageUnit_GetImageData
    _set_image = _core.CTextureRemovedGrayscaleImageUnit_SetImageData


class CTextureRemovedBinaryImageUnit(_ImageUnit):
    """The binary image with its texture removed."""
    _get_image = _core.CTextureRemovedBinaryImageUnit_GetImageData
    _set_image = _core.CTextureRemovedBinaryImageUnit_SetImageData


class CTextRemovedBinaryImageUnit(_ImageUnit):
    """The binary image with its text removed."""
    _get_image = _core.CTextRemovedBinaryImageUnit_GetImageData
    _set_image = _core.CTextRemovedBinaryImageUnit_SetImageData


class CTextureDetectionResultUnit(CIntermediateResultUnit):
    """The spacing, in pixels, of the texture found across and down the
    image (0: none)."""

    def get_x_spacing(self) -> int:
        return _core.CTextureDetectionResultUnit_GetXSpacing(self)

    def get_y_spacing(self) -> int:
        return _core.CTextureDetectionResultUnit_GetYSpacing(self)

    def set_x_spacing(self, spacing: int) -> None:
        _core.CTextureDetectionResultUnit_SetXSpacing(self, spacing)

    def set_y_spacing(self, spacing: int) -> None:
        _core.CTextureDetectionResultUnit_SetYSpacing(self, spacing)


class _ListUnit(CIntermediateResultUnit):
    """A unit that holds a list of elements; each class names its module
    functions and the methods of its elements.  A matrix maps the image of
    an element given to the original image; None is the identity."""

    _functions: tuple[Any, Any, Any, Any, Any, Any]  # count, get, remove all, remove, add, set

    def get_count(self) -> int:
        return type(self)._functions[0](self)

    def _get(self, index: int) -> Any:
        return type(self)._functions[1](self, index)

    def _remove_all(self) -> None:
        type(self)._functions[2](self)

    def _remove(self, index: int) -> int:
        return type(self)._functions[3](self, index)

    def _add(self, element: Any, matrix: list[float] | None) -> int:
        return type(self)._functions[4](self, element, _IDENTITY if matrix is None else matrix)

    def _set(self, index: int, element: Any, matrix: list[float] | None) -> int:
        return type(self)._functions[5](self, index, element, _IDENTITY if matrix is None else matrix)


def _list_functions(unit: str, element: str, plural: str, module: Any = _core) -> tuple[Any, Any, Any, Any, Any, Any]:
    """The list functions of a unit class, from the native ``module``."""
    return tuple(getattr(module, f"{unit}_{name}") for name in (
        "GetCount", f"Get{element}", f"RemoveAll{plural}", f"Remove{element}", f"Add{element}", f"Set{element}"))


class CPredetectedRegionsUnit(_ListUnit):
    """The regions that may hold what the task looks for.  A region handed
    out holds a reference of its own; the unit keeps copies of those it is
    given (and returns ``EC_NULL_POINTER`` for None)."""

    _functions = _list_functions("CPredetectedRegionsUnit", "PredetectedRegion", "PredetectedRegions")

    def get_predetected_region(self, index: int) -> CPredetectedRegionElement | None:
        return self._get(index)

    def remove_all_predetected_regions(self) -> None:
        self._remove_all()

    def remove_predetected_region(self, index: int) -> int:
        """An ``EC_`` code."""
        return self._remove(index)

    def add_predetected_region(self, region: CPredetectedRegionElement | None,
                               matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._add(region, matrix)

    def set_predetected_region(self, index: int, region: CPredetectedRegionElement | None,
                               matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._set(index, region, matrix)


class CLineSegmentsUnit(_ListUnit):
    """The straight edges found in the image, handed out as copies."""

    _functions = _list_functions("CLineSegmentsUnit", "LineSegment", "LineSegments")

    def get_line_segment(self, index: int) -> CLineSegment | None:
        return self._get(index)

    def remove_all_line_segments(self) -> None:
        self._remove_all()

    def remove_line_segment(self, index: int) -> int:
        """An ``EC_`` code."""
        return self._remove(index)

    def add_line_segment(self, segment: CLineSegment, matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._add(segment, matrix)

    def set_line_segment(self, index: int, segment: CLineSegment, matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._set(index, segment, matrix)


class CShortLinesUnit(_ListUnit):
    """The short line segments (bars, strokes) of the image, handed out as
    copies."""

    _functions = _list_functions("CShortLinesUnit", "ShortLine", "ShortLines")

    def get_short_line(self, index: int) -> CLineSegment | None:
        return self._get(index)

    def remove_all_short_lines(self) -> None:
        self._remove_all()

    def remove_short_line(self, index: int) -> int:
        """An ``EC_`` code."""
        return self._remove(index)

    def add_short_line(self, segment: CLineSegment, matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._add(segment, matrix)

    def set_short_line(self, index: int, segment: CLineSegment, matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._set(index, segment, matrix)


class CTextZone(_NativeObject):
    """A region that holds text: its location (a CQuadrilateral) and the
    indexes, into the contours of the same image, of its characters'
    contours.  ``CTextZone()``, ``CTextZone(location)`` or
    ``CTextZone(location, indexes)``."""

    __destroy__ = _core.delete_CTextZone

    def __init__(self, location: CQuadrilateral | None = None,
                 char_contours_indices: list[int] | None = None) -> None:
        _core.Class_init(self, _core.new_CTextZone(location, char_contours_indices))

    def get_location(self) -> CQuadrilateral:
        """A copy of the location: changing it does not change the zone."""
        return _core.CTextZone_GetLocation(self)

    def set_location(self, location: CQuadrilateral) -> None:
        _core.CTextZone_SetLocation(self, location)

    def get_char_contours_indices(self) -> list[int]:
        return _core.CTextZone_GetCharContoursIndices(self)

    def set_char_contours_indices(self, indices: list[int]) -> None:
        _core.CTextZone_SetCharContoursIndices(self, indices)


class CTextZonesUnit(_ListUnit):
    """The regions of the image that hold text.  The unit keeps copies of
    the zones it is given."""

    _functions = _list_functions("CTextZonesUnit", "TextZone", "TextZones")

    def get_text_zone(self, index: int) -> tuple[int, CTextZone]:
        """(an ``EC_`` code, a new CTextZone): the zone ``index``, or an
        empty zone when there is none."""
        return self._get(index)

    def remove_all_text_zones(self) -> None:
        self._remove_all()

    def remove_text_zone(self, index: int) -> int:
        """An ``EC_`` code."""
        return self._remove(index)

    def add_text_zone(self, zone: CTextZone, matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._add(zone, matrix)

    def set_text_zone(self, index: int, zone: CTextZone, matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._set(index, zone, matrix)


class CContoursUnit(CIntermediateResultUnit):
    """The contours traced in the binary image, each with its entry of the
    contour tree: a CVector4 of the indexes of the next and the previous
    contour of the same level, of its first child and of its parent (-1
    where there is none)."""

    def get_contours(self) -> tuple[int, list[CContour], list[CVector4]]:
        """(an ``EC_`` code, copies of the contours, copies of their
        entries), both lists of the same length."""
        return _core.CContoursUnit_GetContours(self)

    def set_contours(self, contours: list[CContour], hierarchies: list[CVector4],
                     matrix: list[float] | None = None) -> int:
        """Replaces the contours and their entries (one per contour) with
        copies; ``matrix`` maps their image to the original image (None: the
        identity).  An ``EC_`` code."""
        return _core.CContoursUnit_SetContours(self, len(contours), contours, hierarchies,
                                               _IDENTITY if matrix is None else matrix)


class CIntermediateResult(_NativeObject):
    """The units of one task (or target region) of a capture, lent to a
    receiver for the duration of its call.  The units taken from it hold
    references of their own and may be kept."""

    def get_count(self) -> int:
        return _core.CIntermediateResult_GetCount(self)

    def get_intermediate_result_unit(self, index: int) -> CIntermediateResultUnit | None:
        """Unit ``index`` as its most specific class, or None."""
        return _core.CIntermediateResult_GetIntermediateResultUnit(self, index)


class CObservationParameters(_NativeObject):
    """Which units and tasks a receiver is given.  A receiver starts with
    every unit type (``IRUT_ALL``) of every task; ``IRUT_NULL`` observes
    nothing.  Once a task has been added, only the tasks added are
    observed.  Unit types are masks of ``IRUT_`` bits."""

    __destroy__ = _core.delete_CObservationParameters

    def set_observed_result_unit_types(self, types: int) -> None:
        _core.CObservationParameters_SetObservedResultUnitTypes(self, types)

    def get_observed_result_unit_types(self) -> int:
        return _core.CObservationParameters_GetObservedResultUnitTypes(self)

    def is_result_unit_type_observed(self, unit_type: int) -> bool:
        return _core.CObservationParameters_IsResultUnitTypeObserved(self, unit_type)

    def add_observed_task(self, task_name: str) -> None:
        _core.CObservationParameters_AddObservedTask(self, task_name)

    def remove_observed_task(self, task_name: str) -> None:
        _core.CObservationParameters_RemoveObservedTask(self, task_name)

    def is_task_observed(self, task_name: str) -> bool:
        return _core.CObservationParameters_IsTaskObserved(self, task_name)

    def set_result_unit_types_only_for_input(self, types: int) -> None:
        """Unit types that serve only as the input of later steps: they are
        not given to the receiver."""
        _core.CObservationParameters_SetResultUnitTypesOnlyForInput(self, types)

    def get_result_unit_types_only_for_input(self) -> int:
        return _core.CObservationParameters_GetResultUnitTypesOnlyForInput(self)

    def is_result_unit_type_only_for_input(self, unit_type: int) -> bool:
        return _core.CObservationParameters_IsResultUnitTypeOnlyForInput(self, unit_type)


class CAbstractIntermediateResultReceiver(_NativeObject):
    """A receiver of intermediate results.  Subclass it and define
    ``on_task_results_received(result, info)`` (a CIntermediateResult) and
    ``on_unit_result_received(unit, info)`` (each unit as a
    CIntermediateResultUnit); ``info`` is the call's
    IntermediateResultExtraInfo, read-only.  What the SDK passes is lent
    for the call only: keep a unit past it with ``clone()``, or take the
    units of a result with ``get_intermediate_result_unit``.  The SDK may
    call from any thread; exceptions are dropped."""

    __destroy__ = _core.delete_CAbstractIntermediateResultReceiver

    def __init__(self) -> None:
        _core.Class_init(self, _core.new_CAbstractIntermediateResultReceiver(self))

    def get_observation_parameters(self) -> CObservationParameters:
        """The receiver's own parameters (valid while the receiver lives)."""
        return _kept_by(_core.CAbstractIntermediateResultReceiver_GetObservationParameters(self), self)

    def on_task_results_received(self, result: CIntermediateResult, info: IntermediateResultExtraInfo) -> None:
        pass

    def on_unit_result_received(self, unit: CIntermediateResultUnit, info: IntermediateResultExtraInfo) -> None:
        pass


# The classes are veltrane.core's; each is what the module hands out for
# its type.
_ImageUnit.__module__ = _ListUnit.__module__ = "veltrane.core"
for _name in __all__:
    globals()[_name].__module__ = "veltrane.core"
    getattr(_core, _name + "_register")(globals()[_name])
del _name
