// A router's wiring: registration of its input and callbacks, the listing
// and switching of its templates, its two managers, and the static
// functions (texts handed to callers, model buffers, the thread setting).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../sdk/src/router/router_internal.h"
#include "continuous_support.h"

using continuous_support::BufferSource;
using continuous_support::ListSource;
using continuous_support::Recorder;
using continuous_support::SourceLog;
using continuous_support::StateLog;
using continuous_support::WaitUntil;
using continuous_support::Watchdog;
using veltrane::basic_structures::CImageData;
using veltrane::orv::CCapturedResultFilter;
using veltrane::orv::CIntermediateResultReceiver;
using veltrane::orv::COrvellaRouter;
using veltrane::orv::CPresetTemplate;
using veltrane::orv::RouterInternals;

namespace {

// The router is made after the base fixture's SetUp and destroyed before its TearDown, so the
// base's own steps run at both ends with no router of this fixture alive.
class WiringTest : public capture_support::LiveObjectsTest {
 protected:
  void SetUp() override {
    LiveObjectsTest::SetUp();
    router = std::make_unique<COrvellaRouter>();
  }
  void TearDown() override {
    // Members outlive TearDown, so without this reset the router would still exist while the base
    // fixture tears down.
    router.reset();
    LiveObjectsTest::TearDown();
  }

  // The status and buffer text of GetParameterTemplateName.
  std::pair<int, std::string> NameAt(int index, int length = 1024) {
    // The four bytes beyond length are slack, and the '#' fill means a NUL is found only where the
    // router wrote one. strnlen stops at length because a name that fills the buffer exactly has
    // no NUL.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 4, '#');
    const int code = router->GetParameterTemplateName(index, buffer.data(), length);
    return {code, std::string(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(length)))};
  }

  // The codes are dropped: if a call failed, its message text would appear in the list and break
  // the comparison with the expected names.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < router->GetParameterTemplateCount(); ++i) names.push_back(NameAt(i).second);
    return names;
  }

  // Built with the fixture and destroyed after TearDown, so its 60 seconds span the whole test,
  // including the waits on captures.
  Watchdog watchdog_{std::chrono::seconds(60)};
  std::unique_ptr<COrvellaRouter> router;
};

// Overrides nothing. It is registered while the receiver still gets its result, so a filter with
// the base class's behaviour must let results through.
class PlainFilter : public CCapturedResultFilter {};

// --- registration ----------------------------------------------------------------------

TEST_F(WiringTest, RegistrationCodes) {
  Recorder receiver;
  PlainFilter filter;
  StateLog states;
  SourceLog sources;
  // One row for each kind of callback. The two flags choose between adding and removing, and
  // between null and the real object, so one loop can check four pairs of methods that take
  // different types.
  struct List {
    const char* name;
    std::function<int(bool add, bool null)> call;
  };
  const List lists[] = {
      {"receivers",
       [&](bool add, bool null) {
         auto* r = null ? nullptr : &receiver;
         return add ? router->AddResultReceiver(r) : router->RemoveResultReceiver(r);
       }},
      {"filters",
       [&](bool add, bool null) {
         auto* f = null ? nullptr : &filter;
         return add ? router->AddResultFilter(f) : router->RemoveResultFilter(f);
       }},
      {"capture-state listeners",
       [&](bool add, bool null) {
         auto* l = null ? nullptr : &states;
         return add ? router->AddCaptureStateListener(l) : router->RemoveCaptureStateListener(l);
       }},
      {"image-source-state listeners",
       [&](bool add, bool null) {
         auto* l = null ? nullptr : &sources;
         return add ? router->AddImageSourceStateListener(l) : router->RemoveImageSourceStateListener(l);
       }},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.name);
    // The order counts: the real object is removed before it was ever added, and the two additions
    // come last so that all four objects are registered when the capture below starts.
    EXPECT_EQ(l.call(true, true), EC_NULL_POINTER);
    EXPECT_EQ(l.call(false, true), EC_NULL_POINTER);
    EXPECT_EQ(l.call(false, false), EC_OK) << "removing one never added";
    EXPECT_EQ(l.call(true, false), EC_OK);
    EXPECT_EQ(l.call(true, false), EC_OK) << "adding one twice";
  }
  EXPECT_EQ(router->GetInput(), nullptr);
  BufferSource source;
  EXPECT_EQ(router->SetInput(&source), EC_OK);
  EXPECT_EQ(router->GetInput(), &source);

  // Each is called once per event though added twice, and not at all once
  // removed.
  auto image = continuous_support::TaggedImage("qr.png", 0);
  source.Add(image.get());
  // A closed source lets the capture end by itself once its one image is used up. The start with
  // true then returns after that end, so the counts can be read at once without WaitUntil.
  source.open = false;
  ASSERT_EQ(router->StartCapturing("", true), EC_OK);
  EXPECT_EQ(receiver.count.load(), 1);
  // One start and one stop. A listener kept twice would have recorded four states here.
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
  EXPECT_EQ(sources.States(), std::vector<int>({ISS_EXHAUSTED}));
  // A single removal must undo the double addition, which holds because the second addition made
  // no second entry.
  for (const List& l : lists) EXPECT_EQ(l.call(false, false), EC_OK);
  // The first image has been consumed. Without a new one the second capture would have no result
  // to deliver, and the unchanged receiver count would prove nothing.
  source.Add(image.get());
  ASSERT_EQ(router->StartCapturing("", true), EC_OK);
  // The logs are never cleared, so these are totals over both captures: still 1 and 2 means that
  // the second one reached none of the removed objects.
  EXPECT_EQ(receiver.count.load(), 1);
  EXPECT_EQ(states.States().size(), 2u);
  // Null is accepted here and detaches the source, unlike the null receivers, filters and
  // listeners, which are refused.
  EXPECT_EQ(router->SetInput(nullptr), EC_OK);
  EXPECT_EQ(router->GetInput(), nullptr);
}

// --- templates ---------------------------------------------------------------------------

TEST_F(WiringTest, ListsThePresetsThenTheTemplatesGivenUnderOtherNames) {
  const std::vector<std::string>& presets = capture_support::PresetNames();
  EXPECT_EQ(Names(), presets);
  char message[256];
  // "Zed" is given before "Alpha" but listed after it, so the router's own templates come out
  // sorted and not in the order of the text. With 14 presets and "Default" replaced in place, 16
  // names are expected.
  ASSERT_EQ(router->InitSettings(R"({"templates": [{"name": "Zed"}, {"name": "Default"}, {"name": "Alpha"}]})",
                                 message, sizeof message),
            EC_OK)
      << message;
  std::vector<std::string> expected = presets;
  expected.insert(expected.end(), {"Alpha", "Zed"});
  EXPECT_EQ(Names(), expected) << "a template replacing a preset is listed once, in the preset's place";
  // A reset drops "Alpha" and "Zed" as well as the replacement of "Default".
  ASSERT_EQ(router->ResetSettings(), EC_OK);
  EXPECT_EQ(Names(), presets);
}

