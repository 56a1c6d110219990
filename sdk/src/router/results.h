// The router's captured results and result arrays (internal).
#ifndef VELTRANE_SRC_ROUTER_RESULTS_H
#define VELTRANE_SRC_ROUTER_RESULTS_H

#include <string>
#include <vector>

#include "veltrane/router.h"

namespace veltrane {
namespace orv {
namespace internal {

// What a new captured result starts with. An empty errorText gives the
// core library's text for errorCode.
struct ResultHeader {
  int errorCode = EC_OK;
  std::string errorText;
  std::string hashId;
  const basic_structures::CImageTag* tag = nullptr;  // cloned
};

// A new result with one reference for the caller. items: references that
// the result takes over (null entries are skipped), in order. decoded: a
// reference the result takes over, or null.
CCapturedResult* NewCapturedResult(const ResultHeader& header,
                                   const std::vector<basic_structures::CCapturedResultItem*>& items,
                                   vtsl::CDecodedBarcodesResult* decoded);

// A new array with one reference for the caller; it takes over the
// references of results (null entries are skipped).
CCapturedResultArray* NewCapturedResultArray(const std::vector<CCapturedResult*>& results);

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_RESULTS_H
