// Orvella router module of the Veltrane SDK (libVeltraneOrvellaRouterx64):
// the capture router, its captured results and its preset templates.
#ifndef VELTRANE_ROUTER_H
#define VELTRANE_ROUTER_H

#include "veltrane/api.h"
#include "veltrane/barcode.h"
#include "veltrane/basic_structures.h"
#include "veltrane/image_source.h"
#include "veltrane/result.h"
#include "veltrane/router_callbacks.h"
#include "veltrane/router_settings.h"

namespace veltrane {

// Results of tasks the stand-in has no engine for: known by type only.
namespace vqln {
class VELTRANE_API CRecognizedTextLinesResult : public basic_structures::CCapturedResultBase {
 protected:
  ~CRecognizedTextLinesResult() override;
};
}  // namespace vqln
namespace vfdl {
class VELTRANE_API CProcessedDocumentResult : public basic_structures::CCapturedResultBase {
 protected:
  ~CProcessedDocumentResult() override;
};
}  // namespace vfdl
namespace vsnt {
class VELTRANE_API CParsedResult : public basic_structures::CCapturedResultBase {
 protected:
  ~CParsedResult() override;
};
}  // namespace vsnt

namespace orv {

class VELTRANE_API COrvellaRouterModule {
 public:
  // Version text of the router library; static storage, never null.
  static const char* GetVersion();
};

// The names of the built-in capture templates (static texts).
class VELTRANE_API CPresetTemplate {
 public:
  static const char* PT_DEFAULT;
  static const char* PT_READ_BARCODES;
  static const char* PT_RECOGNIZE_TEXT_LINES;
  static const char* PT_DETECT_DOCUMENT_BOUNDARIES;
  static const char* PT_DETECT_AND_NORMALIZE_DOCUMENT;
  static const char* PT_NORMALIZE_DOCUMENT;
  static const char* PT_READ_BARCODES_SPEED_FIRST;
  static const char* PT_READ_BARCODES_READ_RATE_FIRST;
  static const char* PT_READ_SINGLE_BARCODE;
  static const char* PT_RECOGNIZE_NUMBERS;
  static const char* PT_RECOGNIZE_LETTERS;
  static const char* PT_RECOGNIZE_NUMBERS_AND_LETTERS;
  static const char* PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS;
  static const char* PT_RECOGNIZE_UPPERCASE_LETTERS;
};

// The results of one captured image.  Slots after those of
// CCapturedResultBase, in order: GetItemsCount, GetItem, HasItem,
// RemoveItem, AddItem, Retain, Release, GetDecodedBarcodesResult,
// GetRecognizedTextLinesResult, GetProcessedDocumentResult, GetParsedResult.
class VELTRANE_API CCapturedResult : public basic_structures::CCapturedResultBase {
 protected:
  ~CCapturedResult() override;

 public:
  virtual int GetItemsCount() const = 0;
  // Lent: valid while the result lives; null for an index out of range.
  virtual const basic_structures::CCapturedResultItem* GetItem(int index) const = 0;
  virtual bool HasItem(const basic_structures::CCapturedResultItem* item) const = 0;
  virtual int RemoveItem(const basic_structures::CCapturedResultItem* item) = 0;
  virtual int AddItem(const basic_structures::CCapturedResultItem* item) = 0;
  virtual CCapturedResult* Retain() = 0;
  virtual void Release() = 0;
  // Sub-results, handed over (the caller releases them), or null.
  virtual vtsl::CDecodedBarcodesResult* GetDecodedBarcodesResult() const = 0;
  virtual vqln::CRecognizedTextLinesResult* GetRecognizedTextLinesResult() const = 0;
  virtual vfdl::CProcessedDocumentResult* GetProcessedDocumentResult() const = 0;
  virtual vsnt::CParsedResult* GetParsedResult() const = 0;
};

// The results of every page of a multi-page capture.  Slots in order:
// destructor, GetResultsCount, GetResult, GetRotationTransformMatrix,
// Retain, Release.
class VELTRANE_API CCapturedResultArray {
 protected:
  virtual ~CCapturedResultArray();

 public:
  virtual int GetResultsCount() const = 0;
  // Lent: valid while the array lives; null for an index out of range.
  virtual const CCapturedResult* GetResult(int index) const = 0;
  virtual void GetRotationTransformMatrix(double matrix[9]) const = 0;
  virtual CCapturedResultArray* Retain() = 0;
  virtual void Release() = 0;
};

class VELTRANE_API COrvellaRouter {
 public:
  COrvellaRouter();
  ~COrvellaRouter();
  COrvellaRouter(const COrvellaRouter&) = delete;
  COrvellaRouter& operator=(const COrvellaRouter&) = delete;

  // One image; the result is handed over (never null).  An empty or null
  // template name means PT_DEFAULT.
  CCapturedResult* Capture(const char* filePath, const char* templateName = "");
  CCapturedResult* Capture(const unsigned char* fileBytes, int fileSize, const char* templateName = "");
  CCapturedResult* Capture(const basic_structures::CImageData* image, const char* templateName = "");
  // Every page or frame of a multi-page file (TIFF, GIF); handed over.
  CCapturedResultArray* CaptureMultiPages(const char* filePath, const char* templateName = "");
  CCapturedResultArray* CaptureMultiPages(const unsigned char* fileBytes, int fileSize,
                                          const char* templateName = "");

  // Continuous capturing from the router's input, on the router's own
  // threads: one fetch thread takes the input's images, maxParallelTasks
  // worker threads (one per processor for 0) capture each with the
  // capturing template and hand the result to the filters, then to the
  // receivers, in the order they were added.  Before the threads start,
  // on the calling thread: the filters' ClearStatus, the input's
  // StartFetching, CS_STARTED.  Capturing ends when it is stopped or when
  // the input is exhausted and every image taken is captured; the last
  // thread of the run then calls the input's StopFetching and reports
  // CS_STOPPED.  With waitForThreadExit the call returns when capturing
  // has ended.  EC_NO_IMAGE_SOURCE without an input,
  // EC_CALL_REJECTED_WHEN_CAPTURING while a run has not ended, the
  // template's code when it cannot be captured with.  The message buffer
  // gets a NUL-terminated text of at most errorMsgBufferLen - 1 bytes.
  int StartCapturing(const char* templateName = "", bool waitForThreadExit = false, char* errorMsgBuffer = nullptr,
                     int errorMsgBufferLen = 0);
  // Ends the run: no image is fetched any more; the images taken and not
  // yet captured are still captured (waitForRemainingTasks) or dropped.
  // With waitForThreadExit the call returns when the run's threads have
  // ended, but for the calling thread when it is one of them (a callback
  // that stops).  Does nothing when not capturing.
  void StopCapturing(bool waitForRemainingTasks = true, bool waitForThreadExit = false);
  // Parks the run's threads once they are done with the image they hold,
  // returns when they are parked (the calling thread aside), then reports
  // CS_PAUSED.  A paused run neither captures nor ends (even when its input
  // is exhausted) until it is resumed or stopped.  Does nothing unless
  // capturing and not paused.
  void PauseCapturing();
  // Reports CS_RESUMED, then lets the parked threads go on; never waits for
  // them.  Does nothing unless paused (a pause still waiting for the
  // threads is called off, and reports nothing).
  void ResumeCapturing();

  // The image source of continuous capturing, kept by pointer (null: none).
  // EC_CALL_REJECTED_WHEN_CAPTURING while a run has not ended.
  int SetInput(basic_structures::CImageSourceAdapter* adapter);
  basic_structures::CImageSourceAdapter* GetInput();
  // Callbacks, kept by pointer (router_callbacks.h): EC_NULL_POINTER for
  // null; adding one twice, or removing one never added, is EC_OK and
  // changes nothing.  Allowed while capturing: a change holds for the
  // results delivered after it.  AddResultFilter calls the filter's Init.
  int AddImageSourceStateListener(CImageSourceStateListener* listener);
  int RemoveImageSourceStateListener(CImageSourceStateListener* listener);
  int AddResultReceiver(CCapturedResultReceiver* receiver);
  int RemoveResultReceiver(CCapturedResultReceiver* receiver);
  int AddResultFilter(CCapturedResultFilter* filter);
  int RemoveResultFilter(CCapturedResultFilter* filter);
  int AddCaptureStateListener(CCaptureStateListener* listener);
  int RemoveCaptureStateListener(CCaptureStateListener* listener);
  // The router's own managers (never null; they live as long as the router).
  CIntermediateResultManager* GetIntermediateResultManager();
  CBufferedItemsManager* GetBufferedItemsManager();

  // The templates: the built-in ones in a fixed order, then those loaded
  // by settings under other names, by name.
  int GetParameterTemplateCount() const;
  // The name of the template at index, NUL-terminated when shorter than
  // nameBufferLen; a name of nameBufferLen bytes fills the buffer without
  // a NUL.  A longer name: its first nameBufferLen bytes and
  // EC_PARAMETER_VALUE_INVALID.  EC_INDEX_INVALID (with a message) for an
  // index out of range, EC_NULL_POINTER for no buffer.
  int GetParameterTemplateName(int index, char* nameBuffer, int nameBufferLen) const;
  // The template continuous capturing uses from now on (its next images);
  // StartCapturing sets it too.  The template's code when there is none of
  // that name or it cannot be captured with; "Successful." otherwise.
  int SwitchCapturingTemplate(const char* templateName, char* errorMsgBuffer = nullptr, int errorMsgBufferLen = 0);

  // Settings.  A router starts with the built-in templates (the preset
  // names).  A settings text is JSON: {"templates": [{"name": ..., ...}]};
  // each template of a text replaces the router's template of its name or
  // is added.  Texts and messages are UTF-8; a message buffer gets a
  // NUL-terminated text of at most errorMsgBufferLen - 1 bytes.  An empty
  // or null template name means PT_DEFAULT.
  int InitSettings(const char* content, char* errorMsgBuffer = nullptr, int errorMsgBufferLen = 0);
  int InitSettingsFromFile(const char* filePath, char* errorMsgBuffer = nullptr, int errorMsgBufferLen = 0);
  // The settings text of one template, or of every template for "*"; with
  // includeDefaultValues false a template's keys that hold their default
  // value are left out.  Free the text with FreeString; null on failure,
  // with the code in *errorCode (when errorCode is not null).
  char* OutputSettings(const char* templateName, bool includeDefaultValues = false, int* errorCode = nullptr);
  int OutputSettingsToFile(const char* templateName, const char* filePath, bool includeDefaultValues = false);
  // Fills *settings with the template's simplified settings.
  int GetSimplifiedSettings(const char* templateName, SimplifiedOrvellaSettings* settings) const;
  // Changes the template to the simplified settings, checking them first;
  // on failure the template is left as it was.
  int UpdateSettings(const char* templateName, const SimplifiedOrvellaSettings* settings,
                     char* errorMsgBuffer = nullptr, int errorMsgBufferLen = 0);
  // Back to the built-in templates only.
  int ResetSettings();
  // Frees a text that a router allocated for its caller (OutputSettings),
  // once; null, or any other pointer, does nothing.
  static void FreeString(char* content);

  // Model buffers of the process, copied by name (a buffer of a name given
  // before is replaced): EC_NULL_POINTER for a null name or buffer,
  // EC_PARAMETER_VALUE_INVALID for a length below 1.  The stand-in SDK
  // runs no model; it keeps them.
  static int AppendModelBuffer(const char* modelName, const unsigned char* modelBuffer, int modelBufferLength,
                               int maxModelInstances);
  static int AppendDLModelBuffer(const char* modelName, const unsigned char* modelBuffer, int modelBufferLength,
                                 int maxModelInstances);
  static void ClearDLModelBuffers();
  // Threads a model may use within one operation, process wide (kept).
  static void SetGlobalIntraOpNumThreads(int intraOpNumThreads);

  struct Impl;  // the SDK's own state

 private:
  friend struct RouterInternals;  // the SDK's own inner access (state for tests)
  Impl* impl_;
};

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_ROUTER_H
