// Captured results and their items (libVeltraneCorex64): the bases every
// module's results and items derive from.
//
// Results and items are reference counted: Retain adds a reference, Release
// gives one back and deletes the object at zero, on any thread.  An object
// that a call hands over carries one reference for the caller; an object
// that a call lends (an item of a result) carries none.
#ifndef VELTRANE_RESULT_H
#define VELTRANE_RESULT_H

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"

namespace veltrane {
namespace basic_structures {

// Virtual slots in order: destructor, GetType, GetReferenceItem,
// GetTargetROIDefName, GetTaskName, Retain, Release, Clone.
class VELTRANE_API CCapturedResultItem {
 protected:
  virtual ~CCapturedResultItem();

 public:
  virtual CapturedResultItemType GetType() const = 0;
  // The item this one was derived from, with a reference handed over (the
  // caller releases it), or null.
  virtual const CCapturedResultItem* GetReferenceItem() const = 0;
  virtual const char* GetTargetROIDefName() const = 0;
  virtual const char* GetTaskName() const = 0;
  virtual CCapturedResultItem* Retain() = 0;
  virtual void Release() = 0;
  // A new item of the same kind with one reference for the caller.
  virtual CCapturedResultItem* Clone() const = 0;
};

// The item that carries the captured image.  Slots after Clone: GetImageData.
class VELTRANE_API COriginalImageResultItem : public CCapturedResultItem {
 protected:
  ~COriginalImageResultItem() override;

 public:
  virtual const CImageData* GetImageData() const = 0;
};

// Virtual slots in order: destructor, GetOriginalImageHashId,
// GetOriginalImageTag, GetRotationTransformMatrix, GetErrorCode,
// GetErrorString.
class VELTRANE_API CCapturedResultBase {
 protected:
  virtual ~CCapturedResultBase();

 public:
  virtual const char* GetOriginalImageHashId() const = 0;
  virtual const CImageTag* GetOriginalImageTag() const = 0;
  // Fills nine doubles, row after row.
  virtual void GetRotationTransformMatrix(double matrix[9]) const = 0;
  virtual int GetErrorCode() const = 0;
  virtual const char* GetErrorString() const = 0;
};

}  // namespace basic_structures
}  // namespace veltrane

#endif  // VELTRANE_RESULT_H
