// The router's callback base classes: what the SDK's own operations do
// when a subclass leaves them alone.
#include <cstring>

#include "../core/ref_counted.h"
#include "sub_results.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

using basic_structures::COriginalImageResultItem;
using testing_internal::Live;
using testing_internal::LiveAddFromLibrary;

namespace {

// Every kind of captured-result item.
constexpr unsigned int kAllItemTypes = CRIT_ORIGINAL_IMAGE | CRIT_BARCODE | CRIT_TEXT_LINE | CRIT_DETECTED_QUAD |
                                       CRIT_DESKEWED_IMAGE | CRIT_PARSED_RESULT | CRIT_ENHANCED_IMAGE;

// The caller owns the copy and must free it with delete[]. Null stays null, so an unset name
// differs from an empty one.
char* CopyName(const char* name) {
  if (name == nullptr) return nullptr;
  // Counts the terminator: "abc" gives n = 4, and the memcpy below then ends the copy by itself.
  const std::size_t n = std::strlen(name) + 1;
  char* copy = new char[n];
  std::memcpy(copy, name, n);
  return copy;
}

// Replaces an owned name; a null newName clears it. If the allocation throws, the old name is
// still in place, since nothing has been freed yet.
void Rename(char** name, const char* newName) {
  char* copy = CopyName(newName);  // first: newName may be the old name
  delete[] *name;
  *name = copy;
}

}  // namespace

// --- CCapturedResultReceiver ----------------------------------------------------------------

CCapturedResultReceiver::CCapturedResultReceiver() : observedResultItemTypes(kAllItemTypes), name_(nullptr) {
  LiveAddFromLibrary(Live::CapturedResultReceiver, 1);
}

// Takes the object off no router list. Those lists hold plain pointers, so remove the receiver
// from its router before destroying it.
CCapturedResultReceiver::~CCapturedResultReceiver() {
  delete[] name_;
  LiveAddFromLibrary(Live::CapturedResultReceiver, -1);
}

// Splits a whole result into the calls by kind below, limited to the kinds in
// observedResultItemTypes. A capturing run calls it after the filters, with no lock held. An
// override that does not call this base version gets no calls by kind.
void CCapturedResultReceiver::OnCapturedResultReceived(CCapturedResult* pResult) {
  if (pResult == nullptr) return;
  internal::ForEachSubResult(
      *pResult, observedResultItemTypes, [&](COriginalImageResultItem* item) { OnOriginalImageResultReceived(item); },
      [&](vtsl::CDecodedBarcodesResult* barcodes) { OnDecodedBarcodesReceived(barcodes); }, [] { return true; });
}

void CCapturedResultReceiver::OnOriginalImageResultReceived(COriginalImageResultItem*) {}
void CCapturedResultReceiver::OnDecodedBarcodesReceived(vtsl::CDecodedBarcodesResult*) {}
void CCapturedResultReceiver::OnRecognizedTextLinesReceived(vqln::CRecognizedTextLinesResult*) {}
void CCapturedResultReceiver::OnProcessedDocumentResultReceived(vfdl::CProcessedDocumentResult*) {}
void CCapturedResultReceiver::OnParsedResultsReceived(vsnt::CParsedResult*) {}

unsigned int CCapturedResultReceiver::GetObservedResultItemTypes() const { return observedResultItemTypes; }
// The pointer is the object's own buffer: it holds until the next SetName or the destructor.
const char* CCapturedResultReceiver::GetName() const { return name_; }
void CCapturedResultReceiver::SetName(const char* name) { Rename(&name_, name); }

// --- CCapturedResultFilter ------------------------------------------------------------------

CCapturedResultFilter::CCapturedResultFilter()
    : filteredResultItemTypes(kAllItemTypes), name_(nullptr), router_(nullptr) {
  LiveAddFromLibrary(Live::CapturedResultFilter, 1);
}

CCapturedResultFilter::~CCapturedResultFilter() {
  delete[] name_;
  LiveAddFromLibrary(Live::CapturedResultFilter, -1);
}

void CCapturedResultFilter::OnOriginalImageResultReceived(COriginalImageResultItem*) {}
// Runs on worker threads, possibly several at once, so an override must guard state it shares
// between images. Barcodes it takes out of the result are dropped from the captured result's items
// before receivers see it.
void CCapturedResultFilter::OnDecodedBarcodesReceived(vtsl::CDecodedBarcodesResult*) {}
void CCapturedResultFilter::OnRecognizedTextLinesReceived(vqln::CRecognizedTextLinesResult*) {}
void CCapturedResultFilter::OnProcessedDocumentResultReceived(vfdl::CProcessedDocumentResult*) {}
void CCapturedResultFilter::OnParsedResultsReceived(vsnt::CParsedResult*) {}
// StartCapturing calls this on its own thread before fetching starts, so a filter that remembers
// earlier images can reset here for each run.
void CCapturedResultFilter::ClearStatus() {}
// Keeps a borrowed pointer: the destructor leaves the router alone, and GetRouter returns null
// until this is called.
void CCapturedResultFilter::Init(COrvellaRouter* router) { router_ = router; }

// Asked again for each result delivered, so a changed mask takes effect from the next one.
unsigned int CCapturedResultFilter::GetFilteredResultItemTypes() const { return filteredResultItemTypes; }
const char* CCapturedResultFilter::GetName() const { return name_; }
void CCapturedResultFilter::SetName(const char* name) { Rename(&name_, name); }
COrvellaRouter* CCapturedResultFilter::GetRouter() const { return router_; }

// --- state listeners ------------------------------------------------------------------------

CCaptureStateListener::CCaptureStateListener() { LiveAddFromLibrary(Live::CaptureStateListener, 1); }
CCaptureStateListener::~CCaptureStateListener() { LiveAddFromLibrary(Live::CaptureStateListener, -1); }

CImageSourceStateListener::CImageSourceStateListener() { LiveAddFromLibrary(Live::ImageSourceStateListener, 1); }
CImageSourceStateListener::~CImageSourceStateListener() {
  LiveAddFromLibrary(Live::ImageSourceStateListener, -1);
}

}  // namespace orv
}  // namespace veltrane
