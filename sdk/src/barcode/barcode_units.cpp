// The barcode library's units: candidate zones, localized barcodes, the
// scaled and the complemented barcode image, deformation-resisted barcodes
// and decoded barcodes.
#include <memory>
#include <utility>
#include <vector>

#include "../core/unit.h"
#include "units.h"

namespace veltrane {
namespace vtsl {
namespace intermediate_results {

// Implements the barcode units behind their public interfaces and makes them, empty by type code
// or, for a complemented image, from an image and a location. A unit stores its own copies of what
// it is handed. Locations given with a matrix are first moved into the unit's own image, while
// TakeContent and the copy constructors carry locations over unchanged. Localized and decoded
// barcodes share one list of reference-counted clones, and the image units share the copy helpers.
// Replacements are built before the old content is dropped, so a unit can be given back what it
// already holds.
CCandidateBarcodeZonesUnit::~CCandidateBarcodeZonesUnit() = default;
CLocalizedBarcodesUnit::~CLocalizedBarcodesUnit() = default;
CScaledBarcodeImageUnit::~CScaledBarcodeImageUnit() = default;
CDeformationResistedBarcodeImageUnit::~CDeformationResistedBarcodeImageUnit() = default;
CComplementedBarcodeImageUnit::~CComplementedBarcodeImageUnit() = default;
CDecodedBarcodesUnit::~CDecodedBarcodesUnit() = default;

}  // namespace intermediate_results

namespace engine {

namespace {

using namespace intermediate_results;
using basic_structures::CImageData;
using basic_structures::CQuadrilateral;
using veltrane::internal::MatrixIntoUnit;
using veltrane::internal::Moved;
using veltrane::internal::Unit;

// The sign is tested first, so the cast only sees values from 0 up. With size 3 the indexes 0 to 2
// pass; with size 0 none does.
bool InRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Null stays null, so a unit without an image copies to a unit without an image.
std::unique_ptr<CImageData> CopyOf(const CImageData* image) {
  return image == nullptr ? nullptr : std::make_unique<CImageData>(*image);
}

// Corners are compared exactly and in order: the same outline listed from another corner counts as
// a different place.
bool SamePlace(const CQuadrilateral& a, const CQuadrilateral& b) {
  for (int i = 0; i < 4; ++i)
    if (a.points[i].coordinate[0] != b.points[i].coordinate[0] ||
        a.points[i].coordinate[1] != b.points[i].coordinate[1])
      return false;
  return true;
}

// The matrix that moves what a unit is given into the unit's own image.
struct IntoUnit {
  // Callers pass m from a temporary IntoUnit, which lives until the end of the full expression.
  // The pointer must not be kept beyond that call.
  double m[9];
  IntoUnit(const veltrane::intermediate_results::CIntermediateResultUnit& unit, const double* toOriginal) {
    MatrixIntoUnit(unit, toOriginal, m);
  }
};

// --- candidate zones ------------------------------------------------------------

class ZonesUnit final : public Unit<ZonesUnit, CCandidateBarcodeZonesUnit, IRUT_CANDIDATE_BARCODE_ZONES> {
 public:
  ZonesUnit() = default;
  ZonesUnit(const ZonesUnit&) = default;

  int GetCount() const override { return static_cast<int>(zones_.size()); }
  int GetCandidateBarcodeZone(int index, CCandidateBarcodeZone* zone) const override {
    // Null is tested before the index, so a call wrong in both ways gets EC_NULL_POINTER. On
    // either error nothing is written.
    if (zone == nullptr) return EC_NULL_POINTER;
    if (!InRange(index, zones_.size())) return EC_INDEX_INVALID;
    *zone = zones_[static_cast<std::size_t>(index)];
    return EC_OK;
  }
  void RemoveAllCandidateBarcodeZones() override { zones_.clear(); }
  int RemoveCandidateBarcodeZone(int index) override {
    if (!InRange(index, zones_.size())) return EC_INDEX_INVALID;
    // Later zones move down by one: after removing index 1 of four, the old zone 2 is at 1. A loop
    // that removes several has to run from the highest index down.
    zones_.erase(zones_.begin() + index);
    return EC_OK;
  }
  int AddCandidateBarcodeZone(const CCandidateBarcodeZone& zone, const double* matrix) override {
    // Appended without a search for duplicates, so the same zone added twice is held twice.
    zones_.push_back(Into(zone, matrix));
    return EC_OK;
  }
  int SetCandidateBarcodeZone(int index, const CCandidateBarcodeZone& zone, const double* matrix) override {
    if (!InRange(index, zones_.size())) return EC_INDEX_INVALID;
    zones_[static_cast<std::size_t>(index)] = Into(zone, matrix);
    return EC_OK;
  }
  int TakeContent(const CCandidateBarcodeZonesUnit& other) {
    // Collected aside and moved in at the end, so zones_ stays whole while other is read, even
    // when other is this unit. A zone that cannot be read is left out.
    std::vector<CCandidateBarcodeZone> copy;
    CCandidateBarcodeZone zone;
    for (int i = 0; i < other.GetCount(); ++i)
      if (other.GetCandidateBarcodeZone(i, &zone) == EC_OK) copy.push_back(zone);
    zones_ = std::move(copy);
    return EC_OK;
  }

