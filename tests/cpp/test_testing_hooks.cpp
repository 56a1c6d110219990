// The test library's entry points (build/testlib/libveltrane_sdk_testing.so),
// loaded at run time the way the Python tests load it.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <thread>

#include "veltrane/basic_structures.h"

using veltrane::basic_structures::CContour;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageTag;
using veltrane::basic_structures::CPoint;
using veltrane::basic_structures::CRect;
using veltrane::basic_structures::CVideoFrameTag;

namespace {

// Function pointers found by name in the loaded library. They may be called only while error is
// empty; otherwise some or all of them are null.
struct Hooks {
  // Takes a class name and gives its live count, or -1 for an unknown, empty or null name.
  long (*liveObjects)(const char*) = nullptr;
  long (*contourFreeCalls)() = nullptr;
  // Tags cross this interface as void pointers, which lose their type, so callers convert a
  // derived tag to CImageTag first.
  int (*tagTypeOnThread)(const void*) = nullptr;
  void* (*tagCloneOnThread)(const void*) = nullptr;
  void (*deleteTag)(void*) = nullptr;
  int (*imageTagTypeOnThread)(const void*) = nullptr;
  int (*imageSetTagOnThread)(void*, const void*) = nullptr;
  std::string error;
};

// F is deduced from the field, so the cast follows the signature declared in Hooks. Missing names
// are appended, so one message lists them all.
template <typename F>
void Bind(void* lib, const char* name, F& fn, std::string& error) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (fn == nullptr) error += std::string(" missing ") + name;
}

// The library sits in <build>/testlib; this test binary in <build>.
const Hooks& LoadHooks() {
  // Initialised once, on first use, and shared by the tests. The library is never closed, which
  // keeps the pointers valid.
  static const Hooks hooks = [] {
    Hooks h;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
      h.error = "cannot read /proc/self/exe";
      return h;
    }
    // readlink writes no terminating null, so the length has to come from its return value.
    std::string path(exe, static_cast<std::size_t>(n));
    // A binary at /b/tests gives /b/testlib/libveltrane_sdk_testing.so, whatever the working
    // directory.
    path = path.substr(0, path.rfind('/')) + "/testlib/libveltrane_sdk_testing.so";
    // RTLD_NOW makes unresolved symbols fail here, where dlerror can explain them, and not at a
    // later call.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      h.error = path + ": " + dlerror();
      return h;
    }
    Bind(lib, "veltrane_live_objects", h.liveObjects, h.error);
    Bind(lib, "veltrane_contour_free_calls", h.contourFreeCalls, h.error);
    Bind(lib, "veltrane_tag_type_on_thread", h.tagTypeOnThread, h.error);
    Bind(lib, "veltrane_tag_clone_on_thread", h.tagCloneOnThread, h.error);
    Bind(lib, "veltrane_delete_tag", h.deleteTag, h.error);
    Bind(lib, "veltrane_image_tag_type_on_thread", h.imageTagTypeOnThread, h.error);
    Bind(lib, "veltrane_image_set_tag_on_thread", h.imageSetTagOnThread, h.error);
    return h;
  }();
  return hooks;
}

// Declares h in the test's own scope. GTEST_SKIP returns from the enclosing function, so this
// belongs in the test body, not in a helper.
#define REQUIRE_HOOKS(h)                                  \
  const Hooks& h = LoadHooks();                           \
  if (!h.error.empty()) GTEST_SKIP() << h.error;

// Records the thread its virtual functions run on.
class ThreadTag : public CImageTag {
 public:
  explicit ThreadTag(int type) : type_(type) {}
  ImageTagType GetType() const override {
    lastThread = std::this_thread::get_id();
    return static_cast<ImageTagType>(type_);
  }
  CImageTag* Clone() const override {
    lastThread = std::this_thread::get_id();
    return new ThreadTag(type_);
  }
  // Mutable because the const virtuals write it. A default id means no thread, so resetting it
  // shows whether a later call reached this object.
  mutable std::thread::id lastThread;

 private:
  int type_;
};

}  // namespace

