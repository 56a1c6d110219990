// Records of the Tessilon barcode reader (libVeltraneTessilonx64): the
// simplified barcode settings, the symbology details of a decoded barcode,
// ECI segments, and the barcode format and mode constants.
//
// Conventions:
//  - Records are laid out with 4-byte packing; the layouts that other
//    libraries and the bindings rely on are checked below.
//  - The details classes are polymorphic (a virtual destructor and nothing
//    else), single inheritance with the base first.
//  - A details object owns its arrays. Byte arrays (COneDCodeDetails'
//    three, CQRCodeDetails::codewords) are made with new[] and freed with
//    delete[]; CPDF417Details::codewords is made with malloc and freed with
//    free. Copies and assignments copy the arrays deeply with the same
//    allocator; a null array or a count of 0 or less copies as null with a
//    count of 0. A copy reads as many elements as the counts say, so a
//    record can be copied only while its counts do not exceed its arrays.
//  - CECISegment does not own its charset text: whoever stores one frees it.
#ifndef VELTRANE_BARCODE_RECORDS_H
#define VELTRANE_BARCODE_RECORDS_H

#include <cstddef>

#include "veltrane/api.h"
#include "veltrane/barcode.h"
#include "veltrane/core_enums.h"

// ---------------------------------------------------------------------------
// Barcode formats: bits of a BarcodeFormat mask.
const veltrane::vtsl::BarcodeFormat BF_NULL = 0x0ULL;
const veltrane::vtsl::BarcodeFormat BF_ALL = 0xFFFFFFFEFFFFFFFFULL;
const veltrane::vtsl::BarcodeFormat BF_DEFAULT = 0xFE3BFFFFULL;
const veltrane::vtsl::BarcodeFormat BF_ONED = 0x3007FFULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR = 0x3F800ULL;
const veltrane::vtsl::BarcodeFormat BF_CODE_39 = 0x1ULL;
const veltrane::vtsl::BarcodeFormat BF_CODE_128 = 0x2ULL;
const veltrane::vtsl::BarcodeFormat BF_CODE_93 = 0x4ULL;
const veltrane::vtsl::BarcodeFormat BF_CODABAR = 0x8ULL;
const veltrane::vtsl::BarcodeFormat BF_ITF = 0x10ULL;
const veltrane::vtsl::BarcodeFormat BF_EAN_13 = 0x20ULL;
const veltrane::vtsl::BarcodeFormat BF_EAN_8 = 0x40ULL;
const veltrane::vtsl::BarcodeFormat BF_UPC_A = 0x80ULL;
const veltrane::vtsl::BarcodeFormat BF_UPC_E = 0x100ULL;
const veltrane::vtsl::BarcodeFormat BF_INDUSTRIAL_25 = 0x200ULL;
const veltrane::vtsl::BarcodeFormat BF_CODE_39_EXTENDED = 0x400ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR_OMNIDIRECTIONAL = 0x800ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR_TRUNCATED = 0x1000ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR_STACKED = 0x2000ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL = 0x4000ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR_EXPANDED = 0x8000ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR_EXPANDED_STACKED = 0x10000ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_DATABAR_LIMITED = 0x20000ULL;
const veltrane::vtsl::BarcodeFormat BF_PATCHCODE = 0x40000ULL;
const veltrane::vtsl::BarcodeFormat BF_CODE_32 = 0x1000000ULL;
const veltrane::vtsl::BarcodeFormat BF_PDF417 = 0x2000000ULL;
const veltrane::vtsl::BarcodeFormat BF_QR_CODE = 0x4000000ULL;
const veltrane::vtsl::BarcodeFormat BF_DATAMATRIX = 0x8000000ULL;
const veltrane::vtsl::BarcodeFormat BF_AZTEC = 0x10000000ULL;
const veltrane::vtsl::BarcodeFormat BF_MAXICODE = 0x20000000ULL;
const veltrane::vtsl::BarcodeFormat BF_MICRO_QR = 0x40000000ULL;
const veltrane::vtsl::BarcodeFormat BF_MICRO_PDF417 = 0x80000ULL;
const veltrane::vtsl::BarcodeFormat BF_GS1_COMPOSITE = 0x80000000ULL;
const veltrane::vtsl::BarcodeFormat BF_MSI_CODE = 0x100000ULL;
const veltrane::vtsl::BarcodeFormat BF_CODE_11 = 0x200000ULL;
const veltrane::vtsl::BarcodeFormat BF_TWO_DIGIT_ADD_ON = 0x400000ULL;
const veltrane::vtsl::BarcodeFormat BF_FIVE_DIGIT_ADD_ON = 0x800000ULL;
const veltrane::vtsl::BarcodeFormat BF_MATRIX_25 = 0x1000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_TELEPEN = 0x2000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_TELEPEN_NUMERIC = 0x4000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_POSTALCODE = 0x3F0000000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_NONSTANDARD_BARCODE = 0x100000000ULL;
const veltrane::vtsl::BarcodeFormat BF_USPSINTELLIGENTMAIL = 0x10000000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_POSTNET = 0x20000000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_PLANET = 0x40000000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_AUSTRALIANPOST = 0x80000000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_RM4SCC = 0x100000000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_KIX = 0x200000000000000ULL;
const veltrane::vtsl::BarcodeFormat BF_DOTCODE = 0x200000000ULL;
const veltrane::vtsl::BarcodeFormat BF_PHARMACODE_ONE_TRACK = 0x400000000ULL;
const veltrane::vtsl::BarcodeFormat BF_PHARMACODE_TWO_TRACK = 0x800000000ULL;
const veltrane::vtsl::BarcodeFormat BF_PHARMACODE = 0xC00000000ULL;

// The groups are unions of single formats.
static_assert(BF_ONED == (0x7FFULL | BF_MSI_CODE | BF_CODE_11), "BF_ONED");
static_assert(BF_GS1_DATABAR ==
                  (BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED | BF_GS1_DATABAR_STACKED |
                   BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL | BF_GS1_DATABAR_EXPANDED |
                   BF_GS1_DATABAR_EXPANDED_STACKED | BF_GS1_DATABAR_LIMITED),
              "BF_GS1_DATABAR");
static_assert(BF_POSTALCODE == (BF_USPSINTELLIGENTMAIL | BF_POSTNET | BF_PLANET | BF_AUSTRALIANPOST |
                                BF_RM4SCC | BF_KIX),
              "BF_POSTALCODE");
static_assert(BF_PHARMACODE == (BF_PHARMACODE_ONE_TRACK | BF_PHARMACODE_TWO_TRACK), "BF_PHARMACODE");
static_assert(BF_ALL == ~BF_NONSTANDARD_BARCODE, "BF_ALL");
static_assert(BF_DEFAULT == (BF_ONED | BF_GS1_DATABAR | BF_PDF417 | BF_QR_CODE | BF_DATAMATRIX | BF_AZTEC |
                             BF_MAXICODE | BF_MICRO_QR | BF_MICRO_PDF417 | BF_GS1_COMPOSITE),
              "BF_DEFAULT");

// ---------------------------------------------------------------------------
// Modes and kinds. Like the core enumerations, each has int as its fixed
// underlying type.
enum LocalizationMode : int {
  LM_AUTO = 1,
  LM_CONNECTED_BLOCKS = 2,
  LM_STATISTICS = 4,
  LM_LINES = 8,
  LM_SCAN_DIRECTLY = 16,
  LM_STATISTICS_MARKS = 32,
  LM_STATISTICS_POSTAL_CODE = 64,
  LM_CENTRE = 128,
  LM_ONED_FAST_SCAN = 256,
  LM_NEURAL_NETWORK = 512,
  LM_REV = -2147483647 - 1,
  LM_END = -1,
  LM_SKIP = 0
};

enum DeblurMode : int {
  DM_DIRECT_BINARIZATION = 1,
  DM_THRESHOLD_BINARIZATION = 2,
  DM_GRAY_EQUALIZATION = 4,
  DM_SMOOTHING = 8,
  DM_MORPHING = 16,
  DM_DEEP_ANALYSIS = 32,
  DM_SHARPENING = 64,
  DM_BASED_ON_LOC_BIN = 128,
  DM_SHARPENING_SMOOTHING = 256,
  DM_NEURAL_NETWORK = 512,
  DM_REV = -2147483647 - 1,
  DM_END = -1,
  DM_SKIP = 0
};

enum QRCodeErrorCorrectionLevel : int {
  QRECL_ERROR_CORRECTION_H = 0,
  QRECL_ERROR_CORRECTION_L = 1,
  QRECL_ERROR_CORRECTION_M = 2,
  QRECL_ERROR_CORRECTION_Q = 3
};

enum ExtendedBarcodeResultType : int {
  EBRT_STANDARD_RESULT = 0,
  EBRT_CANDIDATE_RESULT = 1,
  EBRT_PARTIAL_RESULT = 2
};

static_assert(sizeof(LocalizationMode) == 4 && sizeof(DeblurMode) == 4 &&
                  sizeof(QRCodeErrorCorrectionLevel) == 4 && sizeof(ExtendedBarcodeResultType) == 4,
              "enumerations are 32-bit");

