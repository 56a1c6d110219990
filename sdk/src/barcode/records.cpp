// The barcode details classes and ECI segments: construction, deep copies
// and destruction of the arrays they own, each with the allocator that made
// it (new[] for bytes, malloc for PDF417 codewords).
#include <cstdlib>
#include <cstring>
#include <new>

#include "../core/live_objects.h"
#include "veltrane/barcode_records.h"

namespace veltrane {
namespace vtsl {

using testing_internal::Live;
using testing_internal::LiveAddFromLibrary;

namespace {

// A new[] copy of count bytes; null for a null source or a count of 0 or less.
unsigned char* CopyBytes(const unsigned char* source, int count) {
  // An empty source gives null rather than an array of length zero; CountOf then turns the stored
  // count into 0 to match.
  if (source == nullptr || count <= 0) return nullptr;
  auto* copy = new unsigned char[static_cast<std::size_t>(count)];
  std::memcpy(copy, source, static_cast<std::size_t>(count));
  return copy;
}

// A malloc'd copy of count codewords; null as above.
unsigned int* CopyCodewords(const unsigned int* source, int count) {
  // The result must go to std::free, unlike that of CopyBytes. count is in codewords, not bytes.
  if (source == nullptr || count <= 0) return nullptr;
  const std::size_t size = static_cast<std::size_t>(count) * sizeof(unsigned int);
  auto* copy = static_cast<unsigned int*>(std::malloc(size));
  // malloc reports failure by returning null; throwing here makes both copy helpers fail in the
  // same way for the assignments that call them.
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, source, size);
  return copy;
}

// Called with the new copy, not the source, so a null array always goes with a count of 0. A
// source with a pointer but a count of -3 is copied as null and 0.
int CountOf(const void* array, int count) { return array != nullptr && count > 0 ? count : 0; }

}  // namespace

// --- CBarcodeDetails ---------------------------------------------------------

CBarcodeDetails::CBarcodeDetails() { LiveAddFromLibrary(Live::BarcodeDetails, 1); }
// The base copies no data, but the copy is a new object whose destructor will subtract 1, so it
// has to add 1 too.
CBarcodeDetails::CBarcodeDetails(const CBarcodeDetails&) { LiveAddFromLibrary(Live::BarcodeDetails, 1); }
// No object is made or destroyed here, so the live count stays as it is.
CBarcodeDetails& CBarcodeDetails::operator=(const CBarcodeDetails&) { return *this; }
CBarcodeDetails::~CBarcodeDetails() { LiveAddFromLibrary(Live::BarcodeDetails, -1); }

// --- COneDCodeDetails --------------------------------------------------------

COneDCodeDetails::COneDCodeDetails()
    : startCharsBytes(nullptr),
      startCharsBytesLength(0),
      stopCharsBytes(nullptr),
      stopCharsBytesLength(0),
      checkDigitBytes(nullptr),
      checkDigitBytesLength(0),
      startPatternRange{0, 0},
      middlePatternRange{0, 0},
      endPatternRange{0, 0},
      reserved{} {
  // The base constructor has already added 1 for BarcodeDetails, so one object counts under both
  // kinds, and the two destructors take both back.
  LiveAddFromLibrary(Live::OneDCodeDetails, 1);
}

// The delegated constructor sets the pointers to null, which the assignment needs because it
// deletes the old arrays. It also completes the object: if the assignment then throws, the
// destructor runs and the live count is taken back.
COneDCodeDetails::COneDCodeDetails(const COneDCodeDetails& other) : COneDCodeDetails() {
  *this = other;
}

COneDCodeDetails& COneDCodeDetails::operator=(const COneDCodeDetails& other) {
  // Needed for the memcpy calls below, which must not be given the same array as source and
  // target.
  if (this == &other) return *this;
  // Copies first: a failed allocation leaves this object as it was.
  unsigned char* start = CopyBytes(other.startCharsBytes, other.startCharsBytesLength);
  // Null until filled, so the handler can delete both whichever copy threw: delete[] on null does
  // nothing. check needs no release there, as its copy is the last that can fail.
  unsigned char* stop = nullptr;
  unsigned char* check = nullptr;
  try {
    stop = CopyBytes(other.stopCharsBytes, other.stopCharsBytesLength);
    check = CopyBytes(other.checkDigitBytes, other.checkDigitBytesLength);
  } catch (...) {
    delete[] start;
    delete[] stop;
    throw;
  }
  // All allocations are done, so the old arrays can now be given up without the risk of stopping
  // halfway.
  CBarcodeDetails::operator=(other);
  delete[] startCharsBytes;
  delete[] stopCharsBytes;
  delete[] checkDigitBytes;
  startCharsBytes = start;
  // Counted from the copy: if the source was null or its length not positive, the length becomes
  // 0.
  startCharsBytesLength = CountOf(start, other.startCharsBytesLength);
  stopCharsBytes = stop;
  stopCharsBytesLength = CountOf(stop, other.stopCharsBytesLength);
  checkDigitBytes = check;
  checkDigitBytesLength = CountOf(check, other.checkDigitBytesLength);
  // The ranges are arrays inside the object, so sizeof covers all their elements and nothing has
  // to be allocated.
  std::memcpy(startPatternRange, other.startPatternRange, sizeof startPatternRange);
  std::memcpy(middlePatternRange, other.middlePatternRange, sizeof middlePatternRange);
  std::memcpy(endPatternRange, other.endPatternRange, sizeof endPatternRange);
  std::memcpy(reserved, other.reserved, sizeof reserved);
  return *this;
}

COneDCodeDetails::~COneDCodeDetails() {
  // Each array is either null or made by new[]; code that fills these fields must use new[] as
  // well.
  delete[] startCharsBytes;
  delete[] stopCharsBytes;
  delete[] checkDigitBytes;
  LiveAddFromLibrary(Live::OneDCodeDetails, -1);
}

// --- CQRCodeDetails ----------------------------------------------------------

CQRCodeDetails::CQRCodeDetails(int rows_, int columns_, QRCodeErrorCorrectionLevel errorCorrectionLevel_,
                               int version_, int model_, int mode_, int page_, int totalPage_, int parityData_)
    : rows(rows_),
      columns(columns_),
      errorCorrectionLevel(errorCorrectionLevel_),
      version(version_),
      model(model_),
      mode(mode_),
      page(page_),
      totalPage(totalPage_),
      parityData(static_cast<unsigned char>(parityData_)),
      dataMaskPattern(-1),
      codewords(nullptr),
      codewordsCount(0) {
  // parityData keeps only the low 8 bits of its argument: 300 is stored as 44. Codewords are no
  // argument, so a new object starts without any.
  LiveAddFromLibrary(Live::QRCodeDetails, 1);
}

// Delegates first for the same reasons as the COneDCodeDetails copy: null codewords to delete, and
// a destructor that runs if the assignment throws.
CQRCodeDetails::CQRCodeDetails(const CQRCodeDetails& other) : CQRCodeDetails() { *this = other; }

CQRCodeDetails& CQRCodeDetails::operator=(const CQRCodeDetails& other) {
  if (this == &other) return *this;
  // The one step that can throw comes before any field changes, so a failure leaves this object
  // whole. With a single allocation there is nothing else to clean up.
  unsigned char* copy = CopyBytes(other.codewords, other.codewordsCount);
  CBarcodeDetails::operator=(other);
  rows = other.rows;
  columns = other.columns;
  errorCorrectionLevel = other.errorCorrectionLevel;
  version = other.version;
  model = other.model;
  mode = other.mode;
  page = other.page;
  totalPage = other.totalPage;
  parityData = other.parityData;
  dataMaskPattern = other.dataMaskPattern;
  // Released only now that the copy exists; the old count is replaced just below, together with
  // the pointer.
  delete[] codewords;
  codewords = copy;
  codewordsCount = CountOf(copy, other.codewordsCount);
  return *this;
}

CQRCodeDetails::~CQRCodeDetails() {
  // Codewords here are bytes from new[], while those of CPDF417Details come from malloc; the two
  // ways of releasing must not be mixed.
  delete[] codewords;
  LiveAddFromLibrary(Live::QRCodeDetails, -1);
}

// --- CPDF417Details ----------------------------------------------------------

CPDF417Details::CPDF417Details(int rows_, int columns_, int errorCorrectionLevel_, int hasLeftRowIndicator_,
                               int hasRightRowIndicator_)
    : rows(rows_),
      columns(columns_),
      errorCorrectionLevel(errorCorrectionLevel_),
      hasLeftRowIndicator(hasLeftRowIndicator_),
      hasRightRowIndicator(hasRightRowIndicator_),
      codewords(nullptr),
      codewordsCount(0) {
  LiveAddFromLibrary(Live::PDF417Details, 1);
}

// The assignment frees the old codewords, so they must be null first, which the delegated
// constructor sees to.
CPDF417Details::CPDF417Details(const CPDF417Details& other) : CPDF417Details() { *this = other; }

CPDF417Details& CPDF417Details::operator=(const CPDF417Details& other) {
  if (this == &other) return *this;
  // Taken before any field is touched; if it throws, this object keeps its old codewords and
  // sizes.
  unsigned int* copy = CopyCodewords(other.codewords, other.codewordsCount);
  CBarcodeDetails::operator=(other);
  rows = other.rows;
  columns = other.columns;
  errorCorrectionLevel = other.errorCorrectionLevel;
  hasLeftRowIndicator = other.hasLeftRowIndicator;
  hasRightRowIndicator = other.hasRightRowIndicator;
  // Pairs with the malloc in CopyCodewords; delete[] on this memory would be undefined behaviour.
  // A null pointer is fine for free.
  std::free(codewords);
  codewords = copy;
  // Counts codewords, although the copy itself was sized in bytes.
  codewordsCount = CountOf(copy, other.codewordsCount);
  return *this;
}

CPDF417Details::~CPDF417Details() {
  // Codewords set from outside must therefore come from malloc too.
  std::free(codewords);
  LiveAddFromLibrary(Live::PDF417Details, -1);
}

// --- CDataMatrixDetails ------------------------------------------------------

CDataMatrixDetails::CDataMatrixDetails(int rows_, int columns_, int dataRegionRows_, int dataRegionColumns_,
                                       int dataRegionNumber_)
    : rows(rows_),
      columns(columns_),
      dataRegionRows(dataRegionRows_),
      dataRegionColumns(dataRegionColumns_),
      dataRegionNumber(dataRegionNumber_) {
  LiveAddFromLibrary(Live::DataMatrixDetails, 1);
}

// Owns no arrays, so the members are copied directly and nothing needs undoing.
CDataMatrixDetails::CDataMatrixDetails(const CDataMatrixDetails& other)
    : CBarcodeDetails(other),
      rows(other.rows),
      columns(other.columns),
      dataRegionRows(other.dataRegionRows),
      dataRegionColumns(other.dataRegionColumns),
      dataRegionNumber(other.dataRegionNumber) {
  // No constructor that counts this kind is delegated to here, unlike in the QR and PDF417 copies,
  // so the copy adds itself.
  LiveAddFromLibrary(Live::DataMatrixDetails, 1);
}

// Goes without a self-assignment test: there is no array to release, and copying a number onto
// itself changes nothing.
CDataMatrixDetails& CDataMatrixDetails::operator=(const CDataMatrixDetails& other) {
  CBarcodeDetails::operator=(other);
  rows = other.rows;
  columns = other.columns;
  dataRegionRows = other.dataRegionRows;
  dataRegionColumns = other.dataRegionColumns;
  dataRegionNumber = other.dataRegionNumber;
  return *this;
}

CDataMatrixDetails::~CDataMatrixDetails() { LiveAddFromLibrary(Live::DataMatrixDetails, -1); }

// --- CAztecDetails -----------------------------------------------------------

CAztecDetails::CAztecDetails(int rows_, int columns_, int layerNumber_)
    : rows(rows_), columns(columns_), layerNumber(layerNumber_) {
  LiveAddFromLibrary(Live::AztecDetails, 1);
}

CAztecDetails::CAztecDetails(const CAztecDetails& other)
    : CBarcodeDetails(other), rows(other.rows), columns(other.columns), layerNumber(other.layerNumber) {
  // Needed in the copy constructor as well as the ordinary one, as the destructor subtracts 1 for
  // either.
  LiveAddFromLibrary(Live::AztecDetails, 1);
}

// Plain numbers only, so this can run on itself; the live counts are untouched.
CAztecDetails& CAztecDetails::operator=(const CAztecDetails& other) {
  CBarcodeDetails::operator=(other);
  rows = other.rows;
  columns = other.columns;
  layerNumber = other.layerNumber;
  return *this;
}

CAztecDetails::~CAztecDetails() { LiveAddFromLibrary(Live::AztecDetails, -1); }

// --- CECISegment -------------------------------------------------------------

CECISegment::CECISegment() : eciValue(0), charsetEncoding(nullptr), startIndex(0), length(0) {
  LiveAddFromLibrary(Live::ECISegment, 1);
}

// charsetEncoding is copied as a pointer, so both segments refer to the same text, which must
// outlast them.
CECISegment::CECISegment(const CECISegment& other)
    : eciValue(other.eciValue),
      charsetEncoding(other.charsetEncoding),
      startIndex(other.startIndex),
      length(other.length) {
  LiveAddFromLibrary(Live::ECISegment, 1);
}

// Leaves charsetEncoding alone: a segment does not own that text, and freeing it here would break
// the copies that share it.
CECISegment::~CECISegment() { LiveAddFromLibrary(Live::ECISegment, -1); }

}  // namespace vtsl
}  // namespace veltrane
