"""Barcode results, barcode settings and the intermediate results of
barcode reading."""

from __future__ import annotations

import typing
from typing import Any, overload

from . import _VeltraneCore as _core
from . import _VeltraneTessilon as _barcode
from ._binding import NativeObject as _NativeObject, constants as _constants
from ._binding import constructor as _constructor, field as _field_of
from ._core_units import _IDENTITY, _ImageUnit, _ListUnit, _list_functions
from .core import (CCapturedResultBase, CCapturedResultItem, CImageData, CImageTag, CIntermediateResultUnit,
                   CQuadrilateral, CRegionObjectElement, _kept_by)

# The barcode formats (BF_), localization and deblur modes (LM_, DM_), QR
# error-correction levels (QRECL_) and extended-result types (EBRT_).
globals().update(_constants(_barcode))

# Type checkers cannot see the constants copied above: they are told that a
# name they do not find in this module is an int.
if typing.TYPE_CHECKING:
    def __getattr__(name: str) -> int: ...


def _field(name: str, doc: str | None = None) -> Any:
    return _field_of(_barcode, name, doc)


def _mode_list(field: str, attribute: str, count: int) -> Any:
    """A mode list of the barcode settings.

    Reading gives the list that the object keeps as ``attribute`` (made from
    the record on first use), so changes made to it in place are written into
    the record when the router's settings are updated.  Assigning a list of
    exactly ``count`` ints writes the record at once and keeps a copy of the
    list; anything else raises ValueError and changes nothing."""
    read = getattr(_barcode, f"SimplifiedTessilonSettings_{field}_get")
    write = getattr(_barcode, f"SimplifiedTessilonSettings_{field}_set")

    def get(self: Any) -> list[int]:
        modes = self.__dict__.get(attribute)
        if modes is None:
            modes = read(self)
            setattr(self, attribute, modes)
        return modes

    def set(self: Any, modes: list[int]) -> None:
        write(self, modes)
        setattr(self, attribute, list(modes))

    return property(get, set, doc=f"{count} mode values, in the order they are tried.")


class SimplifiedTessilonSettings(_NativeObject):
    """The barcode reader's simplified settings.

    A new object holds zeros everywhere and empty texts.  The object that the
    router's settings hand out is a view into the router's record: writing
    it changes that record.  ``barcode_format_ids`` is a mask of ``BF_``
    constants; the mode lists hold ``GTM_``, ``GEM_``, ``LM_`` and ``DM_``
    constants."""

    __destroy__ = _barcode.delete_SimplifiedTessilonSettings

    @_constructor(_barcode.new_SimplifiedTessilonSettings)
    def __init__(self) -> None: ...

    barcode_format_ids: int = _field("SimplifiedTessilonSettings_barcodeFormatIds",
                                "The formats to read, a mask of BF_ constants (0 to 2**64-1).")
    expected_barcodes_count: int = _field("SimplifiedTessilonSettings_expectedBarcodesCount")
    grayscale_transformation_modes: list[int] = _mode_list("grayscaleTransformationModes",
                                                "_grayscale_transformation_modes", 8)
    grayscale_enhancement_modes: list[int] = _mode_list("grayscaleEnhancementModes", "_grayscale_enhancement_modes", 8)
    localization_modes: list[int] = _mode_list("localizationModes", "_localization_modes", 8)
    deblur_modes: list[int] = _mode_list("deblurModes", "_deblur_modes", 10)
    min_result_confidence: int = _field("SimplifiedTessilonSettings_minResultConfidence")
    min_barcode_text_length: int = _field("SimplifiedTessilonSettings_minBarcodeTextLength")
    barcode_text_reg_ex_pattern: str = _field("SimplifiedTessilonSettings_barcodeTextRegExPattern",
                                         "A regular expression the text must match: at most 255 UTF-8 bytes.")
    max_threads_in_one_task: int = _field("SimplifiedTessilonSettings_maxThreadsInOneTask")
    scale_down_threshold: int = _field("SimplifiedTessilonSettings_scaleDownThreshold")
    reserved: str = _field("SimplifiedTessilonSettings_reserved", "Reserved text: at most 507 UTF-8 bytes.")


_barcode.SimplifiedTessilonSettings_register(SimplifiedTessilonSettings)


