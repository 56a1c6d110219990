// The unit classes of the core library and the factory the router's
// capture pipeline makes them with.
#include <memory>
#include <vector>

#include "unit.h"

namespace veltrane {
namespace internal {

namespace {

using namespace intermediate_results;
using basic_structures::CContour;
using basic_structures::CImageData;
using basic_structures::CLineSegment;
using basic_structures::CVector4;

// Null stays null, so a unit without an image is copied as a unit without an image.
std::unique_ptr<CImageData> CopyOf(const CImageData* image) {
  return image == nullptr ? nullptr : std::make_unique<CImageData>(*image);
}

// For a size of 3 the indexes 0 to 2 pass, while -1 and 3 fail. The sign is tested before the cast
// to the unsigned type.
bool InRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// --- images ---------------------------------------------------------------------

template <class Interface, IntermediateResultUnitType kType>
class ImageUnit final : public Unit<ImageUnit<Interface, kType>, Interface, kType> {
 public:
  ImageUnit() = default;
  // Used by Clone. The base copies the data common to all units, and the image is copied in full,
  // so the clone and its source can change independently.
  ImageUnit(const ImageUnit& other) : Unit<ImageUnit, Interface, kType>(other), image_(CopyOf(other.image_.get())) {}

  // Lends the unit's own image, which ends with the next SetImageData or Replace; null until an
  // image is set.
  const CImageData* GetImageData() const override { return image_.get(); }
  // Null is accepted and removes the image.
  int SetImageData(const CImageData* image) override {
    image_ = CopyOf(image);  // copied before the old one goes: passing GetImageData() is safe
    return EC_OK;
  }
  // Called by Replace once the types are known to match. It reads other through the SDK interface
  // alone, so other need not be an ImageUnit.
  int TakeContent(const Interface& other) { return SetImageData(other.GetImageData()); }

 private:
  // Private, so code outside can neither delete a unit directly nor put one on the stack; its life
  // is left to the reference count.
  ~ImageUnit() override = default;
  std::unique_ptr<CImageData> image_;
};

// --- texture ----------------------------------------------------------------------

class TextureUnit final : public Unit<TextureUnit, CTextureDetectionResultUnit, IRUT_TEXTURE_DETECTION_RESULT> {
 public:
  TextureUnit() = default;
  TextureUnit(const TextureUnit&) = default;

  int GetXSpacing() override { return x_; }
  int GetYSpacing() override { return y_; }
  // The spacings are stored as given, with no range check.
  void SetXSpacing(int x) override { x_ = x; }
  void SetYSpacing(int y) override { y_ = y; }
  int TakeContent(const CTextureDetectionResultUnit& other) {
    auto& o = const_cast<CTextureDetectionResultUnit&>(other);  // the getters are not const
    x_ = o.GetXSpacing();
    y_ = o.GetYSpacing();
    return EC_OK;
  }

 private:
  ~TextureUnit() override = default;
  int x_ = 0;
  int y_ = 0;
};

// --- element lists -------------------------------------------------------------------

using internal::Moved;  // the geometry's, beside the zone's below

// Only the location is moved. The contour indexes are positions in a list, not coordinates, so
// they stay as they are.
CTextZone Moved(const CTextZone& zone, const double matrix[9]) {
  CTextZone out = zone;
  out.SetLocation(Moved(zone.GetLocation(), matrix));
  return out;
}

// The elements of a list unit: copies, each moved into the unit's own image
// when it is added or set.
template <class Element>
class ElementList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Points into the vector, so the pointer must not be kept across an Add, Remove or Clear; after
  // a Set it shows the new element. An index out of range gives null.
  const Element* Get(int index) const { return InRange(index, items_.size()) ? &items_[index] : nullptr; }
  void Clear() { items_.clear(); }
  // The elements behind the removed one move down by one: removing 1 from A, B, C leaves C at
  // index 1. Code that removes while it counts upwards has to allow for this.
  int Remove(int index) {
    if (!InRange(index, items_.size())) return EC_INDEX_INVALID;
    items_.erase(items_.begin() + index);
    return EC_OK;
  }
  // The unit is the one that owns the list, passed in for its matrix. The matrix is applied once,
  // now: a later SetTransformMatrix on the unit does not move elements already stored. Into makes
  // the moved copy before push_back can reallocate, so element may itself lie in this list.
  int Add(const CIntermediateResultUnit& unit, const Element& element, const double* matrix) {
    items_.push_back(Into(unit, element, matrix));
    return EC_OK;
  }
  // Replaces an existing element only; an index equal to Count() is refused, not appended.
  int Set(int index, const CIntermediateResultUnit& unit, const Element& element, const double* matrix) {
    if (!InRange(index, items_.size())) return EC_INDEX_INVALID;
    items_[index] = Into(unit, element, matrix);
    return EC_OK;
  }
  // Another unit's elements as they are (Replace).
  void Append(const Element& element) { items_.push_back(element); }
  // The elements are not moved here, because Replace also takes over the other unit's matrices, to
  // which they already fit. The list is built aside and then moved in, so a copy that throws
  // midway leaves the old elements in place. Null elements are skipped.
  template <class Interface>
  void CopyFrom(const Interface& other) {
    ElementList copy;
    for (int i = 0; i < other.GetCount(); ++i)
      if (const Element* e = other[i]) copy.Append(*e);
    *this = std::move(copy);
  }

 private:
  // Joins the caller's matrix with the unit's own and applies the result. A null matrix means that
  // the element is already in the coordinates of the original image. The overload of Moved is
  // chosen by Element: the geometry's for line segments, the one above for text zones.
  static Element Into(const CIntermediateResultUnit& unit, const Element& element, const double* matrix) {
    double m[9];
    MatrixIntoUnit(unit, matrix, m);
    return Moved(element, m);
  }

  // Held by value, which is why the list units can default their copy constructors and still give
  // clones with elements of their own.
  std::vector<Element> items_;
};

// The unit passes itself to the list with each Add and Set, since the list does not know whose
// matrix to use.
class LineSegmentsUnit final : public Unit<LineSegmentsUnit, CLineSegmentsUnit, IRUT_LINE_SEGMENTS> {
 public:
  LineSegmentsUnit() = default;
  LineSegmentsUnit(const LineSegmentsUnit&) = default;

  int GetCount() const override { return lines_.Count(); }
  const CLineSegment* GetLineSegment(int index) const override { return lines_.Get(index); }
  // ElementList::CopyFrom reads the other unit through this operator, so it has to give the same
  // elements as the named getter.
  const CLineSegment* operator[](int index) const override { return lines_.Get(index); }
  void RemoveAllLineSegments() override { lines_.Clear(); }
  int RemoveLineSegment(int index) override { return lines_.Remove(index); }
  int AddLineSegment(const CLineSegment& line, const double* matrix) override { return lines_.Add(*this, line, matrix); }
  int SetLineSegment(int index, const CLineSegment& line, const double* matrix) override {
    return lines_.Set(index, *this, line, matrix);
  }
  int TakeContent(const CLineSegmentsUnit& other) {
    lines_.CopyFrom(other);
    return EC_OK;
  }

 private:
  ~LineSegmentsUnit() override = default;
  ElementList<CLineSegment> lines_;
};

// Works on the same ElementList as LineSegmentsUnit under other method names, so a change to the
// list's behaviour reaches both, and the text zones too.
class ShortLinesUnit final : public Unit<ShortLinesUnit, CShortLinesUnit, IRUT_SHORT_LINES> {
 public:
  ShortLinesUnit() = default;
  ShortLinesUnit(const ShortLinesUnit&) = default;

  int GetCount() const override { return lines_.Count(); }
  const CLineSegment* GetShortLine(int index) const override { return lines_.Get(index); }
  const CLineSegment* operator[](int index) const override { return lines_.Get(index); }
  void RemoveAllShortLines() override { lines_.Clear(); }
  int RemoveShortLine(int index) override { return lines_.Remove(index); }
  int AddShortLine(const CLineSegment& line, const double* matrix) override { return lines_.Add(*this, line, matrix); }
  int SetShortLine(int index, const CLineSegment& line, const double* matrix) override {
    return lines_.Set(index, *this, line, matrix);
  }
  int TakeContent(const CShortLinesUnit& other) {
    lines_.CopyFrom(other);
    return EC_OK;
  }

 private:
  ~ShortLinesUnit() override = default;
  ElementList<CLineSegment> lines_;
};

// Unlike the line units, this one hands out copies of its elements, never pointers into the list.
class TextZonesUnit final : public Unit<TextZonesUnit, CTextZonesUnit, IRUT_TEXT_ZONES> {
 public:
  TextZonesUnit() = default;
  TextZonesUnit(const TextZonesUnit&) = default;

  int GetCount() const override { return zones_.Count(); }
  // The copy stays valid whatever happens to the unit later. On an error *zone is left untouched,
  // and a null zone is reported before a bad index.
  int GetTextZone(int index, CTextZone* zone) const override {
    if (zone == nullptr) return EC_NULL_POINTER;
    const CTextZone* found = zones_.Get(index);
    if (found == nullptr) return EC_INDEX_INVALID;
    *zone = *found;
    return EC_OK;
  }
  void RemoveAllTextZones() override { zones_.Clear(); }
  int RemoveTextZone(int index) override { return zones_.Remove(index); }
  int AddTextZone(const CTextZone& zone, const double* matrix) override { return zones_.Add(*this, zone, matrix); }
  int SetTextZone(int index, const CTextZone& zone, const double* matrix) override {
    return zones_.Set(index, *this, zone, matrix);
  }
  // The zones through the interface's own getter (it has no operator[]).
  int TakeContent(const CTextZonesUnit& other) {
    ElementList<CTextZone> copy;
    // One zone is reused for all the reads; Append copies it each time, so the entries do not
    // share it.
    CTextZone zone;
    for (int i = 0; i < other.GetCount(); ++i)
      if (other.GetTextZone(i, &zone) == EC_OK) copy.Append(zone);
    // Moved in only after all zones are read, so an exception on the way leaves the old zones in
    // place.
    zones_ = std::move(copy);
    return EC_OK;
  }

 private:
  ~TextZonesUnit() override = default;
  ElementList<CTextZone> zones_;
};

// The predetected regions are reference-counted elements: the unit holds
// one reference on each of its own clones.
class RegionsUnit final : public Unit<RegionsUnit, CPredetectedRegionsUnit, IRUT_PREDETECTED_REGIONS> {
 public:
  RegionsUnit() = default;
  // Written out so that the new unit gets clones of its own through CopyFrom instead of copies of
  // the handles. The base is copied first and brings the matrices that the regions' locations fit.
  RegionsUnit(const RegionsUnit& other) : Unit(other) { CopyFrom(other); }

  int GetCount() const override { return static_cast<int>(regions_.size()); }
  // Lends the unit's own element, not a clone. A caller that needs it after it is removed or
  // replaced has to clone it or hold a reference.
  const CPredetectedRegionElement* GetPredetectedRegion(int index) const override {
    return InRange(index, regions_.size()) ? regions_[index].get() : nullptr;
  }
  const CPredetectedRegionElement* operator[](int index) const override { return GetPredetectedRegion(index); }
  void RemoveAllPredetectedRegions() override { regions_.clear(); }
  int RemovePredetectedRegion(int index) override {
    if (!InRange(index, regions_.size())) return EC_INDEX_INVALID;
    regions_.erase(regions_.begin() + index);
    return EC_OK;
  }
  // The unit stores a moved clone, so the caller keeps its element, and later changes to that
  // element do not reach the unit. A null element is an error, a null matrix is not: it stands for
  // the identity.
  int AddPredetectedRegion(const CPredetectedRegionElement* element, const double* matrix) override {
    if (element == nullptr) return EC_NULL_POINTER;
    regions_.push_back(Into(element, matrix));
    return EC_OK;
  }
  int SetPredetectedRegion(int index, const CPredetectedRegionElement* element, const double* matrix) override {
    // The element is tested before the index, so a null element with a bad index gives
    // EC_NULL_POINTER.
    if (element == nullptr) return EC_NULL_POINTER;
    if (!InRange(index, regions_.size())) return EC_INDEX_INVALID;
    regions_[index] = Into(element, matrix);
    return EC_OK;
  }
  int TakeContent(const CPredetectedRegionsUnit& other) {
    CopyFrom(other);
    return EC_OK;
  }

 private:
  using Held = internal::Held<CPredetectedRegionElement>;

  ~RegionsUnit() override = default;

  // The Held takes over the reference that the new clone starts with, so no extra one may be added
  // here. Clone returns a more general pointer type, hence the cast.
  static Held CloneOf(const CPredetectedRegionElement* element) {
    return Held(static_cast<CPredetectedRegionElement*>(element->Clone()));
  }
  // Cloning first keeps everything but the location, which is then worked out from the source
  // element and overwritten in the clone. The source is only read.
  Held Into(const CPredetectedRegionElement* element, const double* matrix) const {
    Held clone = CloneOf(element);
    double m[9];
    MatrixIntoUnit(*this, matrix, m);
    clone->SetLocation(Moved(element->GetLocation(), m));
    return clone;
  }
  // Clones without moving: in both uses, the copy constructor and Replace, the matrices are taken
  // over as well. The old regions go only when all the clones are made.
  void CopyFrom(const CPredetectedRegionsUnit& other) {
    std::vector<Held> copy;
    for (int i = 0; i < other.GetCount(); ++i)
      if (const CPredetectedRegionElement* e = other.GetPredetectedRegion(i)) copy.push_back(CloneOf(e));
    regions_ = std::move(copy);
  }

  std::vector<Held> regions_;
};

// The two vectors run in parallel: SetContours stores the same number of contours and hierarchies,
// and GetContours reports one count for both, taken from the contours.
class ContoursUnit final : public Unit<ContoursUnit, CContoursUnit, IRUT_CONTOURS> {
 public:
  ContoursUnit() = default;
  ContoursUnit(const ContoursUnit&) = default;

  // Each out parameter may be null. An empty vector is reported as null, since data() of an empty
  // vector need not be null. The arrays belong to the unit and end with the next SetContours or
  // Replace.
  int GetContours(int* count, const CContour** contours, const CVector4** hierarchies) const override {
    if (count != nullptr) *count = static_cast<int>(contours_.size());
    if (contours != nullptr) *contours = contours_.empty() ? nullptr : contours_.data();
    if (hierarchies != nullptr) *hierarchies = hierarchies_.empty() ? nullptr : hierarchies_.data();
    return EC_OK;
  }
  int SetContours(int count, const CContour* contours, const CVector4* hierarchies, const double* matrix) override {
    // With a count above 0 both arrays are required, and an error leaves the unit unchanged. A
    // count of 0 or less clears both lists, and the arrays may then be null.
    if (count > 0 && (contours == nullptr || hierarchies == nullptr)) return EC_NULL_POINTER;
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    double m[9];
    MatrixIntoUnit(*this, matrix, m);
    // The points are moved in this copy, so the caller's contours keep their coordinates.
    std::vector<CContour> moved(contours, contours + n);
    for (CContour& c : moved) Move(&c, m);
    hierarchies_.assign(hierarchies, hierarchies + n);
    contours_ = std::move(moved);
    return EC_OK;
  }
  // The contours are taken as they are, without a matrix. A null array counts as length 0,
  // whatever the count says, so no offset is added to a null pointer.
  int TakeContent(const CContoursUnit& other) {
    int count = 0;
    const CContour* contours = nullptr;
    const CVector4* hierarchies = nullptr;
    other.GetContours(&count, &contours, &hierarchies);
    contours_.assign(contours, contours + (contours == nullptr ? 0 : count));
    hierarchies_.assign(hierarchies, hierarchies + (hierarchies == nullptr ? 0 : count));
    return EC_OK;
  }

 private:
  ~ContoursUnit() override = default;
  std::vector<CContour> contours_;
  std::vector<CVector4> hierarchies_;
};

// kType has to be the same value as the case label in NewCoreUnit: it is what GetType returns
// later and what Replace compares.
template <class Interface, IntermediateResultUnitType kType>
CIntermediateResultUnit* NewImageUnit() {
  return new ImageUnit<Interface, kType>();
}

}  // namespace

// The type has to be one single bit. A combination such as IRUT_LINE_SEGMENTS | IRUT_CONTOURS
// matches no case and gives null, as does a type of another library. A new core unit class needs a
// case here before it can be made.
CIntermediateResultUnit* NewCoreUnit(IntermediateResultUnitType type) {
  switch (type) {
    case IRUT_COLOUR_IMAGE: return NewImageUnit<CColourImageUnit, IRUT_COLOUR_IMAGE>();
    case IRUT_SCALED_COLOUR_IMAGE: return NewImageUnit<CScaledColourImageUnit, IRUT_SCALED_COLOUR_IMAGE>();
    case IRUT_GRAYSCALE_IMAGE: return NewImageUnit<CGrayscaleImageUnit, IRUT_GRAYSCALE_IMAGE>();
    case IRUT_TRANSFORMED_GRAYSCALE_IMAGE:
      return NewImageUnit<CTransformedGrayscaleImageUnit, IRUT_TRANSFORMED_GRAYSCALE_IMAGE>();
    case IRUT_ENHANCED_GRAYSCALE_IMAGE:
      return NewImageUnit<CEnhancedGrayscaleImageUnit, IRUT_ENHANCED_GRAYSCALE_IMAGE>();
    case IRUT_BINARY_IMAGE: return NewImageUnit<CBinaryImageUnit, IRUT_BINARY_IMAGE>();
    case IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE:
      return NewImageUnit<CTextureRemovedGrayscaleImageUnit, IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE>();
    case IRUT_TEXTURE_REMOVED_BINARY_IMAGE:
      return NewImageUnit<CTextureRemovedBinaryImageUnit, IRUT_TEXTURE_REMOVED_BINARY_IMAGE>();
    case IRUT_TEXT_REMOVED_BINARY_IMAGE:
      return NewImageUnit<CTextRemovedBinaryImageUnit, IRUT_TEXT_REMOVED_BINARY_IMAGE>();
    case IRUT_TEXTURE_DETECTION_RESULT: return new TextureUnit();
    case IRUT_PREDETECTED_REGIONS: return new RegionsUnit();
    case IRUT_LINE_SEGMENTS: return new LineSegmentsUnit();
    case IRUT_SHORT_LINES: return new ShortLinesUnit();
    case IRUT_TEXT_ZONES: return new TextZonesUnit();
    case IRUT_CONTOURS: return new ContoursUnit();
    default: return nullptr;
  }
}

}  // namespace internal
}  // namespace veltrane
