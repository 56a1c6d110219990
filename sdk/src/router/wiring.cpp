// A router's wiring: its input, receivers, filters and listeners, its
// managers, the listing and switching of its templates; and the static
// functions of the router class: texts handed to callers, model buffers
// and the thread setting.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "router_impl.h"
#include "templates.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

namespace {

// Keeps an object at most once: adding it again changes nothing and still returns EC_OK. The list
// holds the bare pointer and takes no ownership, so the object has to stay alive while it is
// listed.
template <class T>
int AddTo(std::mutex& mutex, std::vector<T*>& list, T* object) {
  if (object == nullptr) return EC_NULL_POINTER;
  std::lock_guard<std::mutex> lock(mutex);
  if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
  return EC_OK;
}

// An object that is not in the list also gives EC_OK; only null is refused. The order of the
// remaining objects is kept.
template <class T>
int RemoveFrom(std::mutex& mutex, std::vector<T*>& list, T* object) {
  if (object == nullptr) return EC_NULL_POINTER;
  std::lock_guard<std::mutex> lock(mutex);
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
  return EC_OK;
}

// Process-wide state of the static functions.
struct Statics {
  // Guards all the other fields, whichever static function reaches them.
  std::mutex mutex;
  // Ordered and compared by address, not by characters, so two equal texts are two entries.
  std::set<const char*> texts;  // handed to callers, not yet freed
  struct Model {
    std::vector<unsigned char> bytes;
    int maxInstances = 0;
  };
  // Two separate name spaces: the same name can stand in both with different bytes, and clearing
  // dlModels leaves models as it was.
  std::map<std::string, Model> models, dlModels;
  int intraOpNumThreads = 0;
};

// The first call creates the object, and the language makes that creation safe between threads.
// Callers still have to lock the mutex before touching the fields.
Statics& TheStatics() {
  static Statics* statics = new Statics;  // never destroyed: usable until the process ends
  return *statics;
}

// Shared by both append functions; dl picks the map. A name already present gets its bytes and
// maxInstances replaced. The copy is made before the lock is taken, so a large buffer does not
// hold up other static functions.
int AppendModel(bool dl, const char* name, const unsigned char* buffer, int length, int maxInstances) {
  if (name == nullptr || buffer == nullptr) return EC_NULL_POINTER;
  if (length < 1) return EC_PARAMETER_VALUE_INVALID;
  Statics::Model model;
  // Copied, so the caller may free its buffer as soon as the call returns.
  model.bytes.assign(buffer, buffer + length);
  model.maxInstances = maxInstances;
  Statics& s = TheStatics();
  std::lock_guard<std::mutex> lock(s.mutex);
  (dl ? s.dlModels : s.models)[name] = std::move(model);
  return EC_OK;
}

// Call with s.mutex held and keep holding it while using the result: the pointer leads into the
// map, and a clear or a replacement would change what it points to. The null test comes first
// because a std::string key cannot be built from null.
const Statics::Model* FindModel(Statics& s, const char* name, bool dl) {
  if (name == nullptr) return nullptr;
  const auto& models = dl ? s.dlModels : s.models;
  auto it = models.find(name);
  return it == models.end() ? nullptr : &it->second;
}

}  // namespace

// --- input and callbacks -----------------------------------------------------------------

int COrvellaRouter::SetInput(basic_structures::CImageSourceAdapter* adapter) {
  // The state test and the write share one lock. Capturing runs with the mutex already held, so it
  // must not lock it again.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->Capturing()) return EC_CALL_REJECTED_WHEN_CAPTURING;
  impl_->input = adapter;
  return EC_OK;
}

basic_structures::CImageSourceAdapter* COrvellaRouter::GetInput() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->input;
}

int COrvellaRouter::AddImageSourceStateListener(CImageSourceStateListener* listener) {
  return AddTo(impl_->mutex, impl_->imageSourceStateListeners, listener);
}
int COrvellaRouter::RemoveImageSourceStateListener(CImageSourceStateListener* listener) {
  return RemoveFrom(impl_->mutex, impl_->imageSourceStateListeners, listener);
}
int COrvellaRouter::AddResultReceiver(CCapturedResultReceiver* receiver) {
  return AddTo(impl_->mutex, impl_->receivers, receiver);
}
int COrvellaRouter::RemoveResultReceiver(CCapturedResultReceiver* receiver) {
  return RemoveFrom(impl_->mutex, impl_->receivers, receiver);
}
// The filter is already in the list when Init runs. Adding a listed filter again also yields
// EC_OK, so Init is then called once more.
int COrvellaRouter::AddResultFilter(CCapturedResultFilter* filter) {
  const int code = AddTo(impl_->mutex, impl_->filters, filter);
  if (code == EC_OK) filter->Init(this);  // no lock held: Init may call back
  return code;
}
int COrvellaRouter::RemoveResultFilter(CCapturedResultFilter* filter) {
  return RemoveFrom(impl_->mutex, impl_->filters, filter);
}
int COrvellaRouter::AddCaptureStateListener(CCaptureStateListener* listener) {
  return AddTo(impl_->mutex, impl_->captureStateListeners, listener);
}
int COrvellaRouter::RemoveCaptureStateListener(CCaptureStateListener* listener) {
  return RemoveFrom(impl_->mutex, impl_->captureStateListeners, listener);
}

// Points at a member of the router's own data: the caller must not delete it or use it after the
// router is gone.
CIntermediateResultManager* COrvellaRouter::GetIntermediateResultManager() { return &impl_->intermediateResults; }

