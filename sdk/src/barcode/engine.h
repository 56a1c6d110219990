// The barcode reader's decoding engine and the makers of its results
// (internal to the stand-in SDK; exported from libVeltraneTessilonx64 for
// the router library and the C++ tests, not part of the SDK's headers).
//
// Pixel formats read by the engine. Rows are `stride` bytes apart; the
// bytes of a pixel are named in memory order; 16-bit values are little
// endian. Alpha is laid over a white background.
//   IPF_BINARY            1 bit a pixel, most significant bit first; 1 white, 0 black
//   IPF_BINARYINVERTED    as IPF_BINARY with 1 black, 0 white
//   IPF_GRAYSCALED        1 byte a pixel, 0 black to 255 white
//   IPF_BINARY_8          1 byte a pixel; 0 black, anything else white
//   IPF_BINARY_8_INVERTED 1 byte a pixel; 0 white, anything else black
//   IPF_NV21, IPF_NV12    the luma plane (height rows) followed by the
//                         interleaved chroma rows ((height + 1) / 2 of them,
//                         same stride); only the luma is read
//   IPF_RGB_565           16-bit value: red bits 15-11, green 10-5, blue 4-0
//   IPF_RGB_555           16-bit value: red bits 14-10, green 9-5, blue 4-0
//   IPF_RGB_888           bytes R, G, B        IPF_BGR_888   bytes B, G, R
//   IPF_ARGB_8888         bytes A, R, G, B     IPF_ABGR_8888 bytes A, B, G, R
//   IPF_RGB_161616        16-bit R, G, B
//   IPF_ARGB_16161616     16-bit A, R, G, B    IPF_ABGR_16161616 16-bit A, B, G, R
// The image's orientation is not applied.
#ifndef VELTRANE_SRC_BARCODE_ENGINE_H
#define VELTRANE_SRC_BARCODE_ENGINE_H

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "veltrane/api.h"
#include "veltrane/barcode.h"
#include "veltrane/barcode_records.h"  // the BF_ constants
#include "veltrane/basic_structures.h"
#include "veltrane/result.h"

namespace veltrane {
namespace vtsl {
namespace engine {

// How hard a read tries.
// How hard a read tries beyond what the settings' lists ask for. Every read
// uses zxing's own defaults (try harder, try rotate, its image pyramid for
// matrix symbols).
enum class Effort {
  kSpeed,     // the lists only
  kBalanced,  // the lists only
  kReadRate,  // also the inverted image and downscaled copies
};

struct ReadSettings {
  BarcodeFormat formats = BF_DEFAULT;  // formats without a reader are ignored
  int expectedCount = 0;               // stop after this many symbols; 0: read all
  Effort effort = Effort::kBalanced;
  // The read stops between its passes once this time has passed, keeping
  // what it found so far.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // The images read, in order: each grayscale transformation (GTM_ORIGINAL,
  // GTM_INVERTED; GTM_AUTO as GTM_ORIGINAL) of the image, each with every
  // enhancement (GEM_GENERAL as it is, GEM_GRAY_EQUALIZE, GEM_GRAY_SMOOTH,
  // GEM_SHARPEN_SMOOTH; GEM_AUTO as GEM_GENERAL). Other values are passed
  // over; an empty list is {GTM_ORIGINAL} or {GEM_GENERAL}. kReadRate
  // reads the inverted image whatever the list.
  std::vector<int> transformations;
  std::vector<int> enhancements;
  // Where symbols are looked for in each image: the whole image scanned
  // (LM_SCAN_DIRECTLY) and the clusters of dark pixels that hold no symbol
  // found by then, read on their own (matrix formats).
  bool scanDirectly = true;
  bool connectedBlocks = true;
  // Tried in order on the clusters still unread after the other reads:
  // DM_THRESHOLD_BINARIZATION (a global threshold), DM_GRAY_EQUALIZATION
  // (contrast stretched), DM_SMOOTHING, DM_SHARPENING,
  // DM_SHARPENING_SMOOTHING, DM_MORPHING (dark grown by a pixel),
  // DM_DEEP_ANALYSIS (a fixed threshold of the stretched image). The local
  // binarisation of every read (DM_DIRECT_BINARIZATION,
  // DM_BASED_ON_LOC_BIN) adds nothing; other values are passed over.
  std::vector<int> deblurModes;
  // An image whose longer side is above this is read at a scale of 1/n,
  // the smallest n that brings it to the threshold or below; 0: no limit.
  int scaleDownThreshold = 0;
  // Threads reading the clusters of one image at once (at least 1).
  int threads = 1;
};

struct Point {
  int x = 0;
  int y = 0;
};

// One decoded symbol, as the engine found it.
struct Symbol {
  BarcodeFormat format = BF_NULL;  // one BF_ bit
  std::string formatString;        // "QR_CODE", "CODE_128", ...
  std::string text;                // UTF-8
  std::vector<unsigned char> bytes;
  // Top-left, top-right, bottom-right, bottom-left in image pixels, in the
  // symbol's reading direction; pixel (x, y) spans x to x + 1. A linear
  // symbol's corners are the rectangle of its bars, its full length and
  // height.
  Point corners[4];
  int angle = 0;       // of the top edge, 0 to 359, clockwise (image y points down)
  int moduleSize = 0;  // pixels, at least 1
  int confidence = 0;  // 0 to 100, by format
  bool mirrored = false;
  // Facts kept for the symbologies' details records.
  std::string ecLevel;               // error-correction level as the reader reports it, or ""
  std::string symbologyIdentifier;   // "]Q1", "]C0", ...
  int moduleCountX = 0;              // modules across and down, 0 when unknown
  int moduleCountY = 0;
  double modulePixels = 0;           // the measured module size before rounding
  // What the symbol's details record holds (details.cpp); -1 and empty
  // arrays where nothing was derived.
  struct Details {
    int rows = -1;     // module rows; PDF417: rows of codewords
    int columns = -1;  // module columns; PDF417: columns of data codewords
    int version = -1;  // QR 1 to 40, Micro QR 1 to 4 (M1 to M4)
    int ecLevel = -1;  // QR: a QRECL_ value; PDF417: 0 to 8
    int model = -1;
    int page = -1;       // structured append: 1-based position and count
    int totalPage = -1;
    int parity = -1;
    int dataRegionRows = -1;  // Data Matrix: modules of one data region
    int dataRegionColumns = -1;
    int dataRegionNumber = -1;
    int layers = -1;  // Aztec
    std::vector<unsigned char> codewords;  // QR: the data codewords
    std::vector<unsigned char> startChars, stopChars, checkDigits;  // linear codes
  } details;
  // One run of the data for each ECI of the symbol, in order; empty when
  // the symbol has no ECI.
  struct EciRun {
    int eci = 0;
    int start = 0;  // into bytes
    int length = 0;
  };
  std::vector<EciRun> eciRuns;
};

// The runs of data of a text in the ECI protocol (each ECI as a backslash
// and six digits, followed by its bytes, with every backslash of the data
// doubled) after `prefix` bytes. They must spell `data` exactly; else, or
// when the text has no ECI, there are none.
VELTRANE_API std::vector<Symbol::EciRun> EciRunsOf(const std::vector<unsigned char>& eciText,
                                                  std::size_t prefix,
                                                  const std::vector<unsigned char>& data);

// The name of the character set of an ECI value ("UTF-8", "ISO-8859-1",
// ...); null for a value without one.
VELTRANE_API const char* EciCharsetName(int eci);

// QR: the version whose data codewords at the level (QRECL_) number
// `codewords`; -1 when none does. Micro QR likewise (M1 to M4 as 1 to 4).
VELTRANE_API int QrVersionOf(int level, int codewords);
VELTRANE_API int MicroQrVersionOf(int level, int codewords);

// Aztec: modules across a symbol of `layers` layers; 0 for an impossible one.
VELTRANE_API int AztecSize(bool compact, int layers);

// A new details record of the class of the symbol's format, or null for a
// format without one (delete it through its virtual destructor).
VELTRANE_API CBarcodeDetails* NewDetails(const Symbol& symbol);

// A copy of a details record by its own class's copy constructor; null for null.
VELTRANE_API CBarcodeDetails* CopyDetails(const CBarcodeDetails* details);

// An 8-bit grayscale image, rows packed (stride == width).
struct Grayscale {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

struct DecodeOutcome {
  int errorCode = EC_OK;
  std::string errorText;  // "" when errorCode is EC_OK
  std::vector<Symbol> symbols;
  bool timedOut = false;  // the deadline stopped the read before its last pass
};

// EC_OK for an image the engine can read; else EC_NULL_POINTER,
// EC_IMAGE_DATA_INVALID or EC_IMAGE_PIXEL_FORMAT_NOT_MATCH, with a message
// (message may be null).
VELTRANE_API int CheckImage(const basic_structures::CImageData* image, std::string* message);

// Bits of one pixel of a format the engine reads (the luma plane only for
// NV21 and NV12); 0 for any other format.
VELTRANE_API int BitsPerPixel(int format);

// The image as 8-bit grayscale; the code and message of CheckImage.
VELTRANE_API int ToGrayscale(const basic_structures::CImageData* image, Grayscale* out,
                             std::string* message);

// Reads the symbols of an image. Symbols come in reading order: by the top
// of their outline, then from left to right.
VELTRANE_API DecodeOutcome Decode(const basic_structures::CImageData* image,
                                  const ReadSettings& settings);
VELTRANE_API DecodeOutcome DecodeGrayscale(const Grayscale& image, const ReadSettings& settings);

// A rectangle of an image's pixels.
struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};

// The places of the image that the reader searches for symbols it has not
// found otherwise: clusters of dark pixels, largest first, at most limit.
// None for an image whose size does not match its pixels.
VELTRANE_API std::vector<Region> CandidateRegionsOf(const Grayscale& image, std::size_t limit);

// The name of one BF_ format ("QR_CODE", "EAN_13", ...); "" for a value
// that is not a single known format.
VELTRANE_API const char* FormatName(BarcodeFormat format);

// The formats the engine has a reader for.
VELTRANE_API BarcodeFormat ReadableFormats();

// The lowest confidence the engine gives a symbol of any format: a lower
// minimum confidence drops nothing.
VELTRANE_API int LowestConfidence();

// What a decoded-barcodes result carries besides its items.
struct ResultContext {
  int errorCode = EC_OK;
  std::string errorText;  // "" gives the core library's text for errorCode
  std::string hashId;
  const basic_structures::CImageTag* tag = nullptr;  // cloned
  // The item each barcode item refers to (each holds a reference), or null.
  const basic_structures::CCapturedResultItem* referenceItem = nullptr;
  std::string targetROIDefName;
  std::string taskName;
};

// A new barcode item with one reference for the caller; it takes a
// reference of its own on referenceItem.
VELTRANE_API CBarcodeResultItem* NewBarcodeItem(
    const Symbol& symbol, const basic_structures::CCapturedResultItem* referenceItem,
    const std::string& targetROIDefName, const std::string& taskName);

// For tests: a barcode item of `format` whose details record is of the class
// that `detailsFormat` picks (one reference for the caller).
VELTRANE_API CBarcodeResultItem* NewBarcodeItemWithDetailsOf(BarcodeFormat format, BarcodeFormat detailsFormat);

// A new result with one item for each symbol, in order, and one reference
// for the caller.
VELTRANE_API CDecodedBarcodesResult* NewDecodedBarcodesResult(const std::vector<Symbol>& symbols,
                                                              const ResultContext& context);

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_SRC_BARCODE_ENGINE_H
