"""Barcode results, barcode settings and the intermediate results of
barcode reading."""

from __future__ import annotations

from typing import Any, overload

from . import _VeltraneCore as _core
from . import _VeltraneTessilon as _barcode
from ._binding import constants as _constants, field as _field_of
from ._core_units import _IDENTITY, _ImageUnit, _ListUnit, _list_functions
from .core import (CCapturedResultBase, CCapturedResultItem, CImageData, CIntermediateResultUnit, CQuadrilateral,
                   CRegionObjectElement, _kept_by)

# The barcode formats (BF_), localization and deblur modes (LM_, DM_), QR
# error-correction levels (QRECL_) and extended-result types (EBRT_).
globals().update(_constants(_barcode))


def _field(name, doc=None):
    return _field_of(_barcode, name, doc)


def _mode_list(field, attribute, count):
    """A mode list of the barcode settings.

    Reading gives the list that the object keeps as ``attribute`` (made from
    the record on first use), so changes made to it in place are written into
    the record when the router's settings are updated.  Assigning a list of
    exactly ``count`` ints writes the record at once and keeps a copy of the
    list; anything else raises ValueError and changes nothing."""
    read = getattr(_barcode, f"SimplifiedTessilonSettings_{field}_get")
    write = getattr(_barcode, f"SimplifiedTessilonSettings_{field}_set")

    def get(self):
        modes = self.__dict__.get(attribute)
        if modes is None:
            modes = read(self)
            setattr(self, attribute, modes)
        return modes

    def set(self, modes):
        write(self, modes)
        setattr(self, attribute, list(modes))

    return property(get, set, doc=f"{count} mode values, in the order they are tried.")


class SimplifiedTessilonSettings:
    """The barcode reader's simplified settings.

    A new object holds zeros everywhere and empty texts.  The object that the
    router's settings hand out is a view into the router's record: writing
    it changes that record.  ``barcode_format_ids`` is a mask of ``BF_``
    constants; the mode lists hold ``GTM_``, ``GEM_``, ``LM_`` and ``DM_``
    constants."""

    __destroy__ = _barcode.delete_SimplifiedTessilonSettings

    def __init__(self):
        _barcode.Class_init(self, _barcode.new_SimplifiedTessilonSettings())

    barcode_format_ids = _field("SimplifiedTessilonSettings_barcodeFormatIds",
                                "The formats to read, a mask of BF_ constants (0 to 2**64-1).")
    expected_barcodes_count = _field("SimplifiedTessilonSettings_expectedBarcodesCount")
    grayscale_transformation_modes = _mode_list("grayscaleTransformationModes",
                                                "_grayscale_transformation_modes", 8)
    grayscale_enhancement_modes = _mode_list("grayscaleEnhancementModes", "_grayscale_enhancement_modes", 8)
    localization_modes = _mode_list("localizationModes", "_localization_modes", 8)
    deblur_modes = _mode_list("deblurModes", "_deblur_modes", 10)
    min_result_confidence = _field("SimplifiedTessilonSettings_minResultConfidence")
    min_barcode_text_length = _field("SimplifiedTessilonSettings_minBarcodeTextLength")
    barcode_text_reg_ex_pattern = _field("SimplifiedTessilonSettings_barcodeTextRegExPattern",
                                         "A regular expression the text must match: at most 255 UTF-8 bytes.")
    max_threads_in_one_task = _field("SimplifiedTessilonSettings_maxThreadsInOneTask")
    scale_down_threshold = _field("SimplifiedTessilonSettings_scaleDownThreshold")
    reserved = _field("SimplifiedTessilonSettings_reserved", "Reserved text: at most 507 UTF-8 bytes.")


_barcode.SimplifiedTessilonSettings_register(SimplifiedTessilonSettings)


class CBarcodeDetails:
    """The symbology-specific details of a barcode; decoded barcodes hand
    out one of the derived classes."""

    __destroy__ = _barcode.delete_CBarcodeDetails

    def __init__(self):
        _barcode.Class_init(self, _barcode.new_CBarcodeDetails())


_barcode.CBarcodeDetails_register(CBarcodeDetails)


class COneDCodeDetails(CBarcodeDetails):
    """Details of a linear barcode: ``COneDCodeDetails()`` or a copy,
    ``COneDCodeDetails(other)``.

    The byte arrays read as bytes.  The pattern ranges are pairs of
    single-precision floats, set from a list of two numbers."""

    __destroy__ = _barcode.delete_COneDCodeDetails

    def __init__(self, *args):
        _barcode.Class_init(self, _barcode.new_COneDCodeDetails(*args))

    start_chars_bytes = _field("COneDCodeDetails_startCharsBytes")
    start_chars_bytes_length = _field("COneDCodeDetails_startCharsBytesLength")
    stop_chars_bytes = _field("COneDCodeDetails_stopCharsBytes")
    stop_chars_bytes_length = _field("COneDCodeDetails_stopCharsBytesLength")
    check_digit_bytes = _field("COneDCodeDetails_checkDigitBytes")
    check_digit_bytes_length = _field("COneDCodeDetails_checkDigitBytesLength")
    start_pattern_range = _field("COneDCodeDetails_startPatternRange")
    middle_pattern_range = _field("COneDCodeDetails_middlePatternRange")
    end_pattern_range = _field("COneDCodeDetails_endPatternRange")
    reserved = _field("COneDCodeDetails_reserved", "Reserved text: at most 7 UTF-8 bytes.")


_barcode.COneDCodeDetails_register(COneDCodeDetails)


class CQRCodeDetails(CBarcodeDetails):
    """Details of a QR code: ``CQRCodeDetails(rows, columns,
    error_correction_level, version, model, mode, page, total_page,
    parity_data)``, any number of them from the left; the others are -1
    (the error-correction level ``QRECL_ERROR_CORRECTION_H``)."""

    __destroy__ = _barcode.delete_CQRCodeDetails

    def __init__(self, *args):
        _barcode.Class_init(self, _barcode.new_CQRCodeDetails(*args))

    rows = _field("CQRCodeDetails_rows")
    columns = _field("CQRCodeDetails_columns")
    error_correction_level = _field("CQRCodeDetails_errorCorrectionLevel", "A QRECL_ constant.")
    version = _field("CQRCodeDetails_version")
    model = _field("CQRCodeDetails_model")
    mode = _field("CQRCodeDetails_mode")
    page = _field("CQRCodeDetails_page")
    total_page = _field("CQRCodeDetails_totalPage")
    parity_data = _field("CQRCodeDetails_parityData", "0 to 255.")
    data_mask_pattern = _field("CQRCodeDetails_dataMaskPattern")
    codewords = _field("CQRCodeDetails_codewords", "The codewords as bytes; set from non-empty bytes.")
    codewords_count = _field("CQRCodeDetails_codewordsCount")


_barcode.CQRCodeDetails_register(CQRCodeDetails)


class CPDF417Details(CBarcodeDetails):
    """Details of a PDF417 code: ``CPDF417Details(rows, columns,
    error_correction_level, has_left_row_indicator,
    has_right_row_indicator)``, any number of them from the left; the others
    are -1."""

    __destroy__ = _barcode.delete_CPDF417Details

    def __init__(self, *args):
        _barcode.Class_init(self, _barcode.new_CPDF417Details(*args))

    rows = _field("CPDF417Details_rows")
    columns = _field("CPDF417Details_columns")
    error_correction_level = _field("CPDF417Details_errorCorrectionLevel")
    has_left_row_indicator = _field("CPDF417Details_hasLeftRowIndicator")
    has_right_row_indicator = _field("CPDF417Details_hasRightRowIndicator")
    codewords = _field("CPDF417Details_codewords", "The codewords as a list of ints from 0 to 2**31-1.")


_barcode.CPDF417Details_register(CPDF417Details)


