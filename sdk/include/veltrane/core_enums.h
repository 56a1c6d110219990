// Enumerations and constants of the Veltrane core library, shared by every
// module. They live in the global namespace. Every enumeration has int as
// its fixed underlying type, so any 32-bit value is a valid value of it (a
// caller may store values that have no name, and reading them back is
// well defined). IntermediateResultUnitType is a 64-bit bit mask and has
// constants of its own type instead of an enumeration.
#ifndef VELTRANE_CORE_ENUMS_H
#define VELTRANE_CORE_ENUMS_H

// Status codes returned by the SDK: 0 for success, negative for failures.
// VC_GetErrorString (core.h) gives the message of each.
enum ErrorCode : int {
  EC_OK = 0,
  // The codes have gaps (-10002 is followed by -10005), so they can't index a table directly. A
  // gap value such as -10003 gets the fallback text of VC_GetErrorString, while EC_UNKNOWN is a
  // named code with a sentence of its own.
  EC_UNKNOWN = -10000,
  EC_NO_MEMORY = -10001,
  EC_NULL_POINTER = -10002,
  EC_FILE_NOT_FOUND = -10005,
  EC_FILE_TYPE_NOT_SUPPORTED = -10006,
  EC_BPP_NOT_SUPPORTED = -10007,
  EC_INDEX_INVALID = -10008,
  EC_CUSTOM_REGION_INVALID = -10010,
  EC_IMAGE_READ_FAILED = -10012,
  EC_TIFF_READ_FAILED = -10013,
  EC_DIB_BUFFER_INVALID = -10018,
  EC_PDF_READ_FAILED = -10021,
  EC_PDF_DLL_MISSING = -10022,
  EC_PAGE_NUMBER_INVALID = -10023,
  EC_CUSTOM_SIZE_INVALID = -10024,
  EC_TIMEOUT = -10026,
  EC_JSON_PARSE_FAILED = -10030,
  EC_JSON_TYPE_INVALID = -10031,
  EC_JSON_KEY_INVALID = -10032,
  EC_JSON_VALUE_INVALID = -10033,
  EC_JSON_NAME_KEY_MISSING = -10034,
  EC_JSON_NAME_VALUE_DUPLICATED = -10035,
  EC_TEMPLATE_NAME_INVALID = -10036,
  EC_JSON_NAME_REFERENCE_INVALID = -10037,
  EC_PARAMETER_VALUE_INVALID = -10038,
  EC_SET_MODE_ARGUMENT_ERROR = -10051,
  EC_GET_MODE_ARGUMENT_ERROR = -10055,
  EC_FILE_SAVE_FAILED = -10058,
  EC_STAGE_TYPE_INVALID = -10059,
  EC_IMAGE_ORIENTATION_INVALID = -10060,
  EC_CONVERT_COMPLEX_TEMPLATE_ERROR = -10061,
  EC_CALL_REJECTED_WHEN_CAPTURING = -10062,
  EC_NO_IMAGE_SOURCE = -10063,
  EC_READ_DIRECTORY_FAILED = -10064,
  EC_MODULE_NOT_FOUND = -10065,
  EC_MULTI_PAGES_NOT_SUPPORTED = -10066,
  EC_FILE_ALREADY_EXISTS = -10067,
  EC_CREATE_FILE_FAILED = -10068,
  EC_IMAGE_DATA_INVALID = -10069,
  EC_IMAGE_SIZE_NOT_MATCH = -10070,
  EC_IMAGE_PIXEL_FORMAT_NOT_MATCH = -10071,
  EC_SECTION_LEVEL_RESULT_IRREPLACEABLE = -10072,
  EC_AXIS_DEFINITION_INCORRECT = -10073,
  EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE = -10074,
  EC_PDF_LIBRARY_LOAD_FAILED = -10075,
  // Negative like the failures, so a caller that tests for anything other than EC_OK also stops on
  // this warning; code that wants to go on must compare with it explicitly.
  EC_UNSUPPORTED_JSON_KEY_WARNING = -10077,
  EC_MODEL_FILE_NOT_FOUND = -10078,
  EC_RECT_INVALID = -10080,
  EC_TEMPLATE_VERSION_INCOMPATIBLE = -10081,
  EC_BARCODE_FORMAT_INVALID = -30009,
  EC_CUSTOM_MODULESIZE_INVALID = -30025,
  EC_FRAME_DECODING_THREAD_EXISTS = -30049,
  EC_STOP_DECODING_THREAD_FAILED = -30050,
  EC_CHARACTER_MODEL_FILE_NOT_FOUND = -40100,
  EC_TEXT_LINE_GROUP_LAYOUT_CONFLICT = -40101,
  EC_TEXT_LINE_GROUP_REGEX_CONFLICT = -40102,
  EC_QUADRILATERAL_INVALID = -50057,
  EC_RESOURCE_PATH_NOT_EXIST = -90001,
  EC_RESOURCE_LOAD_FAILED = -90002,
  EC_CODE_SPECIFICATION_NOT_FOUND = -90003,
  EC_FULL_CODE_EMPTY = -90004,
  EC_FULL_CODE_PREPROCESS_FAILED = -90005
};

