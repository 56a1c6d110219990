// The decoding engine: zxing-cpp reads the symbols, the engine chooses what
// it reads and how, and keeps one record per symbol.
//
// How the reads are made. zxing-cpp compares two results (its
// Result::operator==) in two places: its row scan, when a result read on a
// new row is merged into one it holds, and ReadBarcodes, when it drops a
// result it has already (from another layer of its image pyramid, or the
// same symbol twice in one call). For two results of one linear format
// with the same content that comparison asserts that the first of them
// was read on one line only, and the zxing-cpp build on these systems
// aborts the process when it was not. Results read on one row carry one
// line, except those of the DataBar readers, which count the rows their
// halves were seen on; results that ReadBarcodes holds carry every line
// merged into them. So:
//  - matrix formats (QR, Data Matrix, Aztec, PDF417, MaxiCode, Micro QR)
//    are read in one call per layer, many symbols at a time; zxing's
//    comparison of matrix results asserts nothing. zxing's Data Matrix and
//    Aztec detectors look near the middle of what they are given, so each
//    cluster of dark pixels that holds no symbol yet is read on its own
//    too;
//  - linear formats are read one symbol per call (at most one result), with
//    zxing's downscaling off: ReadBarcodes never holds a linear result when
//    it gets another. The row scan compares a result read on a new row with
//    the ones it holds, which is safe while the new one has one line;
//  - DataBar and DataBar Expanded are read in calls of their own that stop
//    at the first result read on a single line (a minimum line count of
//    one): the row scan never holds one of their results when it reads
//    another, so their line counts are never compared. Each call looks
//    for all the linear formats of its group, and after each symbol its
//    bars are painted white in a working copy, so the next call finds the
//    next symbol. zxing joins identical symbols stacked close above one
//    another into one result; such a result is split into its bands of
//    bars, and each band is read again on its own before it counts;
//  - the engine makes its own downscaled and inverted layers where the
//    effort asks for them, and drops what a layer finds where a symbol is
//    known already (two symbols never overlap);
//  - every symbol found is painted white in a copy of each layer (the
//    linear calls read that copy): once no pixel of it is darker than the
//    paper, no symbol is left to find and the layer's remaining reads are
//    skipped. On a layer of black ink on white paper the reads look only
//    at the box of the ink left, with a margin of paper.
#define ZX_USE_UTF8 1

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <atomic>
#include <exception>
#include <functional>

#include "details.h"
#include "engine.h"
#include "helpers.h"

namespace veltrane {
namespace vtsl {
namespace engine {

namespace {

using basic_structures::CImageData;
using ZX = ZXing::BarcodeFormat;

struct FormatRow {
  BarcodeFormat format;
  ZX reader;
  const char* name;
  int confidence;  // what a clean read of the format is worth
};

// The formats with a reader. BF_CODE_39_EXTENDED and
// BF_GS1_DATABAR_TRUNCATED share the readers of BF_CODE_39 and
// BF_GS1_DATABAR_OMNIDIRECTIONAL.
constexpr FormatRow kFormats[] = {
    {BF_CODE_39, ZX::Code39, "CODE_39", 80},
    {BF_CODE_128, ZX::Code128, "CODE_128", 95},
    {BF_CODE_93, ZX::Code93, "CODE_93", 90},
    {BF_CODABAR, ZX::Codabar, "CODABAR", 75},
    {BF_ITF, ZX::ITF, "ITF", 75},
    {BF_EAN_13, ZX::EAN13, "EAN_13", 95},
    {BF_EAN_8, ZX::EAN8, "EAN_8", 95},
    {BF_UPC_A, ZX::UPCA, "UPC_A", 95},
    {BF_UPC_E, ZX::UPCE, "UPC_E", 90},
    {BF_CODE_39_EXTENDED, ZX::Code39, "CODE_39_EXTENDED", 80},
    {BF_GS1_DATABAR_OMNIDIRECTIONAL, ZX::DataBar, "GS1_DATABAR_OMNIDIRECTIONAL", 90},
    {BF_GS1_DATABAR_TRUNCATED, ZX::DataBar, "GS1_DATABAR_TRUNCATED", 90},
    {BF_GS1_DATABAR_EXPANDED, ZX::DataBarExpanded, "GS1_DATABAR_EXPANDED", 90},
    {BF_PDF417, ZX::PDF417, "PDF417", 100},
    {BF_QR_CODE, ZX::QRCode, "QR_CODE", 100},
    {BF_DATAMATRIX, ZX::DataMatrix, "DATAMATRIX", 100},
    {BF_AZTEC, ZX::Aztec, "AZTEC", 100},
    {BF_MAXICODE, ZX::MaxiCode, "MAXICODE", 100},
    {BF_MICRO_QR, ZX::MicroQRCode, "MICRO_QR", 100},
};

const FormatRow* RowOf(BarcodeFormat format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return &row;
  return nullptr;
}

bool IsLinear(ZX format) {
  return ZXing::BarcodeFormats(ZX::LinearCodes).testFlag(format);
}

// The readers whose results count the rows they were read on.
bool CountsItsLines(ZX format) { return format == ZX::DataBar || format == ZX::DataBarExpanded; }

// What to ask the readers for, and how to name what they report.
struct Plan {
  ZXing::BarcodeFormats rows;     // linear formats read one line a result
  ZXing::BarcodeFormats counted;  // linear formats whose results count their lines
  ZXing::BarcodeFormats matrix;
  bool code39Extended = false;  // only the extended form was asked for
  // The DataBar forms of zxing's DataBar reader asked for (one, or both).
  BarcodeFormat dataBar = BF_GS1_DATABAR_OMNIDIRECTIONAL;
};

Plan MakePlan(BarcodeFormat mask) {
  Plan plan;
  for (const FormatRow& row : kFormats) {
    if ((mask & row.format) == 0) continue;
    if (CountsItsLines(row.reader))
      plan.counted |= row.reader;
    else if (IsLinear(row.reader))
      plan.rows |= row.reader;
    else
      plan.matrix |= row.reader;
  }
  plan.code39Extended = (mask & BF_CODE_39) == 0 && (mask & BF_CODE_39_EXTENDED) != 0;
  if ((mask & (BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED)) != 0)
    plan.dataBar = mask & (BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED);
  return plan;
}

// heightShare: a linear symbol's height over its length, or 0 when not
// known. DataBar Omnidirectional and Truncated symbols are both 96 modules
// long, an omnidirectional one at least 33 modules tall and a truncated
// one 13: when both are asked for, the height tells them apart.
BarcodeFormat FormatOf(ZX reader, const Plan& plan, double heightShare) {
  if (reader == ZX::Code39) return plan.code39Extended ? BF_CODE_39_EXTENDED : BF_CODE_39;
  if (reader == ZX::DataBar) {
    if (plan.dataBar != (BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED)) return plan.dataBar;
    return heightShare > 0 && heightShare < 23.0 / 96 ? BF_GS1_DATABAR_TRUNCATED
                                                      : BF_GS1_DATABAR_OMNIDIRECTIONAL;
  }
  for (const FormatRow& row : kFormats)
    if (row.reader == reader) return row.format;
  return BF_NULL;
}

// --- geometry -------------------------------------------------------------

struct Vec {
  double x = 0;
  double y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double Length(Vec a) { return std::hypot(a.x, a.y); }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
Vec ToVec(Point p) { return {double(p.x), double(p.y)}; }

struct Quad {
  Vec p[4];  // top-left, top-right, bottom-right, bottom-left

  Vec Centre() const { return (p[0] + p[1] + p[2] + p[3]) * 0.25; }

  // Inside or on the outline, for a convex outline of either winding.
  bool Contains(Vec q) const {
    int positive = 0;
    int negative = 0;
    for (int i = 0; i < 4; ++i) {
      const double c = Cross(p[(i + 1) % 4] - p[i], q - p[i]);
      if (c > 1e-9) ++positive;
      if (c < -1e-9) ++negative;
    }
    return positive == 0 || negative == 0;
  }

  // Grown by margin pixels away from its centre.
  // Whether the two outlines share any point (both convex): no edge of
  // either has the other wholly on its outer side.
  bool Overlaps(const Quad& o) const {
    auto separates = [](const Quad& a, const Quad& b) {
      const double winding = Cross(a.p[1] - a.p[0], a.p[2] - a.p[1]) >= 0 ? 1 : -1;
      for (int i = 0; i < 4; ++i) {
        const Vec edge = a.p[(i + 1) % 4] - a.p[i];
        bool allOutside = true;
        for (const Vec& q : b.p) allOutside = allOutside && winding * Cross(edge, q - a.p[i]) < 0;
        if (allOutside) return true;
      }
      return false;
    };
    return !separates(*this, o) && !separates(o, *this);
  }

  Quad Inflated(double margin) const {
    Quad q = *this;
    const Vec c = Centre();
    for (Vec& v : q.p) {
      const Vec d = v - c;
      const double len = Length(d);
      if (len > 1e-9) v = v + d * (margin / len);
    }
    return q;
  }
};

// --- layers ---------------------------------------------------------------

// An image the readers look at: the original, or a downscaled or inverted
// copy. A pixel (x, y) of the layer covers the original pixels from
// (x * scale, y * scale) to ((x + 1) * scale - 1, (y + 1) * scale - 1).
struct Layer {
  const Grayscale* image = nullptr;  // the original, or a copy the caller keeps
  int scale = 1;
};

Grayscale Downscaled(const Grayscale& g, int factor) {
  Grayscale out;
  out.width = g.width / factor;
  out.height = g.height / factor;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  const int area = factor * factor;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int sum = 0;
      for (int dy = 0; dy < factor; ++dy) {
        const unsigned char* row = &g.pixels[static_cast<std::size_t>(y * factor + dy) * g.width];
        for (int dx = 0; dx < factor; ++dx) sum += row[x * factor + dx];
      }
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          static_cast<unsigned char>((sum + area / 2) / area);
    }
  return out;
}

Grayscale Inverted(const Grayscale& g) {
  Grayscale out = g;
  for (unsigned char& v : out.pixels) v = static_cast<unsigned char>(255 - v);
  return out;
}

// What an enhancement or a deblur mode does to the pixels of a box.
enum class Filter { kNone, kStretch, kSmooth, kSharpen, kSharpenSmooth, kMorph };

// The box of `from` filtered into the same box of `to` (an image of the
// same size); pixels outside the box are left alone.
//   kStretch        the box's levels from its 1st to its 99th percentile
//                   stretched to 0 to 255
//   kSmooth         the mean of each 3x3 neighbourhood
//   kSharpen        twice the pixel less that mean
//   kSharpenSmooth  smoothed, then sharpened
//   kMorph          the darkest of each 3x3 neighbourhood
template <typename Box>
void ApplyFilter(const Grayscale& from, Filter filter, const Box& box, Grayscale* to) {
  if (box.w <= 0 || box.h <= 0) return;
  const auto at = [&](const Grayscale& g, int x, int y) {
    x = std::clamp(x, box.x, box.x + box.w - 1);
    y = std::clamp(y, box.y, box.y + box.h - 1);
    return static_cast<int>(g.pixels[static_cast<std::size_t>(y) * g.width + x]);
  };
  const auto put = [&](int x, int y, int v) {
    to->pixels[static_cast<std::size_t>(y) * to->width + x] = static_cast<unsigned char>(std::clamp(v, 0, 255));
  };
  if (filter == Filter::kSharpenSmooth) {
    Grayscale smooth = from;
    ApplyFilter(from, Filter::kSmooth, box, &smooth);
    ApplyFilter(smooth, Filter::kSharpen, box, to);
    return;
  }
  if (filter == Filter::kStretch) {
    long histogram[256] = {};
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) ++histogram[at(from, x, y)];
    const long total = static_cast<long>(box.w) * box.h, clip = total / 100;
    int lo = 0, hi = 255;
    for (long seen = 0; lo < 255 && seen + histogram[lo] <= clip; ++lo) seen += histogram[lo];
    for (long seen = 0; hi > 0 && seen + histogram[hi] <= clip; --hi) seen += histogram[hi];
    if (hi <= lo) return;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) put(x, y, (at(from, x, y) - lo) * 255 / (hi - lo));
    return;
  }
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) {
      int sum = 0, darkest = 255;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int v = at(from, x + dx, y + dy);
          sum += v;
          darkest = std::min(darkest, v);
        }
      const int mean = (sum + 4) / 9;
      if (filter == Filter::kSmooth) put(x, y, mean);
      if (filter == Filter::kSharpen) put(x, y, 2 * at(from, x, y) - mean);
      if (filter == Filter::kMorph) put(x, y, darkest);
    }
}

// A mode list as read: `otherwise` alone when it is empty.
std::vector<int> Listed(const std::vector<int>& modes, int otherwise) {
  return modes.empty() ? std::vector<int>{otherwise} : modes;
}

// The nearest whole number of a place in or near an image, rounded half
// away from zero as std::lround, clamped to 0 to last.
inline int Nearest(double v, int last) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= last) return last;
  return static_cast<int>(v + 0.5);
}

// Nearest pixel, clamped to the image.
inline int At(const Grayscale& g, double x, double y) {
  const int ix = Nearest(x, g.width - 1);
  const int iy = Nearest(y, g.height - 1);
  return g.pixels[static_cast<std::size_t>(iy) * g.width + ix];
}

inline bool Inside(const Grayscale& g, Vec v) {
  return v.x >= 0 && v.y >= 0 && v.x <= g.width - 1 && v.y <= g.height - 1;
}

// --- linear symbols: their bars ---------------------------------------------

// The bars of a linear symbol: a rectangle along its axis, from
// along0 to along1 in the reading direction and from across0 to across1
// across it, through the centres of the outermost pixels of the bars
// (pixels of the layer it was read in). `across` turns `along` a quarter
// clockwise (image y points down), so across0 is the symbol's top side.
struct Bars {
  Vec origin;  // start of the line through the middle of the bars
  Vec along;   // unit vector in the reading direction
  Vec across;  // unit vector along the bars
  double along0 = 0, along1 = 0, across0 = 0, across1 = 0;
  double pad = 0;  // beyond each end, for bars the scan line cut short

  Vec At(double s, double t) const { return origin + along * s + across * t; }

  // Top-left, top-right, bottom-right, bottom-left in the reading
  // direction, grown by alongPad and acrossPad.
  Quad Rect(double alongPad, double acrossPad) const {
    Quad q;
    q.p[0] = At(along0 - alongPad, across0 - acrossPad);
    q.p[1] = At(along1 + alongPad, across0 - acrossPad);
    q.p[2] = At(along1 + alongPad, across1 + acrossPad);
    q.p[3] = At(along0 - alongPad, across1 + acrossPad);
    return q;
  }

  // To the outer edges of the outermost pixels: the symbol's corners.
  Quad Outline() const { return Rect(0.5, 0.5); }

  // With room for what the measure may have missed: what is painted over,
  // and where a second read is the same symbol.
  Quad Reach() const { return Rect(pad, 2); }
};

// Lines parallel to a symbol's axis, sampled one sample per pixel from
// s = 0 to length, as dark (true) or light against a threshold. The places
// along the axis are worked out once; a line at t across it adds
// across * t to each, so a sample lies where Bars::At(s, t) puts it.
// Symbols along the rows or columns of the image, the most common case,
// read their samples from precomputed columns or rows.
class LineSampler {
 public:
  LineSampler(const Grayscale& g, const Bars& b, double length) : g_(g), across_(b.across) {
    const int n = std::max(2, static_cast<int>(std::ceil(length)) + 1);
    points_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points_.push_back(b.origin + b.along * (length * i / (n - 1)));
    // Along the rows: every sample of a line on one row, at the same
    // columns for every t (x + 0 * t is x); likewise down the columns.
    if (b.along.y == 0 && b.across.x == 0) axis_ = Axis::kRows;
    if (b.along.x == 0 && b.across.y == 0) axis_ = Axis::kColumns;
    if (axis_ == Axis::kNone) return;
    const bool rows = axis_ == Axis::kRows;
    const int last = rows ? g.width - 1 : g.height - 1;
    offsets_.reserve(points_.size());
    for (const Vec& p : points_) {
      const double v = rows ? p.x : p.y;
      fixedInside_ = fixedInside_ && v >= 0 && v <= last;
      offsets_.push_back(rows ? Nearest(v, last) : static_cast<std::size_t>(Nearest(v, last)) * g.width);
    }
  }

  // The line at t. inside: whether every sample lay in the image.
  std::vector<bool> Sample(double t, int threshold, bool* inside) const {
    std::vector<bool> dark(points_.size());
    Walk(t, threshold, inside, [&](std::size_t i, bool d) { dark[i] = d; });
    return dark;
  }

  // The number of changes from dark to light or back along the line at t.
  int Transitions(double t, int threshold, bool* inside) const {
    int n = 0;
    bool previous = false;
    Walk(t, threshold, inside, [&](std::size_t i, bool d) {
      n += i > 0 && d != previous;
      previous = d;
    });
    return n;
  }

 private:
  enum class Axis { kNone, kRows, kColumns };

  template <typename Visit>
  void Walk(double t, int threshold, bool* inside, Visit visit) const {
    *inside = true;
    if (axis_ != Axis::kNone) {
      const bool rows = axis_ == Axis::kRows;
      // The one row (or column) of the line.
      const double v = (rows ? points_[0].y + across_.y * t : points_[0].x + across_.x * t);
      const int last = rows ? g_.height - 1 : g_.width - 1;
      if (!fixedInside_ || !(v >= 0 && v <= last)) *inside = false;
      const unsigned char* base = g_.pixels.data() + (rows ? static_cast<std::size_t>(Nearest(v, last)) * g_.width
                                                           : static_cast<std::size_t>(Nearest(v, last)));
      for (std::size_t i = 0; i < offsets_.size(); ++i) visit(i, base[offsets_[i]] < threshold);
      return;
    }
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const Vec v = points_[i] + across_ * t;
      if (!Inside(g_, v)) *inside = false;
      visit(i, At(g_, v.x, v.y) < threshold);
    }
  }

  const Grayscale& g_;
  const Vec across_;
  std::vector<Vec> points_;
  Axis axis_ = Axis::kNone;
  bool fixedInside_ = true;
  std::vector<std::size_t> offsets_;  // into the pixels, for the rows' or columns' case
};

