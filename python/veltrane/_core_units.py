"""Intermediate results: the units that the SDK's processing steps make,
their containers, observation parameters, text zones and the abstract
intermediate-result receiver.  Imported into veltrane.core, where they are
used."""

from typing import List, Optional, Tuple

from . import _VeltraneCore as _core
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


def _matrix(matrix: Optional[List[float]]) -> List[float]:
    return _IDENTITY if matrix is None else matrix


class CIntermediateResultUnit:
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

    def get_hash_id(self) -> Optional[str]:
        return _core.CIntermediateResultUnit_GetHashId(self)

    def set_hash_id(self, hash_id: Optional[str]) -> None:
        _core.CIntermediateResultUnit_SetHashId(self, hash_id)

    def get_original_image_hash_id(self) -> Optional[str]:
        return _core.CIntermediateResultUnit_GetOriginalImageHashId(self)

    def set_original_image_hash_id(self, hash_id: Optional[str]) -> None:
        _core.CIntermediateResultUnit_SetOriginalImageHashId(self, hash_id)

    def get_original_image_tag(self) -> Optional[CImageTag]:
        """The tag of the image the unit was made from, as its most specific
        class (valid until the tag is replaced), or None."""
        return _kept_by(_core.CIntermediateResultUnit_GetOriginalImageTag(self), self)

    def set_original_image_tag(self, tag: Optional[CImageTag]) -> None:
        """Gives the unit a copy of ``tag`` (None removes it)."""
        _core.CIntermediateResultUnit_SetOriginalImageTag(self, tag)

    def get_transform_matrix(self, matrix_type: int) -> List[float]:
        """The unit's matrix of a ``TMT_`` type: nine floats, row after row."""
        return _core.CIntermediateResultUnit_GetTransformMatrix(self, matrix_type)

    def set_transform_matrix(self, matrix_type: int, matrix: List[float]) -> None:
        """Sets the matrix of a ``TMT_`` type from a list of nine numbers."""
        _core.CIntermediateResultUnit_SetTransformMatrix(self, matrix_type, matrix)

    def clone(self) -> "CIntermediateResultUnit":
        """A new unit of the same class and content."""
        return _core.CIntermediateResultUnit_Clone(self)

    def replace(self, unit: Optional["CIntermediateResultUnit"]) -> int:
        """Takes the content of another unit of the same type; an ``EC_`` code."""
        return _core.CIntermediateResultUnit_Replace(self, unit)

    def get_usage_count(self) -> int:
        return _core.CIntermediateResultUnit_GetUsageCount(self)

    def set_usage_count(self, count: int) -> None:
        _core.CIntermediateResultUnit_SetUsageCount(self, count)


_core.CIntermediateResultUnit_register(CIntermediateResultUnit)


def _image_unit(name: str, doc: str) -> type:
    """The class of an image unit: the unit's image, read and replaced."""
    get, set_ = getattr(_core, name + "_GetImageData"), getattr(_core, name + "_SetImageData")

    def get_image_data(self) -> Optional[CImageData]:
        """The unit's image, read-only, or None; the same object on every
        call while the unit keeps that image."""
        return _kept_by(get(self), self)

    def set_image_data(self, image: Optional[CImageData]) -> int:
        """Gives the unit a copy of ``image`` (None: no image); an ``EC_`` code."""
        return set_(self, image)

    cls = type(name, (CIntermediateResultUnit,), {
        "__doc__": doc, "__module__": "veltrane.core", "__destroy__": _core.CIntermediateResultUnit_Release,
        "get_image_data": get_image_data, "set_image_data": set_image_data,
    })
    getattr(_core, name + "_register")(cls)
    return cls


CColourImageUnit = _image_unit("CColourImageUnit", "The image captured.")
CScaledColourImageUnit = _image_unit("CScaledColourImageUnit", "The image captured, scaled to the size read.")
CGrayscaleImageUnit = _image_unit("CGrayscaleImageUnit", "The grayscale image read.")
CTransformedGrayscaleImageUnit = _image_unit("CTransformedGrayscaleImageUnit",
                                             "The grayscale image transformed as the template asks (inverted).")
CEnhancedGrayscaleImageUnit = _image_unit("CEnhancedGrayscaleImageUnit",
                                          "The grayscale image enhanced as the template asks.")
CBinaryImageUnit = _image_unit("CBinaryImageUnit", "The binary image thresholded from the grayscale image.")
CTextureRemovedGrayscaleImageUnit = _image_unit("CTextureRemovedGrayscaleImageUnit",
                                                "The grayscale image with its texture removed.")
CTextureRemovedBinaryImageUnit = _image_unit("CTextureRemovedBinaryImageUnit",
                                             "The binary image with its texture removed.")
CTextRemovedBinaryImageUnit = _image_unit("CTextRemovedBinaryImageUnit", "The binary image with its text removed.")


class CTextureDetectionResultUnit(CIntermediateResultUnit):
    """The spacing, in pixels, of the texture found across and down the
    image (0: none)."""

    __destroy__ = _core.CIntermediateResultUnit_Release

    def get_x_spacing(self) -> int:
        return _core.CTextureDetectionResultUnit_GetXSpacing(self)

    def get_y_spacing(self) -> int:
        return _core.CTextureDetectionResultUnit_GetYSpacing(self)

    def set_x_spacing(self, spacing: int) -> None:
        _core.CTextureDetectionResultUnit_SetXSpacing(self, spacing)

    def set_y_spacing(self, spacing: int) -> None:
        _core.CTextureDetectionResultUnit_SetYSpacing(self, spacing)


_core.CTextureDetectionResultUnit_register(CTextureDetectionResultUnit)


def _snake(name: str) -> str:
    return "".join("_" + c.lower() if c.isupper() else c for c in name).lstrip("_")


def _list_unit(cls: type, element: str, plural: str, element_class: type, module=_core) -> type:
    """Adds the methods of a unit that holds a list to ``cls``, named after
    its elements: get_<element>(index), remove_all_<plural>(),
    remove_<element>(index), add_<element>(value, matrix) and
    set_<element>(index, value, matrix), by the functions of the native
    ``module``.  A matrix maps the element's image to the original image;
    None is the identity."""
    name, snake, snake_plural = cls.__name__, _snake(element), _snake(plural)
    get, remove_all = getattr(module, f"{name}_Get{element}"), getattr(module, f"{name}_RemoveAll{plural}")
    remove, add = getattr(module, f"{name}_Remove{element}"), getattr(module, f"{name}_Add{element}")
    set_ = getattr(module, f"{name}_Set{element}")
    count = getattr(module, f"{name}_GetCount")

    def get_count(self) -> int:
        return count(self)

    def get_one(self, index: int):
        return get(self, index)

    def remove_all_(self) -> None:
        remove_all(self)

    def remove_one(self, index: int) -> int:
        return remove(self, index)

    def add_one(self, value, matrix: Optional[List[float]] = None) -> int:
        return add(self, value, _matrix(matrix))

    def set_one(self, index: int, value, matrix: Optional[List[float]] = None) -> int:
        return set_(self, index, value, _matrix(matrix))

    get_one.__doc__ = f"{element} ``index`` (a new object, independent of the unit), or None."
    get_one.__annotations__ = {"index": int, "return": Optional[element_class]}
    add_one.__annotations__ = {"value": element_class, "matrix": Optional[List[float]], "return": int}
    set_one.__annotations__ = {"index": int, **add_one.__annotations__}
    remove_one.__doc__ = add_one.__doc__ = set_one.__doc__ = "An ``EC_`` code."
    methods = {"get_count": get_count, f"get_{snake}": get_one, f"remove_all_{snake_plural}": remove_all_,
               f"remove_{snake}": remove_one, f"add_{snake}": add_one, f"set_{snake}": set_one}
    for method_name, method in methods.items():
        if method_name not in vars(cls):  # a class may give its own
            method.__name__ = method_name
            method.__qualname__ = f"{name}.{method_name}"
            setattr(cls, method_name, method)
    getattr(module, name + "_register")(cls)
    return cls


class CPredetectedRegionsUnit(CIntermediateResultUnit):
    """The regions that may hold what the task looks for, as
    CPredetectedRegionElement: get_count(), get_predetected_region(index),
    remove_all_predetected_regions(), remove_predetected_region(index),
    add_predetected_region(element, matrix=None) and
    set_predetected_region(index, element, matrix=None).  An element handed
    out holds a reference of its own; add and set keep a copy."""

    __destroy__ = _core.CIntermediateResultUnit_Release


class CLineSegmentsUnit(CIntermediateResultUnit):
    """The straight edges found in the image, as CLineSegment copies:
    get_count(), get_line_segment(index), remove_all_line_segments(),
    remove_line_segment(index), add_line_segment(segment, matrix=None) and
    set_line_segment(index, segment, matrix=None)."""

    __destroy__ = _core.CIntermediateResultUnit_Release


class CShortLinesUnit(CIntermediateResultUnit):
    """The short line segments (bars, strokes) of the image, as CLineSegment
    copies: get_count(), get_short_line(index), remove_all_short_lines(),
    remove_short_line(index), add_short_line(segment, matrix=None) and
    set_short_line(index, segment, matrix=None)."""

    __destroy__ = _core.CIntermediateResultUnit_Release


_list_unit(CPredetectedRegionsUnit, "PredetectedRegion", "PredetectedRegions", CPredetectedRegionElement)
_list_unit(CLineSegmentsUnit, "LineSegment", "LineSegments", CLineSegment)
_list_unit(CShortLinesUnit, "ShortLine", "ShortLines", CLineSegment)


class CTextZone:
    """A region that holds text: its location (a CQuadrilateral) and the
    indexes, into the contours of the same image, of its characters'
    contours.  ``CTextZone()``, ``CTextZone(location)`` or
    ``CTextZone(location, indexes)``."""

    __destroy__ = _core.delete_CTextZone

    def __init__(self, location: Optional[CQuadrilateral] = None,
                 char_contours_indices: Optional[List[int]] = None) -> None:
        _core.Class_init(self, _core.new_CTextZone(location, char_contours_indices))

    def get_location(self) -> CQuadrilateral:
        """A copy of the location: changing it does not change the zone."""
        return _core.CTextZone_GetLocation(self)

    def set_location(self, location: CQuadrilateral) -> None:
        _core.CTextZone_SetLocation(self, location)

    def get_char_contours_indices(self) -> List[int]:
        return _core.CTextZone_GetCharContoursIndices(self)

    def set_char_contours_indices(self, indices: List[int]) -> None:
        _core.CTextZone_SetCharContoursIndices(self, indices)


_core.CTextZone_register(CTextZone)


class CTextZonesUnit(CIntermediateResultUnit):
    """The regions of the image that hold text: get_count(),
    get_text_zone(index), remove_all_text_zones(), remove_text_zone(index),
    add_text_zone(zone, matrix=None) and set_text_zone(index, zone,
    matrix=None).  The unit keeps copies of the zones it is given."""

    __destroy__ = _core.CIntermediateResultUnit_Release

    def get_text_zone(self, index: int) -> Tuple[int, CTextZone]:
        """(an ``EC_`` code, a new CTextZone): the zone ``index``, or an
        empty zone when there is none."""
        return _core.CTextZonesUnit_GetTextZone(self, index)


_list_unit(CTextZonesUnit, "TextZone", "TextZones", CTextZone)


class CContoursUnit(CIntermediateResultUnit):
    """The contours traced in the binary image, each with its entry of the
    contour tree: a CVector4 of the indexes of the next and the previous
    contour of the same level, of its first child and of its parent (-1
    where there is none)."""

    __destroy__ = _core.CIntermediateResultUnit_Release

    def get_contours(self) -> Tuple[int, List[CContour], List[CVector4]]:
        """(an ``EC_`` code, copies of the contours, copies of their
        entries), both lists of the same length."""
        return _core.CContoursUnit_GetContours(self)

    def set_contours(self, contours: List[CContour], hierarchies: List[CVector4],
                     matrix: Optional[List[float]] = None) -> int:
        """Replaces the contours and their entries (one per contour) with
        copies; ``matrix`` maps their image to the original image (None: the
        identity).  An ``EC_`` code."""
        return _core.CContoursUnit_SetContours(self, len(contours), contours, hierarchies, _matrix(matrix))


_core.CContoursUnit_register(CContoursUnit)


class CIntermediateResult:
    """The units of one task (or target region) of a capture, lent to a
    receiver for the duration of its call.  The units taken from it hold
    references of their own and may be kept."""

    def get_count(self) -> int:
        return _core.CIntermediateResult_GetCount(self)

    def get_intermediate_result_unit(self, index: int) -> Optional[CIntermediateResultUnit]:
        """Unit ``index`` as its most specific class, or None."""
        return _core.CIntermediateResult_GetIntermediateResultUnit(self, index)


_core.CIntermediateResult_register(CIntermediateResult)


class CObservationParameters:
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


_core.CObservationParameters_register(CObservationParameters)


class CAbstractIntermediateResultReceiver:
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


_core.CAbstractIntermediateResultReceiver_register(CAbstractIntermediateResultReceiver)
