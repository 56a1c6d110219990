// Intermediate results (libVeltraneCorex64): the region elements that the
// processing steps find in an image, the units in which each step hands out
// what it made, the containers of the units of one task, and the receivers
// that are given them with their observation parameters.
//
// Elements and units are reference counted like results and items: Retain
// adds a reference, Release gives one back and deletes the object at zero,
// on any thread.  An object that a call hands over (a factory product, a
// clone) carries one reference for the caller; one that a call lends (the
// referenced element, the units of an intermediate result, the elements of
// a unit) carries none and lives as long as its holder.
#ifndef VELTRANE_INTERMEDIATE_RESULTS_H
#define VELTRANE_INTERMEDIATE_RESULTS_H

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/core.h"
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


// --- units ----------------------------------------------------------------------

// The base of every intermediate-result unit: what one processing step
// made, of the one class that its type (one IRUT_ bit) names.  Besides the
// content of its class a unit carries the hash id of its own content, the
// hash id and a clone of the tag of the image it was made from, a usage
// count, and one transform matrix of each TransformMatrixType (the
// identity until one is set).
//
// Virtual slots in order: destructor, GetType, Clone, Retain, Release,
// Replace.  The unit classes add theirs after Replace.
class VELTRANE_API CIntermediateResultUnit {
 protected:
  CIntermediateResultUnit();
  // Copies the hash ids, the tag, the usage count and the matrices.
  CIntermediateResultUnit(const CIntermediateResultUnit& other);
  CIntermediateResultUnit& operator=(const CIntermediateResultUnit& other);
  virtual ~CIntermediateResultUnit();

 public:
  virtual IntermediateResultUnitType GetType() const = 0;
  // A new unit of the same class and content with one reference for the
  // caller.
  virtual CIntermediateResultUnit* Clone() const = 0;
  virtual CIntermediateResultUnit* Retain() = 0;
  virtual void Release() = 0;
  // Takes the content of unit (and what every unit carries) in place of
  // its own: EC_OK; EC_NULL_POINTER for null; EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE
  // for a unit of another type.
  virtual int Replace(CIntermediateResultUnit* unit) = 0;

  const char* GetHashId() const;               // null until set
  const char* GetOriginalImageHashId() const;  // null until set
  // The unit's own clone of the tag (valid until it is replaced), or null.
  const basic_structures::CImageTag* GetOriginalImageTag() const;
  // Fills matrix with the unit's matrix of that type; a value that is not a
  // TransformMatrixType leaves it as it was.
  void GetTransformMatrix(TransformMatrixType matrixType, double matrix[9]) const;
  // Keeps a copy of the matrix, and of its inverse as the matrix of the
  // opposite direction (TMT_LOCAL_TO_ORIGINAL_IMAGE and
  // TMT_ORIGINAL_TO_LOCAL_IMAGE, and so on) when it has one.  A null matrix
  // or a value that is not a TransformMatrixType changes nothing.
  void SetTransformMatrix(TransformMatrixType matrixType, const double matrix[9]);
  void SetHashId(const char* hashId);  // copied; null clears it
  void SetOriginalImageHashId(const char* originalImageHashId);
  // Keeps a clone of the tag; null clears it.
  void SetOriginalImageTag(const basic_structures::CImageTag* tag);
  int GetUsageCount() const;  // 0 until set
  void SetUsageCount(int count);

 private:
  struct Common;
  Common* common_;
};

// The units of one task (or one target region) of a capture, lent to the
// receivers for the duration of one call.  Virtual slots in order:
// destructor, GetCount, GetIntermediateResultUnit.
class VELTRANE_API CIntermediateResult {
 protected:
  virtual ~CIntermediateResult();

 public:
  virtual int GetCount() const = 0;
  // Lent: valid while the result lives; null for an index out of range.
  virtual const CIntermediateResultUnit* GetIntermediateResultUnit(int index) const = 0;
};