class CDataMatrixDetails(CBarcodeDetails):
    """Details of a DataMatrix code: ``CDataMatrixDetails(rows, columns,
    data_region_rows, data_region_columns, data_region_number)``, any number
    of them from the left; the others are -1."""

    __destroy__ = _barcode.delete_CDataMatrixDetails

    def __init__(self, *args):
        _barcode.Class_init(self, _barcode.new_CDataMatrixDetails(*args))

    rows = _field("CDataMatrixDetails_rows")
    columns = _field("CDataMatrixDetails_columns")
    data_region_rows = _field("CDataMatrixDetails_dataRegionRows")
    data_region_columns = _field("CDataMatrixDetails_dataRegionColumns")
    data_region_number = _field("CDataMatrixDetails_dataRegionNumber")


_barcode.CDataMatrixDetails_register(CDataMatrixDetails)


class CAztecDetails(CBarcodeDetails):
    """Details of an Aztec code: ``CAztecDetails(rows, columns,
    layer_number)``, any number of them from the left; the others are -1."""

    __destroy__ = _barcode.delete_CAztecDetails

    def __init__(self, *args):
        _barcode.Class_init(self, _barcode.new_CAztecDetails(*args))

    rows = _field("CAztecDetails_rows")
    columns = _field("CAztecDetails_columns")
    layer_number = _field("CAztecDetails_layerNumber")


_barcode.CAztecDetails_register(CAztecDetails)


class CECISegment:
    """One ECI segment of a barcode's data: the ECI value, the name of its
    character set (or None), and where the segment starts and how long it
    is.  A new segment holds zeros and no character set."""

    __destroy__ = _barcode.delete_CECISegment

    def __init__(self):
        _barcode.Class_init(self, _barcode.new_CECISegment())

    eci_value = _field("CECISegment_eciValue")
    charset_encoding = _field("CECISegment_charsetEncoding")
    start_index = _field("CECISegment_startIndex")
    length = _field("CECISegment_length")


_barcode.CECISegment_register(CECISegment)


class CTessilonModule:
    """The barcode reader library."""

    __destroy__ = _barcode.delete_CTessilonModule

    def __init__(self):
        _barcode.Class_init(self, _barcode.new_CTessilonModule())

    @staticmethod
    def get_version():
        """The barcode reader library's version text."""
        return _barcode.CTessilonModule_GetVersion()

    @staticmethod
    def create_decoded_barcode_element():
        return CDecodedBarcodeElement()

    @staticmethod
    def create_localized_barcode_element():
        return CLocalizedBarcodeElement()


_barcode.CTessilonModule_register(CTessilonModule)


class CBarcodeResultItem(CCapturedResultItem):
    """One decoded barcode: its format (a ``BF_`` bit) and format name, text
    and raw bytes, location, confidence, angle, module size, the details of
    its symbology and its ECI segments."""

    __destroy__ = _core.CCapturedResultItem_Release

    def get_format(self):
        return _barcode.CBarcodeResultItem_GetFormat(self)

    def get_format_string(self):
        return _barcode.CBarcodeResultItem_GetFormatString(self)

    def get_text(self):
        return _barcode.CBarcodeResultItem_GetText(self)

    def get_bytes(self):
        return _barcode.CBarcodeResultItem_GetBytes(self)

    def get_bytes_length(self):
        return _barcode.CBarcodeResultItem_GetBytesLength(self)

    def get_location(self):
        """A new CQuadrilateral with the symbol's four corners, in image pixels."""
        return _barcode.CBarcodeResultItem_GetLocation(self)

    def get_confidence(self):
        return _barcode.CBarcodeResultItem_GetConfidence(self)

    def get_angle(self):
        return _barcode.CBarcodeResultItem_GetAngle(self)

    def get_module_size(self):
        return _barcode.CBarcodeResultItem_GetModuleSize(self)

    def get_details(self):
        """A copy of the symbology's details as its most specific class
        (CQRCodeDetails, CPDF417Details, ...), or None."""
        return _barcode.CBarcodeResultItem_GetDetails(self)

    def is_dpm(self):
        return _barcode.CBarcodeResultItem_IsDPM(self)

    def is_mirrored(self):
        return _barcode.CBarcodeResultItem_IsMirrored(self)

    def get_eci_segments_count(self):
        return _barcode.CBarcodeResultItem_GetECISegmentsCount(self)

    def get_eci_segment(self, index):
        """A copy of ECI segment ``index``, or None."""
        return _barcode.CBarcodeResultItem_GetECISegment(self, index)


_barcode.CBarcodeResultItem_register(CBarcodeResultItem)


class CDecodedBarcodesResult(CCapturedResultBase):
    """The barcodes of one captured image; indexes and iterates as its items."""

    __destroy__ = _barcode.CDecodedBarcodesResult_Release

    def get_original_image_hash_id(self):
        return _barcode.CDecodedBarcodesResult_GetOriginalImageHashId(self)

    def get_original_image_tag(self):
        return _barcode.CDecodedBarcodesResult_GetOriginalImageTag(self)

    def get_rotation_transform_matrix(self):
        return _barcode.CDecodedBarcodesResult_GetRotationTransformMatrix(self)

    def get_error_code(self):
        return _barcode.CDecodedBarcodesResult_GetErrorCode(self)

    def get_error_string(self):
        return _barcode.CDecodedBarcodesResult_GetErrorString(self)

    def get_items_count(self):
        return _barcode.CDecodedBarcodesResult_GetItemsCount(self)

    def get_item(self, index):
        return _barcode.CDecodedBarcodesResult_GetItem(self, index)

    def get_items(self):
        return [self.get_item(i) for i in range(self.get_items_count())]

    def __len__(self):
        return self.get_items_count()

    def __getitem__(self, index):
        if not 0 <= index < len(self):
            raise IndexError("barcode index out of range")
        return self.get_item(index)


_barcode.CDecodedBarcodesResult_register(CDecodedBarcodesResult)


class CLocalizedBarcodeElement(CRegionObjectElement):
    """A place where a barcode was found: the formats it may be (a mask of
    ``BF_`` constants), its angle, module size and confidence.
    ``CLocalizedBarcodeElement()`` makes a new one with no formats."""

    __destroy__ = _core.CRegionObjectElement_Release

    def __init__(self):
        _barcode.Class_init(self, _barcode.CTessilonModule_CreateLocalizedBarcodeElement())

    def get_possible_formats(self):
        return _barcode.CLocalizedBarcodeElement_GetPossibleFormats(self)

    def get_possible_formats_string(self):
        """The names of the possible formats, separated by commas."""
        return _barcode.CLocalizedBarcodeElement_GetPossibleFormatsString(self)

    def get_angle(self):
        return _barcode.CLocalizedBarcodeElement_GetAngle(self)

    def get_module_size(self):
        return _barcode.CLocalizedBarcodeElement_GetModuleSize(self)

    def get_confidence(self):
        return _barcode.CLocalizedBarcodeElement_GetConfidence(self)

    def set_possible_formats(self, formats):
        """Sets the possible formats, a mask of ``BF_`` constants (0 to 2**64-1)."""
        _barcode.CLocalizedBarcodeElement_SetPossibleFormats(self, formats)

    def set_location(self, location):
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _barcode.CLocalizedBarcodeElement_SetLocation(self, location)


_barcode.CLocalizedBarcodeElement_register(CLocalizedBarcodeElement)


