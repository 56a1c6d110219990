// The sub-results of a captured result as receivers and filters are shown
// them (internal): each original-image item, then the decoded barcodes
// when there is at least one, for the kinds of a CRIT_ mask.
#ifndef VELTRANE_SRC_ROUTER_SUB_RESULTS_H
#define VELTRANE_SRC_ROUTER_SUB_RESULTS_H

#include "veltrane/router.h"

namespace veltrane {
namespace orv {
namespace internal {

// Calls original(item) and decoded(result) for the sub-results of result
// that the mask asks for, while goOn() says true before each call.
template <class Original, class Decoded, class GoOn>
void ForEachSubResult(CCapturedResult& result, unsigned int mask, Original original, Decoded decoded, GoOn goOn) {
  using basic_structures::COriginalImageResultItem;
  if ((mask & CRIT_ORIGINAL_IMAGE) != 0)
    for (int i = 0; i < result.GetItemsCount(); ++i) {
      const basic_structures::CCapturedResultItem* item = result.GetItem(i);
      if (item == nullptr || item->GetType() != CRIT_ORIGINAL_IMAGE) continue;
      if (!goOn()) return;
      original(const_cast<COriginalImageResultItem*>(static_cast<const COriginalImageResultItem*>(item)));
    }
  if ((mask & CRIT_BARCODE) == 0) return;
  vtsl::CDecodedBarcodesResult* barcodes = result.GetDecodedBarcodesResult();  // handed over
  if (barcodes == nullptr) return;
  if (barcodes->GetItemsCount() > 0 && goOn()) decoded(barcodes);
  barcodes->Release();
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_SUB_RESULTS_H
