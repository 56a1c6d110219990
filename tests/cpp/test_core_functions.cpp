// Free functions and plain records of the stand-in core library.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "veltrane/core.h"

namespace {

// The codes the uniqueness test walks. A new code has to be added here by hand to be covered, and
// two names with the same value would fail that test, because the second would find its own text
// already taken.
const int kErrorCodes[] = {
    EC_OK,
    EC_UNKNOWN,
    EC_NO_MEMORY,
    EC_NULL_POINTER,
    EC_FILE_NOT_FOUND,
    EC_FILE_TYPE_NOT_SUPPORTED,
    EC_BPP_NOT_SUPPORTED,
    EC_INDEX_INVALID,
    EC_CUSTOM_REGION_INVALID,
    EC_IMAGE_READ_FAILED,
    EC_TIFF_READ_FAILED,
    EC_DIB_BUFFER_INVALID,
    EC_PDF_READ_FAILED,
    EC_PDF_DLL_MISSING,
    EC_PAGE_NUMBER_INVALID,
    EC_CUSTOM_SIZE_INVALID,
    EC_TIMEOUT,
    EC_JSON_PARSE_FAILED,
    EC_JSON_TYPE_INVALID,
    EC_JSON_KEY_INVALID,
    EC_JSON_VALUE_INVALID,
    EC_JSON_NAME_KEY_MISSING,
    EC_JSON_NAME_VALUE_DUPLICATED,
    EC_TEMPLATE_NAME_INVALID,
    EC_JSON_NAME_REFERENCE_INVALID,
    EC_PARAMETER_VALUE_INVALID,
    EC_SET_MODE_ARGUMENT_ERROR,
    EC_GET_MODE_ARGUMENT_ERROR,
    EC_FILE_SAVE_FAILED,
    EC_STAGE_TYPE_INVALID,
    EC_IMAGE_ORIENTATION_INVALID,
    EC_CONVERT_COMPLEX_TEMPLATE_ERROR,
    EC_CALL_REJECTED_WHEN_CAPTURING,
    EC_NO_IMAGE_SOURCE,
    EC_READ_DIRECTORY_FAILED,
    EC_MODULE_NOT_FOUND,
    EC_MULTI_PAGES_NOT_SUPPORTED,
    EC_FILE_ALREADY_EXISTS,
    EC_CREATE_FILE_FAILED,
    EC_IMAGE_DATA_INVALID,
    EC_IMAGE_SIZE_NOT_MATCH,
    EC_IMAGE_PIXEL_FORMAT_NOT_MATCH,
    EC_SECTION_LEVEL_RESULT_IRREPLACEABLE,
    EC_AXIS_DEFINITION_INCORRECT,
    EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE,
    EC_PDF_LIBRARY_LOAD_FAILED,
    EC_UNSUPPORTED_JSON_KEY_WARNING,
    EC_MODEL_FILE_NOT_FOUND,
    EC_RECT_INVALID,
    EC_TEMPLATE_VERSION_INCOMPATIBLE,
    EC_BARCODE_FORMAT_INVALID,
    EC_CUSTOM_MODULESIZE_INVALID,
    EC_FRAME_DECODING_THREAD_EXISTS,
    EC_STOP_DECODING_THREAD_FAILED,
    EC_CHARACTER_MODEL_FILE_NOT_FOUND,
    EC_TEXT_LINE_GROUP_LAYOUT_CONFLICT,
    EC_TEXT_LINE_GROUP_REGEX_CONFLICT,
    EC_QUADRILATERAL_INVALID,
    EC_RESOURCE_PATH_NOT_EXIST,
    EC_RESOURCE_LOAD_FAILED,
    EC_CODE_SPECIFICATION_NOT_FOUND,
    EC_FULL_CODE_EMPTY,
    EC_FULL_CODE_PREPROCESS_FAILED,
};

// The fallback text, compared in full: a listed code must not give it, and an unlisted value must
// give exactly it.
const char kUnknown[] = "Unknown error code.";

}  // namespace

TEST(ErrorString, EveryCodeHasItsOwnSentence) {
  std::map<std::string, int> seen;
  for (int code : kErrorCodes) {
    const char* text = VC_GetErrorString(code);
    // This check ends the test on null, since building a std::string from a null pointer is
    // undefined behaviour.
    ASSERT_NE(text, nullptr) << code;
    const std::string s(text);
    EXPECT_GT(s.size(), 5u) << code;
    EXPECT_NE(s, kUnknown) << code;
    EXPECT_EQ(s.back(), '.') << code;
    // emplace leaves the map alone when the text is already a key and returns false. The map then
    // still holds the earlier code, which the failure message prints beside the current one.
    EXPECT_TRUE(seen.emplace(s, code).second)
        << code << " has the same text as " << seen[s] << ": " << s;
  }
  EXPECT_STREQ(VC_GetErrorString(EC_OK), "Successful.");
  EXPECT_STREQ(VC_GetErrorString(EC_FILE_NOT_FOUND), "The file is not found.");
}

TEST(ErrorString, AnyOtherValueIsUnknown) {
  // Neighbours of real codes, and the ends of the range.
  for (int code : {1, -1, -9999, -10003, -10004, -10082, -30000, -50058, -90006, INT_MIN,
                   INT_MAX}) {
    const char* text = VC_GetErrorString(code);
    ASSERT_NE(text, nullptr) << code;
    EXPECT_STREQ(text, kUnknown) << code;
  }
}

TEST(CoreSqrt, SquareRootAndNaNBelowZero) {
  EXPECT_DOUBLE_EQ(VC_Sqrt(4.0), 2.0);
  EXPECT_DOUBLE_EQ(VC_Sqrt(2.0), std::sqrt(2.0));
  // The root of a huge value must not overflow on the way: 1e300 gives 1e150.
  EXPECT_DOUBLE_EQ(VC_Sqrt(1e300), 1e150);
  EXPECT_EQ(VC_Sqrt(0.0), 0.0);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(VC_Sqrt(inf), inf);
  // NaN compares unequal to everything, itself included, so the results go through isnan. The tiny
  // -1e-300 makes sure that the sign decides and not a tolerance around zero.
  for (double bad : {-1.0, -1e-300, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(VC_Sqrt(bad))) << bad;
  }
}

TEST(CoreRecords, PDFReadingDefaults) {
  // Declared without an initialiser, so the values checked are the ones the record sets for
  // itself.
  const veltrane::basic_structures::CPDFReadingParameter p;
  EXPECT_EQ(p.mode, PDFRM_RASTER);
  EXPECT_EQ(p.dpi, 300);
  EXPECT_EQ(p.rasterDataSource, RDS_RASTERIZED_PAGES);
}