class CDecodedBarcodeElement(CRegionObjectElement):
    """A decoded barcode: format (a ``BF_`` bit) and format name, text and
    bytes, the details of its symbology, angle, module size, confidence, its
    extended results and ECI segments.  ``CDecodedBarcodeElement()`` makes a
    new, empty one; format, text, bytes, confidence and location can be set."""

    __destroy__ = _core.CRegionObjectElement_Release

    def __init__(self):
        _barcode.Class_init(self, _barcode.CTessilonModule_CreateDecodedBarcodeElement())

    def get_format(self):
        return _barcode.CDecodedBarcodeElement_GetFormat(self)

    def get_format_string(self):
        return _barcode.CDecodedBarcodeElement_GetFormatString(self)

    def get_text(self):
        return _barcode.CDecodedBarcodeElement_GetText(self)

    def get_bytes(self):
        return _barcode.CDecodedBarcodeElement_GetBytes(self)

    def get_details(self):
        """A copy of the symbology's details as its most specific class, or None."""
        return _barcode.CDecodedBarcodeElement_GetDetails(self)

    def is_dpm(self):
        return _barcode.CDecodedBarcodeElement_IsDPM(self)

    def is_mirrored(self):
        return _barcode.CDecodedBarcodeElement_IsMirrored(self)

    def get_angle(self):
        return _barcode.CDecodedBarcodeElement_GetAngle(self)

    def get_module_size(self):
        return _barcode.CDecodedBarcodeElement_GetModuleSize(self)

    def get_confidence(self):
        return _barcode.CDecodedBarcodeElement_GetConfidence(self)

    def get_extended_barcode_results_count(self):
        return _barcode.CDecodedBarcodeElement_GetExtendedBarcodeResultsCount(self)

    def get_extended_barcode_result(self, index):
        """Extended result ``index`` (it keeps this element alive), or None."""
        return _kept_by(_barcode.CDecodedBarcodeElement_GetExtendedBarcodeResult(self, index), self)

    def get_extended_barcode_results(self):
        return [self.get_extended_barcode_result(i) for i in range(self.get_extended_barcode_results_count())]

    def set_format(self, format):
        """Sets the format, a ``BF_`` constant; the details record stays as it is."""
        _barcode.CDecodedBarcodeElement_SetFormat(self, format)

    def set_text(self, text):
        """Sets the text (a str, or None for none)."""
        _barcode.CDecodedBarcodeElement_SetText(self, text)

    def set_bytes(self, data):
        """Sets the bytes from a non-empty bytes object."""
        _barcode.CDecodedBarcodeElement_SetBytes(self, data)

    def set_confidence(self, confidence):
        _barcode.CDecodedBarcodeElement_SetConfidence(self, confidence)

    def set_location(self, location):
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _barcode.CDecodedBarcodeElement_SetLocation(self, location)

    def get_eci_segments_count(self):
        return _barcode.CDecodedBarcodeElement_GetECISegmentsCount(self)

    def get_eci_segment(self, index):
        """A copy of ECI segment ``index``, or None."""
        return _barcode.CDecodedBarcodeElement_GetECISegment(self, index)


_barcode.CDecodedBarcodeElement_register(CDecodedBarcodeElement)


class CExtendedBarcodeResult(CDecodedBarcodeElement):
    """One more reading of a decoded barcode: its type (an ``EBRT_``
    constant), deformation, clarity and the image it was sampled into.
    Decoded elements hand them out; they cannot be made."""

    __destroy__ = _core.CRegionObjectElement_Release

    def __init__(self):
        raise TypeError("extended barcode results are made by the SDK only")

    def get_extended_barcode_result_type(self):
        return _barcode.CExtendedBarcodeResult_GetExtendedBarcodeResultType(self)

    def get_deformation(self):
        return _barcode.CExtendedBarcodeResult_GetDeformation(self)

    def get_clarity(self):
        return _barcode.CExtendedBarcodeResult_GetClarity(self)

    def get_sampling_image(self):
        """The sampling image, read-only; the same object on every call; or None."""
        return _kept_by(_barcode.CExtendedBarcodeResult_GetSamplingImage(self), self)


_barcode.CExtendedBarcodeResult_register(CExtendedBarcodeResult)


class CCandidateBarcodeZone:
    """A place that may hold a barcode: its location and the formats it may
    be (a mask of ``BF_`` constants).

    ``CCandidateBarcodeZone()`` lies at four (0, 0) points with no formats;
    ``CCandidateBarcodeZone(location, possible_formats)`` copies the
    location.  A zone is a value of its own: adding it to a unit copies it."""

    __destroy__ = _barcode.delete_CCandidateBarcodeZone

    def __init__(self, location: CQuadrilateral | None = None, possible_formats: int = 0) -> None:
        _barcode.Class_init(self, _barcode.new_CCandidateBarcodeZone(location, possible_formats))

    def get_location(self) -> CQuadrilateral:
        """A new CQuadrilateral: changing it does not change the zone."""
        return _barcode.CCandidateBarcodeZone_GetLocation(self)

    def set_location(self, location: CQuadrilateral) -> None:
        _barcode.CCandidateBarcodeZone_SetLocation(self, location)

    def get_possible_formats(self) -> int:
        return _barcode.CCandidateBarcodeZone_GetPossibleFormats(self)

    def set_possible_formats(self, formats: int) -> None:
        """Sets the possible formats, a mask of ``BF_`` constants (0 to 2**64-1)."""
        _barcode.CCandidateBarcodeZone_SetPossibleFormats(self, formats)


_barcode.CCandidateBarcodeZone_register(CCandidateBarcodeZone)


class CDeformationResistedBarcode:
    """The image of a deformed barcode with its location and format (a
    ``BF_`` constant).

    ``CDeformationResistedBarcode()`` has no image, four (0, 0) points and
    no format; ``CDeformationResistedBarcode(image, location, format)``
    takes a copy of ``image`` (a CImageData, or None for none) and of the
    location.  This constructor accepts only formats below 2**31; set a
    larger one with ``set_format``.  The barcode always holds its own copy of
    its image: the image given stays yours and may go at once."""

    __destroy__ = _barcode.delete_CDeformationResistedBarcode

    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, image: CImageData | None, location: CQuadrilateral, format: int, /) -> None: ...

    def __init__(self, *args: Any) -> None:
        _barcode.Class_init(self, _barcode.new_CDeformationResistedBarcode(*args))

    def get_image_data(self) -> CImageData | None:
        """The barcode's image, read-only, or None; the same object on every
        call.  Use it before the image is replaced: ``set_image_data`` frees
        the image it replaces."""
        return _kept_by(_barcode.CDeformationResistedBarcode_GetImageData(self), self)

    def set_image_data(self, image: CImageData | None) -> None:
        """Gives the barcode a copy of ``image`` (None: no image) in place of
        the one it held."""
        _barcode.CDeformationResistedBarcode_SetImageData(self, image)

    def get_location(self) -> CQuadrilateral:
        """A new CQuadrilateral: changing it does not change the barcode."""
        return _barcode.CDeformationResistedBarcode_GetLocation(self)

    def set_location(self, location: CQuadrilateral) -> None:
        _barcode.CDeformationResistedBarcode_SetLocation(self, location)

    def get_format(self) -> int:
        return _barcode.CDeformationResistedBarcode_GetFormat(self)

    def set_format(self, format: int) -> None:
        """Sets the format, a ``BF_`` constant (0 to 2**64-1)."""
        _barcode.CDeformationResistedBarcode_SetFormat(self, format)


_barcode.CDeformationResistedBarcode_register(CDeformationResistedBarcode)


# The barcode units.  A matrix given with what is added or set maps its
# image to the original image (None: the identity); the unit keeps a copy,
# moved into its own image.


class CCandidateBarcodeZonesUnit(_ListUnit):
    """The places where the search for barcodes found something that may be
    one, handed out as copies."""

    _functions = _list_functions("CCandidateBarcodeZonesUnit", "CandidateBarcodeZone", "CandidateBarcodeZones",
                                 _barcode)

    def get_candidate_barcode_zone(self, index: int) -> tuple[int, CCandidateBarcodeZone]:
        """(an ``EC_`` code, a new CCandidateBarcodeZone): zone ``index``,
        or a default zone when there is none."""
        return self._get(index)

    def remove_all_candidate_barcode_zones(self) -> None:
        self._remove_all()

    def remove_candidate_barcode_zone(self, index: int) -> int:
        """An ``EC_`` code."""
        return self._remove(index)

    def add_candidate_barcode_zone(self, zone: CCandidateBarcodeZone, matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._add(zone, matrix)

    def set_candidate_barcode_zone(self, index: int, zone: CCandidateBarcodeZone,
                                   matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._set(index, zone, matrix)


class CLocalizedBarcodesUnit(_ListUnit):
    """Where barcodes were found.  An element handed out holds a reference
    of its own and outlives the unit; the unit keeps copies of those it is
    given (and returns ``EC_NULL_POINTER`` for None)."""

    _functions = _list_functions("CLocalizedBarcodesUnit", "LocalizedBarcode", "LocalizedBarcodes", _barcode)

    def get_localized_barcode(self, index: int) -> CLocalizedBarcodeElement | None:
        return self._get(index)

    def remove_all_localized_barcodes(self) -> None:
        self._remove_all()

    def remove_localized_barcode(self, index: int) -> int:
        """An ``EC_`` code."""
        return self._remove(index)

    def add_localized_barcode(self, element: CLocalizedBarcodeElement | None,
                              matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._add(element, matrix)

    def set_localized_barcode(self, index: int, element: CLocalizedBarcodeElement | None,
                              matrix: list[float] | None = None) -> int:
        """An ``EC_`` code."""
        return self._set(index, element, matrix)


class CScaledBarcodeImageUnit(_ImageUnit):
    """A part of the image, scaled up, that a small barcode was read from;
    its ``TMT_LOCAL_TO_ORIGINAL_IMAGE`` matrix maps it back to the image
    captured."""

    _get_image = _barcode.CScaledBarcodeImageUnit_GetImageData
    _set_image = _barcode.CScaledBarcodeImageUnit_SetImageData


class CComplementedBarcodeImageUnit(CIntermediateResultUnit):
    """The image of one barcode cut out of the image captured, with its
    quiet zone made whole, and the barcode's location in it; its
    ``TMT_LOCAL_TO_ORIGINAL_IMAGE`` matrix maps it back."""

    def get_image_data(self) -> CImageData | None:
        """The unit's image, read-only, or None; the same object on every call."""
        return _kept_by(_barcode.CComplementedBarcodeImageUnit_GetImageData(self), self)

    def get_location(self) -> CQuadrilateral:
        """A new CQuadrilateral: the barcode's corners in the unit's image."""
        return _barcode.CComplementedBarcodeImageUnit_GetLocation(self)

    def set_location(self, location: CQuadrilateral, matrix: list[float] | None = None) -> int:
        """Sets the location; an ``EC_`` code."""
        return _barcode.CComplementedBarcodeImageUnit_SetLocation(self, location,
                                                                  _IDENTITY if matrix is None else matrix)


class CDeformationResistedBarcodeImageUnit(CIntermediateResultUnit):
    """One deformation-resisted barcode: the image of a barcode with its
    location and format."""

    def get_deformation_resisted_barcode(self) -> CDeformationResistedBarcode:
        """A new CDeformationResistedBarcode with its own copy of the unit's:
        it outlives the unit, and changing it does not change the unit."""
        return _barcode.CDeformationResistedBarcodeImageUnit_GetDeformationResistedBarcode(self)

    def set_deformation_resisted_barcode(self, barcode: CDeformationResistedBarcode,
                                         matrix: list[float] | None = None) -> int:
        """Gives the unit a copy of ``barcode``; an ``EC_`` code."""
        return _barcode.CDeformationResistedBarcodeImageUnit_SetDeformationResistedBarcode(
            self, barcode, _IDENTITY if matrix is None else matrix)


class CDecodedBarcodesUnit(CIntermediateResultUnit):
    """The barcodes decoded.  An element handed out holds a reference of its
    own and outlives the unit."""

    def get_count(self) -> int:
        return _barcode.CDecodedBarcodesUnit_GetCount(self)

    def get_decoded_barcode(self, index: int) -> CDecodedBarcodeElement | None:
        """Barcode ``index``, or None."""
        return _barcode.CDecodedBarcodesUnit_GetDecodedBarcode(self, index)

    def remove_all_decoded_barcodes(self) -> None:
        _barcode.CDecodedBarcodesUnit_RemoveAllDecodedBarcodes(self)

    def set_decoded_barcode(self, element: CDecodedBarcodeElement | None, matrix: list[float] | None = None) -> int:
        """Gives the unit a copy of ``element``, in place of the barcode at
        the same location or after the others; an ``EC_`` code."""
        return _barcode.CDecodedBarcodesUnit_SetDecodedBarcode(self, element, _IDENTITY if matrix is None else matrix)


for _unit in (CCandidateBarcodeZonesUnit, CLocalizedBarcodesUnit, CScaledBarcodeImageUnit,
              CComplementedBarcodeImageUnit, CDeformationResistedBarcodeImageUnit, CDecodedBarcodesUnit):
    getattr(_barcode, _unit.__name__ + "_register")(_unit)
del _unit