// Share of samples that agree when line b is moved `shift` samples along.
double Agreement(const std::vector<bool>& a, const std::vector<bool>& b, int shift) {
  std::size_t same = 0, compared = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const long j = static_cast<long>(i) + shift;
    if (j < 0 || j >= static_cast<long>(b.size())) continue;
    ++compared;
    same += a[i] == b[static_cast<std::size_t>(j)];
  }
  return compared == 0 ? 0 : static_cast<double>(same) / compared;
}

// The line through the middle of the rows on which a linear symbol was
// read, and half the distance between the first and the last of them.
struct ScanLine {
  Vec start;
  Vec end;
  double halfSpan = 0;
};

// zxing merges the rows that read the same content at the same place along
// them, also across a gap: identical symbols stacked one above the other
// come back as one result whose rows span them all. Splits such a span into
// its bands of rows that cross bars; one scan line for each band.
std::vector<ScanLine> ScanLines(const Grayscale& g, const ZXing::Position& pos) {
  const Vec tl{double(pos.topLeft().x), double(pos.topLeft().y)};
  const Vec tr{double(pos.topRight().x), double(pos.topRight().y)};
  const Vec bl{double(pos.bottomLeft().x), double(pos.bottomLeft().y)};
  const Vec br{double(pos.bottomRight().x), double(pos.bottomRight().y)};
  ScanLine whole;
  whole.start = (tl + bl) * 0.5;
  whole.end = (tr + br) * 0.5;
  whole.halfSpan = 0.5 * Length(bl - tl);
  const int span = static_cast<int>(std::ceil(whole.halfSpan));
  if (span < 4) return {whole};

  Bars b;
  double length = Length(whole.end - whole.start);
  if (length < 1) return {whole};
  b.origin = whole.start;
  b.along = (whole.end - whole.start) * (1.0 / length);
  b.across = {-b.along.y, b.along.x};
  // The first and the last row were read: both cross bars.
  int lo = 255, hi = 0;
  for (double t : {-whole.halfSpan, whole.halfSpan})
    for (int i = 0; i <= static_cast<int>(length); ++i) {
      const Vec v = b.At(i, t);
      lo = std::min(lo, At(g, v.x, v.y));
      hi = std::max(hi, At(g, v.x, v.y));
    }
  const int threshold = (lo + hi + 1) / 2;
  std::vector<int> crossings;
  bool inside = true;
  const LineSampler rows(g, b, length);
  for (int t = -span; t <= span; ++t) crossings.push_back(rows.Transitions(t, threshold, &inside));
  const int most = *std::max_element(crossings.begin(), crossings.end());
  std::vector<std::pair<int, int>> runs;  // bands of rows crossing bars, as t ranges
  for (int i = 0; i < static_cast<int>(crossings.size()); ++i) {
    if (crossings[static_cast<std::size_t>(i)] * 10 < most * 6) continue;
    const int t = i - span;
    if (!runs.empty() && t - runs.back().second <= 3)
      runs.back().second = t;  // a gap of a row or two is no gap
    else
      runs.emplace_back(t, t);
  }
  if (runs.size() <= 1) return {whole};
  std::vector<ScanLine> lines;
  for (const auto& run : runs) {
    const double middle = 0.5 * (run.first + run.second);
    ScanLine line;
    line.start = whole.start + b.across * middle;
    line.end = whole.end + b.across * middle;
    line.halfSpan = 0.5 * (run.second - run.first);
    lines.push_back(line);
  }
  return lines;
}

// zxing's DataBar readers put the row on which they read the symbol's left
// half in the first two corners and the row of its right half in the last
// two. The two may lie rows apart, or even in two identical symbols: the
// scan line runs along the left half's row as far as the right half ends.
ScanLine PairLine(const ZXing::Position& pos) {
  const Vec start{double(pos.topLeft().x), double(pos.topLeft().y)};
  const Vec leftEnd{double(pos.topRight().x), double(pos.topRight().y)};
  const Vec end{double(pos.bottomRight().x), double(pos.bottomRight().y)};
  ScanLine line;
  line.start = start;
  line.end = end;
  const double length = Length(leftEnd - start);
  if (length < 1) return line;
  const Vec along = (leftEnd - start) * (1.0 / length);
  const Vec toEnd = end - start;
  line.end = start + along * std::max(length, toEnd.x * along.x + toEnd.y * along.y);
  return line;
}

// Finds the bars around the scan line zxing reported: their slant, from
// lines a few pixels to either side (zxing scans rows and columns, so a
// symbol at a slight angle is read along a slanted line), then how far
// lines parallel to the symbol's axis still cross about as many bars as
// the axis does.
// guards: the symbol may have guard bars beyond the line's ends.
Bars MeasureBars(const Grayscale& g, const ScanLine& scan, bool guards) {
  Bars b;
  const Vec start = scan.start;
  const Vec end = scan.end;
  double length = Length(end - start);
  b.origin = start;
  b.along = length > 1e-9 ? (end - start) * (1.0 / length) : Vec{1, 0};
  b.across = {-b.along.y, b.along.x};
  if (length < 1) length = 1;
  const double halfSpan = scan.halfSpan;

  // Threshold halfway between the darkest and lightest samples of the line.
  int lo = 255, hi = 0;
  const int n = static_cast<int>(std::ceil(length)) + 1;
  for (int i = 0; i < n; ++i) {
    const Vec v = b.At(length * i / std::max(1, n - 1), 0);
    const int value = At(g, v.x, v.y);
    lo = std::min(lo, value);
    hi = std::max(hi, value);
  }
  const int threshold = (lo + hi + 1) / 2;
  bool inside = true;
  const LineSampler scanned(g, b, length);
  const std::vector<bool> middle = scanned.Sample(0, threshold, &inside);

  // The slant: the shift that best lines up lines `probe` pixels away with
  // the scan line, up to one pixel along for every pixel across.
  const int probe = 6;
  double slopeSum = 0;
  int slopes = 0;
  for (int sign : {-1, 1}) {
    const double t = sign * (std::ceil(halfSpan) + probe);
    const std::vector<bool> line = scanned.Sample(t, threshold, &inside);
    if (!inside) continue;
    int best = 0;
    double bestAgreement = 0;
    for (int shift : {0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6}) {
      const double a = Agreement(middle, line, shift);
      if (a > bestAgreement + 1e-9) {
        bestAgreement = a;
        best = shift;
      }
    }
    if (bestAgreement >= 0.75) {
      // line[i] matches middle[i + best]: the bars sit `best` samples
      // further back along the line at t.
      slopeSum += -static_cast<double>(best) / t;
      ++slopes;
    }
  }
  const double slope = slopes > 0 ? slopeSum / slopes : 0;
  if (std::fabs(slope) > 0.02) {
    // Slanted bars: the symbol lies at an angle to the scan line. Turn the
    // frame so that `across` runs along the bars and `along` at right
    // angles to them, through the middle of the scan line; the scan line
    // crossed the symbol at a slant, so the symbol is shorter than it.
    Vec barDir = b.across + b.along * slope;
    barDir = barDir * (1.0 / Length(barDir));
    Vec newAlong{barDir.y, -barDir.x};
    if (newAlong.x * b.along.x + newAlong.y * b.along.y < 0) newAlong = newAlong * -1.0;
    const Vec centre = b.origin + b.along * (0.5 * length);
    length *= std::fabs(newAlong.x * b.along.x + newAlong.y * b.along.y);
    b.along = newAlong;
    b.across = {-newAlong.y, newAlong.x};
    b.origin = centre - b.along * (0.5 * length);
  }
  const LineSampler lines(g, b, length);
  const int crossings = std::max(lines.Transitions(0, threshold, &inside), 1);

  // Far enough for any bar height; a line that leaves the image ends it,
  // and so do two lines in a row that cross too few bars.
  const int limit = static_cast<int>(std::max<double>(g.width, g.height));
  double reach[2] = {halfSpan, halfSpan};
  for (int side = 0; side < 2; ++side) {
    const double sign = side == 0 ? -1.0 : 1.0;
    int misses = 0;
    for (int t = static_cast<int>(std::ceil(halfSpan)) + 1; t < limit && misses < 2; ++t) {
      const int crossed = lines.Transitions(sign * t, threshold, &inside);
      if (!inside) break;
      if (crossed * 10 >= crossings * 6) {
        reach[side] = t;
        misses = 0;
      } else {
        ++misses;
      }
    }
  }
  b.along0 = 0;
  b.along1 = length;
  if (guards) {
    // zxing's DataBar readers end the symbol at its outer finders: take in
    // a guard bar that lies less than an average bar or space beyond.
    const double gap = length / crossings;
    for (const double sign : {-1.0, 1.0}) {
      double& end = sign < 0 ? b.along0 : b.along1;
      double s = end + sign;
      while (std::fabs(s - end) <= gap + 1 && At(g, b.At(s, 0).x, b.At(s, 0).y) >= threshold) s += sign;
      if (std::fabs(s - end) > gap + 1 || !Inside(g, b.At(s, 0))) continue;
      while (Inside(g, b.At(s + sign, 0)) && At(g, b.At(s + sign, 0).x, b.At(s + sign, 0).y) < threshold)
        s += sign;
      end = s;
    }
  }
  b.across0 = -reach[0];
  b.across1 = reach[1];
  b.pad = std::max(3.0, length / 30);
  return b;
}

// Loops over blocks of a fixed size, which the compiler turns into vector
// instructions, then over what is left one pixel at a time.
constexpr std::size_t kBlock = 64;

