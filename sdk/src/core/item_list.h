// The item list of a captured result (internal; header only, used by the
// router and barcode libraries).
#ifndef VELTRANE_SRC_CORE_ITEM_LIST_H
#define VELTRANE_SRC_CORE_ITEM_LIST_H

#include <algorithm>
#include <mutex>
#include <vector>

#include "veltrane/core_enums.h"

namespace veltrane {
namespace internal {

// Holds one reference on each of its items. Item is CCapturedResultItem or
// a class derived from it. Safe to use from several threads; an item that a
// getter lends stays valid only while the list holds it.
template <class Item>
class ItemList {
 public:
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() {
    for (Item* item : items_) item->Release();
  }

  int Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(items_.size());
  }

  const Item* At(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<std::size_t>(index)];
  }

  bool Has(const Item* item) const {
    if (item == nullptr) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(items_.begin(), items_.end(), item) != items_.end();
  }

  // EC_OK; EC_NULL_POINTER for null; EC_PARAMETER_VALUE_INVALID when the
  // list holds the item already (it is not added twice).
  int Add(const Item* item) {
    if (item == nullptr) return EC_NULL_POINTER;
    Item* held = const_cast<Item*>(item);
    held->Retain();  // before the item is visible to other threads
    bool added = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (std::find(items_.begin(), items_.end(), held) == items_.end()) {
        items_.push_back(held);
        added = true;
      }
    }
    if (added) return EC_OK;
    held->Release();
    return EC_PARAMETER_VALUE_INVALID;
  }

  // Takes over a reference the caller holds (a new item). Null is ignored.
  void Adopt(Item* item) {
    if (item == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(item);
  }

  // EC_OK; EC_NULL_POINTER for null; EC_PARAMETER_VALUE_INVALID when the
  // list does not hold the item. The list's reference is released after
  // the lock is given up.
  int Remove(const Item* item) {
    if (item == nullptr) return EC_NULL_POINTER;
    Item* held = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = std::find(items_.begin(), items_.end(), item);
      if (it == items_.end()) return EC_PARAMETER_VALUE_INVALID;
      held = *it;
      items_.erase(it);
    }
    held->Release();
    return EC_OK;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Item*> items_;
};

}  // namespace internal
}  // namespace veltrane

#endif  // VELTRANE_SRC_CORE_ITEM_LIST_H
