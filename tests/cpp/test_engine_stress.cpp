// Random layouts of linear symbols: one, two or three symbols of each
// linear format (DataBar included), copies of one symbol or symbols of
// other formats beside it, at several scales and quarter turns; and each
// symbol alone, turned by a few degrees, as in a photo. (Copies of one
// symbol turned by a few degrees are not all found yet.) Every
// layout is read without the process aborting, and every symbol is found.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine_support.h"

namespace engine = veltrane::vtsl::engine;
using capture_support::Expected;
using engine_support::GrayFixture;
using engine_support::Tilted;
using engine_support::Turned;
using capture_support::Sorted;
using capture_support::Symbol;
using veltrane::vtsl::BarcodeFormat;

namespace {

struct Linear {
  const char* file;
  BarcodeFormat format;
  int family;  // formats that read one another's symbols share a family
};

const Linear kLinear[] = {
    {"code39.png", BF_CODE_39, 1},
    {"code39_extended.png", BF_CODE_39_EXTENDED, 1},
    {"code128.png", BF_CODE_128, 2},
    {"code93.png", BF_CODE_93, 3},
    {"codabar.png", BF_CODABAR, 4},
    {"itf.png", BF_ITF, 5},
    {"ean13.png", BF_EAN_13, 6},
    {"ean8.png", BF_EAN_8, 7},
    {"upca.png", BF_UPC_A, 6},
    {"upce.png", BF_UPC_E, 8},
    {"databar.png", BF_GS1_DATABAR_OMNIDIRECTIONAL, 9},
    {"databar_truncated.png", BF_GS1_DATABAR_TRUNCATED, 10},
    {"databar_expanded.png", BF_GS1_DATABAR_EXPANDED, 11},
};

// Scaled by num / den, each pixel the one its centre falls on.
engine::Grayscale Scaled(const engine::Grayscale& g, int num, int den) {
  engine::Grayscale out;
  out.width = g.width * num / den;
  out.height = g.height * num / den;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          g.pixels[static_cast<std::size_t>((2 * y + 1) * den / (2 * num)) * g.width + (2 * x + 1) * den / (2 * num)];
  return out;
}

// The tiles in one column, each shifted right by its own offset, on white.
engine::Grayscale Column(const std::vector<engine::Grayscale>& tiles, const std::vector<int>& shifts) {
  engine::Grayscale out;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    out.width = std::max(out.width, tiles[i].width + shifts[i]);
    out.height += tiles[i].height;
  }
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 255);
  int top = 0;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const engine::Grayscale& t = tiles[i];
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x)
        out.pixels[static_cast<std::size_t>(top + y) * out.width + shifts[i] + x] =
            t.pixels[static_cast<std::size_t>(y) * t.width + x];
    top += t.height;
  }
  return out;
}

std::vector<Symbol> Read(const engine::Grayscale& g, BarcodeFormat formats, engine::Effort effort) {
  engine::ReadSettings s;
  s.effort = effort;
  s.formats = formats;
  const engine::DecodeOutcome out = engine::DecodeGrayscale(g, s);
  EXPECT_EQ(out.errorCode, EC_OK) << out.errorText;
  std::vector<Symbol> v;
  for (const engine::Symbol& symbol : out.symbols) v.emplace_back(symbol.formatString, symbol.text);
  return Sorted(v);
}

}  // namespace

TEST(EngineStress, RandomLayoutsOfLinearSymbolsAreReadWhole) {
  std::vector<engine::Grayscale> images;
  for (const Linear& l : kLinear) {
    images.push_back(GrayFixture(l.file));
    ASSERT_GT(images.back().width, 0) << l.file;
  }
  struct Scale {
    int num, den;
  };
  const Scale scales[] = {{1, 1}, {3, 2}, {2, 1}};
  std::mt19937 rng(20261219);
  const auto start = std::chrono::steady_clock::now();
  // Every format with one, two and three symbols, alike and mixed, first;
  // then random layouts while time is left.
  const int planned = static_cast<int>(std::size(kLinear)) * 3 * 2;
  const auto budget = std::chrono::seconds(40);
  int layouts = 0;
  for (int n = 0; n < 4 * planned; ++n) {
    if (n >= planned && std::chrono::steady_clock::now() - start > budget) break;
    const std::size_t first = n < planned ? static_cast<std::size_t>(n / 6) : rng() % std::size(kLinear);
    const int count = n < planned ? 1 + n % 3 : 1 + static_cast<int>(rng() % 3);
    const bool alike = n < planned ? (n / 3) % 2 == 0 : rng() % 2 == 0;
    // The symbols: copies of the first, or the first and symbols of other
    // families.
    std::vector<std::size_t> chosen = {first};
    while (static_cast<int>(chosen.size()) < count) {
      const std::size_t next = alike ? first : rng() % std::size(kLinear);
      bool clash = false;
      for (std::size_t c : chosen) clash |= !alike && kLinear[c].family == kLinear[next].family;
      if (!clash) chosen.push_back(next);
    }
    const Scale scale = scales[rng() % std::size(scales)];
    const int turns = static_cast<int>(rng() % 4);
    const engine::Effort effort = rng() % 4 == 0 ? engine::Effort::kReadRate : engine::Effort::kBalanced;
    std::vector<engine::Grayscale> tiles;
    std::vector<int> shifts;
    BarcodeFormat formats = BF_NULL;
    std::vector<Symbol> expected;
    std::string layout;
    for (std::size_t c : chosen) {
      tiles.push_back(Scaled(images[c], scale.num, scale.den));
      shifts.push_back(static_cast<int>(rng() % 60));
      formats |= kLinear[c].format;
      expected.push_back(Expected(kLinear[c].file)[0]);
      layout += std::string(kLinear[c].file) + " ";
    }
    SCOPED_TRACE(layout + "scale " + std::to_string(scale.num) + "/" + std::to_string(scale.den) +
                 ", quarter turns " + std::to_string(turns) + ", effort " +
                 std::to_string(static_cast<int>(effort)));
    const engine::Grayscale g = Turned(Column(tiles, shifts), turns);
    EXPECT_EQ(Read(g, formats, effort), Sorted(expected));
    ++layouts;
  }
  EXPECT_GE(layouts, planned);
  RecordProperty("layouts", layouts);
}

TEST(EngineStress, EachLinearSymbolAloneAtSlightTilts) {
  // zxing reads a DataBar symbol turned by a few degrees on rows that hold
  // its two halves apart; read on several rows in one call, it aborted.
  const double tilts[] = {-5, -3, -1, 2, 4, 5};
  for (const Linear& l : kLinear) {
    const engine::Grayscale g = GrayFixture(l.file);
    ASSERT_GT(g.width, 0) << l.file;
    for (double tilt : tilts)
      for (engine::Effort effort : {engine::Effort::kBalanced, engine::Effort::kReadRate}) {
        SCOPED_TRACE(std::string(l.file) + " turned " + std::to_string(tilt) + " degrees, effort " +
                     std::to_string(static_cast<int>(effort)));
        EXPECT_EQ(Read(Tilted(g, tilt), l.format, effort), Expected(l.file));
      }
  }
}
