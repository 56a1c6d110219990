// What a capture router calls back during continuous capturing
// (libVeltraneOrvellaRouterx64): captured-result receivers and filters,
// capture-state and image-source-state listeners, and the router's two
// managers. Included by veltrane/router.h.
//
// The router keeps receivers, filters and listeners by pointer from their
// Add call until their Remove call or the router's end; each must outlive
// its registration. It calls them on its own threads (and on the thread of
// a start, pause, resume or stop call), never with a lock of its own held,
// so a callback may add or remove callbacks, start, pause, resume or stop
// capturing, or capture, with the same router.
#ifndef VELTRANE_ROUTER_CALLBACKS_H
#define VELTRANE_ROUTER_CALLBACKS_H

#include "veltrane/api.h"
#include "veltrane/basic_structures.h"
#include "veltrane/result.h"

// The states of continuous capturing, as capture-state listeners are told
// them.
enum CaptureState : int {
  CS_STARTED = 0,
  CS_STOPPED = 1,
  CS_PAUSED = 2,
  CS_RESUMED = 3
};

// What image-source-state listeners are told of the router's input.
enum ImageSourceState : int {
  ISS_BUFFER_EMPTY = 0,  // no image for now; more are to come
  ISS_EXHAUSTED = 1      // no image, and none to come: capturing ends
};

namespace veltrane {
namespace vtsl {
class CDecodedBarcodesResult;
}  // namespace vtsl
namespace vqln {
class CRecognizedTextLinesResult;
class CBufferedCharacterItemSet;  // known by name only
}  // namespace vqln
namespace vfdl {
class CProcessedDocumentResult;
}  // namespace vfdl
namespace vsnt {
class CParsedResult;
}  // namespace vsnt

namespace orv {

class COrvellaRouter;
class CCapturedResult;
class CIntermediateResultReceiver;  // defined with the intermediate results

// Told of every captured result of continuous capturing, on the worker
// thread that captured it. Arguments are lent for the call: Retain one to
// keep it.
//
// Virtual slots in order: destructor, OnCapturedResultReceived,
// OnOriginalImageResultReceived, OnDecodedBarcodesReceived,
// OnRecognizedTextLinesReceived, OnProcessedDocumentResultReceived,
// OnParsedResultsReceived.
class VELTRANE_API CCapturedResultReceiver {
 public:
  virtual ~CCapturedResultReceiver();
  CCapturedResultReceiver(const CCapturedResultReceiver&) = delete;
  CCapturedResultReceiver& operator=(const CCapturedResultReceiver&) = delete;

  // The receiver's own: calls, on the same thread, the operation below of
  // each kind of sub-result the result holds and the receiver observes (the
  // original-image item, the decoded barcodes when there is at least one).
  virtual void OnCapturedResultReceived(CCapturedResult* pResult);
  // The receiver's own do nothing.
  virtual void OnOriginalImageResultReceived(basic_structures::COriginalImageResultItem* pResult);
  virtual void OnDecodedBarcodesReceived(vtsl::CDecodedBarcodesResult* pResult);
  virtual void OnRecognizedTextLinesReceived(vqln::CRecognizedTextLinesResult* pResult);
  virtual void OnProcessedDocumentResultReceived(vfdl::CProcessedDocumentResult* pResult);
  virtual void OnParsedResultsReceived(vsnt::CParsedResult* pResult);

  // A mask of CRIT_ bits: every kind at first.
  unsigned int GetObservedResultItemTypes() const;
  // The receiver's own copy of its name, or null (at first).
  const char* GetName() const;
  // Copies name; null clears it.
  void SetName(const char* name);

 protected:
  CCapturedResultReceiver();
  unsigned int observedResultItemTypes;

 private:
  char* name_;
};

// Shown the sub-results of every captured result before the receivers
// are: a filter may take items out of them (RemoveItem), and the receivers
// then see what is left.
//
// Virtual slots in order: destructor, OnOriginalImageResultReceived,
// OnDecodedBarcodesReceived, OnRecognizedTextLinesReceived,
// OnProcessedDocumentResultReceived, OnParsedResultsReceived, ClearStatus,
// Init.
class VELTRANE_API CCapturedResultFilter {
 public:
  virtual ~CCapturedResultFilter();
  CCapturedResultFilter(const CCapturedResultFilter&) = delete;
  CCapturedResultFilter& operator=(const CCapturedResultFilter&) = delete;

  // The filter's own do nothing.
  virtual void OnOriginalImageResultReceived(basic_structures::COriginalImageResultItem* pResult);
  virtual void OnDecodedBarcodesReceived(vtsl::CDecodedBarcodesResult* pResult);
  virtual void OnRecognizedTextLinesReceived(vqln::CRecognizedTextLinesResult* pResult);
  virtual void OnProcessedDocumentResultReceived(vfdl::CProcessedDocumentResult* pResult);
  virtual void OnParsedResultsReceived(vsnt::CParsedResult* pResult);
  // Called when capturing starts: forget what earlier results taught the
  // filter. The filter's own does nothing.
  virtual void ClearStatus();
  // Called by AddResultFilter with the router. The filter's own keeps the
  // pointer (GetRouter).
  virtual void Init(COrvellaRouter* router);

  // A mask of CRIT_ bits: the kinds the filter is shown (every kind at
  // first).
  unsigned int GetFilteredResultItemTypes() const;
  const char* GetName() const;
  void SetName(const char* name);

 protected:
  CCapturedResultFilter();
  // The router the filter's own Init was given, or null.
  COrvellaRouter* GetRouter() const;
  unsigned int filteredResultItemTypes;

 private:
  char* name_;
  COrvellaRouter* router_;
};

// Told of each change of the router's capturing state: CS_STARTED on the
// starting thread, CS_PAUSED and CS_RESUMED on the pausing and resuming
// threads, and CS_STOPPED once per run, as the last call of the run, on the
// thread that ended it.
//
// Virtual slots in order: destructor, OnCaptureStateChanged.
class VELTRANE_API CCaptureStateListener {
 public:
  CCaptureStateListener();
  virtual ~CCaptureStateListener();
  virtual void OnCaptureStateChanged(CaptureState state) = 0;
};

// Told, on the fetch thread, when the router's input has no image for now
// (once until an image comes again) and when it is exhausted.
//
// Virtual slots in order: destructor, OnImageSourceStateReceived.
class VELTRANE_API CImageSourceStateListener {
 public:
  CImageSourceStateListener();
  virtual ~CImageSourceStateListener();
  virtual void OnImageSourceStateReceived(ImageSourceState state) = 0;
};

// The router's own (GetIntermediateResultManager): never delete it.
//
// Virtual slots in order: destructor, AddResultReceiver,
// RemoveResultReceiver, GetOriginalImage.
class VELTRANE_API CIntermediateResultManager {
 public:
  virtual ~CIntermediateResultManager();
  // Kept by pointer like the router's receivers. EC_NULL_POINTER for null;
  // adding one twice or removing one never added is EC_OK and changes
  // nothing.
  virtual int AddResultReceiver(CIntermediateResultReceiver* receiver) = 0;
  virtual int RemoveResultReceiver(CIntermediateResultReceiver* receiver) = 0;
  // The original image of a result of continuous capturing (its hash id,
  // GetOriginalImageHashId), or null. Lent: valid while the router keeps
  // it, that is until 16 newer images have been captured or the router
  // ends.
  virtual basic_structures::CImageData* GetOriginalImage(const char* imageHashId) = 0;

 protected:
  CIntermediateResultManager();
};

// The router's own (GetBufferedItemsManager): never delete it.
//
// Virtual slots in order: destructor, SetMaxBufferedItems,
// GetMaxBufferedItems, GetBufferedCharacterItemSet.
class VELTRANE_API CBufferedItemsManager {
 public:
  virtual ~CBufferedItemsManager();
  // 0 or more (10 at first); a negative count is ignored.
  virtual void SetMaxBufferedItems(int count) = 0;
  virtual int GetMaxBufferedItems() const = 0;
  // The buffered character items, handed over, or null: the stand-in SDK
  // recognizes no text, so it has none (null).
  virtual vqln::CBufferedCharacterItemSet* GetBufferedCharacterItemSet() const = 0;

 protected:
  CBufferedItemsManager();
};

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_ROUTER_CALLBACKS_H