// Paints n pixels white; returns how many were not white.
long PaintRun(unsigned char* p, int n) {
  long painted = 0;
  int i = 0;
  for (; i + static_cast<int>(kBlock) <= n; i += static_cast<int>(kBlock)) {
    int block = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      block += p[i + k] != 255;
      p[i + k] = 255;
    }
    painted += block;
  }
  for (; i < n; ++i) {
    painted += p[i] != 255;
    p[i] = 255;
  }
  return painted;
}

// Paints a convex outline white. Returns the number of pixels painted.
long PaintOver(Grayscale& g, const Quad& q) {
  double x0 = q.p[0].x, x1 = x0, y0 = q.p[0].y, y1 = y0;
  for (const Vec& v : q.p) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  const int left = std::max(0, static_cast<int>(std::floor(x0)));
  const int right = std::min(g.width - 1, static_cast<int>(std::ceil(x1)));
  const int top = std::max(0, static_cast<int>(std::floor(y0)));
  const int bottom = std::min(g.height - 1, static_cast<int>(std::ceil(y1)));
  long painted = 0;
  const auto paint = [&](int x, int y) {
    unsigned char& p = g.pixels[static_cast<std::size_t>(y) * g.width + x];
    if (p != 255) ++painted;
    p = 255;
  };
  const double winding = Cross(q.p[1] - q.p[0], q.p[2] - q.p[1]) >= 0 ? 1 : -1;
  const bool flat = std::fabs(Cross(q.p[2] - q.p[0], q.p[3] - q.p[1])) < 1;
  for (int y = top; y <= bottom; ++y) {
    // The row's span inside the outline (convex): each side bounds x on
    // one side. Pixels well inside it are painted at once, those near its
    // ends as Contains says.
    double lo = left, hi = right;
    for (int i = 0; i < 4 && !flat; ++i) {
      const Vec a = q.p[i], e = q.p[(i + 1) % 4] - a;
      // winding * Cross(e, (x, y) - a) >= 0  <=>  slope * x + offset >= 0
      const double slope = -winding * e.y, offset = winding * (e.x * (y - a.y) + e.y * a.x);
      if (std::fabs(slope) < 1e-12) {
        if (offset < 0) hi = lo - 1;
      } else if (slope > 0) {
        lo = std::max(lo, -offset / slope);
      } else {
        hi = std::min(hi, -offset / slope);
      }
    }
    if (hi < lo) continue;
    const int inner0 = flat ? right + 1 : static_cast<int>(std::ceil(lo)) + 1;
    const int inner1 = flat ? right : static_cast<int>(std::floor(hi)) - 1;
    const int from = flat ? left : std::max(left, static_cast<int>(std::floor(lo)) - 1);
    const int to = flat ? right : std::min(right, static_cast<int>(std::ceil(hi)) + 1);
    const int first = std::max(from, inner0), last = std::min(to, inner1);
    for (int x = from; x <= to; ++x) {
      if (x == first && first <= last) {
        painted += PaintRun(&g.pixels[static_cast<std::size_t>(y) * g.width + first], last - first + 1);
        x = last;
      } else if (q.Contains({double(x), double(y)})) {
        paint(x, y);
      }
    }
  }
  return painted;
}

// Paints the bars white so that the next read finds the next symbol.
long PaintOver(Grayscale& g, const Bars& b) { return PaintOver(g, b.Reach()); }

// Whether one of n pixels is darker than `threshold`.
bool AnyDarker(const unsigned char* p, std::size_t n, int threshold) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    unsigned char least = 255;
    for (std::size_t k = 0; k < kBlock; ++k) least = std::min(least, p[i + k]);
    if (least < threshold) return true;
  }
  for (; i < n; ++i)
    if (p[i] < threshold) return true;
  return false;
}

bool AnyDarker(const Grayscale& g, int threshold) { return AnyDarker(g.pixels.data(), g.pixels.size(), threshold); }

// The darkest and the lightest pixel.
std::pair<int, int> Extremes(const Grayscale& g) {
  const unsigned char* p = g.pixels.data();
  const std::size_t n = g.pixels.size();
  unsigned char least = 255, most = 0;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    for (std::size_t k = 0; k < kBlock; ++k) {
      least = std::min(least, p[i + k]);
      most = std::max(most, p[i + k]);
    }
  for (; i < n; ++i) {
    least = std::min(least, p[i]);
    most = std::max(most, p[i]);
  }
  return {least, most};
}

// --- measuring a symbol -------------------------------------------------------

// Lengths in pixels of the dark and light runs along a line from a to b,
// without the first and the last run (they may be cut by the ends).
void CollectRuns(const Grayscale& g, Vec a, Vec b, std::vector<double>* runs) {
  const double length = Length(b - a);
  if (length < 4) return;
  const int n = static_cast<int>(std::ceil(length * 2)) + 1;  // half-pixel steps
  const double step = length / (n - 1);
  std::vector<int> values(static_cast<std::size_t>(n));
  int lo = 255, hi = 0;
  for (int i = 0; i < n; ++i) {
    const Vec v = a + (b - a) * (double(i) / (n - 1));
    values[static_cast<std::size_t>(i)] = At(g, v.x, v.y);
    lo = std::min(lo, values[static_cast<std::size_t>(i)]);
    hi = std::max(hi, values[static_cast<std::size_t>(i)]);
  }
  if (hi - lo < 32) return;  // no contrast along this line
  const int threshold = (lo + hi + 1) / 2;
  std::vector<double> found;
  bool dark = values[0] < threshold;
  int count = 1;
  for (int i = 1; i < n; ++i) {
    const bool d = values[static_cast<std::size_t>(i)] < threshold;
    if (d == dark) {
      ++count;
    } else {
      found.push_back(count * step);
      dark = d;
      count = 1;
    }
  }
  if (found.size() < 2) return;
  runs->insert(runs->end(), found.begin() + 1, found.end());
}

// The nearest value of the form first + k * step (first <= value <= last).
int Nearest(double value, int first, int step, int last) {
  const double k = std::round((value - first) / step);
  return std::clamp(first + static_cast<int>(k) * step, first, last);
}

// Module size, and module counts where the format fixes them, measured in
// the full-size image.
void MeasureModules(const Grayscale& g, bool linear, Symbol* s) {
  const Vec tl = ToVec(s->corners[0]), tr = ToVec(s->corners[1]);
  const Vec br = ToVec(s->corners[2]), bl = ToVec(s->corners[3]);
  const double across = 0.5 * (Length(tr - tl) + Length(br - bl));
  const double down = 0.5 * (Length(bl - tl) + Length(br - tr));

  std::vector<double> runs;
  CollectRuns(g, (tl + bl) * 0.5, (tr + br) * 0.5, &runs);
  if (!linear) {
    CollectRuns(g, (tl + tr) * 0.5, (bl + br) * 0.5, &runs);
    // Two more lines through the upper and lower thirds.
    CollectRuns(g, tl + (bl - tl) * (1.0 / 3), tr + (br - tr) * (1.0 / 3), &runs);
    CollectRuns(g, tl + (bl - tl) * (2.0 / 3), tr + (br - tr) * (2.0 / 3), &runs);
  }
  double module = 0;
  if (!runs.empty()) {
    std::sort(runs.begin(), runs.end());
    module = runs[runs.size() / 5];  // the narrowest bars and spaces are one module
  }

  // Formats whose module counts are known or follow a rule.
  auto snap = [&](int modules) {
    if (modules <= 0) return;
    const double fixed = across / modules;
    if (module <= 0 || std::fabs(fixed - module) <= 0.4 * module) module = fixed;
  };
  switch (s->format) {
    case BF_EAN_13:
    case BF_UPC_A:
      snap(95);
      break;
    case BF_EAN_8:
      snap(67);
      break;
    case BF_UPC_E:
      snap(51);
      break;
    case BF_QR_CODE:
      if (module > 0) {
        const int n = Nearest(across / module, 21, 4, 177);
        s->moduleCountX = s->moduleCountY = n;
        module = across / n;
      }
      break;
    case BF_MAXICODE:  // always 30 modules across, 33 rows
      s->moduleCountX = 30;
      s->moduleCountY = 33;
      module = across / 30;
      break;
    case BF_MICRO_QR:
      if (module > 0) {
        const int n = Nearest(across / module, 11, 2, 17);
        s->moduleCountX = s->moduleCountY = n;
        module = across / n;
      }
      break;
    case BF_DATAMATRIX:
      if (module > 0) {
        s->moduleCountX = Nearest(across / module, 8, 2, 144);
        s->moduleCountY = Nearest(down / module, 8, 2, 144);
        module = 0.5 * (across / s->moduleCountX + down / s->moduleCountY);
      }
      break;
    default:
      break;
  }
  if (module <= 0) {
    // No usable runs (a symbol too small to measure): a plausible share of
    // its size.
    module = linear ? across / 60 : std::min(across, down) / 21;
  }
  s->modulePixels = module;
  s->moduleSize = std::max(1, static_cast<int>(std::lround(module)));
}

int AngleOf(const Symbol& s) {
  Vec edge = ToVec(s.corners[1]) - ToVec(s.corners[0]);
  if (Length(edge) < 1e-9) edge = ToVec(s.corners[2]) - ToVec(s.corners[3]);
  if (Length(edge) < 1e-9) return 0;
  const double degrees = std::atan2(edge.y, edge.x) * 180.0 / M_PI;
  int a = static_cast<int>(std::lround(degrees)) % 360;
  if (a < 0) a += 360;
  return a;
}

