// Barcode result items and decoded-barcodes results.
#include <memory>
#include <string>
#include <vector>

#include "../core/item_list.h"
#include "../core/ref_counted.h"
#include "../core/result_items.h"
#include "eci_segments.h"
#include "engine.h"
#include "veltrane/core.h"

namespace veltrane {
namespace vtsl {

// Turns decoded symbols into reference-counted barcode items and gathers them in one result
// object. NewDecodedBarcodesResult builds the result from the context, then makes an item for each
// symbol through NewBarcodeItem and hands it over with Adopt. An item copies what it needs from
// its symbol and keeps a counted reference to the optional reference item. The result owns a clone
// of the image tag and its own error text. Both concrete classes have private destructors, so
// callers end an object's life through Release, not delete.
CBarcodeResultItem::~CBarcodeResultItem() = default;
CDecodedBarcodesResult::~CDecodedBarcodesResult() = default;

namespace engine {

namespace {

using basic_structures::CCapturedResultItem;
using basic_structures::CImageTag;
using basic_structures::CPoint;
using basic_structures::CQuadrilateral;
using internal::LiveToken;
using internal::RefCounted;
using testing_internal::Live;

// Strings and bytes are handed out as pointers into the members, so they stay valid only while the
// caller keeps the item alive.
class BarcodeItem final : public RefCounted<CBarcodeResultItem> {
 public:
  // Copies the symbol's values, so the symbol may go away afterwards. The reference item is shared
  // rather than copied: the item takes a reference of its own and leaves the caller's alone.
  BarcodeItem(const Symbol& s, const CCapturedResultItem* reference, const std::string& roi,
              const std::string& task)
      : format_(s.format),
        formatString_(s.formatString),
        text_(s.text),
        bytes_(s.bytes),
        confidence_(s.confidence),
        angle_(s.angle),
        moduleSize_(s.moduleSize),
        mirrored_(s.mirrored),
        details_(NewDetails(s)),
        segments_(s.eciRuns),
        reference_(internal::RetainConst(reference)),
        roi_(roi),
        task_(task) {
    // Only the corner points are filled in, in the symbol's order; the location keeps the id of -1
    // that a default quadrilateral has.
    for (int i = 0; i < 4; ++i) location_.points[i] = CPoint(s.corners[i].x, s.corners[i].y);
  }

  // CCapturedResultItem
  CapturedResultItemType GetType() const override { return CRIT_BARCODE; }
  // Each call takes a further reference for the caller, who must Release it. The reference the
  // item itself holds is not given away.
  const CCapturedResultItem* GetReferenceItem() const override {
    return internal::RetainConst(reference_);
  }
  const char* GetTargetROIDefName() const override { return roi_.c_str(); }
  const char* GetTaskName() const override { return task_.c_str(); }
  // The copy is a separate object, owned by the caller, with its own details record and its own
  // reference to the same reference item.
  CCapturedResultItem* Clone() const override { return new BarcodeItem(*this); }

  // CBarcodeResultItem
  BarcodeFormat GetFormat() const override { return format_; }
  const char* GetFormatString() const override { return formatString_.c_str(); }
  const char* GetText() const override { return text_.c_str(); }
  // An empty vector's data() may or may not be null, so null is returned explicitly; it goes
  // together with a length of 0.
  const unsigned char* GetBytes() const override { return bytes_.empty() ? nullptr : bytes_.data(); }
  int GetBytesLength() const override { return static_cast<int>(bytes_.size()); }
  CQuadrilateral GetLocation() const override { return location_; }
  int GetConfidence() const override { return confidence_; }
  int GetAngle() const override { return angle_; }
  int GetModuleSize() const override { return moduleSize_; }
  const CBarcodeDetails* GetDetails() const override { return details_.get(); }
  // Changes only what GetFormat reports. The format string and the details record keep the format
  // the item was built with.
  void SetFormatForTesting(BarcodeFormat format) { format_ = format; }
  bool IsDPM() const override { return false; }
  bool IsMirrored() const override { return mirrored_; }
  // Replaces the whole quadrilateral, id included, without checking the points, and so has no
  // failure to report.
  int SetLocation(const CQuadrilateral& location) override {
    location_ = location;
    return EC_OK;
  }
  int GetECISegmentsCount() const override { return segments_.Count(); }
  const CECISegment* GetECISegment(int index) const override { return segments_.At(index); }

 private:
  // Reached only through Clone. It is written out because details_ is a unique_ptr and needs a
  // deep copy, and because the shared reference item must be retained once more for the new item.
  // A member added to the class must be added here too.
  BarcodeItem(const BarcodeItem& other)
      : RefCounted(other),
        liveItem_(other.liveItem_),
        live_(other.live_),
        format_(other.format_),
        formatString_(other.formatString_),
        text_(other.text_),
        bytes_(other.bytes_),
        location_(other.location_),
        confidence_(other.confidence_),
        angle_(other.angle_),
        moduleSize_(other.moduleSize_),
        mirrored_(other.mirrored_),
        details_(CopyDetails(other.details_.get())),
        segments_(other.segments_),
        reference_(internal::RetainConst(other.reference_)),
        roi_(other.roi_),
        task_(other.task_) {}

  ~BarcodeItem() override {
    // Gives back the reference taken in the constructor. The cast is needed because the pointer is
    // stored as const.
    if (reference_ != nullptr) const_cast<CCapturedResultItem*>(reference_)->Release();
  }

  // Two tokens, since an item falls under two Live kinds: captured items in general and barcode
  // items.
  LiveToken<Live::CapturedResultItem> liveItem_;
  LiveToken<Live::BarcodeResultItem> live_;
  BarcodeFormat format_;
  std::string formatString_;
  std::string text_;
  std::vector<unsigned char> bytes_;
  CQuadrilateral location_;
  int confidence_;
  int angle_;
  int moduleSize_;
  bool mirrored_;
  std::unique_ptr<CBarcodeDetails> details_;  // of the format's class, or null
  EciSegments segments_;
  // Last: retained once everything before it is made.
  const CCapturedResultItem* reference_;  // one reference held, or null
  std::string roi_;
  std::string task_;
};

class DecodedBarcodesResult final : public RefCounted<CDecodedBarcodesResult> {
 public:
  // An empty error text is replaced by the standard text of the code: EC_TIMEOUT with no text
  // gives "The operation timed out." The tag is cloned, so the context's tag stays with its owner.
  explicit DecodedBarcodesResult(const ResultContext& context)
      : errorCode_(context.errorCode),
        errorText_(context.errorText.empty() ? VC_GetErrorString(context.errorCode)
                                             : context.errorText),
        hashId_(context.hashId),
        tag_(context.tag == nullptr ? nullptr : context.tag->Clone()) {}

  // Takes over the reference a new item starts with, so the caller must not Release the item
  // afterwards.
  void Adopt(CBarcodeResultItem* item) { items_.Adopt(item); }

  // CCapturedResultBase
  const char* GetOriginalImageHashId() const override { return hashId_.c_str(); }
  const basic_structures::CImageTag* GetOriginalImageTag() const override { return tag_; }
  // Writes the identity for every result; the caller's array must have room for nine doubles.
  void GetRotationTransformMatrix(double matrix[9]) const override {
    internal::SetIdentityMatrix(matrix);
  }
  int GetErrorCode() const override { return errorCode_; }
  const char* GetErrorString() const override { return errorText_.c_str(); }

  // CDecodedBarcodesResult
  int GetItemsCount() const override { return items_.Count(); }
  const CBarcodeResultItem* GetItem(int index) const override { return items_.At(index); }
  bool HasItem(const CBarcodeResultItem* item) const override { return items_.Has(item); }
  int RemoveItem(const CBarcodeResultItem* item) override { return items_.Remove(item); }
  int AddItem(const CBarcodeResultItem* item) override { return items_.Add(item); }

 private:
  // The tag is a private clone, so it is deleted here; items_ cleans up after itself as a member.
  ~DecodedBarcodesResult() override { delete tag_; }

  LiveToken<Live::DecodedBarcodesResult> live_;
  int errorCode_;
  std::string errorText_;
  std::string hashId_;
  CImageTag* tag_;
  internal::ItemList<CBarcodeResultItem> items_;
};

}  // namespace

// Builds an item whose reported format can differ from its details. The item is constructed as
// detailsFormat, which fixes the details class and the format string, and only then is the
// reported format overwritten; in the other order the details would follow the wrong format.
CBarcodeResultItem* NewBarcodeItemWithDetailsOf(BarcodeFormat format, BarcodeFormat detailsFormat) {
  Symbol symbol;
  symbol.format = detailsFormat;  // picks the details record's class
  symbol.formatString = FormatName(detailsFormat);
  auto* item = new BarcodeItem(symbol, nullptr, "", "");
  item->SetFormatForTesting(format);
  return item;
}

CBarcodeResultItem* NewBarcodeItem(const Symbol& symbol, const CCapturedResultItem* referenceItem,
                                   const std::string& targetROIDefName,
                                   const std::string& taskName) {
  return new BarcodeItem(symbol, referenceItem, targetROIDefName, taskName);
}

CDecodedBarcodesResult* NewDecodedBarcodesResult(const std::vector<Symbol>& symbols,
                                                 const ResultContext& context) {
  auto* result = new DecodedBarcodesResult(context);
  try {
    // Items keep the order of the symbols. All of them share one reference item but each retains
    // it separately, so three symbols add three references.
    for (const Symbol& s : symbols)
      result->Adopt(
          NewBarcodeItem(s, context.referenceItem, context.targetROIDefName, context.taskName));
  } catch (...) {
    // Drops the result's only reference, which destroys it together with the items adopted so far,
    // before the exception goes on to the caller.
    result->Release();
    throw;
  }
  return result;
}

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane
