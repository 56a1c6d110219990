// Reading the barcodes of a capture. Only the region of interest is read:
// the image is cropped to the region's bounding rectangle (clipped to the
// image), and when the region is not an upright rectangle the pixels of the
// crop outside it are painted white. What the reader finds is shifted back
// to the image's pixels, filtered, and cut to the expected count.
#include "reading.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace veltrane {
namespace orv {
namespace internal {

namespace {

using basic_structures::CPoint;
using basic_structures::CQuadrilateral;
using vtsl::engine::DecodeOutcome;
using vtsl::engine::Grayscale;
using vtsl::engine::Symbol;

// The part of an image a capture reads: a rectangle of its pixels (right
// and bottom included), and the region when its outside must be painted.
struct Region {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool masked = false;
  CQuadrilateral quad;  // in the image's pixels

  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// True when every side runs along an axis: the region fills its bounding
// rectangle.
bool Upright(const CQuadrilateral& q) {
  for (int i = 0; i < 4; ++i) {
    const CPoint& a = q.points[i];
    const CPoint& b = q.points[(i + 1) % 4];
    if (a.coordinate[0] != b.coordinate[0] && a.coordinate[1] != b.coordinate[1]) return false;
  }
  return true;
}

// The settings' region in the pixels of an image of that size; four (0, 0)
// points stand for the whole image. Empty (right < left) when it lies
// wholly outside the image.
Region RegionOf(const SimplifiedOrvellaSettings& s, int width, int height) {
  Region r;
  r.quad = s.roi;
  bool whole = true;
  for (CPoint& p : r.quad.points) {
    if (p.coordinate[0] != 0 || p.coordinate[1] != 0) whole = false;
    if (s.roiMeasuredInPercentage != 0) {
      p.coordinate[0] = static_cast<int>(std::lround(p.coordinate[0] * static_cast<double>(width) / 100));
      p.coordinate[1] = static_cast<int>(std::lround(p.coordinate[1] * static_cast<double>(height) / 100));
    }
  }
  if (whole) {
    r.right = width - 1;
    r.bottom = height - 1;
    return r;
  }
  const basic_structures::CRect box = r.quad.GetBoundingRect();
  r.left = std::max(0, box.left);
  r.top = std::max(0, box.top);
  r.right = std::min(width - 1, box.right);
  r.bottom = std::min(height - 1, box.bottom);
  r.masked = !Upright(r.quad);
  return r;
}

Grayscale Cropped(const Grayscale& g, const Region& r) {
  Grayscale out;
  out.width = r.Width();
  out.height = r.Height();
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* from = &g.pixels[static_cast<std::size_t>(r.top + y) * g.width + r.left];
    unsigned char* to = &out.pixels[static_cast<std::size_t>(y) * out.width];
    std::copy(from, from + out.width, to);
    if (!r.masked) continue;
    CPoint p;
    p.coordinate[1] = r.top + y;
    for (int x = 0; x < out.width; ++x) {
      p.coordinate[0] = r.left + x;
      if (!r.quad.Contains(&p)) to[x] = 255;
    }
  }
  return out;
}

// Drops what the filters refuse, then keeps at most the expected count.
void Filter(const SimplifiedTessilonSettings& b, std::vector<Symbol>* symbols) {
  const std::string pattern = b.barcodeTextRegExPattern;
  std::regex text;
  if (!pattern.empty()) text.assign(pattern, std::regex::ECMAScript);
  const auto refused = [&](const Symbol& s) {
    return s.confidence < b.minResultConfidence ||
           s.text.size() < static_cast<std::size_t>(b.minBarcodeTextLength) ||
           (!pattern.empty() && !std::regex_match(s.text, text));
  };
  symbols->erase(std::remove_if(symbols->begin(), symbols->end(), refused), symbols->end());
  if (b.expectedBarcodesCount > 0 && symbols->size() > static_cast<std::size_t>(b.expectedBarcodesCount))
    symbols->resize(static_cast<std::size_t>(b.expectedBarcodesCount));
}

}  // namespace

Clock::time_point DeadlineOf(const CaptureTemplate& t) {
  if (t.settings.timeout <= 0) return Clock::time_point::max();
  return Clock::now() + std::chrono::milliseconds(t.settings.timeout);
}

DecodeOutcome ReadBarcodes(const Grayscale& image, const CaptureTemplate& t, Clock::time_point deadline) {
  const Region region = RegionOf(t.settings, image.width, image.height);
  if (region.Width() <= 0 || region.Height() <= 0) return {};  // outside the image: nothing to read

  vtsl::engine::ReadSettings read = ReadSettingsOf(t);
  read.deadline = deadline;
  const bool whole = !region.masked && region.Width() == image.width && region.Height() == image.height;
  const Grayscale crop = whole ? Grayscale() : Cropped(image, region);
  DecodeOutcome outcome = vtsl::engine::DecodeGrayscale(whole ? image : crop, read);
  for (Symbol& s : outcome.symbols)
    for (vtsl::engine::Point& p : s.corners) {
      p.x += region.left;
      p.y += region.top;
    }
  Filter(t.settings.barcodeSettings, &outcome.symbols);
  return outcome;
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