// Images: each of the nine image units holds its own copy of one image, or
// none.  Virtual slots after Replace, in order: GetImageData, SetImageData.
// SetImageData keeps a copy of the image (null: none) and returns EC_OK.
//
// CColourImageUnit                   IRUT_COLOUR_IMAGE: the image captured
// CScaledColourImageUnit             IRUT_SCALED_COLOUR_IMAGE: that image scaled down to
//                                    the size the reader reads
// CGrayscaleImageUnit                IRUT_GRAYSCALE_IMAGE (IPF_GRAYSCALED)
// CTransformedGrayscaleImageUnit     IRUT_TRANSFORMED_GRAYSCALE_IMAGE (IPF_GRAYSCALED)
// CEnhancedGrayscaleImageUnit        IRUT_ENHANCED_GRAYSCALE_IMAGE (IPF_GRAYSCALED)
// CBinaryImageUnit                   IRUT_BINARY_IMAGE (IPF_BINARY_8)
// CTextureRemovedGrayscaleImageUnit  IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE (IPF_GRAYSCALED)
// CTextureRemovedBinaryImageUnit     IRUT_TEXTURE_REMOVED_BINARY_IMAGE (IPF_BINARY_8)
// CTextRemovedBinaryImageUnit        IRUT_TEXT_REMOVED_BINARY_IMAGE (IPF_BINARY_8)
class VELTRANE_API CColourImageUnit : public CIntermediateResultUnit {
 protected:
  ~CColourImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CScaledColourImageUnit : public CIntermediateResultUnit {
 protected:
  ~CScaledColourImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CGrayscaleImageUnit : public CIntermediateResultUnit {
 protected:
  ~CGrayscaleImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CTransformedGrayscaleImageUnit : public CIntermediateResultUnit {
 protected:
  ~CTransformedGrayscaleImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CEnhancedGrayscaleImageUnit : public CIntermediateResultUnit {
 protected:
  ~CEnhancedGrayscaleImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CBinaryImageUnit : public CIntermediateResultUnit {
 protected:
  ~CBinaryImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CTextureRemovedGrayscaleImageUnit : public CIntermediateResultUnit {
 protected:
  ~CTextureRemovedGrayscaleImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CTextureRemovedBinaryImageUnit : public CIntermediateResultUnit {
 protected:
  ~CTextureRemovedBinaryImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

class VELTRANE_API CTextRemovedBinaryImageUnit : public CIntermediateResultUnit {
 protected:
  ~CTextRemovedBinaryImageUnit() override;

 public:
  virtual const basic_structures::CImageData* GetImageData() const = 0;
  virtual int SetImageData(const basic_structures::CImageData* imageData) = 0;
};

// IRUT_TEXTURE_DETECTION_RESULT: the spacing, in pixels, of the texture
// found across and down the image (0: none).  Virtual slots after Replace,
// in order: GetXSpacing, GetYSpacing, SetXSpacing, SetYSpacing.
class VELTRANE_API CTextureDetectionResultUnit : public CIntermediateResultUnit {
 protected:
  ~CTextureDetectionResultUnit() override;

 public:
  virtual int GetXSpacing() = 0;
  virtual int GetYSpacing() = 0;
  virtual void SetXSpacing(int xSpacing) = 0;
  virtual void SetYSpacing(int ySpacing) = 0;
};

// Element lists.  Each list unit keeps its own elements: add and set keep a
// copy of the element given (a clone for a region element), moved by the
// matrix (which maps the element's image to the original image; null for
// the identity) and then by the unit's TMT_ORIGINAL_TO_LOCAL_IMAGE matrix,
// so that the unit's elements lie in its own image.  They return EC_OK,
// EC_NULL_POINTER for a null element and EC_INDEX_INVALID for an index out
// of range; the getters return null for one.  Virtual slots after Replace,
// in order: GetCount, the getter, operator[] (the same as the getter),
// remove all, remove one, add, set.

// IRUT_PREDETECTED_REGIONS: the regions that may hold what the task looks
// for.
class VELTRANE_API CPredetectedRegionsUnit : public CIntermediateResultUnit {
 protected:
  ~CPredetectedRegionsUnit() override;

 public:
  virtual int GetCount() const = 0;
  // Lent: valid until the element is removed or replaced or the unit dies.
  virtual const CPredetectedRegionElement* GetPredetectedRegion(int index) const = 0;
  virtual const CPredetectedRegionElement* operator[](int index) const = 0;
  virtual void RemoveAllPredetectedRegions() = 0;
  virtual int RemovePredetectedRegion(int index) = 0;
  virtual int AddPredetectedRegion(const CPredetectedRegionElement* element,
                                   const double matrixToOriginalImage[9] = nullptr) = 0;
  virtual int SetPredetectedRegion(int index, const CPredetectedRegionElement* element,
                                   const double matrixToOriginalImage[9] = nullptr) = 0;
};

// IRUT_LINE_SEGMENTS: the straight edges found in the grayscale image.
class VELTRANE_API CLineSegmentsUnit : public CIntermediateResultUnit {
 protected:
  ~CLineSegmentsUnit() override;

 public:
  virtual int GetCount() const = 0;
  virtual const basic_structures::CLineSegment* GetLineSegment(int index) const = 0;
  virtual const basic_structures::CLineSegment* operator[](int index) const = 0;
  virtual void RemoveAllLineSegments() = 0;
  virtual int RemoveLineSegment(int index) = 0;
  virtual int AddLineSegment(const basic_structures::CLineSegment& line,
                             const double matrixToOriginalImage[9] = nullptr) = 0;
  virtual int SetLineSegment(int index, const basic_structures::CLineSegment& line,
                             const double matrixToOriginalImage[9] = nullptr) = 0;
};

// IRUT_SHORT_LINES: the short line segments (bars, strokes) of the image.
class VELTRANE_API CShortLinesUnit : public CIntermediateResultUnit {
 protected:
  ~CShortLinesUnit() override;

 public:
  virtual int GetCount() const = 0;
  virtual const basic_structures::CLineSegment* GetShortLine(int index) const = 0;
  virtual const basic_structures::CLineSegment* operator[](int index) const = 0;
  virtual void RemoveAllShortLines() = 0;
  virtual int RemoveShortLine(int index) = 0;
  virtual int AddShortLine(const basic_structures::CLineSegment& line,
                           const double matrixToOriginalImage[9] = nullptr) = 0;
  virtual int SetShortLine(int index, const basic_structures::CLineSegment& line,
                           const double matrixToOriginalImage[9] = nullptr) = 0;
};

// A region that holds text: its location and the indexes, into the
// contours of the same image, of the contours of its characters.  A value
// class; it keeps its own copy of the indexes.
class VELTRANE_API CTextZone {
 public:
  CTextZone();  // four (0, 0) points, no indexes
  explicit CTextZone(const basic_structures::CQuadrilateral& location);
  // A null array or a count below 1 gives no indexes.
  CTextZone(const basic_structures::CQuadrilateral& location, const int charContoursIndices[],
            int charContoursIndicesCount);
  CTextZone(const CTextZone& other);
  CTextZone& operator=(const CTextZone& other);
  ~CTextZone();

  basic_structures::CQuadrilateral GetLocation() const;
  void SetLocation(const basic_structures::CQuadrilateral& location);
  // The zone's own array (null when it has none; valid until the indexes
  // are set again or the zone dies) and its length; null out-parameters
  // are skipped.
  void GetCharContoursIndices(const int** charContoursIndices, int* charContoursIndicesCount) const;
  // Copies the indexes; a null array or a count below 1 gives none.
  void SetCharContoursIndices(const int charContoursIndices[], int charContoursIndicesCount);

 private:
  basic_structures::CQuadrilateral location_;
  int* indices_;
  int count_;
};

// IRUT_TEXT_ZONES: the regions of the image that hold text.  Virtual slots
// after Replace, in order: GetCount, GetTextZone, RemoveAllTextZones,
// RemoveTextZone, AddTextZone, SetTextZone, with the rules of the element
// lists above.
class VELTRANE_API CTextZonesUnit : public CIntermediateResultUnit {
 protected:
  ~CTextZonesUnit() override;

 public:
  virtual int GetCount() const = 0;
  // Assigns zone index to *textZone: EC_OK; EC_INDEX_INVALID (the zone
  // untouched) for an index out of range; EC_NULL_POINTER for null.
  virtual int GetTextZone(int index, CTextZone* textZone) const = 0;
  virtual void RemoveAllTextZones() = 0;
  virtual int RemoveTextZone(int index) = 0;
  virtual int AddTextZone(const CTextZone& textZone, const double matrixToOriginalImage[9] = nullptr) = 0;
  virtual int SetTextZone(int index, const CTextZone& textZone,
                          const double matrixToOriginalImage[9] = nullptr) = 0;
};

// IRUT_CONTOURS: the contours traced in the binary image, each with its
// entry of the contour tree: the indexes of the next and the previous
// contour of the same level, of its first child and of its parent, -1
// where there is none.  Virtual slots after Replace, in order:
// GetContours, SetContours.
class VELTRANE_API CContoursUnit : public CIntermediateResultUnit {
 protected:
  ~CContoursUnit() override;

 public:
  // The count and the unit's own arrays of that many contours and
  // hierarchy entries (valid until they are set again or the unit dies);
  // null out-parameters are skipped.  EC_OK.
  virtual int GetContours(int* contoursCount, const basic_structures::CContour** contours,
                          const basic_structures::CVector4** hierarchies) const = 0;
  // Keeps copies of count contours and entries, the points moved as the
  // element lists move theirs.  EC_OK; EC_NULL_POINTER when count > 0 and
  // an array is null; a count below 0 gives none.
  virtual int SetContours(int contoursCount, const basic_structures::CContour* contours,
                          const basic_structures::CVector4* hierarchies,
                          const double matrixToOriginalImage[9] = nullptr) = 0;
};

// --- observation and receivers ------------------------------------------------

// Which units and tasks a receiver is given.  A receiver starts observing
// every unit type (IRUT_ALL) of every task, with no type only for input.
// Once a task has been added, only the tasks added are observed.  A unit is
// handed to a receiver when its type is observed and not only for input
// and its task is observed; a receiver that observes IRUT_NULL is given
// nothing.  Safe to change while captures read it on other threads.
//
// Virtual slots in order: destructor, SetObservedResultUnitTypes,
// GetObservedResultUnitTypes, IsResultUnitTypeObserved, AddObservedTask,
// RemoveObservedTask, IsTaskObserved, SetResultUnitTypesOnlyForInput,
// GetResultUnitTypesOnlyForInput, IsResultUnitTypeOnlyForInput.
class VELTRANE_API CObservationParameters {
 protected:
  CObservationParameters();

 public:
  virtual ~CObservationParameters();
  virtual void SetObservedResultUnitTypes(unsigned long long types) = 0;
  virtual unsigned long long GetObservedResultUnitTypes() const = 0;
  // True when type is not IRUT_NULL and each of its bits is observed.
  virtual bool IsResultUnitTypeObserved(IntermediateResultUnitType type) const = 0;
  // Copies the name; null is ignored, as is a name observed already.
  virtual void AddObservedTask(const char* taskName) = 0;
  virtual void RemoveObservedTask(const char* taskName) = 0;
  // True when no task has been added (or all were removed again) or the
  // name is one of those added; null only in the first case.
  virtual bool IsTaskObserved(const char* taskName) const = 0;
  virtual void SetResultUnitTypesOnlyForInput(unsigned long long types) = 0;
  virtual unsigned long long GetResultUnitTypesOnlyForInput() const = 0;
  // True when type is not IRUT_NULL and each of its bits is only for input.
  virtual bool IsResultUnitTypeOnlyForInput(IntermediateResultUnitType type) const = 0;

  CObservationParameters(const CObservationParameters&) = delete;
  CObservationParameters& operator=(const CObservationParameters&) = delete;
};

// What is given intermediate results.  The SDK calls a receiver's
// operations on the thread of the capture that made the results: the
// caller's for a single capture, the router's worker threads while it
// captures continuously.  The result, unit and extra information are lent
// for the call.
//
// Virtual slots in order: destructor, OnTaskResultsReceived,
// OnUnitResultReceived, OnTaskResultsReceivedInner.  Derived receivers add
// theirs after these.
class VELTRANE_API CAbstractIntermediateResultReceiver {
 protected:
  CAbstractIntermediateResultReceiver();

 public:
  virtual ~CAbstractIntermediateResultReceiver();
  // The observed units of one task, once the task has made them all.
  virtual void OnTaskResultsReceived(CIntermediateResult* result, const IntermediateResultExtraInfo* info) = 0;
  // Each observed unit, as soon as it is made.
  virtual void OnUnitResultReceived(CIntermediateResultUnit* unit, const IntermediateResultExtraInfo* info) = 0;
  virtual void OnTaskResultsReceivedInner(CIntermediateResult* result, const IntermediateResultExtraInfo* info) = 0;

  // The receiver's own parameters (it keeps them; never null).
  CObservationParameters* GetObservationParameters();

  CAbstractIntermediateResultReceiver(const CAbstractIntermediateResultReceiver&) = delete;
  CAbstractIntermediateResultReceiver& operator=(const CAbstractIntermediateResultReceiver&) = delete;

 private:
  CObservationParameters* parameters_;
};

}  // namespace intermediate_results
}  // namespace veltrane

#endif  // VELTRANE_INTERMEDIATE_RESULTS_H
