// Reference counting and live-object counting for the SDK's result and item
// classes (internal; header only, used by the core, router and barcode
// libraries).
//
// A concrete class derives from RefCounted<Interface>, which derives from
// the abstract SDK class itself: single inheritance with the SDK class
// first, so a pointer to the concrete object, to RefCounted and to the SDK
// class are the same address (the binding's casts do not adjust pointers).
//
//   class BarcodeItem final : public RefCounted<vtsl::CBarcodeResultItem> {
//     LiveToken<Live::BarcodeResultItem> live_;
//     ...
//   };
//
// A new object starts with one reference, the one its maker hands over.
#ifndef VELTRANE_SRC_CORE_REF_COUNTED_H
#define VELTRANE_SRC_CORE_REF_COUNTED_H

#include <atomic>
#include <memory>
#include <utility>

#include "live_objects.h"

namespace veltrane {
namespace internal {

// Implements the interface's Retain and Release. Retain returns whatever
// pointer type the interface declares (CCapturedResultItem*,
// CCapturedResult*, ...). Release deletes the object through its virtual
// destructor when the last reference goes, on whichever thread that is.
template <class Interface>
class RefCounted : public Interface {
 public:
  using RetainResult = decltype(std::declval<Interface&>().Retain());

  RetainResult Retain() override {
    refs_.fetch_add(1, std::memory_order_relaxed);
    return this;
  }

  void Release() override {
    // acq_rel: every write made by a thread that gave up its reference
    // happens before the destructor runs.
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // Adds a reference to an object reached through a pointer to const (a
  // getter that hands over an object it holds).
  void AddReference() const { refs_.fetch_add(1, std::memory_order_relaxed); }

  // For tests and assertions only: the count can change at any moment.
  int ReferenceCount() const { return refs_.load(std::memory_order_relaxed); }

 protected:
  RefCounted() = default;
  // A copy is a new object: it starts with its own single reference, and
  // with a copy of what the interface class itself holds.
  RefCounted(const RefCounted& other) : Interface(other) {}
  RefCounted& operator=(const RefCounted&) = delete;
  ~RefCounted() override = default;

 private:
  mutable std::atomic<int> refs_{1};
};

// Counts the instances of one class in the live-object counters: a member
// of the class, made and destroyed with it (copies count too). Usable in
// every SDK library.
template <testing_internal::Live Which>
class LiveToken {
 public:
  LiveToken() { testing_internal::LiveAddFromLibrary(Which, 1); }
  LiveToken(const LiveToken&) { testing_internal::LiveAddFromLibrary(Which, 1); }
  LiveToken& operator=(const LiveToken&) { return *this; }
  ~LiveToken() { testing_internal::LiveAddFromLibrary(Which, -1); }
};

// Retain through a pointer to const, for results and items that are handed
// over from const getters. Null stays null.
template <class T>
T* RetainConst(const T* object) {
  if (object == nullptr) return nullptr;
  T* mutableObject = const_cast<T*>(object);
  mutableObject->Retain();
  return mutableObject;
}

// Gives back one reference of a reference-counted object when it goes.
struct Releaser {
  template <class T>
  void operator()(T* object) const {
    object->Release();
  }
};
template <class T>
using Held = std::unique_ptr<T, Releaser>;

}  // namespace internal
}  // namespace veltrane

#endif  // VELTRANE_SRC_CORE_REF_COUNTED_H