TEST_F(WiringTest, TemplateNamesAndTheirBuffers) {
  // The length is the capacity told to the router, which is four bytes less than the real buffer.
  // The text is what the buffer holds up to the first NUL or up to that length.
  struct Case {
    int index;
    int length;
    int code;
    std::string text;
  };
  const std::string last = "NormalizeDocument_Default";
  // "Default" has 7 characters: it fits 8 with its NUL and 7 without one, while 3 gives the cut
  // "Def" and an error code. Messages are cut differently: of 9 bytes, "The temp" takes 8 and the
  // last is the NUL, and the code stays that of the bad index.
  const Case cases[] = {
      {0, 1024, EC_OK, "Default"},
      {0, 8, EC_OK, "Default"},
      {0, 7, EC_OK, "Default"},  // fills the buffer, no NUL
      {0, 3, EC_PARAMETER_VALUE_INVALID, "Def"},
      {13, 1024, EC_OK, last},
      {14, 1024, EC_INDEX_INVALID, "The template index 14 is out of range: the router has 14 templates."},
      {-1, 1024, EC_INDEX_INVALID, "The template index -1 is out of range: the router has 14 templates."},
      {-1, 9, EC_INDEX_INVALID, "The temp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << ", " << c.length);
    std::vector<char> buffer(static_cast<std::size_t>(c.length) + 4, '#');
    EXPECT_EQ(router->GetParameterTemplateName(c.index, buffer.data(), c.length), c.code);
    EXPECT_EQ(std::string(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(c.length))), c.text);
    for (std::size_t i = static_cast<std::size_t>(c.length); i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], '#') << "written past the buffer";
  }
  EXPECT_EQ(router->GetParameterTemplateName(0, nullptr, 1024), EC_NULL_POINTER);
  // A length of 0 gets the same code as a null buffer, and even the one byte that exists must stay
  // as it was.
  char one[1] = {'#'};
  EXPECT_EQ(router->GetParameterTemplateName(0, one, 0), EC_NULL_POINTER);
  EXPECT_EQ(one[0], '#');
}

TEST_F(WiringTest, SwitchingTheCapturingTemplate) {
  struct Case {
    const char* name;
    int code;
    const char* message;
  };
  // The message is written on success and on failure alike, even when the name itself is null.
  const Case cases[] = {
      {CPresetTemplate::PT_READ_BARCODES, EC_OK, "Successful."},
      {"", EC_OK, "Successful."},  // the default template
      {"Nope", EC_TEMPLATE_NAME_INVALID, "The template \"Nope\" does not exist."},
      {CPresetTemplate::PT_NORMALIZE_DOCUMENT, EC_MODULE_NOT_FOUND,
       "The stand-in SDK has no document normalization engine."},
      {nullptr, EC_NULL_POINTER, "The template name is null."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "null" : c.name);
    // Zeroed for each row, so a call that wrote no message would compare as an empty text and
    // fail.
    char message[1024] = {};
    EXPECT_EQ(router->SwitchCapturingTemplate(c.name, message, sizeof message), c.code);
    EXPECT_STREQ(message, c.message);
  }

  // While capturing, the images captured after a switch use the new
  // template: here one that reads only Code 128.
  SimplifiedOrvellaSettings s;
  // The whole record is fetched first, so that UpdateSettings changes the formats and leaves the
  // other values of the template as they were.
  ASSERT_EQ(router->GetSimplifiedSettings(CPresetTemplate::PT_READ_BARCODES, &s), EC_OK);
  s.barcodeSettings.barcodeFormatIds = BF_CODE_128;
  ASSERT_EQ(router->UpdateSettings(CPresetTemplate::PT_READ_BARCODES, &s), EC_OK);
  BufferSource source;
  Recorder recorder;
  ASSERT_EQ(router->SetInput(&source), EC_OK);
  ASSERT_EQ(router->AddResultReceiver(&recorder), EC_OK);
  // Started without waiting and with the source left open, so the capture keeps running and takes
  // images as they are added.
  ASSERT_EQ(router->StartCapturing(CPresetTemplate::PT_DEFAULT), EC_OK);
  auto qr = continuous_support::TaggedImage("qr.png", 0);
  source.Add(qr.get());
  // The first result must be in before the switch. Otherwise the first image might be captured
  // with the new template and the two results could not be told apart.
  ASSERT_TRUE(WaitUntil([&] { return recorder.count == 1; }));
  ASSERT_EQ(router->SwitchCapturingTemplate(CPresetTemplate::PT_READ_BARCODES), EC_OK);
  auto again = continuous_support::TaggedImage("qr.png", 1);
  source.Add(again.get());
  ASSERT_TRUE(WaitUntil([&] { return recorder.count == 2; }));
  router->StopCapturing(true, true);
  // Results are recorded on capture threads, hence the lock around the recorder's list.
  std::lock_guard<std::mutex> lock(recorder.mutex);
  EXPECT_EQ(recorder.symbols[0], capture_support::Expected("qr.png"));
  // The second image is the same QR code, but the template now reads only Code 128. A result still
  // arrives, since the count reached 2, and it holds no symbols.
  EXPECT_TRUE(recorder.symbols[1].empty()) << "the switch was not followed";
}

// --- managers ------------------------------------------------------------------------------

TEST_F(WiringTest, TheIntermediateResultManagerKeepsItsReceiversByPointer) {
  veltrane::orv::CIntermediateResultManager* manager = router->GetIntermediateResultManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager, router->GetIntermediateResultManager()) << "the router's own, every time";
  // The receiver class is known here by name only: the manager keeps the
  // pointers it is given.
  int a = 0, b = 0;
  // The addresses of two ints serve as distinct pointers. Nothing may call through them, so this
  // test starts no capture while they are registered.
  auto* first = reinterpret_cast<CIntermediateResultReceiver*>(&a);
  auto* second = reinterpret_cast<CIntermediateResultReceiver*>(&b);
  EXPECT_EQ(manager->AddResultReceiver(nullptr), EC_NULL_POINTER);
  EXPECT_EQ(manager->RemoveResultReceiver(nullptr), EC_NULL_POINTER);
  EXPECT_EQ(manager->AddResultReceiver(first), EC_OK);
  EXPECT_EQ(manager->AddResultReceiver(second), EC_OK);
  // Adding the first again neither repeats it nor moves it behind the second, as the list below
  // shows.
  EXPECT_EQ(manager->AddResultReceiver(first), EC_OK);
  using List = std::vector<CIntermediateResultReceiver*>;
  EXPECT_EQ(RouterInternals::IntermediateResultReceivers(*router), List({first, second}));
  EXPECT_EQ(manager->RemoveResultReceiver(first), EC_OK);
  // Removing a pointer that is already gone succeeds and leaves the second in place.
  EXPECT_EQ(manager->RemoveResultReceiver(first), EC_OK);
  EXPECT_EQ(RouterInternals::IntermediateResultReceivers(*router), List({second}));
}

TEST_F(WiringTest, OriginalImagesOfTheLatestCapturesByHashId) {
  veltrane::orv::CIntermediateResultManager* manager = router->GetIntermediateResultManager();
  // A null id and an unknown id both give a null image.
  EXPECT_EQ(manager->GetOriginalImage(nullptr), nullptr);
  EXPECT_EQ(manager->GetOriginalImage("0123"), nullptr);
  // 20 different images (one barcode image with a growing white margin);
  // the 16 latest are kept.
  constexpr int kImages = 20;
  std::vector<std::unique_ptr<CImageData>> images;
  const std::unique_ptr<CImageData> qr = capture_support::LoadImage("qr.png", 1);
  // Image i is i pixels wider than the barcode image, so its width alone identifies it later:
  // width minus the barcode's width is its index.
  for (int i = 0; i < kImages; ++i) {
    const int w = qr->GetWidth() + i, h = qr->GetHeight();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h, 255);
    // Copied row by row because the source rows are a stride apart and the new ones w bytes. The i
    // bytes left at the end of a row keep the white 255.
    for (int y = 0; y < h; ++y)
      std::memcpy(&pixels[static_cast<std::size_t>(y) * w], qr->GetBytes() + static_cast<std::size_t>(y) * qr->GetStride(),
                  static_cast<std::size_t>(qr->GetWidth()));
    images.push_back(std::make_unique<CImageData>(pixels.size(), pixels.data(), w, h, w, IPF_GRAYSCALED));
  }
  // Notes the hash id of each result under the width of its image. The lock is needed because the
  // callback may run on several workers at once.
  class Hashes : public veltrane::orv::CCapturedResultReceiver {
   public:
    void OnCapturedResultReceived(veltrane::orv::CCapturedResult* r) override {
      std::lock_guard<std::mutex> lock(mutex);
      // The cast has no type check: it relies on the default template putting out the original
      // image, and on that being item 0.
      const auto* item = r->GetItem(0);
      const int width = static_cast<const veltrane::basic_structures::COriginalImageResultItem*>(item)
                            ->GetImageData()
                            ->GetWidth();
      byWidth[width] = r->GetOriginalImageHashId();
    }
    std::mutex mutex;
    std::map<int, std::string> byWidth;
  } hashes;
  BufferSource source;
  for (const auto& image : images) source.Add(image.get());
  source.open = false;
  ASSERT_EQ(router->SetInput(&source), EC_OK);
  ASSERT_EQ(router->AddResultReceiver(&hashes), EC_OK);
  ASSERT_EQ(router->StartCapturing("", true), EC_OK);
  // The widths are all different, so 20 entries mean that each image gave a result.
  ASSERT_EQ(hashes.byWidth.size(), static_cast<std::size_t>(kImages));
  // The workers finish in any order: whichever 16 were captured last are
  // kept, each with its own pixels.
  int kept = 0;
  for (const auto& [width, hash] : hashes.byWidth) {
    // Null means that the image was pushed out by later ones, which must happen to 4 of the 20.
    CImageData* image = manager->GetOriginalImage(hash.c_str());
    if (image == nullptr) continue;
    ++kept;
    EXPECT_EQ(image->GetWidth(), width);
    const CImageData& original = *images[static_cast<std::size_t>(width - qr->GetWidth())];
    // An assertion, because memcmp below reads the original's length from both buffers.
    ASSERT_EQ(image->GetBytesLength(), original.GetBytesLength());
    EXPECT_EQ(std::memcmp(image->GetBytes(), original.GetBytes(), original.GetBytesLength()), 0);
  }
  EXPECT_EQ(kept, 16);
}

TEST_F(WiringTest, TheBufferedItemsManagerKeepsItsMaximum) {
  veltrane::orv::CBufferedItemsManager* manager = router->GetBufferedItemsManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager, router->GetBufferedItemsManager());
  EXPECT_EQ(manager->GetMaxBufferedItems(), 10);
  // A negative maximum is stored as 0, while 0 itself and the largest int are kept as given.
  for (const auto& [set, kept] : std::vector<std::pair<int, int>>{{25, 25}, {0, 0}, {-1, 0}, {2147483647, 2147483647}}) {
    manager->SetMaxBufferedItems(set);
    EXPECT_EQ(manager->GetMaxBufferedItems(), kept) << set;
  }
  EXPECT_EQ(manager->GetBufferedCharacterItemSet(), nullptr);
  // Made while the first router's maximum stands at 2147483647, so a value shared between routers
  // would show here.
  COrvellaRouter other;
  EXPECT_EQ(other.GetBufferedItemsManager()->GetMaxBufferedItems(), 10) << "each router has its own";
}

// --- static functions ----------------------------------------------------------------------

TEST_F(WiringTest, FreeStringFreesOnlyTheTextsItHandedOut) {
  char* text = router->OutputSettings(CPresetTemplate::PT_DEFAULT);
  ASSERT_NE(text, nullptr);
  char* other = router->OutputSettings("*");
  ASSERT_NE(other, nullptr);
  // None of these is a text the router handed out: each is left alone (a
  // sanitizer build would see a wrong free).
  char onStack[16] = "not the SDK's";
  char* onHeap = new char[8]();
  char* fromMalloc = static_cast<char*>(std::malloc(8));
  // text + 1 lies inside a text the router did hand out, so only the exact start address may count
  // as a match.
  for (char* foreign : {onStack, onHeap, fromMalloc, text + 1, static_cast<char*>(nullptr)})
    COrvellaRouter::FreeString(foreign);
  EXPECT_STREQ(onStack, "not the SDK's");
  delete[] onHeap;
  std::free(fromMalloc);
  EXPECT_EQ(text[0], '{') << "the router's text is still there";
  COrvellaRouter::FreeString(text);
  // No text is put out between these two calls: a new one could get the same address and would
  // then be freed in its place.
  COrvellaRouter::FreeString(text);  // freed already: ignored
  COrvellaRouter::FreeString(other);
}

TEST_F(WiringTest, ModelBuffersAreCopiedByName) {
  // The buffer flag says whether a real pointer or null is passed, and each row goes through both
  // append functions.
  struct Refused {
    const char* name;
    bool buffer;
    int length;
    int code;
  };
  const Refused refused[] = {{nullptr, true, 4, EC_NULL_POINTER},
                             {"m", false, 4, EC_NULL_POINTER},
                             {"m", true, 0, EC_PARAMETER_VALUE_INVALID},
                             {"m", true, -5, EC_PARAMETER_VALUE_INVALID}};
  unsigned char bytes[4] = {1, 2, 3, 4};
  for (const Refused& r : refused)
    for (bool dl : {false, true}) {
      const unsigned char* b = r.buffer ? bytes : nullptr;
      EXPECT_EQ(dl ? COrvellaRouter::AppendDLModelBuffer(r.name, b, r.length, 1)
                   : COrvellaRouter::AppendModelBuffer(r.name, b, r.length, 1),
                r.code);
    }
  std::vector<unsigned char> kept;
  int instances = 0;
  // "m" was used only in refused calls, so none of them may have stored anything.
  EXPECT_FALSE(RouterInternals::ModelBuffer("m", false, &kept, &instances));

  // The same name goes into both stores with different lengths and instance counts, so a mix-up
  // between them would show in the bytes or in the number.
  ASSERT_EQ(COrvellaRouter::AppendModelBuffer("wiring-model", bytes, 4, 2), EC_OK);
  ASSERT_EQ(COrvellaRouter::AppendDLModelBuffer("wiring-model", bytes, 3, 5), EC_OK);
  bytes[0] = 99;  // the caller's buffer changes afterwards
  ASSERT_TRUE(RouterInternals::ModelBuffer("wiring-model", false, &kept, &instances));
  EXPECT_EQ(kept, std::vector<unsigned char>({1, 2, 3, 4}));
  EXPECT_EQ(instances, 2);
  ASSERT_TRUE(RouterInternals::ModelBuffer("wiring-model", true, &kept, &instances));
  EXPECT_EQ(kept, std::vector<unsigned char>({1, 2, 3}));
  EXPECT_EQ(instances, 5);

  // This append reads the changed bytes, so {99, 2} with a length of 2 shows that the old four
  // bytes are replaced and not merely overwritten at the front.
  ASSERT_EQ(COrvellaRouter::AppendModelBuffer("wiring-model", bytes, 2, 7), EC_OK);  // replaces
  ASSERT_TRUE(RouterInternals::ModelBuffer("wiring-model", false, &kept, &instances));
  EXPECT_EQ(kept, std::vector<unsigned char>({99, 2}));
  COrvellaRouter::ClearDLModelBuffers();
  EXPECT_FALSE(RouterInternals::ModelBuffer("wiring-model", true, &kept, &instances));
  EXPECT_TRUE(RouterInternals::ModelBuffer("wiring-model", false, &kept, &instances)) << "only DL buffers cleared";

  COrvellaRouter::SetGlobalIntraOpNumThreads(3);
  EXPECT_EQ(RouterInternals::IntraOpNumThreads(), 3);
  // The setting is static and outlasts this test's router, so it is not left at 3 for later tests.
  COrvellaRouter::SetGlobalIntraOpNumThreads(0);
}

}  // namespace
