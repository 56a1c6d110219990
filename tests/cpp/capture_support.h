// Helpers of the capture tests: the fixtures made at build time and what
// fixtures.json says they hold, images made from them, and the live-object
// counters of the result classes.
#ifndef VELTRANE_TESTS_CPP_CAPTURE_SUPPORT_H
#define VELTRANE_TESTS_CPP_CAPTURE_SUPPORT_H

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "../../sdk/src/core/live_objects.h"
#include "veltrane/barcode.h"
#include "veltrane/basic_structures.h"
#include "veltrane/router.h"

#ifndef VELTRANE_FIXTURES_DIR
#error "VELTRANE_FIXTURES_DIR must name the folder of the built fixtures"
#endif

namespace capture_support {

using veltrane::basic_structures::CImageData;

inline std::string FixturePath(const std::string& name) {
  return std::string(VELTRANE_FIXTURES_DIR) + "/" + name;
}

inline std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

inline const nlohmann::json& Fixtures() {
  static const nlohmann::json fixtures = [] {
    std::ifstream f(FixturePath("fixtures.json"));
    if (!f) return nlohmann::json::object();
    return nlohmann::json::parse(f)["files"];
  }();
  return fixtures;
}

// The presets in their fixed order (the order "*" writes them and the
// router lists them).
inline const std::vector<std::string>& PresetNames() {
  static const std::vector<std::string> names = {veltrane::orv::CPresetTemplate::PT_DEFAULT,
                                                 veltrane::orv::CPresetTemplate::PT_READ_BARCODES,
                                                 veltrane::orv::CPresetTemplate::PT_READ_BARCODES_SPEED_FIRST,
                                                 veltrane::orv::CPresetTemplate::PT_READ_BARCODES_READ_RATE_FIRST,
                                                 veltrane::orv::CPresetTemplate::PT_READ_SINGLE_BARCODE,
                                                 veltrane::orv::CPresetTemplate::PT_RECOGNIZE_TEXT_LINES,
                                                 veltrane::orv::CPresetTemplate::PT_RECOGNIZE_NUMBERS,
                                                 veltrane::orv::CPresetTemplate::PT_RECOGNIZE_LETTERS,
                                                 veltrane::orv::CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_LETTERS,
                                                 veltrane::orv::CPresetTemplate::PT_RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS,
                                                 veltrane::orv::CPresetTemplate::PT_RECOGNIZE_UPPERCASE_LETTERS,
                                                 veltrane::orv::CPresetTemplate::PT_DETECT_DOCUMENT_BOUNDARIES,
                                                 veltrane::orv::CPresetTemplate::PT_DETECT_AND_NORMALIZE_DOCUMENT,
                                                 veltrane::orv::CPresetTemplate::PT_NORMALIZE_DOCUMENT};
  return names;
}

// One symbol as the tests compare them: format name and text.
using Symbol = std::pair<std::string, std::string>;

inline std::vector<Symbol> Sorted(std::vector<Symbol> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// What fixtures.json expects on one page of a file, sorted.
inline std::vector<Symbol> Expected(const std::string& file, int page = 0) {
  std::vector<Symbol> v;
  for (const auto& s : Fixtures().at(file).at("symbols").at(page))
    v.emplace_back(s.at("format").get<std::string>(), s.at("text").get<std::string>());
  return Sorted(v);
}

// The barcodes of a decoded-barcodes result, sorted.
inline std::vector<Symbol> Symbols(const veltrane::vtsl::CDecodedBarcodesResult* r) {
  std::vector<Symbol> v;
  if (r == nullptr) return v;
  for (int i = 0; i < r->GetItemsCount(); ++i)
    v.emplace_back(r->GetItem(i)->GetFormatString(), r->GetItem(i)->GetText());
  return Sorted(v);
}

// The barcode items among a captured result's items, sorted.
inline std::vector<Symbol> Symbols(const veltrane::orv::CCapturedResult* r) {
  std::vector<Symbol> v;
  if (r == nullptr) return v;
  for (int i = 0; i < r->GetItemsCount(); ++i) {
    const auto* item = r->GetItem(i);
    if (item->GetType() != CRIT_BARCODE) continue;
    const auto* b = static_cast<const veltrane::vtsl::CBarcodeResultItem*>(item);
    v.emplace_back(b->GetFormatString(), b->GetText());
  }
  return Sorted(v);
}

// A fixture decoded into an image of 8-bit channels: 1 gray, 3 RGB.
inline std::unique_ptr<CImageData> LoadImage(const std::string& file, int channels) {
  int w = 0, h = 0, c = 0;
  unsigned char* p = stbi_load(FixturePath(file).c_str(), &w, &h, &c, channels);
  if (p == nullptr) return nullptr;
  auto image = std::make_unique<CImageData>(static_cast<unsigned long long>(w) * h * channels, p, w,
                                            h, w * channels,
                                            channels == 1 ? IPF_GRAYSCALED : IPF_RGB_888);
  stbi_image_free(p);
  return image;
}

// Releases a reference-counted SDK object at the end of a scope.
struct ReleaseDeleter {
  template <class T>
  void operator()(T* object) const {
    if (object != nullptr) object->Release();
  }
};
template <class T>
using Held = std::unique_ptr<T, ReleaseDeleter>;

template <class T>
Held<T> Hold(T* object) {
  return Held<T>(object);
}

// Checks at the end of each test, once the fixture's own members (such as
// its router, which keeps the original images of its latest captures) are
// gone too, that every result, item, router, image and tag that it made is
// gone again.
class LiveObjectsTest : public ::testing::Test {
 protected:
  static constexpr const char* kCounted[] = {
      "CCapturedResultItem", "COriginalImageResultItem", "CBarcodeResultItem",
      "CDecodedBarcodesResult", "CCapturedResult", "CCapturedResultArray", "COrvellaRouter",
      "CImageData", "CImageTag", "CFileImageTag", "CQuadrilateral", "CIntermediateResultUnit",
      "CIntermediateResult", "CRegionObjectElement", "CTextZone", "CContour", "CVector4"};

  static std::vector<long> Counts() {
    std::vector<long> v;
    for (const char* name : kCounted) v.push_back(veltrane::testing_internal::LiveCount(name));
    return v;
  }

  long Delta(const std::string& name) const {
    for (std::size_t i = 0; i < std::size(kCounted); ++i)
      if (name == kCounted[i]) return veltrane::testing_internal::LiveCount(kCounted[i]) - start_[i];
    ADD_FAILURE() << "not a counted class: " << name;
    return 0;
  }

  // Counted before the fixture's own members are made.
  LiveObjectsTest() : start_(Counts()) {}
  void SetUp() override { ASSERT_FALSE(Fixtures().empty()) << "no fixtures.json in " << VELTRANE_FIXTURES_DIR; }
  ~LiveObjectsTest() override {
    const std::vector<long> now = Counts();
    for (std::size_t i = 0; i < now.size(); ++i)
      EXPECT_EQ(now[i], start_[i]) << kCounted[i] << " instances left alive";
  }

 private:
  std::vector<long> start_;
};

}  // namespace capture_support

#endif  // VELTRANE_TESTS_CPP_CAPTURE_SUPPORT_H
