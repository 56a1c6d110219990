// The symbologies' details records and the ECI runs of a symbol, derived
// from what zxing-cpp reports of it:
//  - QR and Micro QR: the level from zxing's ecLevel; the version from the
//    number of data codewords zxing hands back, which each version and level
//    fixes (the measured module count when that fails); rows and columns
//    from the version; the codewords themselves; structured-append page,
//    count and parity. zxing reads model 2 QR codes only.
//  - Data Matrix: the symbol size whose data codewords number what zxing
//    hands back, with the shape (square or not) of the outline, else the
//    measured module counts; the data regions from the size.
//  - PDF417: the error-correction level from zxing's ecLevel; rows and
//    columns counted in the image inside zxing's outline (the start and stop
//    patterns give the module width, changes of the row-indicator column
//    give the rows).
//  - Aztec: the size and kind (compact or full) whose bullseye the image
//    holds inside zxing's outline at the measured module size, and whose
//    codewords hold the data bits zxing counted; the layers from them.
//  - Linear codes: check digits of EAN and UPC (the last digit), Code 128's
//    start, check and stop codewords, Code 39's start and stop characters.
//  - ECI: the runs of zxing's text in the ECI protocol.
#include "details.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace veltrane {
namespace vtsl {
namespace engine {

namespace {

// --- sampling inside an outline ----------------------------------------------

struct V2 {
  double x = 0, y = 0;
};

// Points of a symbol by (u, v) from 0 to 1 across and down its outline,
// dark or light against a threshold halfway between its extremes.
class Sampler {
 public:
  Sampler(const Grayscale& g, const Point corners[4]) : g_(g) {
    for (int i = 0; i < 4; ++i) c_[i] = {double(corners[i].x), double(corners[i].y)};
    int lo = 255, hi = 0;
    for (int j = 0; j <= 40; ++j)
      for (int i = 0; i <= 40; ++i) {
        const int v = Value(i / 40.0, j / 40.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    threshold_ = (lo + hi + 1) / 2;
    contrast_ = hi - lo >= 32;
  }

  bool Usable() const { return contrast_; }
  double Across() const { return 0.5 * (Dist(c_[0], c_[1]) + Dist(c_[3], c_[2])); }
  double Down() const { return 0.5 * (Dist(c_[0], c_[3]) + Dist(c_[1], c_[2])); }
  bool Dark(double u, double v) const { return (Value(u, v) < threshold_) != inverted_; }
  void SetInverted(bool inverted) { inverted_ = inverted; }

 private:
  static double Dist(V2 a, V2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
  int Value(double u, double v) const {
    const double tx = c_[0].x + (c_[1].x - c_[0].x) * u, ty = c_[0].y + (c_[1].y - c_[0].y) * u;
    const double bx = c_[3].x + (c_[2].x - c_[3].x) * u, by = c_[3].y + (c_[2].y - c_[3].y) * u;
    const double x = tx + (bx - tx) * v, y = ty + (by - ty) * v;
    const int ix = std::clamp(static_cast<int>(std::floor(x)), 0, g_.width - 1);
    const int iy = std::clamp(static_cast<int>(std::floor(y)), 0, g_.height - 1);
    return g_.pixels[static_cast<std::size_t>(iy) * g_.width + ix];
  }

  const Grayscale& g_;
  V2 c_[4];
  int threshold_ = 128;
  bool contrast_ = false;
  bool inverted_ = false;
};

// --- QR and Micro QR -----------------------------------------------------------

// Data codewords of QR versions 1 to 40 at levels L, M, Q, H.
constexpr int kQrDataCodewords[40][4] = {
    {19, 16, 13, 9},         {34, 28, 22, 16},        {55, 44, 34, 26},        {80, 64, 48, 36},
    {108, 86, 62, 46},       {136, 108, 76, 60},      {156, 124, 88, 66},      {194, 154, 110, 86},
    {232, 182, 132, 100},    {274, 216, 154, 122},    {324, 254, 180, 140},    {370, 290, 206, 158},
    {428, 334, 244, 180},    {461, 365, 261, 197},    {523, 415, 295, 223},    {589, 453, 325, 253},
    {647, 507, 367, 283},    {721, 563, 397, 313},    {795, 627, 445, 341},    {861, 669, 485, 385},
    {932, 714, 512, 406},    {1006, 782, 568, 442},   {1094, 860, 614, 464},   {1174, 914, 664, 514},
    {1276, 1000, 718, 538},  {1370, 1062, 754, 596},  {1468, 1128, 808, 628},  {1531, 1193, 871, 661},
    {1631, 1267, 911, 701},  {1735, 1373, 985, 745},  {1843, 1455, 1033, 793}, {1955, 1541, 1115, 845},
    {2071, 1631, 1171, 901}, {2191, 1725, 1231, 961}, {2306, 1812, 1286, 986}, {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096}, {2702, 2102, 1502, 1142}, {2812, 2216, 1582, 1222}, {2956, 2334, 1666, 1276},
};

// Data codewords of Micro QR M1 to M4 at L, M, Q (0: no such symbol); a
// final half codeword counts as one.
constexpr int kMicroQrDataCodewords[4][3] = {{3, 0, 0}, {5, 4, 0}, {11, 9, 0}, {16, 14, 10}};

// Column of a QRECL_ value in the tables (L, M, Q, H); -1 for none.
int LevelColumn(int level) {
  switch (level) {
    case QRECL_ERROR_CORRECTION_L:
      return 0;
    case QRECL_ERROR_CORRECTION_M:
      return 1;
    case QRECL_ERROR_CORRECTION_Q:
      return 2;
    case QRECL_ERROR_CORRECTION_H:
      return 3;
    default:
      return -1;
  }
}

int QrLevel(const std::string& ecLevel) {
  if (ecLevel == "L") return QRECL_ERROR_CORRECTION_L;
  if (ecLevel == "M") return QRECL_ERROR_CORRECTION_M;
  if (ecLevel == "Q") return QRECL_ERROR_CORRECTION_Q;
  if (ecLevel == "H") return QRECL_ERROR_CORRECTION_H;
  return -1;
}

// A whole decimal number, or -1.
int Number(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  return std::atoi(text.c_str());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The codewords zxing decoded (data codewords for the matrix codes that
// report them); zxing keeps them under a name it means to retire.
const ZXing::ByteArray& DecodedCodewords(const ZXing::Result& r) { return r.rawBytes(); }
int DecodedBits(const ZXing::Result& r) { return r.numBits(); }
#pragma GCC diagnostic pop

void DeriveQr(const ZXing::Result& r, Symbol* s) {
  Symbol::Details& d = s->details;
  const bool micro = s->format == BF_MICRO_QR;
  const int level = QrLevel(s->ecLevel);
  const ZXing::ByteArray& codewords = DecodedCodewords(r);
  d.ecLevel = level;
  int version = micro ? MicroQrVersionOf(level, static_cast<int>(codewords.size()))
                      : QrVersionOf(level, static_cast<int>(codewords.size()));
  if (version < 0 && s->moduleCountX > 0)  // the measured size, when the codewords do not tell
    version = micro ? (s->moduleCountX - 9) / 2 : (s->moduleCountX - 17) / 4;
  if (version > 0) {
    d.version = version;
    d.rows = d.columns = micro ? 9 + 2 * version : 17 + 4 * version;
  }
  if (!micro) d.model = 2;  // zxing reads model 2 symbols only
  d.codewords.assign(codewords.begin(), codewords.end());
  if (r.sequenceIndex() >= 0 && r.sequenceSize() > 0) {
    d.page = r.sequenceIndex() + 1;
    d.totalPage = r.sequenceSize();
    d.parity = Number(r.sequenceId());
  }
}

// --- Data Matrix -----------------------------------------------------------------

struct DataMatrixSize {
  int rows, columns;              // modules
  int regionRows, regionColumns;  // modules of one data region
  int regions;
  int dataCodewords;
};

constexpr DataMatrixSize kDataMatrixSizes[] = {
    {10, 10, 8, 8, 1, 3},        {12, 12, 10, 10, 1, 5},      {14, 14, 12, 12, 1, 8},
    {16, 16, 14, 14, 1, 12},     {18, 18, 16, 16, 1, 18},     {20, 20, 18, 18, 1, 22},
    {22, 22, 20, 20, 1, 30},     {24, 24, 22, 22, 1, 36},     {26, 26, 24, 24, 1, 44},
    {32, 32, 14, 14, 4, 62},     {36, 36, 16, 16, 4, 86},     {40, 40, 18, 18, 4, 114},
    {44, 44, 20, 20, 4, 144},    {48, 48, 22, 22, 4, 174},    {52, 52, 24, 24, 4, 204},
    {64, 64, 14, 14, 16, 280},   {72, 72, 16, 16, 16, 368},   {80, 80, 18, 18, 16, 456},
    {88, 88, 20, 20, 16, 576},   {96, 96, 22, 22, 16, 696},   {104, 104, 24, 24, 16, 816},
    {120, 120, 18, 18, 36, 1050}, {132, 132, 20, 20, 36, 1304}, {144, 144, 22, 22, 36, 1558},
    {8, 18, 6, 16, 1, 5},        {8, 32, 6, 14, 2, 10},       {12, 26, 10, 24, 1, 16},
    {12, 36, 10, 16, 2, 22},     {16, 36, 14, 16, 2, 32},     {16, 48, 14, 22, 2, 49},
};

void DeriveDataMatrix(const ZXing::Result& r, const Grayscale& image, Symbol* s) {
  Symbol::Details& d = s->details;
  const Sampler sampler(image, s->corners);
  const double across = sampler.Across(), down = sampler.Down();
  const int count = static_cast<int>(DecodedCodewords(r).size());
  const DataMatrixSize* found = nullptr;
  if (across > 0 && down > 0) {
    // The size with that many data codewords and the outline's shape.
    const double aspect = across / down;
    for (const DataMatrixSize& size : kDataMatrixSizes) {
      if (size.dataCodewords != count) continue;
      const double shape = static_cast<double>(size.columns) / size.rows;
      if (std::fabs(std::log(aspect / shape)) < 0.25) found = &size;
    }
  }
  if (found == nullptr)
    for (const DataMatrixSize& size : kDataMatrixSizes)
      if (size.rows == s->moduleCountY && size.columns == s->moduleCountX) found = &size;
  if (found != nullptr) {
    d.rows = found->rows;
    d.columns = found->columns;
    d.dataRegionRows = found->regionRows;
    d.dataRegionColumns = found->regionColumns;
    d.dataRegionNumber = found->regions;
  } else if (s->moduleCountX > 0 && s->moduleCountY > 0) {
    d.rows = s->moduleCountY;
    d.columns = s->moduleCountX;
  }
}

// --- PDF417 ------------------------------------------------------------------------

// Runs of one colour along the line at v, as (first dark, widths in u).
std::vector<double> RunsAlong(const Sampler& sampler, double v, int samples, bool* firstDark) {
  std::vector<double> runs;
  bool dark = sampler.Dark(0.5 / samples, v);
  *firstDark = dark;
  int count = 0;
  for (int i = 0; i < samples; ++i) {
    const bool d = sampler.Dark((i + 0.5) / samples, v);
    if (d == dark) {
      ++count;
    } else {
      runs.push_back(static_cast<double>(count) / samples);
      dark = d;
      count = 1;
    }
  }
  runs.push_back(static_cast<double>(count) / samples);
  return runs;
}

// Columns of data codewords along the middle line, or -1: the start pattern
// (8 runs over 17 modules, the first 8 modules wide) and the stop pattern
// (9 runs over 18 modules) give the module width. A run of the ground cut
// off at either end of the outline is left out.
int Pdf417Columns(const Sampler& sampler, int samples) {
  bool firstDark = true;
  std::vector<double> runs = RunsAlong(sampler, 0.5, samples, &firstDark);
  if (!firstDark && !runs.empty() && runs.front() < 0.03) runs.erase(runs.begin());
  else if (!firstDark) return -1;
  if (runs.size() % 2 == 0) runs.pop_back();  // the line ends on the ground
  if (runs.size() < 17) return -1;
  double start = 0, stop = 0;
  for (std::size_t i = 0; i < 8; ++i) start += runs[i];
  for (std::size_t i = runs.size() - 9; i < runs.size(); ++i) stop += runs[i];
  if (start <= 0 || std::fabs(runs[0] / (start / 17) - 8) > 1.5) return -1;
  const double modules = 35 / (start + stop);
  const int columns = static_cast<int>(std::lround((modules - 69) / 17));
  if (columns < 1 || columns > 30 || std::fabs(modules - (17 * columns + 69)) > 4) return -1;
  return columns;
}

void DerivePdf417(const Grayscale& image, Symbol* s) {
  Symbol::Details& d = s->details;
  d.ecLevel = Number(s->ecLevel);
  if (d.ecLevel > 8) d.ecLevel = -1;
  Sampler sampler(image, s->corners);
  if (!sampler.Usable() || sampler.Across() < 20 || sampler.Down() < 6) return;
  const int samples = static_cast<int>(std::ceil(sampler.Across() * 4));
  int columns = Pdf417Columns(sampler, samples);
  if (columns < 0) {  // light bars on a dark ground
    sampler.SetInverted(true);
    columns = Pdf417Columns(sampler, samples);
  }
  if (columns < 0) return;
  const int across = 17 * columns + 69;
  d.columns = columns;

  // Rows: each row has its own row-indicator codeword (three clusters in
  // turn, so neighbours always differ). Lines one pixel apart; a change of
  // the left indicator's modules starts a new row.
  const int lines = static_cast<int>(std::ceil(sampler.Down()));
  std::vector<int> heights;
  std::string previous;
  for (int y = 0; y < lines; ++y) {
    const double v = (y + 0.5) / lines;
    std::string pattern;
    for (int m = 17; m < 34; ++m) pattern += sampler.Dark((m + 0.5) / across, v) ? '1' : '0';
    if (y == 0 || pattern != previous)
      heights.push_back(1);
    else
      ++heights.back();
    previous = pattern;
  }
  std::vector<int> sorted = heights;
  std::sort(sorted.begin(), sorted.end());
  const int median = sorted[sorted.size() / 2];
  if (median < 2) return;  // rows too thin to tell apart
  int rows = 0;
  for (int h : heights)
    if (2 * h >= median) ++rows;  // a line on a boundary between two rows is no row
  if (rows >= 3 && rows <= 90) d.rows = rows;
}

// --- Aztec ------------------------------------------------------------------------

// Bits of one codeword of an Aztec symbol of so many layers.
int AztecWordBits(int layers) { return layers <= 2 ? 6 : layers <= 8 ? 8 : layers <= 22 ? 10 : 12; }

// Share of the bullseye's modules (rings 0 to `rings` around the centre,
// dark at even distances) that the image holds for a symbol of n modules.
double BullseyeMatch(const Sampler& sampler, int n, int rings) {
  const int centre = n / 2;
  int matched = 0, total = 0;
  for (int j = centre - rings; j <= centre + rings; ++j)
    for (int i = centre - rings; i <= centre + rings; ++i) {
      const int ring = std::max(std::abs(i - centre), std::abs(j - centre));
      const bool dark = sampler.Dark((i + 0.5) / n, (j + 0.5) / n);
      matched += dark == (ring % 2 == 0);
      ++total;
    }
  return static_cast<double>(matched) / total;
}

void DeriveAztec(const ZXing::Result& r, const Grayscale& image, Symbol* s) {
  Symbol::Details& d = s->details;
  Sampler sampler(image, s->corners);
  if (!sampler.Usable() || s->modulePixels <= 0) return;
  if (!sampler.Dark(0.5, 0.5)) sampler.SetInverted(true);  // the centre module is dark
  const double across = 0.5 * (sampler.Across() + sampler.Down());
  const double estimate = across / s->modulePixels;
  const int bits = DecodedBits(r);
  struct Best {
    double score = 0;
    double off = 1e9;
    int size = 0, layers = -1;
  } best;
  // Full symbols first: their bullseye has two more rings, which a compact
  // symbol's mode message and data never all match.
  for (bool compact : {false, true}) {
    for (int layers = 1; layers <= (compact ? 4 : 32); ++layers) {
      const int n = AztecSize(compact, layers);
      const double off = std::fabs(n - estimate);
      if (off > std::max(2.5, 0.15 * n)) continue;
      // The data bits zxing counted must fit the symbol's codewords.
      const int capacity = ((compact ? 88 : 112) + 16 * layers) * layers;  // bits of codewords
      const int wordBits = AztecWordBits(layers);
      if (bits > 0 && (bits + wordBits - 1) / wordBits > capacity / wordBits) continue;
      const double score = BullseyeMatch(sampler, n, compact ? 4 : 6);
      if (score < 0.9) continue;
      if (score > best.score + 1e-9 || (std::fabs(score - best.score) <= 1e-9 && off < best.off))
        best = {score, off, n, layers};
    }
    if (best.layers > 0) break;
  }
  if (best.layers < 0) return;
  d.rows = d.columns = best.size;
  d.layers = best.layers;
}

// --- linear codes ------------------------------------------------------------------

void DeriveLinear(const ZXing::Result& r, Symbol* s) {
  Symbol::Details& d = s->details;
  switch (s->format) {
    case BF_EAN_13:
    case BF_EAN_8:
    case BF_UPC_A:
    case BF_UPC_E:
      // The last digit is the check digit (the text has no add-on: none is read).
      if (!s->bytes.empty()) d.checkDigits.assign(s->bytes.end() - 1, s->bytes.end());
      break;
    case BF_CODE_128: {
      // zxing's codewords: the start codeword (103 to 105), the data, the check codeword.
      const ZXing::ByteArray& codewords = DecodedCodewords(r);
      if (codewords.size() >= 2 && codewords.front() >= 103 && codewords.front() <= 105) {
        d.startChars.assign(1, codewords.front());
        d.checkDigits.assign(1, codewords.back());
        d.stopChars.assign(1, 106);  // Code 128 has one stop character
      }
      break;
    }
    case BF_CODE_39:
    case BF_CODE_39_EXTENDED:
      d.startChars.assign(1, '*');  // the format's only start and stop character
      d.stopChars.assign(1, '*');
      break;
    default:
      break;
  }
}

}  // namespace

int QrVersionOf(int level, int codewords) {
  const int column = LevelColumn(level);
  if (column < 0) return -1;
  for (int v = 0; v < 40; ++v)
    if (kQrDataCodewords[v][column] == codewords) return v + 1;
  return -1;
}

int MicroQrVersionOf(int level, int codewords) {
  const int column = LevelColumn(level);
  if (column < 0 || column > 2) return -1;
  for (int v = 0; v < 4; ++v)
    if (kMicroQrDataCodewords[v][column] == codewords) return v + 1;
  return -1;
}

int AztecSize(bool compact, int layers) {
  if (layers < 1 || layers > (compact ? 4 : 32)) return 0;
  if (compact) return 11 + 4 * layers;
  const int base = 14 + 4 * layers;
  return base + 1 + 2 * ((base / 2 - 1) / 15);  // with the reference grid's lines
}

const char* EciCharsetName(int eci) {
  switch (eci) {
    case 0:
    case 2:
      return "CP437";
    case 1:
    case 3:
      return "ISO-8859-1";
    case 4: return "ISO-8859-2";
    case 5: return "ISO-8859-3";
    case 6: return "ISO-8859-4";
    case 7: return "ISO-8859-5";
    case 8: return "ISO-8859-6";
    case 9: return "ISO-8859-7";
    case 10: return "ISO-8859-8";
    case 11: return "ISO-8859-9";
    case 12: return "ISO-8859-10";
    case 13: return "ISO-8859-11";
    case 15: return "ISO-8859-13";
    case 16: return "ISO-8859-14";
    case 17: return "ISO-8859-15";
    case 18: return "ISO-8859-16";
    case 20: return "Shift_JIS";
    case 21: return "windows-1250";
    case 22: return "windows-1251";
    case 23: return "windows-1252";
    case 24: return "windows-1256";
    case 25: return "UTF-16BE";
    case 26: return "UTF-8";
    case 27: return "US-ASCII";
    case 28: return "Big5";
    case 29: return "GB2312";
    case 30: return "EUC-KR";
    case 31: return "GBK";
    case 32: return "GB18030";
    case 33: return "UTF-16LE";
    case 34: return "UTF-32BE";
    case 35: return "UTF-32LE";
    case 170: return "ISO-646-INV";
    case 899: return "BINARY";
    default: return nullptr;
  }
}

std::vector<Symbol::EciRun> EciRunsOf(const std::vector<unsigned char>& text, std::size_t prefix,
                                      const std::vector<unsigned char>& data) {
  std::vector<Symbol::EciRun> runs;
  std::size_t i = prefix;
  std::size_t at = 0;  // into data
  while (i < text.size()) {
    const unsigned char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\\') {
      if (i + 7 > text.size()) return {};
      int eci = 0;
      for (std::size_t k = i + 1; k < i + 7; ++k) {
        if (text[k] < '0' || text[k] > '9') return {};
        eci = eci * 10 + (text[k] - '0');
      }
      if (!runs.empty()) runs.back().length = static_cast<int>(at) - runs.back().start;
      Symbol::EciRun run;
      run.eci = eci;
      run.start = static_cast<int>(at);
      runs.push_back(run);
      i += 7;
      continue;
    }
    // A byte of the data (a doubled backslash is one).
    if (runs.empty() || at >= data.size() || data[at] != c) return {};
    if (c == '\\') {
      if (i + 1 >= text.size()) return {};
      ++i;
    }
    ++at;
    ++i;
  }
  if (runs.empty() || at != data.size()) return {};
  runs.back().length = static_cast<int>(at) - runs.back().start;
  return runs;
}

void DeriveDetails(const ZXing::Result& r, const Grayscale& image, Symbol* s) {
  s->details = Symbol::Details();
  s->eciRuns.clear();
  if (r.hasECI()) {
    const ZXing::ByteArray eciText = r.bytesECI();
    // The text starts with the symbology identifier ("]Q2", ...) when it has one.
    const std::size_t prefix = r.symbologyIdentifier().empty() ? 0 : 3;
    s->eciRuns = EciRunsOf(std::vector<unsigned char>(eciText.begin(), eciText.end()), prefix, s->bytes);
  }
  if ((s->format & BF_ONED) == s->format) {
    DeriveLinear(r, s);
    return;
  }
  switch (s->format) {
    case BF_QR_CODE:
    case BF_MICRO_QR:
      DeriveQr(r, s);
      break;
    case BF_DATAMATRIX:
      DeriveDataMatrix(r, image, s);
      break;
    case BF_PDF417:
    case BF_MICRO_PDF417:
      DerivePdf417(image, s);
      break;
    case BF_AZTEC:
      DeriveAztec(r, image, s);
      break;
    default:
      break;
  }
}

// --- the records ------------------------------------------------------------------

namespace {

unsigned char* NewBytes(const std::vector<unsigned char>& v) {
  if (v.empty()) return nullptr;
  auto* p = new unsigned char[v.size()];
  std::copy(v.begin(), v.end(), p);
  return p;
}

}  // namespace

CBarcodeDetails* NewDetails(const Symbol& s) {
  const Symbol::Details& d = s.details;
  const BarcodeFormat f = s.format;
  if ((f & BF_ONED) == f) {
    // Filled through a temporary, then copied by the class's own copy.
    COneDCodeDetails one;
    one.startCharsBytes = NewBytes(d.startChars);
    one.startCharsBytesLength = static_cast<int>(d.startChars.size());
    one.stopCharsBytes = NewBytes(d.stopChars);
    one.stopCharsBytesLength = static_cast<int>(d.stopChars.size());
    one.checkDigitBytes = NewBytes(d.checkDigits);
    one.checkDigitBytesLength = static_cast<int>(d.checkDigits.size());
    return new COneDCodeDetails(one);
  }
  if (f == BF_QR_CODE || f == BF_MICRO_QR) {
    const QRCodeErrorCorrectionLevel level =
        d.ecLevel < 0 ? QRECL_ERROR_CORRECTION_H : static_cast<QRCodeErrorCorrectionLevel>(d.ecLevel);
    CQRCodeDetails qr(d.rows, d.columns, level, d.version, d.model, -1, d.page, d.totalPage, d.parity);
    qr.codewords = NewBytes(d.codewords);
    qr.codewordsCount = static_cast<int>(d.codewords.size());
    return new CQRCodeDetails(qr);
  }
  if (f == BF_PDF417 || f == BF_MICRO_PDF417)
    return new CPDF417Details(d.rows, d.columns, d.ecLevel, -1, -1);
  if (f == BF_DATAMATRIX)
    return new CDataMatrixDetails(d.rows, d.columns, d.dataRegionRows, d.dataRegionColumns,
                                  d.dataRegionNumber);
  if (f == BF_AZTEC) return new CAztecDetails(d.rows, d.columns, d.layers);
  return nullptr;
}

CBarcodeDetails* CopyDetails(const CBarcodeDetails* details) {
  if (details == nullptr) return nullptr;
  if (auto* p = dynamic_cast<const COneDCodeDetails*>(details)) return new COneDCodeDetails(*p);
  if (auto* p = dynamic_cast<const CQRCodeDetails*>(details)) return new CQRCodeDetails(*p);
  if (auto* p = dynamic_cast<const CPDF417Details*>(details)) return new CPDF417Details(*p);
  if (auto* p = dynamic_cast<const CDataMatrixDetails*>(details)) return new CDataMatrixDetails(*p);
  if (auto* p = dynamic_cast<const CAztecDetails*>(details)) return new CAztecDetails(*p);
  return new CBarcodeDetails(*details);
}

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane
