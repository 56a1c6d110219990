// Region elements of the intermediate results (libVeltraneCorex64): the
// regions that the processing steps find in an image.
//
// Elements are reference counted like results and items: Retain adds a
// reference, Release gives one back and deletes the element at zero, on any
// thread.  An element that a call hands over (a factory product, a clone)
// carries one reference for the caller; one that a call lends (the
// referenced element) carries none and lives as long as its holder.
#ifndef VELTRANE_INTERMEDIATE_RESULTS_H
#define VELTRANE_INTERMEDIATE_RESULTS_H

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/core_enums.h"

namespace veltrane {
namespace intermediate_results {

// Virtual slots in order: destructor, GetLocation, GetReferencedElement,
// GetElementType, Clone, Retain, Release, GetImageData.
class VELTRANE_API CRegionObjectElement {
 protected:
  virtual ~CRegionObjectElement();

 public:
  virtual basic_structures::CQuadrilateral GetLocation() const = 0;
  // The element this one was found in or derived from (lent), or null.
  virtual const CRegionObjectElement* GetReferencedElement() const = 0;
  virtual RegionObjectElementType GetElementType() const = 0;
  // A new element of the same class with one reference for the caller.
  virtual CRegionObjectElement* Clone() const = 0;
  virtual CRegionObjectElement* Retain() = 0;
  virtual void Release() = 0;
  // The image the location refers to (lent: valid while the element lives),
  // or null.
  virtual const basic_structures::CImageData* GetImageData() const = 0;
};

// A region that a predetection mode found.  Slots after GetImageData, in
// order: GetModeName, SetLocation, GetLabelId, GetLabelName.
class VELTRANE_API CPredetectedRegionElement : public CRegionObjectElement {
 protected:
  ~CPredetectedRegionElement() override;

 public:
  virtual const char* GetModeName() const = 0;
  // EC_OK; the location is copied.
  virtual int SetLocation(const basic_structures::CQuadrilateral& location) = 0;
  virtual int GetLabelId() const = 0;
  virtual const char* GetLabelName() const = 0;
};

// A region of any other kind, named by its maker.  Slots after
// GetImageData, in order: GetName, GetConfidence, SetName, SetLocation,
// SetConfidence.
class VELTRANE_API CAuxiliaryRegionElement : public CRegionObjectElement {
 protected:
  ~CAuxiliaryRegionElement() override;

 public:
  virtual const char* GetName() const = 0;  // null until a name is set
  virtual int GetConfidence() const = 0;
  // Copies name; null clears it.
  virtual void SetName(const char* name) = 0;
  virtual int SetLocation(const basic_structures::CQuadrilateral& location) = 0;
  virtual void SetConfidence(int confidence) = 0;
};

}  // namespace intermediate_results
}  // namespace veltrane

#endif  // VELTRANE_INTERMEDIATE_RESULTS_H
