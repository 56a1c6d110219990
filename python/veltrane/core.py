"""Basic structures of the SDK.

Every class here follows one pattern: the constructor asks the native module
for a new object (a bare proxy that owns it) and attaches it with
``Class_init``, or with the same steps in one native call where the
constructor does nothing else (``_binding.constructor``);
``__destroy__`` is the module function that frees the native object when its
last owner goes; ``<Class>_register`` makes the native module hand out
instances of the class wherever it returns such an object.  The classes
derive from ``_binding.NativeObject``, which keeps ``this`` in a slot.
"""

from __future__ import annotations

import typing
from typing import Any, Iterable, Optional, overload

from . import _VeltraneCore as _core
from ._binding import NativeObject as _NativeObject, constants as _constants
from ._binding import constructor as _constructor, field as _field_of


def _kept_by(view: Any, owner: object) -> Any:
    """A view into ``owner``, which it keeps alive."""
    if view is not None:
        view._owner = owner
    return view


# The SDK's constants: error codes (EC_), pixel formats (IPF_), item types
# (CRIT_) and the others, as the core module has them.
globals().update(_constants(_core))

# Type checkers cannot see the constants copied above: they are told that a
# name they do not find in this module is an int.
if typing.TYPE_CHECKING:
    def __getattr__(name: str) -> int: ...


class CPoint(_NativeObject):
    """A point with integer coordinates.

    ``CPoint()`` is (0, 0), ``CPoint(x, y)`` takes two ints in the 32-bit
    range, ``CPoint(other)`` copies another point.  A point indexes and
    unpacks as ``(x, y)``.
    """

    __destroy__ = _core.delete_CPoint

    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, x: int, y: int, /) -> None: ...
    @overload
    def __init__(self, other: CPoint, /) -> None: ...

    @_constructor(_core.new_CPoint)
    def __init__(self, *args: Any) -> None: ...

    x: int = property(_core.CPoint_Getx, _core.CPoint_Setx, doc="The x coordinate.")
    y: int = property(_core.CPoint_Gety, _core.CPoint_Sety, doc="The y coordinate.")

    def set(self, x: int, y: int) -> None:
        """Sets both coordinates; on an error neither changes."""
        _core.CPoint_Set(self, x, y)

    def distance_to(self, other: CPoint) -> float:
        """The Euclidean distance to another point, as a float."""
        return _core.CPoint_DistanceTo(self, other)

    @staticmethod
    def transform_coordinates(point: CPoint, matrix: list[float]) -> CPoint:
        """A new point: ``point`` mapped through a 3x3 matrix given as a
        list of nine numbers, row after row."""
        return _core.CPoint_TransformCoordinates(point, matrix)

    def __getitem__(self, index: int) -> int:
        return _core.CPoint___getitem__(self, index)

    def __len__(self) -> int:
        return 2

    def __repr__(self) -> str:
        return f"CPoint({self.x}, {self.y})"


_core.CPoint_register(CPoint)


def _field(name: str, doc: str | None = None) -> Any:
    return _field_of(_core, name, doc)


class CLineSegment(_NativeObject):
    """A line segment from a start point to an end point, with an id.

    ``CLineSegment()`` or ``CLineSegment(start, end, id)``.  The points it
    hands out are views: changing them changes the segment.
    """

    __destroy__ = _core.delete_CLineSegment

    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, start: CPoint, end: CPoint, id: int, /) -> None: ...

    @_constructor(_core.new_CLineSegment)
    def __init__(self, *args: Any) -> None: ...

    def get_start_point(self) -> CPoint:
        return _core.CLineSegment_GetStartPoint(self)

    def get_end_point(self) -> CPoint:
        return _core.CLineSegment_GetEndPoint(self)

    def get_id(self) -> int:
        return _core.CLineSegment_GetId(self)

    def set_start_point(self, point: CPoint) -> None:
        _core.CLineSegment_SetStartPoint(self, point)

    def set_end_point(self, point: CPoint) -> None:
        _core.CLineSegment_SetEndPoint(self, point)

    def set_id(self, id: int) -> None:
        _core.CLineSegment_SetId(self, id)


_core.CLineSegment_register(CLineSegment)


class CCorner(_NativeObject):
    """Where two line segments meet: a type (``CT_`` constant), the
    intersection point and the two lines.  Reading a member gives a view;
    assigning one copies the value in."""

    __destroy__ = _core.delete_CCorner

    @_constructor(_core.new_CCorner)
    def __init__(self) -> None: ...

    type: int = _field("CCorner_type", "The corner type, a CT_ constant.")
    intersection: CPoint = _field("CCorner_intersection")
    line1: CLineSegment = _field("CCorner_line1")
    line2: CLineSegment = _field("CCorner_line2")


_core.CCorner_register(CCorner)


class CEdge(_NativeObject):
    """An edge between two corners."""

    __destroy__ = _core.delete_CEdge

    @_constructor(_core.new_CEdge)
    def __init__(self) -> None: ...

    start_corner: CCorner = _field("CEdge_startCorner")
    end_corner: CCorner = _field("CEdge_endCorner")


_core.CEdge_register(CEdge)


class CQuadrilateral(_NativeObject):
    """Four corner points and an id: the location type of the SDK.

    ``points`` is a list of the four corners.  Its items are views into the
    quadrilateral (``q.points[0].x = 5`` changes it); a list of four points
    put in its place, by ``q.points = [...]`` or item by item, is copied into
    the quadrilateral before the SDK next reads it.
    """

    __destroy__ = _core.delete_CQuadrilateral

    def __init__(self) -> None:
        _core.Class_init(self, _core.new_CQuadrilateral())
        self._point_list = self._views()

    @property
    def points(self) -> list[CPoint]:
        if "_point_list" not in self.__dict__:
            self._point_list = self._views()
        return self._point_list

    @points.setter
    def points(self, points: Iterable[CPoint]) -> None:
        _core.CQuadrilateral_points_set(self, list(points))
        self._point_list = self._views()

    def _views(self) -> list[CPoint]:
        # Each view keeps the quadrilateral it points into alive.
        views = _core.CQuadrilateral_points_get(self)
        for view in views:
            view._owner = self
        return views

    id: int = _field("CQuadrilateral_id")

    def contains(self, point: CPoint) -> bool:
        """Whether the point lies inside the quadrilateral or on its border."""
        return _core.CQuadrilateral_Contains(self, point)

    def get_area(self) -> int:
        return _core.CQuadrilateral_GetArea(self)

    def get_bounding_rect(self) -> CRect:
        """A new CRect around the four points."""
        return _core.CQuadrilateral_GetBoundingRect(self)


_core.CQuadrilateral_register(CQuadrilateral)


class CRect(_NativeObject):
    """A rectangle: top, left, right, bottom and an id, all ints."""

    __destroy__ = _core.delete_CRect

    @_constructor(_core.new_CRect)
    def __init__(self) -> None: ...

    top: int = _field("CRect_top")
    left: int = _field("CRect_left")
    right: int = _field("CRect_right")
    bottom: int = _field("CRect_bottom")
    id: int = _field("CRect_id")

    def __repr__(self) -> str:
        return f"CRect(top={self.top}, left={self.left}, right={self.right}, bottom={self.bottom})"


_core.CRect_register(CRect)


class CContour(_NativeObject):
    """A polygon given by its points."""

    __destroy__ = _core.delete_CContour

    @_constructor(_core.new_CContour)
    def __init__(self) -> None: ...

    def set_points(self, points: list[CPoint]) -> None:
        """Replaces the points with copies of the given list of CPoint."""
        _core.CContour_SetPoints(self, points)

    def get_points_count(self) -> int:
        return _core.CContour_GetPointsCount(self)

    def get_points(self) -> list[CPoint]:
        """The points as views, valid until the points are replaced."""
        return _core.CContour_GetPoints(self)


_core.CContour_register(CContour)


class CVector4(_NativeObject):
    """Four ints: ``CVector4()``, ``CVector4(a, b, c, d)`` or ``CVector4(other)``.
    Indexes 0 to 3, iterates and unpacks as its four values."""

    __destroy__ = _core.delete_CVector4

    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, v0: int, v1: int, v2: int, v3: int, /) -> None: ...
    @overload
    def __init__(self, other: CVector4, /) -> None: ...

    @_constructor(_core.new_CVector4)
    def __init__(self, *args: Any) -> None: ...

    value: list[int] = _field("CVector4_value", "The four values as a list.")

    def set(self, v0: int, v1: int, v2: int, v3: int) -> None:
        _core.CVector4_Set(self, v0, v1, v2, v3)

    def __getitem__(self, index: int) -> int:
        return _core.CVector4_GetItem(self, index)

    def __setitem__(self, index: int, value: int) -> None:
        _core.CVector4_SetItem(self, index, value)

    def __len__(self) -> int:
        return 4

    def __repr__(self) -> str:
        return f"CVector4{tuple(self.value)}"


_core.CVector4_register(CVector4)


class CImageData(_NativeObject):
    """An image: its pixel bytes with width, height, stride, pixel format
    (an ``IPF_`` constant), orientation and an optional image tag.

    ``CImageData(data, width, height, stride, pixel_format, orientation=0,
    tag=None)`` copies ``data`` (a non-empty bytes object).  Images that
    results hand out are read-only.
    """

    __destroy__ = _core.delete_CImageData

    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, data: bytes, width: int, height: int, stride: int, pixel_format: int,
                 orientation: int = 0, tag: CImageTag | None = None, /) -> None: ...

    @_constructor(_core.new_CImageData)
    def __init__(self, *args: Any) -> None: ...

    def get_bytes(self) -> bytes:
        return _core.CImageData_GetBytes(self)

    def get_bytes_length(self) -> int:
        return _core.CImageData_GetBytesLength(self)

    def get_width(self) -> int:
        return _core.CImageData_GetWidth(self)

    def get_height(self) -> int:
        return _core.CImageData_GetHeight(self)

    def get_stride(self) -> int:
        return _core.CImageData_GetStride(self)

    def get_image_pixel_format(self) -> int:
        return _core.CImageData_GetImagePixelFormat(self)

    def get_orientation(self) -> int:
        return _core.CImageData_GetOrientation(self)

    def get_image_tag(self) -> CImageTag | None:
        """The image's tag as its most specific class, or None: a view that
        keeps the image alive."""
        return _kept_by(_core.CImageData_GetImageTag(self), self)

    def set_image_tag(self, tag: CImageTag | None) -> None:
        """Gives the image a copy of ``tag`` (None removes it)."""
        _core.CImageData_SetImageTag(self, tag)


_core.CImageData_register(CImageData)


class CImageTag(_NativeObject):
    """Where an image came from.  Subclass it for a tag of your own and
    answer ``get_type`` (an ``ITT_`` constant) and ``clone`` (a new tag
    of the same kind, which the SDK then owns); the SDK may call both from
    any thread."""

    __destroy__ = _core.delete_CImageTag

    def __init__(self) -> None:
        _core.Class_init(self, _core.new_CImageTag(self))

    def get_type(self) -> int | None:
        pass

    def clone(self) -> CImageTag | None:
        pass

    def get_image_id(self) -> int:
        return _core.CImageTag_GetImageId(self)

    def set_image_id(self, image_id: int) -> None:
        _core.CImageTag_SetImageId(self, image_id)

    def get_image_capture_distance_mode(self) -> int:
        return _core.CImageTag_GetImageCaptureDistanceMode(self)

    def set_image_capture_distance_mode(self, mode: int) -> None:
        _core.CImageTag_SetImageCaptureDistanceMode(self, mode)


_core.CImageTag_register(CImageTag)


def _own_clone(view: Any) -> Any:
    """A clone made by the SDK, handed over to whoever takes it."""
    if view is not None:
        view.this.acquire()
    return view


class CFileImageTag(CImageTag):
    """The tag of an image read from a file: path, page number and total pages."""

    __destroy__ = _core.delete_CFileImageTag

    def __init__(self, file_path: str, page_number: int, total_pages: int) -> None:
        _core.Class_init(self, _core.new_CFileImageTag(self, file_path, page_number, total_pages))

    def get_type(self) -> int:
        return _core.ITT_FILE_IMAGE

    def clone(self) -> CFileImageTag:
        return _own_clone(_core.CFileImageTag_Clone(self))

    def get_file_path(self) -> str:
        return _core.CFileImageTag_GetFilePath(self)

    def get_page_number(self) -> int:
        return _core.CFileImageTag_GetPageNumber(self)

    def get_total_pages(self) -> int:
        return _core.CFileImageTag_GetTotalPages(self)


_core.CFileImageTag_register(CFileImageTag)


class CVideoFrameTag(CImageTag):
    """The tag of a video frame: quality (a ``VFQ_`` constant), whether it was
    cropped, the crop region (a CRect or None), and the original size."""

    __destroy__ = _core.delete_CVideoFrameTag

    def __init__(self, quality: int, is_cropped: bool, crop_region: CRect | None, original_width: int,
                 original_height: int) -> None:
        _core.Class_init(
            self,
            _core.new_CVideoFrameTag(self, quality, is_cropped, crop_region, original_width, original_height),
        )

    def get_type(self) -> int:
        return _core.ITT_VIDEO_FRAME

    def clone(self) -> CVideoFrameTag:
        return _own_clone(_core.CVideoFrameTag_Clone(self))

    def get_video_frame_quality(self) -> int:
        return _core.CVideoFrameTag_GetVideoFrameQuality(self)

    def is_cropped(self) -> bool:
        return _core.CVideoFrameTag_IsCropped(self)

    def get_crop_region(self) -> CRect | None:
        return _core.CVideoFrameTag_GetCropRegion(self)

    def get_original_width(self) -> int:
        return _core.CVideoFrameTag_GetOriginalWidth(self)

    def get_original_height(self) -> int:
        return _core.CVideoFrameTag_GetOriginalHeight(self)


_core.CVideoFrameTag_register(CVideoFrameTag)


class CCoreModule(_NativeObject):
    """The core library."""

    __destroy__ = _core.delete_CCoreModule

    @_constructor(_core.new_CCoreModule)
    def __init__(self) -> None: ...

    @staticmethod
    def get_version() -> str:
        return _core.CCoreModule_GetVersion()


_core.CCoreModule_register(CCoreModule)


class IntermediateResultExtraInfo(_NativeObject):
    """What the SDK tells with each intermediate result: the target region's
    name, the task's name, whether it is a section-level result and the
    section type (an ``ST_`` constant)."""

    __destroy__ = _core.delete_IntermediateResultExtraInfo

    @_constructor(_core.new_IntermediateResultExtraInfo)
    def __init__(self) -> None: ...

    target_roi_def_name: str | None = _field("IntermediateResultExtraInfo_targetROIDefName")
    task_name: str | None = _field("IntermediateResultExtraInfo_taskName")
    is_section_level_result: bool = _field("IntermediateResultExtraInfo_isSectionLevelResult")
    section_type: int = _field("IntermediateResultExtraInfo_sectionType")


_core.IntermediateResultExtraInfo_register(IntermediateResultExtraInfo)


class CPDFReadingParameter(_NativeObject):
    """How PDF pages are read: mode (a ``PDFRM_`` constant), dpi and raster
    data source (an ``RDS_`` constant)."""

    __destroy__ = _core.delete_CPDFReadingParameter

    @_constructor(_core.new_CPDFReadingParameter)
    def __init__(self) -> None: ...

    mode: int = _field("CPDFReadingParameter_mode")
    dpi: int = _field("CPDFReadingParameter_dpi")
    raster_data_source: int = _field("CPDFReadingParameter_rasterDataSource")


_core.CPDFReadingParameter_register(CPDFReadingParameter)


def get_error_string(error_code: int) -> str:
    """The SDK's message for an ``EC_`` error code."""
    return _core.VC_GetErrorString(error_code)


class CCapturedResultItem(_NativeObject):
    """One item of a captured result: its type (a ``CRIT_`` constant) tells
    its kind; items come back as their most specific class."""

    __destroy__ = _core.CCapturedResultItem_Release

    def get_type(self) -> int:
        return _core.CCapturedResultItem_GetType(self)

    def get_reference_item(self) -> CCapturedResultItem | None:
        """The item this one was derived from, or None."""
        return _core.CCapturedResultItem_GetReferenceItem(self)

    def get_target_roi_def_name(self) -> str:
        return _core.CCapturedResultItem_GetTargetROIDefName(self)

    def get_task_name(self) -> str:
        return _core.CCapturedResultItem_GetTaskName(self)


_core.CCapturedResultItem_register(CCapturedResultItem)


class COriginalImageResultItem(CCapturedResultItem):
    """The item that carries the captured image."""

    __destroy__ = _core.COriginalImageResultItem_Release

    def get_image_data(self) -> CImageData:
        """The image, read-only; the same object on every call."""
        return _core.COriginalImageResultItem_GetImageData(self)


_core.COriginalImageResultItem_register(COriginalImageResultItem)


class CCapturedResultBase(_NativeObject):
    """What every captured result tells: the image's hash id and tag, the
    rotation matrix, and the capture's error code and message (``EC_OK``
    and "Successful." when it worked)."""

    def get_original_image_hash_id(self) -> str:
        return _core.CCapturedResultBase_GetOriginalImageHashId(self)

    def get_original_image_tag(self) -> CImageTag | None:
        """The captured image's tag, or None: a view that keeps the result
        alive."""
        return _kept_by(_core.CCapturedResultBase_GetOriginalImageTag(self), self)

    def get_rotation_transform_matrix(self) -> list[float]:
        """Nine floats, row after row."""
        return _core.CCapturedResultBase_GetRotationTransformMatrix(self)

    def get_error_code(self) -> int:
        return _core.CCapturedResultBase_GetErrorCode(self)

    def get_error_string(self) -> str:
        return _core.CCapturedResultBase_GetErrorString(self)


_core.CCapturedResultBase_register(CCapturedResultBase)


class CRegionObjectElement(_NativeObject):
    """A region that a processing step found in an image: its location (a
    CQuadrilateral), its element type (an ``ROET_`` constant), the image the
    location refers to and the element it was found in, if any.  Elements of
    every kind come back as their most specific class."""

    __destroy__ = _core.CRegionObjectElement_Release

    def get_location(self) -> CQuadrilateral:
        """A new CQuadrilateral: changing it does not change the element."""
        return _core.CRegionObjectElement_GetLocation(self)

    def get_referenced_element(self) -> CRegionObjectElement | None:
        """The element this one was found in, or None."""
        return _kept_by(_core.CRegionObjectElement_GetReferencedElement(self), self)

    def get_element_type(self) -> int:
        return _core.CRegionObjectElement_GetElementType(self)

    def get_image_data(self) -> CImageData | None:
        """The image, read-only; the same object on every call; or None."""
        return _kept_by(_core.CRegionObjectElement_GetImageData(self), self)

    def clone(self) -> CRegionObjectElement:
        """A new element with this one's values, as a CRegionObjectElement."""
        return _own_clone(_core.CRegionObjectElement_Clone(self))


_core.CRegionObjectElement_register(CRegionObjectElement)


class CPredetectedRegionElement(CRegionObjectElement):
    """A region that a predetection mode found.  ``CPredetectedRegionElement()``
    makes a new one at four (0, 0) points, with no mode and label 0."""

    __destroy__ = _core.CRegionObjectElement_Release

    @_constructor(_core.CImageProcessingModule_CreatePredetectedRegionElement)
    def __init__(self) -> None: ...

    def get_mode_name(self) -> str | None:
        return _core.CPredetectedRegionElement_GetModeName(self)

    def set_location(self, location: CQuadrilateral) -> int:
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _core.CPredetectedRegionElement_SetLocation(self, location)

    def get_label_id(self) -> int:
        return _core.CPredetectedRegionElement_GetLabelId(self)

    def get_label_name(self) -> str | None:
        return _core.CPredetectedRegionElement_GetLabelName(self)


_core.CPredetectedRegionElement_register(CPredetectedRegionElement)


class CAuxiliaryRegionElement(CRegionObjectElement):
    """A region of any other kind, with a name and a confidence.
    ``CAuxiliaryRegionElement()`` makes a new one at four (0, 0) points, with
    no name and confidence 0."""

    __destroy__ = _core.CRegionObjectElement_Release

    @_constructor(_core.CImageProcessingModule_CreateAuxiliaryRegionElement)
    def __init__(self) -> None: ...

    def get_name(self) -> str | None:
        return _core.CAuxiliaryRegionElement_GetName(self)

    def set_name(self, name: str | None) -> None:
        """Sets the name (a str, or None for none)."""
        _core.CAuxiliaryRegionElement_SetName(self, name)

    def set_location(self, location: CQuadrilateral) -> int:
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _core.CAuxiliaryRegionElement_SetLocation(self, location)

    def get_confidence(self) -> int:
        return _core.CAuxiliaryRegionElement_GetConfidence(self)

    def set_confidence(self, confidence: int) -> None:
        _core.CAuxiliaryRegionElement_SetConfidence(self, confidence)


_core.CAuxiliaryRegionElement_register(CAuxiliaryRegionElement)


class CImageProcessingModule(_NativeObject):
    """The image processing library's element factories."""

    @staticmethod
    def create_predetected_region_element() -> CPredetectedRegionElement:
        return CPredetectedRegionElement()

    @staticmethod
    def create_auxiliary_region_element() -> CAuxiliaryRegionElement:
        return CAuxiliaryRegionElement()


class CImageSourceErrorListener(_NativeObject):
    """Told of the errors of an image source: an image it could not use
    (such as None given to ``add_image_to_buffer``) or a file that could not
    be read.  Subclass it and define ``on_error_received``; give it to the
    source with ``CImageSourceAdapter.set_error_listener``.  It may be
    called from any thread."""

    __destroy__ = _core.delete_CImageSourceErrorListener

    def __init__(self) -> None:
        _core.Class_init(self, _core.new_CImageSourceErrorListener(self))

    def on_error_received(self, error_code: int, error_message: Optional[str]) -> None:
        """``error_code`` is an ``EC_`` constant; the message may be None."""


_core.CImageSourceErrorListener_register(CImageSourceErrorListener)


class CImageSourceAdapter(_NativeObject):
    """A source of images for a router's continuous capturing
    (``COrvellaRouter.set_input``).

    Subclass it.  The router calls, on a thread of its own: ``start_fetching``
    once when capturing starts, then ``has_next_image_to_fetch`` and
    ``get_image`` for each image, and ``stop_fetching`` when it ends.  Once
    ``has_next_image_to_fetch`` has answered False and ``get_image`` gives
    None, the source is exhausted and capturing ends.

    Images reach the router in one of two ways:

    - ``get_image`` returns a new ``CImageData`` of its own, which the router
      then takes over (the object returned no longer owns it; do not use it
      again).  A view, an image returned before, or anything else counts as
      no image.
    - ``add_image_to_buffer`` copies an image into the adapter's buffer, from
      any thread; the default ``get_image`` hands out the buffered images,
      oldest first, and the default ``has_next_image_to_fetch`` says whether
      any is buffered.  The buffer holds ``get_max_image_count()`` images;
      when it is full, ``BOPM_BLOCK`` makes ``add_image_to_buffer`` wait for
      room and ``BOPM_UPDATE`` drops the oldest image.  Do not add to a full
      blocking buffer from the source's own methods: they run on the thread
      that takes the images out.

    An exception raised by one of these methods is discarded: the router
    sees no image (or False) and goes on.
    """

    __destroy__ = _core.delete_CImageSourceAdapter

    def __init__(self) -> None:
        _core.Class_init(self, _core.new_CImageSourceAdapter(self))
        self._error_listener = None

    def has_next_image_to_fetch(self) -> bool:
        """Whether more images are to come: here, whether any is buffered."""
        return not _core.CImageSourceAdapter_IsBufferEmpty(self)

    def start_fetching(self) -> None:
        """Called when capturing starts."""

    def stop_fetching(self) -> None:
        """Called once when capturing ends."""

    def get_image(self) -> Optional[CImageData]:
        """The next image for the router, or None: here, the next buffered
        image (see ``set_next_image_to_return``)."""
        return _core.CImageSourceAdapter_GetImage(self)

    def add_image_to_buffer(self, image: CImageData) -> None:
        """Buffers a copy of the image (the image stays yours).  None is not
        buffered; the error listener is told."""
        _core.CImageSourceAdapter_AddImageToBuffer(self, image)

    def set_max_image_count(self, count: int) -> None:
        _core.CImageSourceAdapter_SetMaxImageCount(self, count)

    def get_max_image_count(self) -> int:
        return _core.CImageSourceAdapter_GetMaxImageCount(self)

    def set_buffer_overflow_protection_mode(self, mode: int) -> None:
        """``BOPM_BLOCK`` (adding waits for room) or ``BOPM_UPDATE`` (the
        oldest image is dropped)."""
        _core.CImageSourceAdapter_SetBufferOverflowProtectionMode(self, mode)

    def get_buffer_overflow_protection_mode(self) -> int:
        return _core.CImageSourceAdapter_GetBufferOverflowProtectionMode(self)

    def has_image(self, image_id: int) -> bool:
        """Whether an image whose tag has this image id is buffered."""
        return _core.CImageSourceAdapter_HasImage(self, image_id)

    def set_next_image_to_return(self, image_id: int, keep_in_buffer: bool = True) -> bool:
        """Makes the buffered image of this id the next one handed out;
        False when there is none."""
        return _core.CImageSourceAdapter_SetNextImageToReturn(self, image_id, keep_in_buffer)

    def get_image_count(self) -> int:
        return _core.CImageSourceAdapter_GetImageCount(self)

    def is_buffer_empty(self) -> bool:
        return _core.CImageSourceAdapter_IsBufferEmpty(self)

    def clear_buffer(self) -> None:
        _core.CImageSourceAdapter_ClearBuffer(self)

    def set_colour_channel_usage_type(self, usage_type: int) -> None:
        """A ``CCUT_`` constant."""
        _core.CImageSourceAdapter_SetColourChannelUsageType(self, usage_type)

    def get_colour_channel_usage_type(self) -> int:
        return _core.CImageSourceAdapter_GetColourChannelUsageType(self)

    def set_error_listener(self, listener: Optional[CImageSourceErrorListener]) -> None:
        """The listener told of this source's errors (None: none).  The
        source keeps it."""
        _core.CImageSourceAdapter_SetErrorListener(self, listener)
        self._error_listener = listener


_core.CImageSourceAdapter_register(CImageSourceAdapter)


# The intermediate results, defined apart and used from here.
from ._core_units import *  # noqa: E402,F401,F403