class CBarcodeDetails(_NativeObject):
    """The symbology-specific details of a barcode; decoded barcodes hand
    out one of the derived classes."""

    __destroy__ = _barcode.delete_CBarcodeDetails

    @_constructor(_barcode.new_CBarcodeDetails)
    def __init__(self) -> None: ...


_barcode.CBarcodeDetails_register(CBarcodeDetails)


class COneDCodeDetails(CBarcodeDetails):
    """Details of a linear barcode: ``COneDCodeDetails()`` or a copy,
    ``COneDCodeDetails(other)``.

    The byte arrays read as bytes.  The pattern ranges are pairs of
    single-precision floats, set from a list of two numbers."""

    __destroy__ = _barcode.delete_COneDCodeDetails

    @overload
    def __init__(self) -> None: ...
    @overload
    def __init__(self, other: COneDCodeDetails, /) -> None: ...

    @_constructor(_barcode.new_COneDCodeDetails)
    def __init__(self, *args: Any) -> None: ...

    start_chars_bytes: bytes = _field("COneDCodeDetails_startCharsBytes")
    start_chars_bytes_length: int = _field("COneDCodeDetails_startCharsBytesLength")
    stop_chars_bytes: bytes = _field("COneDCodeDetails_stopCharsBytes")
    stop_chars_bytes_length: int = _field("COneDCodeDetails_stopCharsBytesLength")
    check_digit_bytes: bytes = _field("COneDCodeDetails_checkDigitBytes")
    check_digit_bytes_length: int = _field("COneDCodeDetails_checkDigitBytesLength")
    start_pattern_range: list[float] = _field("COneDCodeDetails_startPatternRange")
    middle_pattern_range: list[float] = _field("COneDCodeDetails_middlePatternRange")
    end_pattern_range: list[float] = _field("COneDCodeDetails_endPatternRange")
    reserved: str = _field("COneDCodeDetails_reserved", "Reserved text: at most 7 UTF-8 bytes.")


_barcode.COneDCodeDetails_register(COneDCodeDetails)


class CQRCodeDetails(CBarcodeDetails):
    """Details of a QR code: ``CQRCodeDetails(rows, columns,
    error_correction_level, version, model, mode, page, total_page,
    parity_data)``, any number of them from the left; the others are -1
    (the error-correction level ``QRECL_ERROR_CORRECTION_H``)."""

    __destroy__ = _barcode.delete_CQRCodeDetails

    @_constructor(_barcode.new_CQRCodeDetails)
    def __init__(self, *args: int) -> None: ...

    rows: int = _field("CQRCodeDetails_rows")
    columns: int = _field("CQRCodeDetails_columns")
    error_correction_level: int = _field("CQRCodeDetails_errorCorrectionLevel", "A QRECL_ constant.")
    version: int = _field("CQRCodeDetails_version")
    model: int = _field("CQRCodeDetails_model")
    mode: int = _field("CQRCodeDetails_mode")
    page: int = _field("CQRCodeDetails_page")
    total_page: int = _field("CQRCodeDetails_totalPage")
    parity_data: int = _field("CQRCodeDetails_parityData", "0 to 255.")
    data_mask_pattern: int = _field("CQRCodeDetails_dataMaskPattern")
    codewords: bytes = _field("CQRCodeDetails_codewords", "The codewords as bytes; set from non-empty bytes.")
    codewords_count: int = _field("CQRCodeDetails_codewordsCount")


_barcode.CQRCodeDetails_register(CQRCodeDetails)


class CPDF417Details(CBarcodeDetails):
    """Details of a PDF417 code: ``CPDF417Details(rows, columns,
    error_correction_level, has_left_row_indicator,
    has_right_row_indicator)``, any number of them from the left; the others
    are -1."""

    __destroy__ = _barcode.delete_CPDF417Details

    @_constructor(_barcode.new_CPDF417Details)
    def __init__(self, *args: int) -> None: ...

    rows: int = _field("CPDF417Details_rows")
    columns: int = _field("CPDF417Details_columns")
    error_correction_level: int = _field("CPDF417Details_errorCorrectionLevel")
    has_left_row_indicator: int = _field("CPDF417Details_hasLeftRowIndicator")
    has_right_row_indicator: int = _field("CPDF417Details_hasRightRowIndicator")
    codewords: list[int] = _field("CPDF417Details_codewords", "The codewords as a list of ints from 0 to 2**31-1.")


_barcode.CPDF417Details_register(CPDF417Details)


