// Captured results and captured-result arrays.
#include "results.h"

#include "../core/item_list.h"
#include "../core/ref_counted.h"
#include "../core/result_items.h"
#include "veltrane/core.h"

namespace veltrane {

namespace vqln {
CRecognizedTextLinesResult::~CRecognizedTextLinesResult() = default;
}
namespace vfdl {
CProcessedDocumentResult::~CProcessedDocumentResult() = default;
}
namespace vsnt {
CParsedResult::~CParsedResult() = default;
}

namespace orv {

CCapturedResult::~CCapturedResult() = default;
CCapturedResultArray::~CCapturedResultArray() = default;

namespace internal {

namespace {

using basic_structures::CCapturedResultItem;
using basic_structures::CImageTag;
using veltrane::internal::LiveToken;
using veltrane::internal::RefCounted;
using testing_internal::Live;

// One capture's outcome. It owns its copy of the image tag, one reference on the decoded-barcodes
// result, and its item list. The destructor is private, so outside code can neither delete a
// result directly nor put one on the stack.
class CapturedResult final : public RefCounted<CCapturedResult> {
 public:
  // Stores decoded without retaining it, because the caller's reference becomes this object's. If
  // construction throws, the destructor never runs and that reference is still the caller's, which
  // is why NewCapturedResult releases it.
  CapturedResult(const ResultHeader& header, vtsl::CDecodedBarcodesResult* decoded)
      : errorCode_(header.errorCode),
        errorText_(header.errorText.empty() ? VC_GetErrorString(header.errorCode)
                                            : header.errorText),
        hashId_(header.hashId),
        tag_(header.tag == nullptr ? nullptr : header.tag->Clone()),
        decoded_(decoded) {}

  // Used only while NewCapturedResult fills the new result. Null entries reach the item list
  // unchecked here.
  void Adopt(CCapturedResultItem* item) { items_.Adopt(item); }

  // CCapturedResultBase
  const char* GetOriginalImageHashId() const override { return hashId_.c_str(); }
  // The result's own clone, valid no longer than the result itself; null when the header had no
  // tag.
  const CImageTag* GetOriginalImageTag() const override { return tag_; }
  void GetRotationTransformMatrix(double matrix[9]) const override {
    veltrane::internal::SetIdentityMatrix(matrix);
  }
  int GetErrorCode() const override { return errorCode_; }
  // The text is set once in the constructor and never changed, so the pointer holds for the life
  // of the result.
  const char* GetErrorString() const override { return errorText_.c_str(); }

  // CCapturedResult
  int GetItemsCount() const override { return items_.Count(); }
  const CCapturedResultItem* GetItem(int index) const override { return items_.At(index); }
  bool HasItem(const CCapturedResultItem* item) const override { return items_.Has(item); }
  int RemoveItem(const CCapturedResultItem* item) override { return items_.Remove(item); }
  // Items can still be added and removed after the result is made, unlike the entries of a
  // CapturedResultArray.
  int AddItem(const CCapturedResultItem* item) override { return items_.Add(item); }
  vtsl::CDecodedBarcodesResult* GetDecodedBarcodesResult() const override {
    return veltrane::internal::RetainConst(decoded_);
  }
  // The stand-in has no text line, document or parsing engine.
  vqln::CRecognizedTextLinesResult* GetRecognizedTextLinesResult() const override {
    return nullptr;
  }
  vfdl::CProcessedDocumentResult* GetProcessedDocumentResult() const override { return nullptr; }
  vsnt::CParsedResult* GetParsedResult() const override { return nullptr; }

 private:
  // Gives back the reference taken over at construction; the item list is destroyed after this
  // body has run.
  ~CapturedResult() override {
    if (decoded_ != nullptr) decoded_->Release();
    delete tag_;
  }

  // Declared first, so it is made before the other members and destroyed after them.
  LiveToken<Live::CapturedResult> live_;
  int errorCode_;
  std::string errorText_;
  std::string hashId_;
  CImageTag* tag_;
  vtsl::CDecodedBarcodesResult* decoded_;  // one reference held, or null
  veltrane::internal::ItemList<CCapturedResultItem> items_;
};

class CapturedResultArray final : public RefCounted<CCapturedResultArray> {
 public:
  // Nulls are dropped, so indexes close up: {a, null, b} gives a count of 2, with b at index 1.
  explicit CapturedResultArray(const std::vector<CCapturedResult*>& results) {
    for (CCapturedResult* r : results)
      if (r != nullptr) results_.push_back(r);
  }

  int GetResultsCount() const override { return static_cast<int>(results_.size()); }
  const CCapturedResult* GetResult(int index) const override {
    if (index < 0 || index >= static_cast<int>(results_.size())) return nullptr;
    // No reference is added, so the pointer is good only while the array or another holder keeps
    // the result alive.
    return results_[static_cast<std::size_t>(index)];
  }
  void GetRotationTransformMatrix(double matrix[9]) const override {
    veltrane::internal::SetIdentityMatrix(matrix);
  }

 private:
  ~CapturedResultArray() override {
    // Needs no null check, since the constructor let no null in.
    for (CCapturedResult* r : results_) r->Release();
  }

  LiveToken<Live::CapturedResultArray> live_;
  std::vector<CCapturedResult*> results_;  // one reference held on each; fixed once made
};

}  // namespace

CCapturedResult* NewCapturedResult(const ResultHeader& header,
                                   const std::vector<CCapturedResultItem*>& items,
                                   vtsl::CDecodedBarcodesResult* decoded) {
  CapturedResult* result = nullptr;
  try {
    result = new CapturedResult(header, decoded);
  } catch (...) {
    // The references were handed over with the call, so they are released here before the
    // exception goes on; the caller must not release them again.
    if (decoded != nullptr) decoded->Release();
    for (CCapturedResultItem* item : items)
      if (item != nullptr) item->Release();
    throw;
  }
  for (CCapturedResultItem* item : items) result->Adopt(item);
  return result;
}

CCapturedResultArray* NewCapturedResultArray(const std::vector<CCapturedResult*>& results) {
  try {
    return new CapturedResultArray(results);
  } catch (...) {
    // A partly filled array releases nothing when its constructor throws, so each reference is
    // released exactly once, here.
    for (CCapturedResult* r : results)
      if (r != nullptr) r->Release();
    throw;
  }
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