TEST(TagHooksLiveCounters, ReadTheCoreLibraryCounters) {
  REQUIRE_HOOKS(h);
  // Counts are compared with a starting value, since other objects may be alive already.
  const long rects = h.liveObjects("CRect");
  const long tags = h.liveObjects("CImageTag");
  {
    CRect r;
    // A derived tag is counted under its base class name.
    CFileImageTag tag("p", 0, 1);
    EXPECT_EQ(h.liveObjects("CRect"), rects + 1);
    EXPECT_EQ(h.liveObjects("CImageTag"), tags + 1);
  }
  EXPECT_EQ(h.liveObjects("CRect"), rects);
  EXPECT_EQ(h.liveObjects("CImageTag"), tags);
  EXPECT_EQ(h.liveObjects("CNoSuchClass"), -1);
  EXPECT_EQ(h.liveObjects(""), -1);
  EXPECT_EQ(h.liveObjects(nullptr), -1);

  const long calls = h.contourFreeCalls();
  {
    CContour c;
    // The contour is given the function that frees its points; it must run exactly once by the end
    // of the scope.
    c.SetPoints(1, new CPoint[1], [](const CPoint* p) { delete[] p; });
  }
  EXPECT_EQ(h.contourFreeCalls(), calls + 1);
}

TEST(TagHooksThreads, TagVirtualsRunOnANewThread) {
  REQUIRE_HOOKS(h);
  ThreadTag tag(7);
  EXPECT_EQ(h.tagTypeOnThread(&tag), 7);
  EXPECT_NE(tag.lastThread, std::this_thread::get_id());
  // The default id also differs from this thread's, so the check above would pass even if GetType
  // had never run.
  EXPECT_NE(tag.lastThread, std::thread::id());

  tag.lastThread = std::thread::id();
  void* clone = h.tagCloneOnThread(&tag);
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(tag.lastThread, std::this_thread::get_id());
  EXPECT_NE(tag.lastThread, std::thread::id());
  EXPECT_EQ(static_cast<CImageTag*>(clone)->GetType(), 7);
  // The caller owns the clone. Counting just before the delete shows that exactly one tag goes
  // away.
  const long tags = h.liveObjects("CImageTag");
  h.deleteTag(clone);
  EXPECT_EQ(h.liveObjects("CImageTag"), tags - 1);

  const CRect crop;
  const CVideoFrameTag video(VFQ_LOW, true, &crop, 4, 4);
  EXPECT_EQ(h.tagTypeOnThread(static_cast<const CImageTag*>(&video)), ITT_VIDEO_FRAME);

  EXPECT_EQ(h.tagTypeOnThread(nullptr), -1);
  EXPECT_EQ(h.tagCloneOnThread(nullptr), nullptr);
  // Passes by simply returning: deleting null must do nothing.
  h.deleteTag(nullptr);
}

TEST(TagHooksThreads, ImageTagReadAndReplacedOnANewThread) {
  REQUIRE_HOOKS(h);
  const long tags = h.liveObjects("CImageTag");
  {
    CImageData image;
    EXPECT_EQ(h.imageTagTypeOnThread(&image), -1);  // no tag

    ThreadTag tag(1);
    EXPECT_EQ(h.imageSetTagOnThread(&image, &tag), 0);
    EXPECT_NE(tag.lastThread, std::this_thread::get_id());  // cloned there
    ASSERT_NE(image.GetImageTag(), nullptr);
    // The image holds its own copy, so the caller's tag stays with the caller.
    EXPECT_NE(image.GetImageTag(), &tag);

    tag.lastThread = std::thread::id();
    EXPECT_EQ(h.imageTagTypeOnThread(&image), 1);
    // GetType ran on the image's clone, not on the original.
    EXPECT_EQ(tag.lastThread, std::thread::id());

    const CFileImageTag file("f.bmp", 0, 1);
    EXPECT_EQ(h.imageSetTagOnThread(&image, static_cast<const CImageTag*>(&file)), 0);
    EXPECT_EQ(h.imageTagTypeOnThread(&image), ITT_FILE_IMAGE);
    // A null tag is a valid request that clears the image's tag, unlike a null image, which gives
    // -1 below.
    EXPECT_EQ(h.imageSetTagOnThread(&image, nullptr), 0);
    EXPECT_EQ(image.GetImageTag(), nullptr);
    // A higher count would mean that a clone outlived being replaced or cleared.
    EXPECT_EQ(h.liveObjects("CImageTag"), tags + 2);  // tag and file only
  }
  EXPECT_EQ(h.liveObjects("CImageTag"), tags);
  EXPECT_EQ(h.imageTagTypeOnThread(nullptr), -1);
  EXPECT_EQ(h.imageSetTagOnThread(nullptr, nullptr), -1);
}