class CDataMatrixDetails(CBarcodeDetails):
    """Details of a DataMatrix code: ``CDataMatrixDetails(rows, columns,
    data_region_rows, data_region_columns, data_region_number)``, any number
    of them from the left; the others are -1."""

    __destroy__ = _barcode.delete_CDataMatrixDetails

    @_constructor(_barcode.new_CDataMatrixDetails)
    def __init__(self, *args: int) -> None: ...

    rows: int = _field("CDataMatrixDetails_rows")
    columns: int = _field("CDataMatrixDetails_columns")
    data_region_rows: int = _field("CDataMatrixDetails_dataRegionRows")
    data_region_columns: int = _field("CDataMatrixDetails_dataRegionColumns")
    data_region_number: int = _field("CDataMatrixDetails_dataRegionNumber")


_barcode.CDataMatrixDetails_register(CDataMatrixDetails)


class CAztecDetails(CBarcodeDetails):
    """Details of an Aztec code: ``CAztecDetails(rows, columns,
    layer_number)``, any number of them from the left; the others are -1."""

    __destroy__ = _barcode.delete_CAztecDetails

    @_constructor(_barcode.new_CAztecDetails)
    def __init__(self, *args: int) -> None: ...

    rows: int = _field("CAztecDetails_rows")
    columns: int = _field("CAztecDetails_columns")
    layer_number: int = _field("CAztecDetails_layerNumber")


_barcode.CAztecDetails_register(CAztecDetails)


class CECISegment(_NativeObject):
    """One ECI segment of a barcode's data: the ECI value, the name of its
    character set (or None), and where the segment starts and how long it
    is.  A new segment holds zeros and no character set."""

    __destroy__ = _barcode.delete_CECISegment

    @_constructor(_barcode.new_CECISegment)
    def __init__(self) -> None: ...

    eci_value: int = _field("CECISegment_eciValue")
    charset_encoding: str | None = _field("CECISegment_charsetEncoding")
    start_index: int = _field("CECISegment_startIndex")
    length: int = _field("CECISegment_length")


_barcode.CECISegment_register(CECISegment)


class CTessilonModule(_NativeObject):
    """The barcode reader library."""

    __destroy__ = _barcode.delete_CTessilonModule

    @_constructor(_barcode.new_CTessilonModule)
    def __init__(self) -> None: ...

    @staticmethod
    def get_version() -> str:
        """The barcode reader library's version text."""
        return _barcode.CTessilonModule_GetVersion()

    @staticmethod
    def create_decoded_barcode_element() -> CDecodedBarcodeElement:
        return CDecodedBarcodeElement()

    @staticmethod
    def create_localized_barcode_element() -> CLocalizedBarcodeElement:
        return CLocalizedBarcodeElement()


_barcode.CTessilonModule_register(CTessilonModule)


class CBarcodeResultItem(CCapturedResultItem):
    """One decoded barcode: its format (a ``BF_`` bit) and format name, text
    and raw bytes, location, confidence, angle, module size, the details of
    its symbology and its ECI segments."""

    __destroy__ = _core.CCapturedResultItem_Release

    def get_format(self) -> int:
        return _barcode.CBarcodeResultItem_GetFormat(self)

    def get_format_string(self) -> str:
        return _barcode.CBarcodeResultItem_GetFormatString(self)

    def get_text(self) -> str:
        return _barcode.CBarcodeResultItem_GetText(self)

    def get_bytes(self) -> bytes:
        return _barcode.CBarcodeResultItem_GetBytes(self)

    def get_bytes_length(self) -> int:
        return _barcode.CBarcodeResultItem_GetBytesLength(self)

    def get_location(self) -> CQuadrilateral:
        """A new CQuadrilateral with the symbol's four corners, in image pixels."""
        return _barcode.CBarcodeResultItem_GetLocation(self)

    def get_confidence(self) -> int:
        return _barcode.CBarcodeResultItem_GetConfidence(self)

    def get_angle(self) -> int:
        return _barcode.CBarcodeResultItem_GetAngle(self)

    def get_module_size(self) -> int:
        return _barcode.CBarcodeResultItem_GetModuleSize(self)

    def get_details(self) -> CBarcodeDetails | None:
        """A copy of the symbology's details as its most specific class
        (CQRCodeDetails, CPDF417Details, ...), or None."""
        return _barcode.CBarcodeResultItem_GetDetails(self)

    def is_dpm(self) -> bool:
        return _barcode.CBarcodeResultItem_IsDPM(self)

    def is_mirrored(self) -> bool:
        return _barcode.CBarcodeResultItem_IsMirrored(self)

    def get_eci_segments_count(self) -> int:
        return _barcode.CBarcodeResultItem_GetECISegmentsCount(self)

    def get_eci_segment(self, index: int) -> CECISegment | None:
        """A copy of ECI segment ``index``, or None."""
        return _barcode.CBarcodeResultItem_GetECISegment(self, index)


_barcode.CBarcodeResultItem_register(CBarcodeResultItem)


class CDecodedBarcodesResult(CCapturedResultBase):
    """The barcodes of one captured image; indexes and iterates as its items."""

    __destroy__ = _barcode.CDecodedBarcodesResult_Release

    def get_original_image_hash_id(self) -> str:
        return _barcode.CDecodedBarcodesResult_GetOriginalImageHashId(self)

    def get_original_image_tag(self) -> CImageTag | None:
        return _barcode.CDecodedBarcodesResult_GetOriginalImageTag(self)

    def get_rotation_transform_matrix(self) -> list[float]:
        return _barcode.CDecodedBarcodesResult_GetRotationTransformMatrix(self)

    def get_error_code(self) -> int:
        return _barcode.CDecodedBarcodesResult_GetErrorCode(self)

    def get_error_string(self) -> str:
        return _barcode.CDecodedBarcodesResult_GetErrorString(self)

    def get_items_count(self) -> int:
        return _barcode.CDecodedBarcodesResult_GetItemsCount(self)

    def get_item(self, index: int) -> CBarcodeResultItem | None:
        return _barcode.CDecodedBarcodesResult_GetItem(self, index)

    def get_items(self) -> list[CBarcodeResultItem]:
        return [self.get_item(i) for i in range(self.get_items_count())]

    def __len__(self) -> int:
        return self.get_items_count()

    def __getitem__(self, index: int) -> CBarcodeResultItem:
        if not 0 <= index < len(self):
            raise IndexError("barcode index out of range")
        return self.get_item(index)


_barcode.CDecodedBarcodesResult_register(CDecodedBarcodesResult)


class CLocalizedBarcodeElement(CRegionObjectElement):
    """A place where a barcode was found: the formats it may be (a mask of
    ``BF_`` constants), its angle, module size and confidence.
    ``CLocalizedBarcodeElement()`` makes a new one with no formats."""

    __destroy__ = _core.CRegionObjectElement_Release

    @_constructor(_barcode.CTessilonModule_CreateLocalizedBarcodeElement)
    def __init__(self) -> None: ...

    def get_possible_formats(self) -> int:
        return _barcode.CLocalizedBarcodeElement_GetPossibleFormats(self)

    def get_possible_formats_string(self) -> str:
        """The names of the possible formats, separated by commas."""
        return _barcode.CLocalizedBarcodeElement_GetPossibleFormatsString(self)

    def get_angle(self) -> int:
        return _barcode.CLocalizedBarcodeElement_GetAngle(self)

    def get_module_size(self) -> int:
        return _barcode.CLocalizedBarcodeElement_GetModuleSize(self)

    def get_confidence(self) -> int:
        return _barcode.CLocalizedBarcodeElement_GetConfidence(self)

    def set_possible_formats(self, formats: int) -> None:
        """Sets the possible formats, a mask of ``BF_`` constants (0 to 2**64-1)."""
        _barcode.CLocalizedBarcodeElement_SetPossibleFormats(self, formats)

    def set_location(self, location: CQuadrilateral) -> int:
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _barcode.CLocalizedBarcodeElement_SetLocation(self, location)


_barcode.CLocalizedBarcodeElement_register(CLocalizedBarcodeElement)