CBufferedItemsManager* COrvellaRouter::GetBufferedItemsManager() { return &impl_->bufferedItems; }

// --- templates ---------------------------------------------------------------------------

int COrvellaRouter::GetParameterTemplateCount() const { return static_cast<int>(impl_->TemplateNames().size()); }

// On success the buffer holds the name, with a terminator only if there is room for it. For the
// name "abc", length 4 gives "abc" plus the terminator, length 3 gives just the three characters
// and still EC_OK, and length 2 gives "ab" and EC_PARAMETER_VALUE_INVALID. A bad index puts a
// message in the same buffer, so check the code before reading it as a name.
int COrvellaRouter::GetParameterTemplateName(int index, char* nameBuffer, int nameBufferLen) const {
  if (nameBuffer == nullptr || nameBufferLen < 1) return EC_NULL_POINTER;
  const std::vector<std::string> names = impl_->TemplateNames();
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // number.
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) {
    internal::WriteMessage(nameBuffer, nameBufferLen,
                           "The template index " + std::to_string(index) + " is out of range: the router has " +
                               std::to_string(names.size()) + " templates.");
    return EC_INDEX_INVALID;
  }
  const std::string& name = names[static_cast<std::size_t>(index)];
  const std::size_t room = static_cast<std::size_t>(nameBufferLen);
  std::memcpy(nameBuffer, name.data(), std::min(name.size(), room));
  if (name.size() < room) nameBuffer[name.size()] = '\0';
  return name.size() <= room ? EC_OK : EC_PARAMETER_VALUE_INVALID;
}

// Resolves the name first and changes the router only if that worked, so a failed switch leaves
// the current template in place. A message is written on both paths.
int COrvellaRouter::SwitchCapturingTemplate(const char* templateName, char* errorMsgBuffer, int errorMsgBufferLen) {
  std::string message;
  internal::CaptureTemplate t;
  int code = templateName == nullptr ? EC_NULL_POINTER : impl_->Resolve(templateName, &t, &message);
  if (templateName == nullptr) message = "The template name is null.";
  if (code == EC_OK) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Stores the name that Resolve put in t, not the argument.
    impl_->capturingTemplate = t.name;
    message = "Successful.";
  }
  internal::WriteMessage(errorMsgBuffer, errorMsgBufferLen, message);
  return code;
}

// --- static functions --------------------------------------------------------------------

char* internal::NewCallerText(const std::string& text) {
  // One extra byte for the terminator, which c_str supplies to the copy below.
  char* content = new char[text.size() + 1];
  std::memcpy(content, text.c_str(), text.size() + 1);
  Statics& s = TheStatics();
  // The insert can throw when memory runs out. Nobody else knows the address yet, so it is freed
  // here before the exception goes on.
  try {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.texts.insert(content);
  } catch (...) {
    delete[] content;
    throw;
  }
  return content;
}

// Frees only addresses that NewCallerText recorded. Since erase runs under the lock, two threads
// passing the same pointer cannot both get to the delete.
void COrvellaRouter::FreeString(char* content) {
  if (content == nullptr) return;
  Statics& s = TheStatics();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.texts.erase(content) == 0) return;  // not ours, or freed before
  }
  // Comes after the erase on purpose: were the memory freed first, a new text could get the same
  // address while the old entry was still there, and the erase would then drop the new text's
  // record.
  delete[] content;
}

int COrvellaRouter::AppendModelBuffer(const char* modelName, const unsigned char* modelBuffer, int modelBufferLength,
                                      int maxModelInstances) {
  return AppendModel(false, modelName, modelBuffer, modelBufferLength, maxModelInstances);
}

int COrvellaRouter::AppendDLModelBuffer(const char* modelName, const unsigned char* modelBuffer,
                                        int modelBufferLength, int maxModelInstances) {
  return AppendModel(true, modelName, modelBuffer, modelBufferLength, maxModelInstances);
}

// Copies already given out by ModelBuffer are not affected.
void COrvellaRouter::ClearDLModelBuffers() {
  Statics& s = TheStatics();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.dlModels.clear();
}

// Stores the number as given, without a range check; IntraOpNumThreads reads it back.
void COrvellaRouter::SetGlobalIntraOpNumThreads(int intraOpNumThreads) {
  Statics& s = TheStatics();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.intraOpNumThreads = intraOpNumThreads;
}

// Copies the bytes out while the lock is held, so the result stays valid if the model is later
// replaced or cleared. When the name is unknown or null it returns false and leaves both outputs
// untouched.
bool RouterInternals::ModelBuffer(const char* name, bool dl, std::vector<unsigned char>* bytes,
                                  int* maxInstances) {
  Statics& s = TheStatics();
  std::lock_guard<std::mutex> lock(s.mutex);
  const Statics::Model* m = FindModel(s, name, dl);
  if (m == nullptr) return false;
  *bytes = m->bytes;
  *maxInstances = m->maxInstances;
  return true;
}

std::vector<CIntermediateResultReceiver*> RouterInternals::IntermediateResultReceivers(COrvellaRouter& router) {
  return router.impl_->intermediateResults.Receivers();
}

// Gives 0 until SetGlobalIntraOpNumThreads has been called.
int RouterInternals::IntraOpNumThreads() {
  Statics& s = TheStatics();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.intraOpNumThreads;
}

}  // namespace orv
}  // namespace veltrane
