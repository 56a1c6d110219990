// Localized and decoded barcode elements, extended results, and the module
// class's element factories.
#include "elements.h"

#include <memory>
#include <string>
#include <vector>

#include "../core/region_element.h"
#include "eci_segments.h"

namespace veltrane {
namespace vtsl {
namespace intermediate_results {

CLocalizedBarcodeElement::~CLocalizedBarcodeElement() = default;
CDecodedBarcodeElement::~CDecodedBarcodeElement() = default;
CExtendedBarcodeResult::~CExtendedBarcodeResult() = default;

}  // namespace intermediate_results

namespace engine {

namespace {

using basic_structures::CImageData;
using basic_structures::CPoint;
using basic_structures::CQuadrilateral;
using internal::ElementSource;
using internal::LiveToken;
using internal::OwnText;
using internal::RegionElement;
using intermediate_results::CDecodedBarcodeElement;
using intermediate_results::CExtendedBarcodeResult;
using intermediate_results::CLocalizedBarcodeElement;
using veltrane::intermediate_results::CRegionObjectElement;
using testing_internal::Live;

// Gathers what the RegionElement constructor takes, as a free function because it runs before any
// member of the element exists. The points keep the order of Symbol's corners: top-left,
// top-right, bottom-right, bottom-left. The image and reference pointers are passed on as they
// are, null included.
ElementSource SourceOf(const Symbol& s, const CImageData* image, const CRegionObjectElement* reference) {
  ElementSource source;
  for (int i = 0; i < 4; ++i) source.location.points[i] = CPoint(s.corners[i].x, s.corners[i].y);
  source.image = image;
  source.reference = reference;
  return source;
}

// The names of the formats of a mask that have one, joined by ",".
std::string FormatsString(BarcodeFormat formats) {
  std::string names;
  // Goes from the lowest bit to the highest, so the names come in the order of the format values.
  // Bits without a reader have an empty name and are passed over before the comma is added:
  // BF_QR_CODE plus such a bit gives "QR_CODE", and BF_NULL gives an empty string.
  for (int bit = 0; bit < 64; ++bit) {
    const BarcodeFormat format = BarcodeFormat{1} << bit;
    const char* name = (formats & format) ? FormatName(format) : "";
    if (*name == '\0') continue;
    if (!names.empty()) names += ',';
    names += name;
  }
  return names;
}

// A symbol's place with the formats it may have. The mask and its text are kept side by side,
// because GetPossibleFormatsString hands out a pointer into the stored string; that pointer is
// good until the next SetPossibleFormats or the end of the element.
class LocalizedElement final : public RegionElement<CLocalizedBarcodeElement> {
 public:
  LocalizedElement() = default;
  LocalizedElement(const Symbol& s, const CImageData* image, const CRegionObjectElement* reference)
      : RegionElement(SourceOf(s, image, reference)), angle_(s.angle), moduleSize_(s.moduleSize),
        confidence_(s.confidence) {
    // Goes through the setter so that mask and text start out in step. The class is final, so the
    // virtual call in the constructor can reach no other override.
    SetPossibleFormats(s.format);
  }

  RegionObjectElementType GetElementType() const override { return ROET_LOCALIZED_BARCODE; }
  CRegionObjectElement* Clone() const override { return new LocalizedElement(*this); }

  BarcodeFormat GetPossibleFormats() const override { return formats_; }
  const char* GetPossibleFormatsString() const override { return formatsString_.c_str(); }
  int GetAngle() const override { return angle_; }
  int GetModuleSize() const override { return moduleSize_; }
  int GetConfidence() const override { return confidence_; }
  void SetPossibleFormats(BarcodeFormat formats) override {
    formats_ = formats;
    formatsString_ = FormatsString(formats);
  }
  int SetLocation(const CQuadrilateral& location) override { return StoreLocation(location); }

 private:
  // Private, so that code elsewhere copies an element through Clone and ends its use through its
  // reference count, not with a by-value copy or a delete.
  LocalizedElement(const LocalizedElement&) = default;
  ~LocalizedElement() override = default;

  LiveToken<Live::RegionObjectElement> liveElement_;
  LiveToken<Live::LocalizedBarcodeElement> live_;
  BarcodeFormat formats_ = BF_NULL;
  std::string formatsString_;
  int angle_ = 0;
  int moduleSize_ = 0;
  int confidence_ = 0;
};

// Declared ahead because the two types need each other: DecodedBase holds pointers to
// ExtendedResult, which itself derives from DecodedBase. The members that call into ExtendedResult
// are therefore defined below that class.
class ExtendedResult;

// What decoded elements and extended results share.
template <class Interface>
class DecodedBase : public RegionElement<Interface> {
 public:
  // Extended results do not override this, so they report the decoded type too.
  RegionObjectElementType GetElementType() const override { return ROET_DECODED_BARCODE; }

  BarcodeFormat GetFormat() const override { return format_; }
  // Looked up at each call, so it follows SetFormat; empty for a format without a reader.
  const char* GetFormatString() const override { return FormatName(format_); }
  const char* GetText() const override { return text_.Get(); }
  const unsigned char* GetBytes() const override { return bytes_.empty() ? nullptr : bytes_.data(); }
  int GetBytesLength() const override { return static_cast<int>(bytes_.size()); }
  const CBarcodeDetails* GetDetails() const override { return details_.get(); }
  bool IsDPM() const override { return false; }
  bool IsMirrored() const override { return mirrored_; }
  int GetAngle() const override { return angle_; }
  int GetModuleSize() const override { return moduleSize_; }
  int GetConfidence() const override { return confidence_; }
  int GetExtendedBarcodeResultsCount() const override { return static_cast<int>(extended_.size()); }
  const CExtendedBarcodeResult* GetExtendedBarcodeResult(int index) const override;
  // Changes the format and its name alone. The details stay those of the format decoded, so their
  // class need not match GetFormat afterwards.
  void SetFormat(BarcodeFormat format) override { format_ = format; }
  void SetText(const char* text) override { text_.Set(text); }
  // Copies the bytes, so the caller keeps its buffer. Null or a length below 1 empties the
  // content, after which GetBytes returns null and GetBytesLength 0.
  void SetBytes(unsigned char* bytes, int length) override {
    if (bytes == nullptr || length < 1) {
      bytes_.clear();
    } else {
      bytes_.assign(bytes, bytes + length);
    }
  }
  void SetConfidence(int confidence) override { confidence_ = confidence; }
  // StoreLocation comes from a base that depends on the template parameter, so the name is found
  // only through this->.
  int SetLocation(const CQuadrilateral& location) override { return this->StoreLocation(location); }
  int GetECISegmentsCount() const override { return segments_.Count(); }
  const CECISegment* GetECISegment(int index) const override { return segments_.At(index); }

  void AddExtended(ExtendedResult* result);  // takes over its reference

 protected:
  DecodedBase() : text_("") {}
  DecodedBase(const Symbol& s, const CImageData* image, const CRegionObjectElement* reference)
      : RegionElement<Interface>(SourceOf(s, image, reference)),
        format_(s.format),
        text_(s.text.c_str()),
        bytes_(s.bytes),
        details_(NewDetails(s)),
        mirrored_(s.mirrored),
        angle_(s.angle),
        moduleSize_(s.moduleSize),
        confidence_(s.confidence),
        segments_(s.eciRuns) {}
  DecodedBase(const DecodedBase& other);
  ~DecodedBase() override;

 private:
  BarcodeFormat format_ = BF_NULL;
  OwnText text_;
  std::vector<unsigned char> bytes_;
  std::unique_ptr<CBarcodeDetails> details_;  // of the class of the format decoded, or null
  bool mirrored_ = false;
  int angle_ = 0;
  int moduleSize_ = 0;
  int confidence_ = 0;
  EciSegments segments_;
  std::vector<ExtendedResult*> extended_;  // one reference held on each
};

class DecodedElement final : public DecodedBase<CDecodedBarcodeElement> {
 public:
  DecodedElement() = default;
  DecodedElement(const Symbol& s, const CImageData* image, const CRegionObjectElement* reference)
      : DecodedBase(s, image, reference) {}

  CRegionObjectElement* Clone() const override { return new DecodedElement(*this); }

 private:
  DecodedElement(const DecodedElement&) = default;
  ~DecodedElement() override = default;

  LiveToken<Live::RegionObjectElement> liveElement_;
  LiveToken<Live::DecodedBarcodeElement> live_;
};

// One further reading of a symbol, held by a decoded element. It takes its location from the
// symbol's corners but passes no image or reference to the base; the image it carries is its own
// copy of the reading's sampling image.
class ExtendedResult final : public DecodedBase<CExtendedBarcodeResult> {
 public:
  ExtendedResult(const Symbol& s, const ExtendedReading& r)
      : DecodedBase(s, nullptr, nullptr),
        type_(r.type),
        deformation_(r.deformation),
        clarity_(r.clarity),
        samplingImage_(CopyImage(r.samplingImage)) {}

  CRegionObjectElement* Clone() const override { return new ExtendedResult(*this); }
  ExtendedBarcodeResultType GetExtendedBarcodeResultType() const override { return type_; }
  int GetDeformation() const override { return deformation_; }
  int GetClarity() const override { return clarity_; }
  const CImageData* GetSamplingImage() const override { return samplingImage_.get(); }

 private:
  // Written out because samplingImage_ is a unique_ptr, which a defaulted copy could not
  // duplicate. A member added to this class must be added to this list as well, or a clone
  // silently gets its default value.
  ExtendedResult(const ExtendedResult& other)
      : DecodedBase(other),
        liveElement_(other.liveElement_),
        liveDecoded_(other.liveDecoded_),
        live_(other.live_),
        type_(other.type_),
        deformation_(other.deformation_),
        clarity_(other.clarity_),
        samplingImage_(CopyImage(other.samplingImage_.get())) {}
  ~ExtendedResult() override = default;

  LiveToken<Live::RegionObjectElement> liveElement_;
  LiveToken<Live::DecodedBarcodeElement> liveDecoded_;
  LiveToken<Live::ExtendedBarcodeResult> live_;
  ExtendedBarcodeResultType type_;
  int deformation_;
  int clarity_;
  std::unique_ptr<CImageData> samplingImage_;
};

// A copy holds clones of the other's extended results.
template <class Interface>
DecodedBase<Interface>::DecodedBase(const DecodedBase& other)
    : RegionElement<Interface>(other),
      format_(other.format_),
      text_(other.text_),
      bytes_(other.bytes_),
      details_(CopyDetails(other.details_.get())),
      mirrored_(other.mirrored_),
      angle_(other.angle_),
      moduleSize_(other.moduleSize_),
      confidence_(other.confidence_),
      segments_(other.segments_) {
  // Each clone arrives with one reference, which this copy keeps and its destructor gives back.
  // The downcast holds because ExtendedResult::Clone makes an ExtendedResult. Sharing the pointers
  // instead would release each result twice, once for either owner.
  for (const ExtendedResult* result : other.extended_)
    extended_.push_back(static_cast<ExtendedResult*>(result->Clone()));
}

template <class Interface>
DecodedBase<Interface>::~DecodedBase() {
  // Gives back the list's reference rather than deleting, so a result on which someone else holds
  // a reference outlives this element.
  for (ExtendedResult* result : extended_) result->Release();
}

template <class Interface>
const CExtendedBarcodeResult* DecodedBase<Interface>::GetExtendedBarcodeResult(int index) const {
  if (index < 0 || index >= GetExtendedBarcodeResultsCount()) return nullptr;
  // Lent without a new reference: the pointer is good while this element lives, unless the caller
  // takes a reference of its own.
  return extended_[static_cast<std::size_t>(index)];
}

template <class Interface>
void DecodedBase<Interface>::AddExtended(ExtendedResult* result) {
  // Adds no reference, since the caller's passes to the list; the caller must not release the
  // result afterwards.
  extended_.push_back(result);
}

}  // namespace

CLocalizedBarcodeElement* NewLocalizedBarcodeElement(const Symbol& symbol, const CImageData* image,
                                                     const CRegionObjectElement* reference) {
  return new LocalizedElement(symbol, image, reference);
}

CDecodedBarcodeElement* NewDecodedBarcodeElement(const Symbol& symbol, const CImageData* image,
                                                 const CRegionObjectElement* reference) {
  return new DecodedElement(symbol, image, reference);
}

bool AddExtendedBarcodeResult(CDecodedBarcodeElement* element, const Symbol& symbol,
                              const ExtendedReading& reading) {
  // The cast gives null for a null element and for another implementation of the interface, which
  // has no list to add to. The test comes before the result is made, so a refusal leaves nothing
  // to free.
  auto* decoded = dynamic_cast<DecodedElement*>(element);
  if (decoded == nullptr) return false;
  decoded->AddExtended(new ExtendedResult(symbol, reading));
  return true;
}

}  // namespace engine

// An empty element to be filled through its setters: format BF_NULL, empty text, no bytes,
// confidence 0. DecodedBase has no setter for details, angle, module size or mirroring, so these
// stay null, 0 and false. AddExtendedBarcodeResult accepts such an element, as it is a
// DecodedElement.
intermediate_results::CDecodedBarcodeElement* CTessilonModule::CreateDecodedBarcodeElement() {
  return new engine::DecodedElement();
}

// Starts with BF_NULL, an empty formats text, and 0 for angle, module size and confidence;
// SetPossibleFormats and SetLocation fill in the rest.
intermediate_results::CLocalizedBarcodeElement* CTessilonModule::CreateLocalizedBarcodeElement() {
  return new engine::LocalizedElement();
}

}  // namespace vtsl
}  // namespace veltrane