class CDecodedBarcodeElement(CRegionObjectElement):
    """A decoded barcode: format (a ``BF_`` bit) and format name, text and
    bytes, the details of its symbology, angle, module size, confidence, its
    extended results and ECI segments.  ``CDecodedBarcodeElement()`` makes a
    new, empty one; format, text, bytes, confidence and location can be set."""

    __destroy__ = _core.CRegionObjectElement_Release

    @_constructor(_barcode.CTessilonModule_CreateDecodedBarcodeElement)
    def __init__(self) -> None: ...

    def get_format(self) -> int:
        return _barcode.CDecodedBarcodeElement_GetFormat(self)

    def get_format_string(self) -> str:
        return _barcode.CDecodedBarcodeElement_GetFormatString(self)

    def get_text(self) -> str:
        return _barcode.CDecodedBarcodeElement_GetText(self)

    def get_bytes(self) -> bytes:
        return _barcode.CDecodedBarcodeElement_GetBytes(self)

    def get_details(self) -> CBarcodeDetails | None:
        """A copy of the symbology's details as its most specific class, or None."""
        return _barcode.CDecodedBarcodeElement_GetDetails(self)

    def is_dpm(self) -> bool:
        return _barcode.CDecodedBarcodeElement_IsDPM(self)

    def is_mirrored(self) -> bool:
        return _barcode.CDecodedBarcodeElement_IsMirrored(self)

    def get_angle(self) -> int:
        return _barcode.CDecodedBarcodeElement_GetAngle(self)

    def get_module_size(self) -> int:
        return _barcode.CDecodedBarcodeElement_GetModuleSize(self)

    def get_confidence(self) -> int:
        return _barcode.CDecodedBarcodeElement_GetConfidence(self)

    def get_extended_barcode_results_count(self) -> int:
        return _barcode.CDecodedBarcodeElement_GetExtendedBarcodeResultsCount(self)

    def get_extended_barcode_result(self, index: int) -> CExtendedBarcodeResult | None:
        """Extended result ``index`` (it keeps this element alive), or None."""
        return _kept_by(_barcode.CDecodedBarcodeElement_GetExtendedBarcodeResult(self, index), self)

    def get_extended_barcode_results(self) -> list[CExtendedBarcodeResult]:
        return [self.get_extended_barcode_result(i) for i in range(self.get_extended_barcode_results_count())]

    def set_format(self, format: int) -> None:
        """Sets the format, a ``BF_`` constant; the details record stays as it is."""
        _barcode.CDecodedBarcodeElement_SetFormat(self, format)

    def set_text(self, text: str | None) -> None:
        """Sets the text (a str, or None for none)."""
        _barcode.CDecodedBarcodeElement_SetText(self, text)

    def set_bytes(self, data: bytes) -> None:
        """Sets the bytes from a non-empty bytes object."""
        _barcode.CDecodedBarcodeElement_SetBytes(self, data)

    def set_confidence(self, confidence: int) -> None:
        _barcode.CDecodedBarcodeElement_SetConfidence(self, confidence)

    def set_location(self, location: CQuadrilateral) -> int:
        """Sets the location (a CQuadrilateral); returns an ``EC_`` code."""
        return _barcode.CDecodedBarcodeElement_SetLocation(self, location)

    def get_eci_segments_count(self) -> int:
        return _barcode.CDecodedBarcodeElement_GetECISegmentsCount(self)

    def get_eci_segment(self, index: int) -> CECISegment | None:
        """A copy of ECI segment ``index``, or None."""
        return _barcode.CDecodedBarcodeElement_GetECISegment(self, index)


_barcode.CDecodedBarcodeElement_register(CDecodedBarcodeElement)


class CExtendedBarcodeResult(CDecodedBarcodeElement):
    """One more reading of a decoded barcode: its type (an ``EBRT_``
    constant), deformation, clarity and the image it was sampled into.
    Decoded elements hand them out; they cannot be made."""

    __destroy__ = _core.CRegionObjectElement_Release

    def __init__(self) -> None:
        raise TypeError("extended barcode results are made by the SDK only")

    def get_extended_barcode_result_type(self) -> int:
        return _barcode.CExtendedBarcodeResult_GetExtendedBarcodeResultType(self)

    def get_deformation(self) -> int:
        return _barcode.CExtendedBarcodeResult_GetDeformation(self)

    def get_clarity(self) -> int:
        return _barcode.CExtendedBarcodeResult_GetClarity(self)

    def get_sampling_image(self) -> CImageData | None:
        """The sampling image, read-only; the same object on every call; or None."""
        return _kept_by(_barcode.CExtendedBarcodeResult_GetSamplingImage(self), self)


_barcode.CExtendedBarcodeResult_register(CExtendedBarcodeResult)


class CCandidateBarcodeZone(_NativeObject):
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


class CDeformationResistedBarcode(_NativeObject):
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