// ---------------------------------------------------------------------------
// The simplified barcode settings: a plain record of 928 bytes without
// padding. The router's settings record embeds it, and the mode arrays are
// also addressed by int index (3, 11, 19 and 27).
#pragma pack(push, 4)
typedef struct tagSimplifiedTessilonSettings {
  veltrane::vtsl::BarcodeFormat barcodeFormatIds;  // BF_ bits
  int expectedBarcodesCount;
  GrayscaleTransformationMode grayscaleTransformationModes[8];
  GrayscaleEnhancementMode grayscaleEnhancementModes[8];
  LocalizationMode localizationModes[8];
  DeblurMode deblurModes[10];  // ten, not eight
  int minResultConfidence;
  int minBarcodeTextLength;
  char barcodeTextRegExPattern[256];  // NUL-terminated UTF-8, zero-filled
  int maxThreadsInOneTask;
  int scaleDownThreshold;
  char reserved[508];
} SimplifiedTessilonSettings;
#pragma pack(pop)

static_assert(sizeof(SimplifiedTessilonSettings) == 928, "SimplifiedTessilonSettings is 928 bytes");
static_assert(offsetof(SimplifiedTessilonSettings, barcodeFormatIds) == 0, "barcodeFormatIds");
static_assert(offsetof(SimplifiedTessilonSettings, expectedBarcodesCount) == 8, "expectedBarcodesCount");
static_assert(offsetof(SimplifiedTessilonSettings, grayscaleTransformationModes) == 12 &&
                  offsetof(SimplifiedTessilonSettings, grayscaleTransformationModes) == 3 * sizeof(int),
              "grayscaleTransformationModes at int index 3");
static_assert(offsetof(SimplifiedTessilonSettings, grayscaleEnhancementModes) == 44 &&
                  offsetof(SimplifiedTessilonSettings, grayscaleEnhancementModes) == 11 * sizeof(int),
              "grayscaleEnhancementModes at int index 11");
static_assert(offsetof(SimplifiedTessilonSettings, localizationModes) == 76 &&
                  offsetof(SimplifiedTessilonSettings, localizationModes) == 19 * sizeof(int),
              "localizationModes at int index 19");
static_assert(offsetof(SimplifiedTessilonSettings, deblurModes) == 108 &&
                  offsetof(SimplifiedTessilonSettings, deblurModes) == 27 * sizeof(int),
              "deblurModes at int index 27");
static_assert(sizeof(SimplifiedTessilonSettings::deblurModes) == 40, "ten deblur modes");
static_assert(offsetof(SimplifiedTessilonSettings, minResultConfidence) == 148, "minResultConfidence");
static_assert(offsetof(SimplifiedTessilonSettings, minBarcodeTextLength) == 152, "minBarcodeTextLength");
static_assert(offsetof(SimplifiedTessilonSettings, barcodeTextRegExPattern) == 156, "barcodeTextRegExPattern");
static_assert(offsetof(SimplifiedTessilonSettings, maxThreadsInOneTask) == 412, "maxThreadsInOneTask");
static_assert(offsetof(SimplifiedTessilonSettings, scaleDownThreshold) == 416, "scaleDownThreshold");
static_assert(offsetof(SimplifiedTessilonSettings, reserved) == 420, "reserved");

namespace veltrane {
namespace vtsl {

// ---------------------------------------------------------------------------
// Symbology details of a decoded barcode. The type info of every class is
// exported, so dynamic_cast works across the libraries and the bindings.
#pragma pack(push, 4)

class VELTRANE_API CBarcodeDetails {
 public:
  CBarcodeDetails();
  CBarcodeDetails(const CBarcodeDetails& other);
  CBarcodeDetails& operator=(const CBarcodeDetails& other);
  virtual ~CBarcodeDetails();
};

// A linear code. A new object has null arrays with lengths of 0, pattern
// ranges of 0 and an empty reserved text.
class VELTRANE_API COneDCodeDetails : public CBarcodeDetails {
 public:
  unsigned char* startCharsBytes;
  int startCharsBytesLength;
  unsigned char* stopCharsBytes;
  int stopCharsBytesLength;
  unsigned char* checkDigitBytes;
  int checkDigitBytesLength;
  float startPatternRange[2];
  float middlePatternRange[2];
  float endPatternRange[2];
  char reserved[8];

  COneDCodeDetails();
  COneDCodeDetails(const COneDCodeDetails& other);
  COneDCodeDetails& operator=(const COneDCodeDetails& other);
  ~COneDCodeDetails() override;
};

class VELTRANE_API CQRCodeDetails : public CBarcodeDetails {
 public:
  int rows;
  int columns;
  QRCodeErrorCorrectionLevel errorCorrectionLevel;
  int version;
  int model;
  int mode;
  int page;
  int totalPage;
  unsigned char parityData;
  int dataMaskPattern;
  unsigned char* codewords;
  int codewordsCount;

  // parityData keeps the low 8 bits of its argument; dataMaskPattern is -1,
  // codewords null with a count of 0.
  CQRCodeDetails(int rows = -1, int columns = -1,
                 QRCodeErrorCorrectionLevel errorCorrectionLevel = QRECL_ERROR_CORRECTION_H, int version = -1,
                 int model = -1, int mode = -1, int page = -1, int totalPage = -1, int parityData = -1);
  CQRCodeDetails(const CQRCodeDetails& other);
  CQRCodeDetails& operator=(const CQRCodeDetails& other);
  ~CQRCodeDetails() override;
};

class VELTRANE_API CPDF417Details : public CBarcodeDetails {
 public:
  int rows;
  int columns;
  int errorCorrectionLevel;
  int hasLeftRowIndicator;
  int hasRightRowIndicator;
  unsigned int* codewords;  // malloc'd
  int codewordsCount;

  // codewords null with a count of 0.
  CPDF417Details(int rows = -1, int columns = -1, int errorCorrectionLevel = -1, int hasLeftRowIndicator = -1,
                 int hasRightRowIndicator = -1);
  CPDF417Details(const CPDF417Details& other);
  CPDF417Details& operator=(const CPDF417Details& other);
  ~CPDF417Details() override;
};

class VELTRANE_API CDataMatrixDetails : public CBarcodeDetails {
 public:
  int rows;
  int columns;
  int dataRegionRows;
  int dataRegionColumns;
  int dataRegionNumber;

  CDataMatrixDetails(int rows = -1, int columns = -1, int dataRegionRows = -1, int dataRegionColumns = -1,
                     int dataRegionNumber = -1);
  CDataMatrixDetails(const CDataMatrixDetails& other);
  CDataMatrixDetails& operator=(const CDataMatrixDetails& other);
  ~CDataMatrixDetails() override;
};

class VELTRANE_API CAztecDetails : public CBarcodeDetails {
 public:
  int rows;
  int columns;
  int layerNumber;

  CAztecDetails(int rows = -1, int columns = -1, int layerNumber = -1);
  CAztecDetails(const CAztecDetails& other);
  CAztecDetails& operator=(const CAztecDetails& other);
  ~CAztecDetails() override;
};

#pragma pack(pop)

// The fields follow the virtual-table pointer with 4-byte packing.
static_assert(sizeof(CBarcodeDetails) == sizeof(void*), "CBarcodeDetails holds its vtable pointer only");
static_assert(sizeof(COneDCodeDetails) == 8 + 3 * (8 + 4) + 3 * 8 + 8, "COneDCodeDetails layout");
static_assert(sizeof(CQRCodeDetails) == 8 + 8 * 4 + 4 + 4 + 8 + 4, "CQRCodeDetails layout");
static_assert(sizeof(CPDF417Details) == 8 + 5 * 4 + 8 + 4, "CPDF417Details layout");
static_assert(sizeof(CDataMatrixDetails) == 8 + 5 * 4, "CDataMatrixDetails layout");
static_assert(sizeof(CAztecDetails) == 8 + 3 * 4, "CAztecDetails layout");

// ---------------------------------------------------------------------------
// One ECI segment of a symbol's data: a plain record of 20 bytes, copied
// byte for byte. charsetEncoding is not owned by the record: the SDK keeps
// the texts of the segments it hands out, and a binding that stores a text
// frees it itself (the destructor leaves it alone).
#pragma pack(push, 4)
class VELTRANE_API CECISegment {
 public:
  int eciValue;
  char* charsetEncoding;  // NUL-terminated, or null
  int startIndex;
  int length;

  CECISegment();  // all zero, charsetEncoding null
  CECISegment(const CECISegment& other);
  CECISegment& operator=(const CECISegment& other) = default;
  ~CECISegment();
};
#pragma pack(pop)

static_assert(sizeof(CECISegment) == 20, "CECISegment is 20 bytes");
static_assert(offsetof(CECISegment, eciValue) == 0, "eciValue");
static_assert(offsetof(CECISegment, charsetEncoding) == 4, "charsetEncoding");
static_assert(offsetof(CECISegment, startIndex) == 12, "startIndex");
static_assert(offsetof(CECISegment, length) == 16, "length");

}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_BARCODE_RECORDS_H