// --- candidate regions ------------------------------------------------------

// A rectangle of the image: left, top, width, height.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec v) const { return v.x >= x && v.y >= y && v.x < x + w && v.y < y + h; }
};

Grayscale Cropped(const Grayscale& g, const Box& b) {
  Grayscale out;
  out.width = b.w;
  out.height = b.h;
  out.pixels.resize(static_cast<std::size_t>(b.w) * b.h);
  for (int y = 0; y < b.h; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * b.w], &g.pixels[static_cast<std::size_t>(b.y + y) * g.width + b.x],
                static_cast<std::size_t>(b.w));
  return out;
}

// The box of the pixels darker than `threshold` within `area`; empty
// (w == 0) when none is.
Box InkBox(const Grayscale& g, int threshold, const Box& area) {
  int x0 = area.w, x1 = -1, y0 = -1, y1 = -1;  // in the area
  const int block = static_cast<int>(kBlock);
  for (int y = area.y; y < area.y + area.h; ++y) {
    const unsigned char* row = &g.pixels[static_cast<std::size_t>(y) * g.width + area.x];
    // Whole blocks of paper are passed over, from each end.
    int first = 0;
    while (first + block <= area.w && !AnyDarker(row + first, kBlock, threshold)) first += block;
    while (first < area.w && row[first] >= threshold) ++first;
    if (first == area.w) continue;
    int last = area.w;
    while (last - block > first && !AnyDarker(row + last - block, kBlock, threshold)) last -= block;
    --last;
    while (row[last] >= threshold) --last;  // stops at first at the latest
    if (y0 < 0) y0 = y;
    y1 = y;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
  }
  Box b;
  if (y0 < 0) return b;
  b.x = area.x + x0;
  b.y = y0;
  b.w = x1 - x0 + 1;
  b.h = y1 - y0 + 1;
  return b;
}

// The box grown by margin on each side, within the image.
Box Grown(const Box& b, int margin, const Grayscale& g) {
  Box out;
  out.x = std::max(0, b.x - margin);
  out.y = std::max(0, b.y - margin);
  out.w = std::min(g.width, b.x + b.w + margin) - out.x;
  out.h = std::min(g.height, b.y + b.h + margin) - out.y;
  return out;
}

// Otsu's threshold of an image's histogram; -1 when the image has too
// little contrast to hold a symbol.
int OtsuThreshold(const long (&histogram)[256], std::size_t pixels) {
  int lo = 0, hi = 255;
  while (lo < 255 && histogram[lo] == 0) ++lo;
  while (hi > 0 && histogram[hi] == 0) --hi;
  if (hi - lo < 48) return -1;
  const double total = static_cast<double>(pixels);
  double sumAll = 0;
  for (int i = 0; i < 256; ++i) sumAll += i * static_cast<double>(histogram[i]);
  double sumBelow = 0, weightBelow = 0, best = -1;
  int threshold = (lo + hi) / 2;
  for (int t = 0; t < 256; ++t) {
    weightBelow += histogram[t];
    if (weightBelow == 0) continue;
    const double weightAbove = total - weightBelow;
    if (weightAbove == 0) break;
    sumBelow += t * static_cast<double>(histogram[t]);
    const double meanBelow = sumBelow / weightBelow;
    const double meanAbove = (sumAll - sumBelow) / weightAbove;
    const double between = weightBelow * weightAbove * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    if (between > best) {
      best = between;
      threshold = t + 1;  // dark: value < threshold
    }
  }
  return threshold;
}

// Places that may hold a symbol: clusters of dark pixels, found on a coarse
// grid of cells and merged across gaps of a few cells. Largest first, at
// most `limit` of them.
std::vector<Box> CandidateRegions(const Grayscale& g, std::size_t limit) {
  std::vector<Box> boxes;
  const int cell = std::max(2, (std::max(g.width, g.height) + 511) / 512);
  const int cols = (g.width + cell - 1) / cell;
  const int rows = (g.height + cell - 1) / cell;
  // One pass over the pixels for the histogram and the darkest value of
  // each cell. The histogram is counted in four tables, by the pixel's
  // column, and then added up: runs of one value (the white of a page) then
  // do not wait on one counter.
  long counts[4][256] = {{0}};
  std::vector<unsigned char> darkest(static_cast<std::size_t>(cols) * rows, 255);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = &g.pixels[static_cast<std::size_t>(y) * g.width];
    int x = 0;
    for (; x + 4 <= g.width; x += 4) {
      ++counts[0][row[x]];
      ++counts[1][row[x + 1]];
      ++counts[2][row[x + 2]];
      ++counts[3][row[x + 3]];
    }
    for (; x < g.width; ++x) ++counts[x & 3][row[x]];
    unsigned char* cells = &darkest[static_cast<std::size_t>(y / cell) * cols];
    if (cell == 2) {
      const int pairs = g.width / 2;
      for (int cx = 0; cx < pairs; ++cx) cells[cx] = std::min(cells[cx], std::min(row[2 * cx], row[2 * cx + 1]));
      if (pairs < cols) cells[pairs] = std::min(cells[pairs], row[2 * pairs]);
      continue;
    }
    for (int cx = 0; cx < cols; ++cx) {
      const int left = cx * cell, right = std::min(g.width, left + cell);
      unsigned char least = cells[cx];
      for (int px = left; px < right; ++px) least = std::min(least, row[px]);
      cells[cx] = least;
    }
  }
  long histogram[256];
  for (int v = 0; v < 256; ++v) histogram[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
  const int threshold = OtsuThreshold(histogram, g.pixels.size());
  if (threshold < 0) return boxes;
  // Close gaps between the modules of one symbol (up to `reach` cells),
  // not the quiet zones between symbols: a cell is grown when a dark cell
  // (one of its pixels is dark) lies within `reach` cells of it across and
  // down. The square is taken in two steps, first along each row, then down
  // each column; rows and columns outside the grid count as light.
  constexpr int reach = 2;
  const int padded = cols + 2 * reach;
  std::vector<unsigned char> wide(static_cast<std::size_t>(padded) * (rows + 2 * reach), 0);
  std::vector<unsigned char> dark(static_cast<std::size_t>(padded), 0);
  const unsigned char level = static_cast<unsigned char>(threshold);  // Otsu's is 0 to 255
  for (int cy = 0; cy < rows; ++cy) {
    const unsigned char* from = &darkest[static_cast<std::size_t>(cy) * cols];
    for (int cx = 0; cx < cols; ++cx) dark[static_cast<std::size_t>(cx + reach)] = from[cx] < level;
    unsigned char* to = &wide[static_cast<std::size_t>(cy + reach) * padded + reach];
    const unsigned char* d = &dark[reach];
    for (int cx = 0; cx < cols; ++cx) {
      unsigned char any = 0;
      for (int k = -reach; k <= reach; ++k) any |= d[cx + k];
      to[cx] = any;
    }
  }
  // The grown cells in a grid with a frame of one cell that is never
  // grown, so that a cell's four neighbours need no bounds checks.
  const int stride = cols + 2;
  std::vector<unsigned char> grown(static_cast<std::size_t>(stride) * (rows + 2), 0);
  for (int cy = 0; cy < rows; ++cy) {
    unsigned char* to = &grown[static_cast<std::size_t>(cy + 1) * stride + 1];
    for (int k = 0; k <= 2 * reach; ++k) {  // rows cy - reach to cy + reach
      const unsigned char* from = &wide[static_cast<std::size_t>(cy + k) * padded + reach];
      for (int cx = 0; cx < cols; ++cx) to[cx] |= from[cx];
    }
  }
  // The clusters: grown cells (1) joined to their four neighbours; a cell
  // taken into a cluster is marked 2.
  struct Cell {
    int x, y;
  };
  std::vector<Cell> stack;
  for (int cy = 0; cy < rows; ++cy)
    for (int cx = 0; cx < cols; ++cx) {
      unsigned char& first = grown[static_cast<std::size_t>(cy + 1) * stride + cx + 1];
      if (first != 1) continue;
      int x0 = cx, y0 = cy, x1 = cx, y1 = cy;
      first = 2;
      stack.push_back({cx, cy});
      while (!stack.empty()) {
        const Cell c = stack.back();
        stack.pop_back();
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
        const std::size_t i = static_cast<std::size_t>(c.y + 1) * stride + c.x + 1;
        const Cell next[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
        const std::size_t at[4] = {i - 1, i + 1, i - stride, i + stride};
        for (int k = 0; k < 4; ++k)
          if (grown[at[k]] == 1) {
            grown[at[k]] = 2;
            stack.push_back(next[k]);
          }
      }
      // Undo the growth, then back to pixels.
      Box b;
      b.x = std::min(x0 + reach, x1) * cell;
      b.y = std::min(y0 + reach, y1) * cell;
      b.w = std::max(1, x1 - x0 + 1 - 2 * reach) * cell;
      b.h = std::max(1, y1 - y0 + 1 - 2 * reach) * cell;
      if (b.w < 12 || b.h < 12) continue;  // too small for a symbol
      if (static_cast<double>(b.w) * b.h > 0.8 * g.width * g.height) continue;  // the whole image
      boxes.push_back(b);
    }
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const Box& a, const Box& b) { return a.w * a.h > b.w * b.h; });
  if (boxes.size() > limit) boxes.resize(limit);
  return boxes;
}

// --- the reader ---------------------------------------------------------------

// One symbol found, with its outline in full-size pixels: the four corners
// of a matrix symbol, the bars of a linear one with room around them.
struct Found {
  Symbol symbol;
  Quad outline;
  bool placed = true;  // the outline is the symbol's own, not a guess around it
};

// A layer with every symbol found so far painted white: the pixels that no
// symbol found explains. Once none of them is darker than the paper (the
// layer's lightest pixel, less a margin below any contrast zxing's
// binarizers read), the layer can hold no other symbol, and its remaining
// reads are skipped.
constexpr int kPaperMargin = 16;  // zxing binarizes nothing of less contrast
// A read looks only at the ink, with this many pixels of paper around it,
// when the layer's ink is black on white (its darkest and lightest pixels
// this far apart): zxing takes the edge of what it is given as a quiet
// zone, and its binarizers still find both levels in every row. Where ink
// and paper are closer, what a binarizer makes of a row depends on all of
// it, and the whole layer is read.
constexpr int kInkMargin = 32;
constexpr int kCropContrast = 128;

class Unexplained {
 public:
  Unexplained(Grayscale pixels) : pixels(std::move(pixels)) {
    const auto [darkest, lightest] = Extremes(this->pixels);
    paper = lightest - kPaperMargin;
    crop_ = lightest - darkest >= kCropContrast;
    bounds_.w = this->pixels.width;
    bounds_.h = this->pixels.height;
  }

  Grayscale pixels;  // painted over as symbols are found: ink only grows lighter
  int paper = 0;     // darker than this is ink

  bool Any() const { return AnyDarker(pixels, paper); }

  // Where the readers need to look (empty: nowhere): the ink with room
  // around it, or the whole layer.
  Box Ink() {
    if (!crop_) {
      Box all;
      if (!Any()) return all;
      all.w = pixels.width;
      all.h = pixels.height;
      return all;
    }
    if (bounds_.w > 0) bounds_ = InkBox(pixels, paper, bounds_);  // ink never appears outside it
    return bounds_.w > 0 ? Grown(bounds_, kInkMargin, pixels) : bounds_;
  }

 private:
  bool crop_ = false;  // reads may look at the ink alone
  Box bounds_;         // the ink's own box, last seen
};

class Reader {
 public:
  Reader(const Grayscale& image, const ReadSettings& settings)
      : image_(image), settings_(settings), plan_(MakePlan(settings.formats)) {
    wanted_ = settings.expectedCount > 0 ? settings.expectedCount : INT_MAX;
  }

  std::vector<Symbol> Run() {
    if (plan_.rows.empty() && plan_.counted.empty() && plan_.matrix.empty()) return {};
    // The image as read: scaled down when it is larger than the threshold.
    Layer base;
    base.image = &image_;  // only read: the linear rounds paint a copy of their own
    Grayscale scaled;
    const int longer = std::max(image_.width, image_.height);
    if (settings_.scaleDownThreshold > 0 && longer > settings_.scaleDownThreshold) {
      base.scale = (longer + settings_.scaleDownThreshold - 1) / settings_.scaleDownThreshold;
      scaled = Downscaled(image_, base.scale);
      base.image = &scaled;
    }
    std::vector<int> transformations = Listed(settings_.transformations, GTM_ORIGINAL);
    if (settings_.effort == Effort::kReadRate &&
        std::find(transformations.begin(), transformations.end(), GTM_INVERTED) == transformations.end())
      transformations.push_back(GTM_INVERTED);
    const std::vector<int> enhancements = Listed(settings_.enhancements, GEM_GENERAL);
    for (int transformation : transformations) {
      if (transformation != GTM_ORIGINAL && transformation != GTM_INVERTED && transformation != GTM_AUTO)
        continue;
      const Grayscale inverted = transformation == GTM_INVERTED ? Inverted(*base.image) : Grayscale();
      const Grayscale& transformed = transformation == GTM_INVERTED ? inverted : *base.image;
      for (int enhancement : enhancements) {
        if (Done()) break;
        Grayscale enhanced;
        Layer layer = base;
        layer.image = &transformed;
        if (enhancement != GEM_GENERAL && enhancement != GEM_AUTO) {
          const Filter filter = enhancement == GEM_GRAY_EQUALIZE ? Filter::kStretch
                                : enhancement == GEM_GRAY_SMOOTH ? Filter::kSmooth
                                : enhancement == GEM_SHARPEN_SMOOTH ? Filter::kSharpenSmooth
                                                                    : Filter::kNone;
          if (filter == Filter::kNone) continue;
          enhanced = transformed;
          Box all;
          all.w = enhanced.width;
          all.h = enhanced.height;
          ApplyFilter(transformed, filter, all, &enhanced);
          layer.image = &enhanced;
        }
        Unexplained left = Clear(layer);
        if (settings_.scanDirectly) ReadLayer(layer, &left);
        if (settings_.connectedBlocks && !plan_.matrix.empty() && !Done()) ReadRegions(layer, left.Ink());
      }
    }
    if (settings_.effort == Effort::kReadRate && settings_.scanDirectly && base.scale == 1) {
      for (int factor : {2, 3}) {
        if (Done()) break;
        if (std::min(image_.width, image_.height) / factor < 48) break;
        const Grayscale pixels = Downscaled(image_, factor);
        Layer small;
        small.image = &pixels;
        small.scale = factor;
        Unexplained left = Clear(small);
        ReadLayer(small, &left);
      }
    }
    std::vector<Symbol> symbols;
    symbols.reserve(found_.size());
    for (Found& f : found_) symbols.push_back(std::move(f.symbol));
    std::stable_sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
      auto top = [](const Symbol& s) {
        return std::min({s.corners[0].y, s.corners[1].y, s.corners[2].y, s.corners[3].y});
      };
      auto left = [](const Symbol& s) {
        return std::min({s.corners[0].x, s.corners[1].x, s.corners[2].x, s.corners[3].x});
      };
      if (top(a) != top(b)) return top(a) < top(b);
      return left(a) < left(b);
    });
    return symbols;
  }

  bool TimedOut() const { return timedOut_; }

 private:
  bool Full() const { return static_cast<int>(found_.size()) >= wanted_; }

  // Nothing more to read: the symbols wanted are found, or the deadline
  // has passed (checked between passes, layers, regions and rounds).
  bool Done() {
    if (Full()) return true;
    if (!timedOut_ && std::chrono::steady_clock::now() >= settings_.deadline) timedOut_ = true;
    return timedOut_;
  }

  int Remaining() const { return wanted_ - static_cast<int>(found_.size()); }

  ZXing::DecodeHints Hints(ZXing::BarcodeFormats formats) const {
    // zxing's own defaults, at every effort.
    ZXing::DecodeHints hints;
    hints.setFormats(formats)
        .setTryHarder(true)
        .setTryRotate(true)
        .setTryDownscale(false)
        .setReturnErrors(false)
        .setTryCode39ExtendedMode(plan_.code39Extended);
    return hints;
  }

  // The layer with the symbols found so far painted over, in its pixels.
  Unexplained Clear(const Layer& layer) const {
    Unexplained u(*layer.image);
    for (const Found& f : found_) Paint(f, layer, &u);
    return u;
  }

  // Paints the symbol into a layer's pixels with the margin that SamePlace
  // allows; a symbol whose outline is a guess is left as it is.
  static void Paint(const Found& f, const Layer& layer, Unexplained* u) {
    if (!f.placed) return;
    Quad q = f.outline.Inflated(std::max(2.0, 0.5 * f.symbol.modulePixels));
    for (Vec& v : q.p) v = FromFull(v, layer);
    PaintOver(u->pixels, q);
  }

  // Reads the whole layer, as long as a pixel that no symbol found explains
  // is left; left: the layer cleared of what was found before, kept so as
  // the reads find more.
  void ReadLayer(const Layer& layer, Unexplained* left) {
    const Box ink = left->Ink();
    if (ink.w <= 0) return;
    if (!plan_.matrix.empty() && !Done()) {
      const std::size_t before = found_.size();
      ReadMatrix(layer, ink);
      for (std::size_t i = before; i < found_.size(); ++i) Paint(found_[i], layer, left);
    }
    if (!Done()) ReadLinear(layer, left);
  }

  static ZXing::ImageView View(const Grayscale& g) {
    return ZXing::ImageView(g.pixels.data(), g.width, g.height, ZXing::ImageFormat::Lum);
  }

  static ZXing::Results Read(const Grayscale& g, const ZXing::DecodeHints& hints, const Box& crop) {
    if (crop.w <= 0 || crop.h <= 0) return {};
    try {
      return ZXing::ReadBarcodes(View(g).cropped(crop.x, crop.y, crop.w, crop.h), hints);
    } catch (const std::exception&) {
      return {};  // an image the readers cannot handle holds no symbols
    }
  }

  ZXing::DecodeHints MatrixHints(const Layer& layer) const {
    ZXing::DecodeHints hints = Hints(plan_.matrix);
    // Matrix results are merged safely by zxing, so its own pyramid may
    // help with large symbols in the full-size layer.
    hints.setTryDownscale(layer.scale == 1);
    hints.setMaxNumberOfSymbols(static_cast<uint8_t>(std::min(255, Remaining())));
    return hints;
  }

  void ReadMatrix(const Layer& layer, const Box& crop) { Take(Read(*layer.image, MatrixHints(layer), crop), layer, &crop); }

  // The matrix symbols of a read of the layer (of a crop of it).
  void Take(const ZXing::Results& results, const Layer& layer, const Box* crop) {
    for (const ZXing::Result& r : results) {
      if (Full()) break;
      if (!r.isValid() || IsLinear(r.format())) continue;
      Found f;
      // zxing's MaxiCode reader takes what it is given as one symbol and
      // tells no position: the symbol is then the dark pixels of the view.
      Quad box;
      const bool placed = HasArea(r.position());
      if (!placed) {
        Box view;
        view.w = layer.image->width;
        view.h = layer.image->height;
        box = DarkBox(*layer.image, crop == nullptr ? view : *crop, layer.scale);
      }
      if (!Fill(r, layer, &f.symbol, crop, placed ? nullptr : &box)) continue;
      for (int i = 0; i < 4; ++i) f.outline.p[i] = ToVec(f.symbol.corners[i]);
      f.placed = placed;
      Add(std::move(f));
    }
  }

  static bool HasArea(const ZXing::Position& pos) {
    const Vec a{double(pos[0].x), double(pos[0].y)}, b{double(pos[1].x), double(pos[1].y)};
    const Vec c{double(pos[2].x), double(pos[2].y)}, d{double(pos[3].x), double(pos[3].y)};
    return std::fabs(Cross(c - a, d - b)) >= 1;
  }

  // The box of the pixels of a view darker than halfway between its
  // darkest and lightest, in full-size pixel edges; the whole view when it
  // has no contrast.
  static Quad DarkBox(const Grayscale& g, const Box& view, int scale) {
    int lo = 255, hi = 0;
    for (int y = view.y; y < view.y + view.h; ++y)
      for (int x = view.x; x < view.x + view.w; ++x) {
        const int v = g.pixels[static_cast<std::size_t>(y) * g.width + x];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    int x0 = view.x, y0 = view.y, x1 = view.x + view.w - 1, y1 = view.y + view.h - 1;
    if (hi - lo >= 32) {
      const int threshold = (lo + hi + 1) / 2;
      x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
      for (int y = view.y; y < view.y + view.h; ++y)
        for (int x = view.x; x < view.x + view.w; ++x)
          if (g.pixels[static_cast<std::size_t>(y) * g.width + x] < threshold) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
          }
    }
    Quad q;
    q.p[0] = {double(x0) * scale, double(y0) * scale};
    q.p[1] = {double(x1 + 1) * scale, double(y0) * scale};
    q.p[2] = {double(x1 + 1) * scale, double(y1 + 1) * scale};
    q.p[3] = {double(x0) * scale, double(y1 + 1) * scale};
    return q;
  }

  // Whether the region (in the pixels of a layer of that scale) meets a
  // symbol found so far: two symbols never overlap, so a cluster that
  // touches one is a part of it.
  bool Known(const Box& region, int scale) const {
    Quad box;
    box.p[0] = {double(region.x) * scale, double(region.y) * scale};
    box.p[1] = {double(region.x + region.w) * scale, double(region.y) * scale};
    box.p[2] = {double(region.x + region.w) * scale, double(region.y + region.h) * scale};
    box.p[3] = {double(region.x) * scale, double(region.y + region.h) * scale};
    for (const Found& f : found_)
      if (box.Overlaps(f.outline)) return true;
    return false;
  }

  // Reads each candidate region that holds no symbol found so far, then
  // tries the deblur modes in turn on those still unread.
  // ink: where symbols not found yet may lie (empty: nowhere); the
  // clusters are looked for there.
  void ReadRegions(const Layer& layer, const Box& ink) {
    if (ink.w <= 0) return;
    const bool whole = ink.w == layer.image->width && ink.h == layer.image->height;
    std::vector<Box> regions = CandidateRegions(whole ? *layer.image : Cropped(*layer.image, ink), 24);
    std::vector<std::pair<Box, Box>> unread;  // the region, and the crop read around it
    for (Box& region : regions) {
      region.x += ink.x;
      region.y += ink.y;
      if (Known(region, layer.scale)) continue;
      // A margin of quiet zone around the cluster, with the cluster in the
      // middle.
      const int margin = std::max(16, std::max(region.w, region.h) * 3 / 10);
      Box crop;
      crop.x = std::max(0, region.x - margin);
      crop.y = std::max(0, region.y - margin);
      crop.w = std::min(layer.image->width, region.x + region.w + margin) - crop.x;
      crop.h = std::min(layer.image->height, region.y + region.h + margin) - crop.y;
      unread.emplace_back(region, crop);
    }
    ReadCrops(layer, unread, ZXing::Binarizer::LocalAverage);
    for (int mode : settings_.deblurModes) {
      unread.erase(std::remove_if(unread.begin(), unread.end(), [&](const auto& u) { return Known(u.first, layer.scale); }),
                   unread.end());
      if (unread.empty() || Done()) break;
      ZXing::Binarizer binarizer = ZXing::Binarizer::LocalAverage;
      Filter filter = Filter::kNone;
      switch (mode) {
        case DM_THRESHOLD_BINARIZATION: binarizer = ZXing::Binarizer::GlobalHistogram; break;
        case DM_GRAY_EQUALIZATION: filter = Filter::kStretch; break;
        case DM_SMOOTHING: filter = Filter::kSmooth; break;
        case DM_SHARPENING: filter = Filter::kSharpen; break;
        case DM_SHARPENING_SMOOTHING: filter = Filter::kSharpenSmooth; break;
        case DM_MORPHING: filter = Filter::kMorph; break;
        case DM_DEEP_ANALYSIS:
          filter = Filter::kStretch;
          binarizer = ZXing::Binarizer::FixedThreshold;
          break;
        default: continue;  // the local binarisation every read makes, or no pass of its own
      }
      if (filter == Filter::kNone) {
        ReadCrops(layer, unread, binarizer);
        continue;
      }
      Grayscale processed = *layer.image;  // filtered in the crops only
      for (const auto& u : unread) ApplyFilter(*layer.image, filter, u.second, &processed);
      Layer deblurred = layer;
      deblurred.image = &processed;
      ReadCrops(deblurred, unread, binarizer);
    }
  }

  // The matrix formats in each crop; up to settings_.threads crops are read
  // at once, and what they find is taken in the crops' order.
  void ReadCrops(const Layer& layer, const std::vector<std::pair<Box, Box>>& crops, ZXing::Binarizer binarizer) {
    if (crops.empty() || Done()) return;
    ZXing::DecodeHints hints = MatrixHints(layer);
    hints.setBinarizer(binarizer);
    const std::size_t threads = std::min<std::size_t>(crops.size(), std::max(1, settings_.threads));
    if (threads <= 1) {
      for (const auto& u : crops) {
        if (Done()) break;
        if (Known(u.first, layer.scale)) continue;
        Take(Read(*layer.image, hints, u.second), layer, &u.second);
      }
      return;
    }
    std::vector<ZXing::Results> results(crops.size());
    std::atomic<std::size_t> next{0};
    const std::function<void()> work = [&] {
      try {
        for (std::size_t i = next++; i < crops.size(); i = next++) results[i] = Read(*layer.image, hints, crops[i].second);
      } catch (const std::bad_alloc&) {
        // out of memory: what this thread did not read holds nothing
      }
    };
    RunWithHelpers(static_cast<int>(threads) - 1, work);
    for (std::size_t i = 0; i < crops.size(); ++i) {
      if (Done()) break;
      if (Known(crops[i].first, layer.scale)) continue;
      Take(results[i], layer, &crops[i].second);
    }
  }

  // The linear formats one symbol a call, each group of them in turn on
  // one working copy of the layer.
  // work: the layer with what is found painted over; once it has no ink
  // left, the rounds end.
  void ReadLinear(const Layer& layer, Unexplained* work) {
    if (plan_.rows.empty() && plan_.counted.empty()) return;
    // DataBar calls stop at their first result (see the top of this file).
    const std::pair<ZXing::BarcodeFormats, int> groups[] = {{plan_.rows, 2}, {plan_.counted, 1}};
    for (const auto& [formats, minLines] : groups) {
      if (formats.empty() || Done()) continue;
      ZXing::DecodeHints hints = Hints(formats);
      hints.setMaxNumberOfSymbols(1);  // never two linear results in one call
      hints.setMinLineCount(static_cast<uint8_t>(minLines));
      ReadLinearRounds(layer, hints, *work);
    }
  }

  void ReadLinearRounds(const Layer& layer, const ZXing::DecodeHints& hints, Unexplained& cleared) {
    Grayscale& work = cleared.pixels;
    // Each round paints one symbol over, so the rounds are bounded by the
    // symbols in the image; the cap guards against a reader that keeps
    // finding something in what is left.
    for (int round = 0; round < 64 && !Done(); ++round) {
      const Box ink = cleared.Ink();
      if (ink.w <= 0) break;
      const ZXing::Results results = Read(work, hints, ink);
      if (results.empty()) break;
      const ZXing::Result& r = results.front();
      const ZXing::Position& at = r.position();
      const ZXing::PointI shift{ink.x, ink.y};
      const ZXing::Position pos(at[0] + shift, at[1] + shift, at[2] + shift, at[3] + shift);
      const std::vector<ScanLine> lines =
          CountsItsLines(r.format()) ? std::vector<ScanLine>{PairLine(pos)} : ScanLines(work, pos);
      long painted = 0;
      if (lines.size() == 1) {
        const Bars bars = MeasureBars(work, lines.front(), CountsItsLines(r.format()));
        painted = PaintOver(work, bars);
        AddLinear(r, bars, layer, nullptr);
      } else {
        // Stacked bands: each is read again on its own, and is taken only
        // when it holds the same symbol (a band between two identical
        // symbols may hold another one, left for a later round).
        std::vector<Bars> unread;
        for (const ScanLine& line : lines) {
          const Bars bars = MeasureBars(work, line, CountsItsLines(r.format()));
          const Box crop = AroundBars(bars, work);
          const ZXing::Results again = Read(work, hints, crop);
          if (again.empty() || again.front().format() != r.format() ||
              again.front().bytes() != r.bytes()) {
            unread.push_back(bars);
            continue;
          }
          painted += PaintOver(work, bars);
          AddLinear(again.front(), bars, layer, &crop);
        }
        if (painted == 0)  // none confirmed: give them up, so that the rounds move on
          for (const Bars& bars : unread) painted += PaintOver(work, bars);
      }
      if (painted == 0) break;  // nothing changed: the next read would be the same
    }
  }

  void AddLinear(const ZXing::Result& r, const Bars& bars, const Layer& layer, const Box* crop) {
    if (!r.isValid() || !IsLinear(r.format())) return;
    Found f;
    Quad corners = bars.Outline();
    for (Vec& v : corners.p) v = ToFullEdge(v, layer);
    if (!Fill(r, layer, &f.symbol, crop, &corners)) return;
    f.outline = bars.Reach();
    for (Vec& v : f.outline.p) v = ToFull(v, layer);
    Add(std::move(f));  // a symbol found again is dropped
  }

  // The bars with room for their quiet zones along the symbol and two
  // pixels above and below, within the image.
  static Box AroundBars(const Bars& bars, const Grayscale& g) {
    const Quad q = bars.Reach();
    double x0 = q.p[0].x, x1 = x0, y0 = q.p[0].y, y1 = y0;
    for (const Vec& v : q.p) {
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
    const double length = bars.along1 - bars.along0;
    const double side = std::max(8.0, length / 10);
    const bool horizontal = std::fabs(bars.along.x) >= std::fabs(bars.along.y);
    const double mx = horizontal ? side : 2, my = horizontal ? 2 : side;
    Box b;
    b.x = std::max(0, static_cast<int>(std::floor(x0 - mx)));
    b.y = std::max(0, static_cast<int>(std::floor(y0 - my)));
    b.w = std::min(g.width, static_cast<int>(std::ceil(x1 + mx)) + 1) - b.x;
    b.h = std::min(g.height, static_cast<int>(std::ceil(y1 + my)) + 1) - b.y;
    return b;
  }

  static Vec ToFull(Vec v, const Layer& layer) {
    if (layer.scale == 1) return v;
    return {v.x * layer.scale + 0.5 * (layer.scale - 1), v.y * layer.scale + 0.5 * (layer.scale - 1)};
  }

  static Vec FromFull(Vec v, const Layer& layer) {
    if (layer.scale == 1) return v;
    const double k = 1.0 / layer.scale;
    return {(v.x - 0.5 * (layer.scale - 1)) * k, (v.y - 0.5 * (layer.scale - 1)) * k};
  }

  // A place in a layer, where pixel centres lie on whole numbers, in
  // full-size pixels as corners give them: pixel (x, y) spans x to x + 1.
  static Vec ToFullEdge(Vec v, const Layer& layer) { return ToFull(v, layer) + Vec{0.5, 0.5}; }

  Point ToFullPoint(ZXing::PointI p, const Layer& layer, const Box* crop) const {
    const double dx = crop == nullptr ? 0 : crop->x;
    const double dy = crop == nullptr ? 0 : crop->y;
    return ToPoint(ToFull({p.x + dx, p.y + dy}, layer));
  }

  // Rounded and clamped to the image.
  Point ToPoint(Vec v) const {
    Point out;
    out.x = std::clamp(static_cast<int>(std::lround(v.x)), 0, image_.width);
    out.y = std::clamp(static_cast<int>(std::lround(v.y)), 0, image_.height);
    return out;
  }

  // corners: a linear symbol's bars or a symbol's box (full-size pixels),
  // or null for zxing's own corners. Those are a matrix symbol's outline; a
  // linear symbol's are only the scan line that read it.
  bool Fill(const ZXing::Result& r, const Layer& layer, Symbol* s, const Box* crop = nullptr,
            const Quad* corners = nullptr) const {
    const double heightShare =
        corners == nullptr ? 0
                           : Length(corners->p[3] - corners->p[0]) / std::max(1.0, Length(corners->p[1] - corners->p[0]));
    s->format = FormatOf(r.format(), plan_, heightShare);
    const FormatRow* row = RowOf(s->format);
    // zxing's EAN/UPC reader reads EAN-13 while UPC-A is asked for.
    if (row == nullptr || (s->format & settings_.formats) == 0) return false;
    s->formatString = row->name;
    s->confidence = row->confidence;
    s->text = r.text();
    const ZXing::ByteArray& bytes = r.bytes();
    s->bytes.assign(bytes.begin(), bytes.end());
    if (corners != nullptr) {
      for (int i = 0; i < 4; ++i) s->corners[i] = ToPoint(corners->p[i]);
    } else {
      const ZXing::Position& pos = r.position();
      s->corners[0] = ToFullPoint(pos.topLeft(), layer, crop);
      s->corners[1] = ToFullPoint(pos.topRight(), layer, crop);
      s->corners[2] = ToFullPoint(pos.bottomRight(), layer, crop);
      s->corners[3] = ToFullPoint(pos.bottomLeft(), layer, crop);
    }
    s->mirrored = r.isMirrored();
    s->ecLevel = r.ecLevel();
    s->symbologyIdentifier = r.symbologyIdentifier();
    s->angle = AngleOf(*s);
    MeasureModules(image_, IsLinear(r.format()), s);
    DeriveDetails(r, image_, s);
    return true;
  }

  // One place: the centre of one lies in the outline of the other, or the
  // two read the same and their outlines overlap. Two symbols never
  // overlap, so a second read there is the same symbol found again (in
  // another layer, further along its bars, or in bars of a tilted symbol
  // that its painting missed) or a misread of a part of it, and is dropped
  // whatever its format and content.
  static bool SamePlace(const Found& a, const Found& b) {
    Quad qa, qb;
    for (int i = 0; i < 4; ++i) {
      qa.p[i] = ToVec(a.symbol.corners[i]);
      qb.p[i] = ToVec(b.symbol.corners[i]);
    }
    const double margin = std::max(2.0, 0.5 * std::max(a.symbol.moduleSize, b.symbol.moduleSize));
    if (a.symbol.format == b.symbol.format && a.symbol.bytes == b.symbol.bytes && a.outline.Overlaps(b.outline))
      return true;
    return a.outline.Inflated(margin).Contains(qb.Centre()) ||
           b.outline.Inflated(margin).Contains(qa.Centre());
  }

  // False when the symbol was known already.
  bool Add(Found f) {
    for (const Found& known : found_)
      if (SamePlace(known, f)) return false;
    found_.push_back(std::move(f));
    return true;
  }

  const Grayscale& image_;
  const ReadSettings settings_;
  const Plan plan_;
  int wanted_ = INT_MAX;
  bool timedOut_ = false;
  std::vector<Found> found_;
};

}  // namespace

const char* FormatName(BarcodeFormat format) {
  const FormatRow* row = RowOf(format);
  return row == nullptr ? "" : row->name;
}

BarcodeFormat ReadableFormats() {
  BarcodeFormat all = BF_NULL;
  for (const FormatRow& row : kFormats) all |= row.format;
  return all;
}

int LowestConfidence() {
  int lowest = 100;
  for (const FormatRow& row : kFormats) lowest = std::min(lowest, row.confidence);
  return lowest;
}

DecodeOutcome DecodeGrayscale(const Grayscale& image, const ReadSettings& settings) {
  DecodeOutcome outcome;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    outcome.errorCode = EC_IMAGE_DATA_INVALID;
    outcome.errorText = "The grayscale image is empty or its size does not match its pixels.";
    return outcome;
  }
  try {
    Reader reader(image, settings);
    outcome.symbols = reader.Run();
    outcome.timedOut = reader.TimedOut();
  } catch (const std::bad_alloc&) {
    outcome.errorCode = EC_NO_MEMORY;
    outcome.errorText = "Not enough memory to read the image.";
    outcome.symbols.clear();
  }
  return outcome;
}

std::vector<Region> CandidateRegionsOf(const Grayscale& image, std::size_t limit) {
  std::vector<Region> regions;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return regions;
  for (const Box& b : CandidateRegions(image, limit)) regions.push_back({b.x, b.y, b.w, b.h});
  return regions;
}

DecodeOutcome Decode(const CImageData* image, const ReadSettings& settings) {
  DecodeOutcome outcome;
  Grayscale gray;
  outcome.errorCode = ToGrayscale(image, &gray, &outcome.errorText);
  if (outcome.errorCode != EC_OK) return outcome;
  return DecodeGrayscale(gray, settings);
}

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane
