"""Basic structures of the SDK.

Every class here follows one pattern: the constructor asks the native module
for a new object (a bare proxy that owns it) and attaches it with
``Class_init``; ``__destroy__`` is the module function that frees the native
object when its last owner goes; ``<Class>_register`` makes the native module
hand out instances of the class wherever it returns such an object.
"""

from . import _VeltraneCore as _core
from ._binding import constants as _constants, field as _field_of

# The SDK's constants: error codes (EC_), pixel formats (IPF_), item types
# (CRIT_) and the others, as the core module has them.
globals().update(_constants(_core))

class CPoint:
    """A point with integer coordinates.

    ``CPoint()`` is (0, 0), ``CPoint(x, y)`` takes two ints in the 32-bit
    range, ``CPoint(other)`` copies another point.  A point indexes and
    unpacks as ``(x, y)``.
    """

    __destroy__ = _core.delete_CPoint

    def __init__(self, *args):
        _core.Class_init(self, _core.new_CPoint(*args))

    x = property(_core.CPoint_Getx, _core.CPoint_Setx, doc="The x coordinate.")
    y = property(_core.CPoint_Gety, _core.CPoint_Sety, doc="The y coordinate.")

    def set(self, x, y):
        """Sets both coordinates; on an error neither changes."""
        _core.CPoint_Set(self, x, y)

    def distance_to(self, other):
        """The Euclidean distance to another point, as a float."""
        return _core.CPoint_DistanceTo(self, other)

    @staticmethod
    def transform_coordinates(point, matrix):
        """A new point: ``point`` mapped through a 3x3 matrix given as a
        list of nine numbers, row after row."""
        return _core.CPoint_TransformCoordinates(point, matrix)

    def __getitem__(self, index):
        return _core.CPoint___getitem__(self, index)

    def __len__(self):
        return 2

    def __repr__(self):
        return f"CPoint({self.x}, {self.y})"


_core.CPoint_register(CPoint)


def _field(name, doc=None):
    return _field_of(_core, name, doc)


class CLineSegment:
    """A line segment from a start point to an end point, with an id.

    ``CLineSegment()`` or ``CLineSegment(start, end, id)``.  The points it
    hands out are views: changing them changes the segment.
    """

    __destroy__ = _core.delete_CLineSegment

    def __init__(self, *args):
        _core.Class_init(self, _core.new_CLineSegment(*args))

    def get_start_point(self):
        return _core.CLineSegment_GetStartPoint(self)

    def get_end_point(self):
        return _core.CLineSegment_GetEndPoint(self)

    def get_id(self):
        return _core.CLineSegment_GetId(self)

    def set_start_point(self, point):
        _core.CLineSegment_SetStartPoint(self, point)

    def set_end_point(self, point):
        _core.CLineSegment_SetEndPoint(self, point)

    def set_id(self, id):
        _core.CLineSegment_SetId(self, id)


_core.CLineSegment_register(CLineSegment)


class CCorner:
    """Where two line segments meet: a type (``CT_`` constant), the
    intersection point and the two lines.  Reading a member gives a view;
    assigning one copies the value in."""

    __destroy__ = _core.delete_CCorner

    def __init__(self):
        _core.Class_init(self, _core.new_CCorner())

    type = _field("CCorner_type", "The corner type, a CT_ constant.")
    intersection = _field("CCorner_intersection")
    line1 = _field("CCorner_line1")
    line2 = _field("CCorner_line2")


_core.CCorner_register(CCorner)


class CEdge:
    """An edge between two corners."""

    __destroy__ = _core.delete_CEdge

    def __init__(self):
        _core.Class_init(self, _core.new_CEdge())

    start_corner = _field("CEdge_startCorner")
    end_corner = _field("CEdge_endCorner")


_core.CEdge_register(CEdge)


class CQuadrilateral:
    """Four corner points and an id: the location type of the SDK.

    ``points`` is a list of the four corners.  Its items are views into the
    quadrilateral (``q.points[0].x = 5`` changes it); a list of four points
    put in its place, by ``q.points = [...]`` or item by item, is copied into
    the quadrilateral before the SDK next reads it.
    """

    __destroy__ = _core.delete_CQuadrilateral

    def __init__(self):
        _core.Class_init(self, _core.new_CQuadrilateral())
        self._point_list = self._views()

    @property
    def points(self):
        if "_point_list" not in self.__dict__:
            self._point_list = self._views()
        return self._point_list

    @points.setter
    def points(self, points):
        _core.CQuadrilateral_points_set(self, list(points))
        self._point_list = self._views()

    def _views(self):
        # Each view keeps the quadrilateral it points into alive.
        views = _core.CQuadrilateral_points_get(self)
        for view in views:
            view._owner = self
        return views

    id = _field("CQuadrilateral_id")

    def contains(self, point):
        """Whether the point lies inside the quadrilateral or on its border."""
        return _core.CQuadrilateral_Contains(self, point)

    def get_area(self):
        return _core.CQuadrilateral_GetArea(self)

    def get_bounding_rect(self):
        """A new CRect around the four points."""
        return _core.CQuadrilateral_GetBoundingRect(self)


_core.CQuadrilateral_register(CQuadrilateral)


class CRect:
    """A rectangle: top, left, right, bottom and an id, all ints."""

    __destroy__ = _core.delete_CRect

    def __init__(self):
        _core.Class_init(self, _core.new_CRect())

    top = _field("CRect_top")
    left = _field("CRect_left")
    right = _field("CRect_right")
    bottom = _field("CRect_bottom")
    id = _field("CRect_id")

    def __repr__(self):
        return f"CRect(top={self.top}, left={self.left}, right={self.right}, bottom={self.bottom})"


_core.CRect_register(CRect)


class CContour:
    """A polygon given by its points."""

    __destroy__ = _core.delete_CContour

    def __init__(self):
        _core.Class_init(self, _core.new_CContour())

    def set_points(self, points):
        """Replaces the points with copies of the given list of CPoint."""
        _core.CContour_SetPoints(self, points)

    def get_points_count(self):
        return _core.CContour_GetPointsCount(self)

    def get_points(self):
        """The points as views, valid until the points are replaced."""
        return _core.CContour_GetPoints(self)


_core.CContour_register(CContour)


class CVector4:
    """Four ints: ``CVector4()``, ``CVector4(a, b, c, d)`` or ``CVector4(other)``.
    Indexes 0 to 3, iterates and unpacks as its four values."""

    __destroy__ = _core.delete_CVector4

    def __init__(self, *args):
        _core.Class_init(self, _core.new_CVector4(*args))

    value = _field("CVector4_value", "The four values as a list.")

    def set(self, v0, v1, v2, v3):
        _core.CVector4_Set(self, v0, v1, v2, v3)

    def __getitem__(self, index):
        return _core.CVector4_GetItem(self, index)

    def __setitem__(self, index, value):
        _core.CVector4_SetItem(self, index, value)

    def __len__(self):
        return 4

    def __repr__(self):
        return f"CVector4{tuple(self.value)}"


_core.CVector4_register(CVector4)


class CImageData:
    """An image: its pixel bytes with width, height, stride, pixel format
    (an ``IPF_`` constant), orientation and an optional image tag.

    ``CImageData(data, width, height, stride, pixel_format, orientation=0,
    tag=None)`` copies ``data`` (a non-empty bytes object).  Images that
    results hand out are read-only.
    """

    __destroy__ = _core.delete_CImageData

    def __init__(self, *args):
        _core.Class_init(self, _core.new_CImageData(*args))

    def get_bytes(self):
        return _core.CImageData_GetBytes(self)

    def get_bytes_length(self):
        return _core.CImageData_GetBytesLength(self)

    def get_width(self):
        return _core.CImageData_GetWidth(self)

    def get_height(self):
        return _core.CImageData_GetHeight(self)

    def get_stride(self):
        return _core.CImageData_GetStride(self)

    def get_image_pixel_format(self):
        return _core.CImageData_GetImagePixelFormat(self)

    def get_orientation(self):
        return _core.CImageData_GetOrientation(self)

    def get_image_tag(self):
        """The image's tag as its most specific class (a view), or None."""
        return _core.CImageData_GetImageTag(self)

    def set_image_tag(self, tag):
        """Gives the image a copy of ``tag`` (None removes it)."""
        _core.CImageData_SetImageTag(self, tag)


_core.CImageData_register(CImageData)


class CImageTag:
    """Where an image came from.  Subclass it for a tag of your own and
    answer ``get_type`` (an ``ITT_`` constant) and ``clone`` (a new tag
    of the same kind, which the SDK then owns); the SDK may call both from
    any thread."""

    __destroy__ = _core.delete_CImageTag

    def __init__(self):
        _core.Class_init(self, _core.new_CImageTag(self))

    def get_type(self):
        pass

    def clone(self):
        pass

    def get_image_id(self):
        return _core.CImageTag_GetImageId(self)

    def set_image_id(self, image_id):
        _core.CImageTag_SetImageId(self, image_id)

    def get_image_capture_distance_mode(self):
        return _core.CImageTag_GetImageCaptureDistanceMode(self)

    def set_image_capture_distance_mode(self, mode):
        _core.CImageTag_SetImageCaptureDistanceMode(self, mode)


_core.CImageTag_register(CImageTag)


def _own_clone(view):
    """A clone made by the SDK, handed over to whoever takes it."""
    if view is not None:
        view.this.acquire()
    return view


class CFileImageTag(CImageTag):
    """The tag of an image read from a file: path, page number and total pages."""

    __destroy__ = _core.delete_CFileImageTag

    def __init__(self, file_path, page_number, total_pages):
        _core.Class_init(self, _core.new_CFileImageTag(self, file_path, page_number, total_pages))

    def get_type(self):
        return _core.ITT_FILE_IMAGE

    def clone(self):
        return _own_clone(_core.CFileImageTag_Clone(self))

    def get_file_path(self):
        return _core.CFileImageTag_GetFilePath(self)

    def get_page_number(self):
        return _core.CFileImageTag_GetPageNumber(self)

    def get_total_pages(self):
        return _core.CFileImageTag_GetTotalPages(self)


_core.CFileImageTag_register(CFileImageTag)


class CVideoFrameTag(CImageTag):
    """The tag of a video frame: quality (a ``VFQ_`` constant), whether it was
    cropped, the crop region (a CRect or None), and the original size."""

    __destroy__ = _core.delete_CVideoFrameTag

    def __init__(self, quality, is_cropped, crop_region, original_width, original_height):
        _core.Class_init(
            self,
            _core.new_CVideoFrameTag(self, quality, is_cropped, crop_region, original_width, original_height),
        )

    def get_type(self):
        return _core.ITT_VIDEO_FRAME

    def clone(self):
        return _own_clone(_core.CVideoFrameTag_Clone(self))

    def get_video_frame_quality(self):
        return _core.CVideoFrameTag_GetVideoFrameQuality(self)

    def is_cropped(self):
        return _core.CVideoFrameTag_IsCropped(self)

    def get_crop_region(self):
        return _core.CVideoFrameTag_GetCropRegion(self)

    def get_original_width(self):
        return _core.CVideoFrameTag_GetOriginalWidth(self)

    def get_original_height(self):
        return _core.CVideoFrameTag_GetOriginalHeight(self)


_core.CVideoFrameTag_register(CVideoFrameTag)


class CCoreModule:
    """The core library."""

    __destroy__ = _core.delete_CCoreModule

    def __init__(self):
        _core.Class_init(self, _core.new_CCoreModule())

    @staticmethod
    def get_version():
        return _core.CCoreModule_GetVersion()


_core.CCoreModule_register(CCoreModule)


class IntermediateResultExtraInfo:
    """What the SDK tells with each intermediate result: the target region's
    name, the task's name, whether it is a section-level result and the
    section type (an ``ST_`` constant)."""

    __destroy__ = _core.delete_IntermediateResultExtraInfo

    def __init__(self):
        _core.Class_init(self, _core.new_IntermediateResultExtraInfo())

    target_roi_def_name = _field("IntermediateResultExtraInfo_targetROIDefName")
    task_name = _field("IntermediateResultExtraInfo_taskName")
    is_section_level_result = _field("IntermediateResultExtraInfo_isSectionLevelResult")
    section_type = _field("IntermediateResultExtraInfo_sectionType")


_core.IntermediateResultExtraInfo_register(IntermediateResultExtraInfo)


class CPDFReadingParameter:
    """How PDF pages are read: mode (a ``PDFRM_`` constant), dpi and raster
    data source (an ``RDS_`` constant)."""

    __destroy__ = _core.delete_CPDFReadingParameter

    def __init__(self):
        _core.Class_init(self, _core.new_CPDFReadingParameter())

    mode = _field("CPDFReadingParameter_mode")
    dpi = _field("CPDFReadingParameter_dpi")
    raster_data_source = _field("CPDFReadingParameter_rasterDataSource")


_core.CPDFReadingParameter_register(CPDFReadingParameter)


def get_error_string(error_code):
    """The SDK's message for an ``EC_`` error code."""
    return _core.VC_GetErrorString(error_code)


class CCapturedResultItem:
    """One item of a captured result: its type (a ``CRIT_`` constant) tells
    its kind; items come back as their most specific class."""

    __destroy__ = _core.CCapturedResultItem_Release

    def get_type(self):
        return _core.CCapturedResultItem_GetType(self)

    def get_reference_item(self):
        """The item this one was derived from, or None."""
        return _core.CCapturedResultItem_GetReferenceItem(self)

    def get_target_roi_def_name(self):
        return _core.CCapturedResultItem_GetTargetROIDefName(self)

    def get_task_name(self):
        return _core.CCapturedResultItem_GetTaskName(self)


_core.CCapturedResultItem_register(CCapturedResultItem)


class COriginalImageResultItem(CCapturedResultItem):
    """The item that carries the captured image."""

    __destroy__ = _core.COriginalImageResultItem_Release

    def get_image_data(self):
        """The image, read-only; the same object on every call."""
        return _core.COriginalImageResultItem_GetImageData(self)


_core.COriginalImageResultItem_register(COriginalImageResultItem)


class CCapturedResultBase:
    """What every captured result tells: the image's hash id and tag, the
    rotation matrix, and the capture's error code and message (``EC_OK``
    and "Successful." when it worked)."""

    def get_original_image_hash_id(self):
        return _core.CCapturedResultBase_GetOriginalImageHashId(self)

    def get_original_image_tag(self):
        return _core.CCapturedResultBase_GetOriginalImageTag(self)

    def get_rotation_transform_matrix(self):
        """Nine floats, row after row."""
        return _core.CCapturedResultBase_GetRotationTransformMatrix(self)

    def get_error_code(self):
        return _core.CCapturedResultBase_GetErrorCode(self)

    def get_error_string(self):
        return _core.CCapturedResultBase_GetErrorString(self)


_core.CCapturedResultBase_register(CCapturedResultBase)


def _kept_by(view, owner):
    """A view into ``owner``, which it keeps alive."""
    if view is not None:
        view._owner = owner
    return view


class CRegionObjectElement:
    """A region that a processing step found in an image: its location (a
    CQuadrilateral), its element type (an ``ROET_`` constant), the image the
    location refers to and the element it was found in, if any.  Elements of
    every kind come back as their most specific class."""

    __destroy__ = _core.CRegionObjectElement_Release

    def get_location(self):
        """A new CQuadrilateral: changing it does not change the element."""
        return _core.CRegionObjectElement_GetLocation(self)

    def get_referenced_element(self):
        """The element this one was found in, or None."""
        return _kept_by(_core.CRegionObjectElement_GetReferencedElement(self), self)

    def get_element_type(self):
        return _core.CRegionObjectElement_GetElementType(self)

    def get_image_data(self):
        """The image, read-only; the same object on every call; or None."""
        return _kept_by(_core.CRegionObjectElement_GetImageData(self), self)

    def clone(self):
        """A new element with this one's values, as a CRegionObjectElement."""
        return _own_clone(_core.CRegionObjectElement_Clone(self))


_core.CRegionObjectElement_register(CRegionObjectElement)


class CPredetectedRegionElement(CRegionObjectElement):
    """A region that a predetection mode found.  ``CPredetectedRegionElement()``
    makes a new one at four (0, 0) points, with no mode and label 0."""

    __destroy__ = _core.CRegionObjectElement_Release

    def __init__(self):
        _core.Class_init(self, _core.CImageProcessingModule_CreatePredetectedRegionElement())

    def get_mode_name(self):
        return _core.CPredetectedRegionElement_GetModeName(self)

    def set_location(self, location):
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _core.CPredetectedRegionElement_SetLocation(self, location)

    def get_label_id(self):
        return _core.CPredetectedRegionElement_GetLabelId(self)

    def get_label_name(self):
        return _core.CPredetectedRegionElement_GetLabelName(self)


_core.CPredetectedRegionElement_register(CPredetectedRegionElement)


class CAuxiliaryRegionElement(CRegionObjectElement):
    """A region of any other kind, with a name and a confidence.
    ``CAuxiliaryRegionElement()`` makes a new one at four (0, 0) points, with
    no name and confidence 0."""

    __destroy__ = _core.CRegionObjectElement_Release

    def __init__(self):
        _core.Class_init(self, _core.CImageProcessingModule_CreateAuxiliaryRegionElement())

    def get_name(self):
        return _core.CAuxiliaryRegionElement_GetName(self)

    def set_name(self, name):
        """Sets the name (a str, or None for none)."""
        _core.CAuxiliaryRegionElement_SetName(self, name)

    def set_location(self, location):
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _core.CAuxiliaryRegionElement_SetLocation(self, location)

    def get_confidence(self):
        return _core.CAuxiliaryRegionElement_GetConfidence(self)

    def set_confidence(self, confidence):
        _core.CAuxiliaryRegionElement_SetConfidence(self, confidence)


_core.CAuxiliaryRegionElement_register(CAuxiliaryRegionElement)


class CImageProcessingModule:
    """The image processing library's element factories."""

    @staticmethod
    def create_predetected_region_element():
        return CPredetectedRegionElement()

    @staticmethod
    def create_auxiliary_region_element():
        return CAuxiliaryRegionElement()


# The intermediate results, defined apart and used from here.
from ._core_units import *  # noqa: E402,F401,F403