// Plain sequence numbers, not bits, and related formats are not adjacent: IPF_NV12 (14) sits
// between the two BINARY_8 formats (13 and 15), so a range test can't select a family. Zero is a
// real format, IPF_BINARY, so a zeroed field doesn't read as unset.
enum ImagePixelFormat : int {
  IPF_BINARY = 0,
  IPF_BINARYINVERTED = 1,
  IPF_GRAYSCALED = 2,
  IPF_NV21 = 3,
  IPF_RGB_565 = 4,
  IPF_RGB_555 = 5,
  IPF_RGB_888 = 6,
  IPF_ARGB_8888 = 7,
  IPF_RGB_161616 = 8,
  IPF_ARGB_16161616 = 9,
  IPF_ABGR_8888 = 10,
  IPF_ABGR_16161616 = 11,
  IPF_BGR_888 = 12,
  IPF_BINARY_8 = 13,
  IPF_NV12 = 14,
  IPF_BINARY_8_INVERTED = 15
};

// The _REV values are bit 31 set, read as a signed 32-bit value.
enum GrayscaleTransformationMode : int {
  GTM_INVERTED = 1,
  GTM_ORIGINAL = 2,
  GTM_AUTO = 4,
  // 2147483648 does not fit in an int, so the value is reached by a subtraction that stays within
  // int. Widening it to 64 bits extends the sign and gives 0xFFFFFFFF80000000, not 0x80000000.
  GTM_REV = -2147483647 - 1,
  // -1 has every bit set, so a bit test matches it against each mode (GTM_END & GTM_AUTO is 4).
  // Compare for equality with GTM_END before testing bits.
  GTM_END = -1,
  GTM_SKIP = 0
};

// The numbers are not interchangeable with GrayscaleTransformationMode: 1 is GEM_AUTO here but
// GTM_INVERTED there, where GTM_AUTO is 4.
enum GrayscaleEnhancementMode : int {
  GEM_AUTO = 1,
  GEM_GENERAL = 2,
  GEM_GRAY_EQUALIZE = 4,
  GEM_GRAY_SMOOTH = 8,
  GEM_SHARPEN_SMOOTH = 16,
  GEM_REV = -2147483647 - 1,
  GEM_END = -1,
  GEM_SKIP = 0
};

// Zero has no name here, so a zeroed field holds no listed mode; the CPDFReadingParameter
// constructor sets PDFRM_RASTER.
enum PDFReadingMode : int {
  PDFRM_VECTOR = 1,
  PDFRM_RASTER = 2,
  PDFRM_REV = -2147483647 - 1
};

enum RasterDataSource : int {
  RDS_RASTERIZED_PAGES = 0,
  RDS_EXTRACTED_IMAGES = 1
};

// Single bits, so several types fit in one int: CRIT_BARCODE | CRIT_TEXT_LINE is 6. That result is
// an int and needs a cast to become this type again.
enum CapturedResultItemType : int {
  CRIT_ORIGINAL_IMAGE = 1,
  CRIT_BARCODE = 2,
  CRIT_TEXT_LINE = 4,
  CRIT_DETECTED_QUAD = 8,
  CRIT_DESKEWED_IMAGE = 16,
  CRIT_PARSED_RESULT = 32,
  CRIT_ENHANCED_IMAGE = 64
};

// With the initial maximum of 100, adding a 101st image waits under BOPM_BLOCK until another
// thread makes room, whereas BOPM_UPDATE drops the oldest and returns without waiting for a
// consumer.
enum BufferOverflowProtectionMode : int {
  BOPM_BLOCK = 0,
  BOPM_UPDATE = 1
};

// Classes other than the two SDK tags also implement GetType, so the value alone doesn't prove
// which C++ class a CImageTag pointer refers to.
enum ImageTagType : int {
  ITT_FILE_IMAGE = 0,
  ITT_VIDEO_FRAME = 1
};

// The unknown quality is 2, not 0, so a zeroed value claims VFQ_HIGH.
enum VideoFrameQuality : int {
  VFQ_HIGH = 0,
  VFQ_LOW = 1,
  VFQ_UNKNOWN = 2
};

// A default CCorner already has the value 0, so it reads as a normal intersection at (0, 0);
// CT_NOT_INTERSECTED has to be set explicitly.
enum CornerType : int {
  CT_NORMAL_INTERSECTED = 0,
  CT_T_INTERSECTED = 1,
  CT_CROSS_INTERSECTED = 2,
  CT_NOT_INTERSECTED = 3
};

enum SectionType : int {
  ST_NULL = 0,
  ST_REGION_PREDETECTION = 1,
  ST_BARCODE_LOCALIZATION = 2,
  ST_BARCODE_DECODING = 3,
  ST_TEXT_LINE_LOCALIZATION = 4,
  ST_TEXT_LINE_RECOGNITION = 5,
  ST_DOCUMENT_DETECTION = 6,
  ST_DOCUMENT_DESKEWING = 7,
  ST_IMAGE_ENHANCEMENT = 8
};

// Kinds of intermediate-result units: single bits of a 64-bit mask.
typedef unsigned long long IntermediateResultUnitType;

// Namespace-scope constants have internal linkage in C++, so each source file including this
// header gets its own copy without duplicate definitions at link time.
const IntermediateResultUnitType IRUT_NULL = 0ULL;
const IntermediateResultUnitType IRUT_COLOUR_IMAGE = 0x1ULL;
const IntermediateResultUnitType IRUT_SCALED_COLOUR_IMAGE = 0x2ULL;
const IntermediateResultUnitType IRUT_GRAYSCALE_IMAGE = 0x4ULL;
const IntermediateResultUnitType IRUT_TRANSFORMED_GRAYSCALE_IMAGE = 0x8ULL;
const IntermediateResultUnitType IRUT_ENHANCED_GRAYSCALE_IMAGE = 0x10ULL;
const IntermediateResultUnitType IRUT_PREDETECTED_REGIONS = 0x20ULL;
const IntermediateResultUnitType IRUT_BINARY_IMAGE = 0x40ULL;
const IntermediateResultUnitType IRUT_TEXTURE_DETECTION_RESULT = 0x80ULL;
const IntermediateResultUnitType IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE = 0x100ULL;
const IntermediateResultUnitType IRUT_TEXTURE_REMOVED_BINARY_IMAGE = 0x200ULL;
const IntermediateResultUnitType IRUT_CONTOURS = 0x400ULL;
const IntermediateResultUnitType IRUT_LINE_SEGMENTS = 0x800ULL;
const IntermediateResultUnitType IRUT_TEXT_ZONES = 0x1000ULL;
const IntermediateResultUnitType IRUT_TEXT_REMOVED_BINARY_IMAGE = 0x2000ULL;
const IntermediateResultUnitType IRUT_CANDIDATE_BARCODE_ZONES = 0x4000ULL;
const IntermediateResultUnitType IRUT_LOCALIZED_BARCODES = 0x8000ULL;
const IntermediateResultUnitType IRUT_SCALED_BARCODE_IMAGE = 0x10000ULL;
const IntermediateResultUnitType IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE = 0x20000ULL;
const IntermediateResultUnitType IRUT_COMPLEMENTED_BARCODE_IMAGE = 0x40000ULL;
const IntermediateResultUnitType IRUT_DECODED_BARCODES = 0x80000ULL;
const IntermediateResultUnitType IRUT_LONG_LINES = 0x100000ULL;
const IntermediateResultUnitType IRUT_CORNERS = 0x200000ULL;
const IntermediateResultUnitType IRUT_CANDIDATE_QUAD_EDGES = 0x400000ULL;
const IntermediateResultUnitType IRUT_DETECTED_QUADS = 0x800000ULL;
const IntermediateResultUnitType IRUT_LOCALIZED_TEXT_LINES = 0x1000000ULL;
const IntermediateResultUnitType IRUT_RECOGNIZED_TEXT_LINES = 0x2000000ULL;
const IntermediateResultUnitType IRUT_DESKEWED_IMAGE = 0x4000000ULL;
// Bit 27, apart from IRUT_LONG_LINES at bit 20; a mask for both is 0x8100000.
const IntermediateResultUnitType IRUT_SHORT_LINES = 0x8000000ULL;
const IntermediateResultUnitType IRUT_RAW_TEXT_LINES = 0x10000000ULL;
const IntermediateResultUnitType IRUT_LOGIC_LINES = 0x20000000ULL;
const IntermediateResultUnitType IRUT_ENHANCED_IMAGE = 0x40000000ULL;
// All 64 bits, not just the named ones, which end at bit 30 and together make 0x7FFFFFFF. A mask
// built from every named kind is therefore not equal to IRUT_ALL.
const IntermediateResultUnitType IRUT_ALL = 0xFFFFFFFFFFFFFFFFULL;

// Sequence numbers that must not be combined or cast to CapturedResultItemType: a detected quad is
// 5 here and 8 there.
enum RegionObjectElementType : int {
  ROET_PREDETECTED_REGION = 0,
  ROET_LOCALIZED_BARCODE = 1,
  ROET_DECODED_BARCODE = 2,
  ROET_LOCALIZED_TEXT_LINE = 3,
  ROET_RECOGNIZED_TEXT_LINE = 4,
  ROET_DETECTED_QUAD = 5,
  ROET_DESKEWED_IMAGE = 6,
  ROET_SOURCE_IMAGE = 7,
  ROET_TARGET_ROI = 8,
  ROET_ENHANCED_IMAGE = 9,
  ROET_AUXILIARY_REGION = 10
};

enum ImageCaptureDistanceMode : int {
  ICDM_NEAR = 0,
  ICDM_FAR = 1
};

enum ColourChannelUsageType : int {
  CCUT_AUTO = 0,
  CCUT_FULL_CHANNEL = 1,
  CCUT_Y_CHANNEL_ONLY = 2,
  CCUT_RGB_R_CHANNEL_ONLY = 3,
  CCUT_RGB_G_CHANNEL_ONLY = 4,
  CCUT_RGB_B_CHANNEL_ONLY = 5
};

// Each even value and the odd one after it name opposite directions, so flipping the lowest bit
// switches between them: 2 (rotated to original) becomes 3 (original to rotated). A new pair must
// start at an even number to keep this.
enum TransformMatrixType : int {
  TMT_LOCAL_TO_ORIGINAL_IMAGE = 0,
  TMT_ORIGINAL_TO_LOCAL_IMAGE = 1,
  TMT_ROTATED_TO_ORIGINAL_IMAGE = 2,
  TMT_ORIGINAL_TO_ROTATED_IMAGE = 3,
  TMT_LOCAL_TO_SECTION_IMAGE = 4,
  TMT_SECTION_TO_LOCAL_IMAGE = 5
};

// Record layouts rely on this width: CCorner, for instance, expects its intersection at offset 4,
// directly after the type.
static_assert(sizeof(ErrorCode) == 4 && sizeof(GrayscaleTransformationMode) == 4 &&
                  sizeof(CornerType) == 4 && sizeof(SectionType) == 4,
              "enumerations are 32-bit");
static_assert(static_cast<int>(GTM_REV) == -2147483647 - 1, "_REV is bit 31");

#endif  // VELTRANE_CORE_ENUMS_H
