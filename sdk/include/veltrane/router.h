// Orvella router module of the Veltrane SDK (libVeltraneOrvellaRouterx64):
// the capture router, its captured results and its preset templates.
#ifndef VELTRANE_ROUTER_H
#define VELTRANE_ROUTER_H

#include "veltrane/api.h"
#include "veltrane/barcode.h"
#include "veltrane/basic_structures.h"
#include "veltrane/result.h"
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
  // threads.  The message buffer gets a NUL-terminated text of at most
  // errorMsgBufferLen - 1 bytes.
  int StartCapturing(const char* templateName = "", bool waitForThreadExit = false, char* errorMsgBuffer = nullptr,
                     int errorMsgBufferLen = 0);
  void StopCapturing(bool waitForRemainingTasks = true, bool waitForThreadExit = false);
  void PauseCapturing();
  void ResumeCapturing();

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
  // Frees a text that the router allocated; null does nothing.
  static void FreeString(char* content);

  struct Impl;  // the SDK's own state

 private:
  friend struct RouterInternals;  // the SDK's own inner access (state for tests)
  Impl* impl_;
};

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_ROUTER_H