 private:
  // Being private, it keeps outside code from making a unit as a local variable or deleting one
  // through this class.
  ~ZonesUnit() override = default;
  // Works on a copy: the caller's zone stays as it was, and only the location differs in the
  // result, the possible formats being kept.
  CCandidateBarcodeZone Into(const CCandidateBarcodeZone& zone, const double* matrix) const {
    CCandidateBarcodeZone moved = zone;
    moved.SetLocation(Moved(zone.GetLocation(), IntoUnit(*this, matrix).m));
    return moved;
  }

  std::vector<CCandidateBarcodeZone> zones_;
};

// --- element lists ------------------------------------------------------------------

// Reference-counted barcode elements of a unit: one reference held on each
// of the unit's own clones.
template <class Element>
class HeldElements {
 public:
  HeldElements() = default;
  // Clones each element instead of sharing it, so a later change of an element in one list does
  // not show in the other.
  HeldElements(const HeldElements& other) {
    for (const Held& e : other.items_) items_.push_back(CloneOf(e.get()));
  }
  // Declaring only the move assignment leaves copy assignment deleted; a list is copied by the
  // constructor or by CopyFrom.
  HeldElements& operator=(HeldElements&&) = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Lends the pointer without adding a reference for the caller. Clear, Remove, Set or Put can
  // drop the list's reference to that element. An index out of range gives null.
  const Element* Get(int index) const {
    return InRange(index, items_.size()) ? items_[static_cast<std::size_t>(index)].get() : nullptr;
  }
  void Clear() { items_.clear(); }
  int Remove(int index) {
    if (!InRange(index, items_.size())) return EC_INDEX_INVALID;
    items_.erase(items_.begin() + index);
    return EC_OK;
  }
  int Add(const CIntermediateResultUnit& unit, const Element* element, const double* matrix) {
    if (element == nullptr) return EC_NULL_POINTER;
    items_.push_back(Into(unit, element, matrix));
    return EC_OK;
  }
  int Set(int index, const CIntermediateResultUnit& unit, const Element* element, const double* matrix) {
    if (element == nullptr) return EC_NULL_POINTER;
    if (!InRange(index, items_.size())) return EC_INDEX_INVALID;
    // The clone is complete before the slot lets go of its old element, so element may be the very
    // one held at this index.
    items_[static_cast<std::size_t>(index)] = Into(unit, element, matrix);
    return EC_OK;
  }
  // In place of the element at the same location, or after the others.
  int Put(const CIntermediateResultUnit& unit, const Element* element, const double* matrix) {
    if (element == nullptr) return EC_NULL_POINTER;
    // Moved before the search, because the held locations are already in the unit's image and only
    // the moved one compares with them.
    Held moved = Into(unit, element, matrix);
    for (Held& held : items_)
      if (SamePlace(held->GetLocation(), moved->GetLocation())) {
        // The new element takes over the index of the old one, and the search ends at the first
        // match. With elements at places A and B, putting another at B leaves two, the new one at
        // index 1.
        held = std::move(moved);
        return EC_OK;
      }
    items_.push_back(std::move(moved));
    return EC_OK;
  }
  // Another unit's elements as they are (Replace).
  template <class Interface>
  void CopyFrom(const Interface& other) {
    // Built aside for the same reason as in ZonesUnit::TakeContent. Null entries are skipped, so
    // the result can be shorter than other's count.
    std::vector<Held> copy;
    for (int i = 0; i < other.GetCount(); ++i)
      if (const Element* e = other[i]) copy.push_back(CloneOf(e));
    items_ = std::move(copy);
  }

 private:
  using Held = veltrane::internal::Held<Element>;

  static Held CloneOf(const Element* element) { return Held(static_cast<Element*>(element->Clone())); }
  // The location is read from the caller's element but set on the clone, so the caller's element
  // is never changed.
  static Held Into(const CIntermediateResultUnit& unit, const Element* element, const double* matrix) {
    Held clone = CloneOf(element);
    clone->SetLocation(Moved(element->GetLocation(), IntoUnit(unit, matrix).m));
    return clone;
  }

  std::vector<Held> items_;
};

// Adding does not compare locations, so two localized barcodes at one place both stay, unlike in
// DecodedUnit.
class LocalizedUnit final : public Unit<LocalizedUnit, CLocalizedBarcodesUnit, IRUT_LOCALIZED_BARCODES> {
 public:
  LocalizedUnit() = default;
  LocalizedUnit(const LocalizedUnit&) = default;

  int GetCount() const override { return elements_.Count(); }
  const CLocalizedBarcodeElement* GetLocalizedBarcode(int index) const override { return elements_.Get(index); }
  const CLocalizedBarcodeElement* operator[](int index) const override { return elements_.Get(index); }
  void RemoveAllLocalizedBarcodes() override { elements_.Clear(); }
  int RemoveLocalizedBarcode(int index) override { return elements_.Remove(index); }
  int AddLocalizedBarcode(const CLocalizedBarcodeElement* element, const double* matrix) override {
    // Passes the unit itself because the list does not know its owner, and the matrix depends on
    // the unit.
    return elements_.Add(*this, element, matrix);
  }
  int SetLocalizedBarcode(int index, const CLocalizedBarcodeElement* element, const double* matrix) override {
    return elements_.Set(index, *this, element, matrix);
  }
  int TakeContent(const CLocalizedBarcodesUnit& other) {
    elements_.CopyFrom(other);
    return EC_OK;
  }

 private:
  ~LocalizedUnit() override = default;
  HeldElements<CLocalizedBarcodeElement> elements_;
};

// Keeps at most one barcode per location as long as barcodes come in through SetDecodedBarcode,
// which has no index and finds its slot by place.
class DecodedUnit final : public Unit<DecodedUnit, CDecodedBarcodesUnit, IRUT_DECODED_BARCODES> {
 public:
  DecodedUnit() = default;
  DecodedUnit(const DecodedUnit&) = default;

  int GetCount() const override { return elements_.Count(); }
  const CDecodedBarcodeElement* GetDecodedBarcode(int index) const override { return elements_.Get(index); }
  const CDecodedBarcodeElement* operator[](int index) const override { return elements_.Get(index); }
  void RemoveAllDecodedBarcodes() override { elements_.Clear(); }
  int SetDecodedBarcode(const CDecodedBarcodeElement* element, const double* matrix) override {
    return elements_.Put(*this, element, matrix);
  }
  int TakeContent(const CDecodedBarcodesUnit& other) {
    // Goes past the search by location: elements of other that share a place are all kept.
    elements_.CopyFrom(other);
    return EC_OK;
  }

 private:
  ~DecodedUnit() override = default;
  HeldElements<CDecodedBarcodeElement> elements_;
};

// --- images ---------------------------------------------------------------------------

class ScaledUnit final : public Unit<ScaledUnit, CScaledBarcodeImageUnit, IRUT_SCALED_BARCODE_IMAGE> {
 public:
  ScaledUnit() = default;
  // Written out because a unique_ptr cannot be copied. Unit(other) must be named, or the base
  // would be default-constructed and its state not copied.
  ScaledUnit(const ScaledUnit& other) : Unit(other), image_(CopyOf(other.image_.get())) {}

  const CImageData* GetImageData() const override { return image_.get(); }
  int SetImageData(const CImageData* image) override {
    image_ = CopyOf(image);  // copied before the old one goes: passing GetImageData() is safe
    return EC_OK;
  }
  // If other has no image, this unit ends up without one too.
  int TakeContent(const CScaledBarcodeImageUnit& other) { return SetImageData(other.GetImageData()); }

 private:
  ~ScaledUnit() override = default;
  std::unique_ptr<CImageData> image_;
};

class ComplementedUnit final
    : public Unit<ComplementedUnit, CComplementedBarcodeImageUnit, IRUT_COMPLEMENTED_BARCODE_IMAGE> {
 public:
  ComplementedUnit() = default;
  // The location is taken as already being in the unit's image; no matrix is applied, in contrast
  // to SetLocation.
  ComplementedUnit(const CImageData* image, const CQuadrilateral& location)
      : image_(CopyOf(image)), location_(location) {}
  ComplementedUnit(const ComplementedUnit& other)
      : Unit(other), image_(CopyOf(other.image_.get())), location_(other.location_) {}

  const CImageData* GetImageData() const override { return image_.get(); }
  CQuadrilateral GetLocation() const override { return location_; }
  int SetLocation(const CQuadrilateral& location, const double* matrix) override {
    location_ = Moved(location, IntoUnit(*this, matrix).m);
    return EC_OK;
  }
  int TakeContent(const CComplementedBarcodeImageUnit& other) {
    image_ = CopyOf(other.GetImageData());
    location_ = other.GetLocation();
    return EC_OK;
  }

 private:
  ~ComplementedUnit() override = default;
  std::unique_ptr<CImageData> image_;
  CQuadrilateral location_;
};

// --- deformation-resisted barcodes ----------------------------------------------------

// A barcode with the library's own copy of the image, at the location moved
// by matrix (null: where it was).
CDeformationResistedBarcode CopyOf(const CDeformationResistedBarcode& barcode, const double* matrix = nullptr) {
  // CopyOwnImage and FreeOwnImage go together here: the copy carries the function that matches how
  // its image was allocated, whatever function the source barcode had.
  return CDeformationResistedBarcode(CopyOwnImage(barcode.GetImageData()), FreeOwnImage,
                                     Moved(barcode.GetLocation(), matrix), barcode.GetFormat());
}

class DeformationResistedUnit final
    : public Unit<DeformationResistedUnit, CDeformationResistedBarcodeImageUnit,
                  IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE> {
 public:
  DeformationResistedUnit() = default;
  DeformationResistedUnit(const DeformationResistedUnit& other) : Unit(other), barcode_(CopyOf(other.barcode_)) {}

  // Hands out a full copy with its own image, which the returned object frees, so it stays usable
  // after this unit changes or goes.
  CDeformationResistedBarcode GetDeformationResistedBarcode() const override { return CopyOf(barcode_); }
  int SetDeformationResistedBarcode(const CDeformationResistedBarcode& barcode, const double* matrix) override {
    barcode_ = CopyOf(barcode, IntoUnit(*this, matrix).m);  // copied before the old one goes
    return EC_OK;
  }
  int TakeContent(const CDeformationResistedBarcodeImageUnit& other) {
    // The returned barcode already owns a separate image, so it is moved in without a second copy.
    barcode_ = other.GetDeformationResistedBarcode();
    return EC_OK;
  }

 private:
  ~DeformationResistedUnit() override = default;
  CDeformationResistedBarcode barcode_;
};

}  // namespace

// Allocates with new, so the result must be released by FreeOwnImage, which uses delete.
const CImageData* CopyOwnImage(const CImageData* image) { return image == nullptr ? nullptr : new CImageData(*image); }

void FreeOwnImage(const CImageData* image) { delete image; }

// Gives null for a type that has no case here, so the result needs a test before use.
veltrane::intermediate_results::CIntermediateResultUnit* NewBarcodeUnit(IntermediateResultUnitType type) {
  switch (type) {
    case IRUT_CANDIDATE_BARCODE_ZONES: return new ZonesUnit();
    case IRUT_LOCALIZED_BARCODES: return new LocalizedUnit();
    case IRUT_SCALED_BARCODE_IMAGE: return new ScaledUnit();
    case IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE: return new DeformationResistedUnit();
    case IRUT_COMPLEMENTED_BARCODE_IMAGE: return new ComplementedUnit();
    case IRUT_DECODED_BARCODES: return new DecodedUnit();
    default: return nullptr;
  }
}

CComplementedBarcodeImageUnit* NewComplementedBarcodeImageUnit(const CImageData* image,
                                                               const CQuadrilateral& location) {
  return new ComplementedUnit(image, location);
}

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane
