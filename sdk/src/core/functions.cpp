// Free functions and plain records of the core library.
#include <cmath>
#include <limits>

#include "veltrane/core.h"

namespace veltrane {
namespace basic_structures {

// Provides the default PDF reading settings, the texts for error codes and a square root with a
// defined answer for bad input. The three parts are independent and share no changing state. Error
// texts come from a constant table that VC_GetErrorString searches; the decoded-barcodes result
// uses that function when its context brings no text of its own.
CPDFReadingParameter::CPDFReadingParameter()
    : mode(PDFRM_RASTER), dpi(300), rasterDataSource(RDS_RASTERIZED_PAGES) {}

}  // namespace basic_structures
}  // namespace veltrane

namespace {

// One row of the table. The text is a string literal, so it lives as long as the program and is
// not to be freed.
struct ErrorText {
  int code;
  const char* text;
};

// The rows are searched from the top by code, so their order has no effect on the answer as long
// as no code appears twice; with a repeated code the first row would win. A new error code needs a
// row here, otherwise callers get the general fallback text.
constexpr ErrorText kErrorTexts[] = {
    {EC_OK, "Successful."},
    {EC_UNKNOWN, "An unknown error occurred."},
    {EC_NO_MEMORY, "Not enough memory to perform the operation."},
    {EC_NULL_POINTER, "A required pointer is null."},
    {EC_FILE_NOT_FOUND, "The file is not found."},
    {EC_FILE_TYPE_NOT_SUPPORTED, "The file type is not supported."},
    {EC_BPP_NOT_SUPPORTED, "The bits per pixel of the image are not supported."},
    {EC_INDEX_INVALID, "The index is out of range."},
    {EC_CUSTOM_REGION_INVALID, "The custom region is invalid."},
    {EC_IMAGE_READ_FAILED, "Failed to read the image."},
    {EC_TIFF_READ_FAILED, "Failed to read the TIFF image."},
    {EC_DIB_BUFFER_INVALID, "The DIB buffer is invalid."},
    {EC_PDF_READ_FAILED, "Failed to read the PDF file."},
    {EC_PDF_DLL_MISSING, "The PDF library is missing."},
    {EC_PAGE_NUMBER_INVALID, "The page number is invalid."},
    {EC_CUSTOM_SIZE_INVALID, "The custom size is invalid."},
    {EC_TIMEOUT, "The operation timed out."},
    {EC_JSON_PARSE_FAILED, "Failed to parse the JSON text."},
    {EC_JSON_TYPE_INVALID, "A JSON value has the wrong type."},
    {EC_JSON_KEY_INVALID, "A JSON key is invalid."},
    {EC_JSON_VALUE_INVALID, "A JSON value is invalid or out of range."},
    {EC_JSON_NAME_KEY_MISSING, "The \"Name\" key is missing from a JSON object."},
    {EC_JSON_NAME_VALUE_DUPLICATED, "The value of a \"Name\" key is used more than once."},
    {EC_TEMPLATE_NAME_INVALID, "The template name is invalid."},
    {EC_JSON_NAME_REFERENCE_INVALID, "A name referenced in the JSON text is not defined."},
    {EC_PARAMETER_VALUE_INVALID, "A parameter value is invalid or out of range."},
    {EC_SET_MODE_ARGUMENT_ERROR, "An argument of the mode to set is invalid."},
    {EC_GET_MODE_ARGUMENT_ERROR, "An argument of the mode to get is invalid."},
    {EC_FILE_SAVE_FAILED, "Failed to save the file."},
    {EC_STAGE_TYPE_INVALID, "The stage type is invalid."},
    {EC_IMAGE_ORIENTATION_INVALID, "The image orientation is invalid."},
    {EC_CONVERT_COMPLEX_TEMPLATE_ERROR, "Failed to convert the complex template."},
    {EC_CALL_REJECTED_WHEN_CAPTURING, "The call is rejected while capturing is in progress."},
    {EC_NO_IMAGE_SOURCE, "There is no image source."},
    {EC_READ_DIRECTORY_FAILED, "Failed to read the directory."},
    {EC_MODULE_NOT_FOUND, "A required module is not found."},
    {EC_MULTI_PAGES_NOT_SUPPORTED, "Files with multiple pages are not supported."},
    {EC_FILE_ALREADY_EXISTS, "The file already exists."},
    {EC_CREATE_FILE_FAILED, "Failed to create the file."},
    {EC_IMAGE_DATA_INVALID, "The image data is invalid."},
    {EC_IMAGE_SIZE_NOT_MATCH, "The image sizes do not match."},
    {EC_IMAGE_PIXEL_FORMAT_NOT_MATCH, "The image pixel formats do not match."},
    {EC_SECTION_LEVEL_RESULT_IRREPLACEABLE, "A section-level result cannot be replaced."},
    {EC_AXIS_DEFINITION_INCORRECT, "The axis definition is incorrect."},
    {EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE,
     "A result cannot be replaced by a result of another type."},
    {EC_PDF_LIBRARY_LOAD_FAILED, "Failed to load the PDF library."},
    {EC_UNSUPPORTED_JSON_KEY_WARNING, "The JSON text holds a key that is not supported."},
    {EC_MODEL_FILE_NOT_FOUND, "The model file is not found."},
    {EC_RECT_INVALID, "The rectangle is invalid."},
    {EC_TEMPLATE_VERSION_INCOMPATIBLE, "The template version is not compatible."},
    {EC_BARCODE_FORMAT_INVALID, "The barcode format is invalid."},
    {EC_CUSTOM_MODULESIZE_INVALID, "The custom module size is invalid."},
    {EC_FRAME_DECODING_THREAD_EXISTS, "A frame decoding thread is already running."},
    {EC_STOP_DECODING_THREAD_FAILED, "Failed to stop the decoding thread."},
    {EC_CHARACTER_MODEL_FILE_NOT_FOUND, "The character model file is not found."},
    {EC_TEXT_LINE_GROUP_LAYOUT_CONFLICT, "The layouts of the text line groups conflict."},
    {EC_TEXT_LINE_GROUP_REGEX_CONFLICT,
     "The regular expressions of the text line groups conflict."},
    {EC_QUADRILATERAL_INVALID, "The quadrilateral is invalid."},
    {EC_RESOURCE_PATH_NOT_EXIST, "The resource path does not exist."},
    {EC_RESOURCE_LOAD_FAILED, "Failed to load the resources."},
    {EC_CODE_SPECIFICATION_NOT_FOUND, "The definition of the code format is not found."},
    {EC_FULL_CODE_EMPTY, "The full code is empty."},
    {EC_FULL_CODE_PREPROCESS_FAILED, "Failed to preprocess the full code."},
};

}  // namespace

// Returns the table's own pointer, not a copy, so callers may keep it but must not change or free
// it. EC_OK has a row as well, so success also yields a text.
const char* VC_GetErrorString(int errorCode) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.code == errorCode) return e.text;
  }
  // A code without a row still gets a readable text rather than null, so callers can build a
  // string from the result without a check. This differs from EC_UNKNOWN, which is a listed code
  // with its own text.
  return "Unknown error code.";
}

// Returns the root for zero and positive values and NaN for everything else: 9 gives 3, while -4
// gives NaN. Callers have to test the result with isnan, because NaN compares unequal even to
// itself.
double VC_Sqrt(double value) {
  // NaN needs its own test, since NaN < 0 is false. Returning early also keeps negative values
  // away from std::sqrt, which would report a domain error for them. Negative zero is not less
  // than 0, so it passes on to std::sqrt and comes back as negative zero.
  if (std::isnan(value) || value < 0) return std::numeric_limits<double>::quiet_NaN();
  return std::sqrt(value);
}
