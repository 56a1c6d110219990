// The capture benchmark's floor: zxing-cpp alone, making the same reads the
// stand-in's engine (sdk/src/barcode/engine.cpp) makes for one image with
// the barcode templates (PT_READ_BARCODES and the default: every format of
// BF_DEFAULT, balanced effort, no expected count), and nothing else.
//
// The engine's reads for such an image, in order:
//  1. the matrix formats on the whole image, many symbols a call, with
//     zxing's own downscaling;
//  2. the linear formats, one symbol a call and no downscaling, on a working
//     copy whose found symbol's bars are painted white after each call,
//     until a call finds nothing: first those read one line a result, then
//     DataBar and DataBar Expanded, whose calls stop at their first result
//     (a minimum line count of one);
//  3. the matrix formats again on a crop around each cluster of dark pixels
//     that holds no symbol found so far.
// Hints for all: try harder, try rotate, no errors returned, no Code 39
// extended mode.
//
// The plain read is steps 1 and 2 alone: the whole image read as zxing
// reads it with its defaults, split only so that zxing does not abort (one
// ReadBarcodes call of every format with zxing's defaults aborts in its
// duplicate check on an image such as several.png; where it does not, it
// takes longer than the split). It is what the speed-first preset reads,
// and the measure of the presets' cost.
//
// Also timed: one ReadBarcodes call of every format with zxing's defaults
// (downscaling on for all), in a child process, where zxing does not abort.
//
// Setting up (not timed) makes those calls once and keeps what they need:
// the images the linear calls see (each a painted copy) and the crops. A
// timed capture then makes exactly that list of zxing calls, on a copy of
// the images of its own for each thread, so the figure is zxing's work and
// nothing of the engine's own (grayscale conversion, measuring bars and
// modules, finding clusters, building results) nor the binding's.
//
// Usage: zxing_floor [--time MS] [--repeat N] [--threads N,N,...] [--json] IMAGE...
//   --time     milliseconds a run lasts (default 300)
//   --repeat   runs of each figure, the best kept (default 3)
//   --threads  thread counts to run at once (default 1,2,4,8)
//   --json     one JSON object per image on standard output, for
//              bench/capture.py; otherwise a small table
// Exits 0 unless an image cannot be loaded or the arguments are wrong.
#define ZX_USE_UTF8 1

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>
#include <stb_image.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZX = ZXing::BarcodeFormat;
using Clock = std::chrono::steady_clock;

struct Gray {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // rows packed

  unsigned char& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  unsigned char at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(double px, double py) const {
    return px >= x && py >= y && px < x + w && py < y + h;
  }
};

// The readers BF_DEFAULT maps to (engine.cpp, kFormats and MakePlan).
const ZXing::BarcodeFormats kMatrix = ZX::PDF417 | ZX::QRCode | ZX::DataMatrix | ZX::Aztec |
                                      ZX::MaxiCode | ZX::MicroQRCode;
const ZXing::BarcodeFormats kRows = ZX::Code39 | ZX::Code128 | ZX::Code93 | ZX::Codabar |
                                    ZX::ITF | ZX::EAN13 | ZX::EAN8 | ZX::UPCA | ZX::UPCE;
const ZXing::BarcodeFormats kCounted = ZX::DataBar | ZX::DataBarExpanded;

ZXing::DecodeHints BaseHints(ZXing::BarcodeFormats formats) {
  ZXing::DecodeHints hints;
  hints.setFormats(formats)
      .setTryHarder(true)
      .setTryRotate(true)
      .setTryDownscale(false)
      .setReturnErrors(false)
      .setTryCode39ExtendedMode(false);
  return hints;
}

ZXing::DecodeHints MatrixHints() {
  ZXing::DecodeHints hints = BaseHints(kMatrix);
  hints.setTryDownscale(true);  // the full-size layer
  hints.setMaxNumberOfSymbols(255);
  return hints;
}

ZXing::DecodeHints LinearHints(ZXing::BarcodeFormats formats, int minLines) {
  ZXing::DecodeHints hints = BaseHints(formats);
  hints.setMaxNumberOfSymbols(1);
  hints.setMinLineCount(static_cast<uint8_t>(minLines));
  return hints;
}

// The hints of each kind of call: matrix, linear by rows, DataBar.
struct Hints {
  ZXing::DecodeHints of[3] = {MatrixHints(), LinearHints(kRows, 2), LinearHints(kCounted, 1)};
};

ZXing::Results Read(const Gray& g, const Box& crop, const ZXing::DecodeHints& hints) {
  try {
    return ZXing::ReadBarcodes(
        ZXing::ImageView(g.pixels.data(), g.width, g.height, ZXing::ImageFormat::Lum)
            .cropped(crop.x, crop.y, crop.w, crop.h),
        hints);
  } catch (const std::exception&) {
    return {};
  }
}

bool IsLinear(ZX f) { return ZXing::BarcodeFormats(ZX::LinearCodes).testFlag(f); }

// --- what setting up needs to know: where the linear symbols' bars are, and
// the clusters of dark pixels (the same rules as the engine's) ------------

int Transitions(const Gray& g, int fixed, int from, int to, bool rows, int threshold) {
  int n = 0;
  bool last = false;
  for (int i = from; i <= to; ++i) {
    const bool dark = (rows ? g.at(i, fixed) : g.at(fixed, i)) < threshold;
    if (i > from && dark != last) ++n;
    last = dark;
  }
  return n;
}

// Paints white the bars of the linear symbol at `pos`: the scan lines'
// extent along the reading direction (plus a margin), grown across while the
// lines still cross most of the bars the middle one crosses. The fixtures'
// symbols are upright or turned a quarter, so a box does.
void PaintBars(Gray& g, const ZXing::Position& pos) {
  int x0 = g.width, y0 = g.height, x1 = -1, y1 = -1;
  for (int i = 0; i < 4; ++i) {
    x0 = std::min(x0, pos[i].x);
    x1 = std::max(x1, pos[i].x);
    y0 = std::min(y0, pos[i].y);
    y1 = std::max(y1, pos[i].y);
  }
  const bool rows = std::abs(pos.topRight().x - pos.topLeft().x) >=
                    std::abs(pos.topRight().y - pos.topLeft().y);
  const int length = rows ? x1 - x0 : y1 - y0;
  const int margin = std::max(3, length / 30);
  int a0 = std::max(0, (rows ? x0 : y0) - margin);
  int a1 = std::min((rows ? g.width : g.height) - 1, (rows ? x1 : y1) + margin);
  int c0 = rows ? y0 : x0, c1 = rows ? y1 : x1;
  const int limit = rows ? g.height : g.width;
  const int middle = std::clamp((c0 + c1) / 2, 0, limit - 1);
  const int crossings = std::max(1, Transitions(g, middle, a0, a1, rows, 128));
  auto grow = [&](int start, int step) {
    int reach = start, misses = 0;
    for (int t = start + step; t >= 0 && t < limit && misses < 2; t += step) {
      if (Transitions(g, t, a0, a1, rows, 128) * 10 >= crossings * 6) {
        reach = t;
        misses = 0;
      } else {
        ++misses;
      }
    }
    return reach;
  };
  c0 = std::max(0, grow(std::clamp(c0, 0, limit - 1), -1) - 2);
  c1 = std::min(limit - 1, grow(std::clamp(c1, 0, limit - 1), 1) + 2);
  for (int c = c0; c <= c1; ++c)
    for (int a = a0; a <= a1; ++a) (rows ? g.at(a, c) : g.at(c, a)) = 255;
}

int OtsuThreshold(const Gray& g) {
  long histogram[256] = {0};
  for (unsigned char v : g.pixels) ++histogram[v];
  int lo = 0, hi = 255;
  while (lo < 255 && histogram[lo] == 0) ++lo;
  while (hi > 0 && histogram[hi] == 0) --hi;
  if (hi - lo < 48) return -1;
  const double total = static_cast<double>(g.pixels.size());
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
    const double d = sumBelow / weightBelow - (sumAll - sumBelow) / weightAbove;
    const double between = weightBelow * weightAbove * d * d;
    if (between > best) {
      best = between;
      threshold = t + 1;
    }
  }
  return threshold;
}

// Clusters of dark pixels on a grid of cells, gaps of up to two cells
// closed; largest first, at most `limit`.
std::vector<Box> Clusters(const Gray& g, std::size_t limit) {
  std::vector<Box> boxes;
  const int threshold = OtsuThreshold(g);
  if (threshold < 0) return boxes;
  const int cell = std::max(2, (std::max(g.width, g.height) + 511) / 512);
  const int cols = (g.width + cell - 1) / cell, rows = (g.height + cell - 1) / cell;
  const int reach = 2;
  std::vector<unsigned char> grown(static_cast<std::size_t>(cols) * rows, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      if (g.at(x, y) >= threshold) continue;
      const int cx = x / cell, cy = y / cell;
      for (int ny = std::max(0, cy - reach); ny <= std::min(rows - 1, cy + reach); ++ny)
        for (int nx = std::max(0, cx - reach); nx <= std::min(cols - 1, cx + reach); ++nx)
          grown[static_cast<std::size_t>(ny) * cols + nx] = 1;
    }
  std::vector<int> stack;
  for (int start = 0; start < cols * rows; ++start) {
    if (grown[static_cast<std::size_t>(start)] != 1) continue;
    int x0 = cols, y0 = rows, x1 = -1, y1 = -1;
    stack.push_back(start);
    grown[static_cast<std::size_t>(start)] = 2;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int cx = i % cols, cy = i / cols;
      x0 = std::min(x0, cx);
      x1 = std::max(x1, cx);
      y0 = std::min(y0, cy);
      y1 = std::max(y1, cy);
      const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= cols || n[1] >= rows) continue;
        const int j = n[1] * cols + n[0];
        if (grown[static_cast<std::size_t>(j)] == 1) {
          grown[static_cast<std::size_t>(j)] = 2;
          stack.push_back(j);
        }
      }
    }
    Box b;
    b.x = std::min(x0 + reach, x1) * cell;
    b.y = std::min(y0 + reach, y1) * cell;
    b.w = std::max(1, x1 - x0 + 1 - 2 * reach) * cell;
    b.h = std::max(1, y1 - y0 + 1 - 2 * reach) * cell;
    if (b.w < 12 || b.h < 12) continue;
    if (static_cast<double>(b.w) * b.h > 0.8 * g.width * g.height) continue;
    boxes.push_back(b);
  }
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const Box& a, const Box& b) { return a.w * a.h > b.w * b.h; });
  if (boxes.size() > limit) boxes.resize(limit);
  return boxes;
}

// --- the list of calls ----------------------------------------------------

struct Call {
  int image;  // index into Plan::images
  Box crop;
  int kind;  // into Hints::of
};

struct Plan {
  std::vector<Gray> images;  // [0] the image; then the painted copies
  std::vector<Call> calls;
  std::vector<std::string> found;  // "FORMAT:text" of each symbol found
};

// clusters: with step 3; without it the plan is the plain whole-image read.
Plan MakePlan(const Gray& image, bool clusters) {
  Plan plan;
  plan.images.push_back(image);
  const Box all{0, 0, image.width, image.height};
  const Hints hints;
  const ZXing::DecodeHints& matrix = hints.of[0];
  std::vector<std::pair<double, double>> centres;  // of the symbols found
  auto keep = [&](const ZXing::Result& r, int dx, int dy) {
    const ZXing::Position& p = r.position();
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
      x += p[i].x + dx;
      y += p[i].y + dy;
    }
    centres.emplace_back(x / 4, y / 4);
    plan.found.push_back(ZXing::ToString(r.format()) + std::string(":") + r.text());
  };

  // 1. Matrix formats on the whole image.
  plan.calls.push_back({0, all, 0});
  for (const ZXing::Result& r : Read(image, all, matrix))
    if (r.isValid() && !IsLinear(r.format())) keep(r, 0, 0);

  // 2. Linear formats, one symbol a call, on painted copies.
  Gray work = image;
  for (int kind : {1, 2})
    for (int round = 0; round < 64; ++round) {
      plan.calls.push_back({static_cast<int>(plan.images.size()) - 1, all, kind});
      const ZXing::Results results = Read(work, all, hints.of[kind]);
      if (results.empty()) break;
      const ZXing::Result& r = results.front();
      if (r.isValid() && IsLinear(r.format())) keep(r, 0, 0);
      const std::vector<unsigned char> before = work.pixels;
      PaintBars(work, r.position());
      if (work.pixels == before) break;
      plan.images.push_back(work);
    }

  // 3. Matrix formats on each cluster that holds no symbol found so far.
  if (!clusters) return plan;
  for (const Box& region : Clusters(image, 24)) {
    bool known = false;
    for (const auto& c : centres) known = known || region.Contains(c.first, c.second);
    if (known) continue;
    const int margin = std::max(16, std::max(region.w, region.h) * 3 / 10);
    Box crop;
    crop.x = std::max(0, region.x - margin);
    crop.y = std::max(0, region.y - margin);
    crop.w = std::min(image.width, region.x + region.w + margin) - crop.x;
    crop.h = std::min(image.height, region.y + region.h + margin) - crop.y;
    plan.calls.push_back({0, crop, 0});
    for (const ZXing::Result& r : Read(image, crop, matrix))
      if (r.isValid() && !IsLinear(r.format())) keep(r, crop.x, crop.y);
  }
  return plan;
}

// One capture: the plan's calls. Returns the symbols read (so the work
// cannot be optimised away).
std::size_t Capture(const std::vector<Gray>& images, const std::vector<Call>& calls, const Hints& hints) {
  std::size_t n = 0;
  for (const Call& c : calls) {
    const ZXing::Results results =
        Read(images[static_cast<std::size_t>(c.image)], c.crop, hints.of[c.kind]);
    for (const ZXing::Result& r : results) n += r.isValid();
  }
  return n;
}

// Total captures per second of `threads` threads capturing at once for
// about `ms` milliseconds, each on images of its own.
double Rate(const Plan& plan, int threads, int ms) {
  const Hints hints;
  std::vector<std::vector<Gray>> copies(static_cast<std::size_t>(threads), plan.images);
  std::vector<long> counts(static_cast<std::size_t>(threads), 0);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<std::size_t> sink{0};
  Clock::time_point start, stop;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      const std::vector<Gray>& images = copies[static_cast<std::size_t>(t)];
      sink += Capture(images, plan.calls, hints);  // warm-up
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      long n = 0;
      std::size_t s = 0;
      do {
        s += Capture(images, plan.calls, hints);
        ++n;
      } while (Clock::now() < stop);
      counts[static_cast<std::size_t>(t)] = n;
      sink += s;
    });
  while (ready.load() < threads) std::this_thread::yield();
  start = Clock::now();
  stop = start + std::chrono::milliseconds(ms);
  go.store(true);
  for (std::thread& th : pool) th.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  long total = 0;
  for (long n : counts) total += n;
  return total / seconds;
}

// Captures per second of one ReadBarcodes call with zxing's defaults and
// every format of BF_DEFAULT on the image, 1 thread; the call is made in a
// child process, since zxing may abort in it (then -1; 0 when no child could
// be made).
double OneCallRate(const Gray& image, int ms, int repeat) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (child == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);  // zxing's message when it aborts
    if (quiet >= 0) dup2(quiet, 2);
    ZXing::DecodeHints hints;
    hints.setFormats(kMatrix | kRows | kCounted);
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    std::size_t sink = ZXing::ReadBarcodes(view, hints).size();  // warm-up
    double best = 0;
    for (int r = 0; r < repeat; ++r) {
      const Clock::time_point start = Clock::now(), stop = start + std::chrono::milliseconds(ms);
      long n = 0;
      do {
        sink += ZXing::ReadBarcodes(view, hints).size();
        ++n;
      } while (Clock::now() < stop);
      best = std::max(best, n / std::chrono::duration<double>(Clock::now() - start).count());
    }
    best += sink * 0.0;
    const ssize_t written = write(fds[1], &best, sizeof best);
    _exit(written == sizeof best ? 0 : 1);
  }
  close(fds[1]);
  double rate = -1;
  if (read(fds[0], &rate, sizeof rate) != sizeof rate) rate = -1;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return rate;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int Usage() {
  std::fprintf(stderr,
               "usage: zxing_floor [--time MS] [--repeat N] [--threads N,N,...] [--json] IMAGE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int ms = 300;
  int repeat = 3;
  bool json = false;
  std::vector<int> threadCounts{1, 2, 4, 8};
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--time" && i + 1 < argc) {
      ms = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--threads" && i + 1 < argc) {
      threadCounts.clear();
      for (const char* p = argv[++i]; *p != '\0';) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p || n < 1 || n > 256) return Usage();
        threadCounts.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
      }
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) return Usage();

  if (!json)
    std::printf("%-14s %6s %6s %11s  %s\n", "image", "calls", "found", "threads", "captures/s");
  for (const std::string& file : files) {
    Gray image;
    int channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &image.width, &image.height, &channels, 1);
    if (pixels == nullptr) {
      std::fprintf(stderr, "zxing_floor: cannot load %s: %s\n", file.c_str(), stbi_failure_reason());
      return 1;
    }
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height);
    stbi_image_free(pixels);

    const Plan plan = MakePlan(image, true);
    const Plan plain = MakePlan(image, false);
    std::vector<double> rates;
    double plainRate = 0;
    for (int r = 0; r < repeat; ++r) plainRate = std::max(plainRate, Rate(plain, 1, ms));
    const double oneCall = OneCallRate(image, ms, repeat);
    for (int n : threadCounts) {
      double best = 0;
      for (int r = 0; r < repeat; ++r) best = std::max(best, Rate(plan, n, ms));
      rates.push_back(best);
    }

    const std::string name = file.substr(file.find_last_of('/') + 1);
    if (json) {
      std::string out = "{\"file\": " + JsonString(name) +
                        ", \"width\": " + std::to_string(image.width) +
                        ", \"height\": " + std::to_string(image.height) +
                        ", \"calls\": " + std::to_string(plan.calls.size()) + ", \"found\": [";
      for (std::size_t i = 0; i < plan.found.size(); ++i)
        out += (i ? ", " : "") + JsonString(plan.found[i]);
      out += "], \"rates\": {";
      for (std::size_t i = 0; i < rates.size(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "%s\"%d\": %.3f", i ? ", " : "", threadCounts[i], rates[i]);
        out += buf;
      }
      char buf[64];
      std::snprintf(buf, sizeof(buf), "%.3f", plainRate);
      out += "}, \"plain\": {\"calls\": " + std::to_string(plain.calls.size()) + ", \"found\": " +
             std::to_string(plain.found.size()) + ", \"rate\": " + buf;
      std::snprintf(buf, sizeof(buf), "%.3f", oneCall);
      out += std::string("}, \"one_call\": ") + buf;
      std::printf("%s}\n", out.c_str());
    } else {
      for (std::size_t i = 0; i < rates.size(); ++i)
        std::printf("%-14s %6zu %6zu %11d  %.1f\n", name.c_str(), plan.calls.size(),
                    plan.found.size(), threadCounts[i], rates[i]);
      std::printf("%-14s %6zu %6zu %11s  %.1f\n", (name + " plain").c_str(), plain.calls.size(),
                  plain.found.size(), "1", plainRate);
      if (oneCall < 0)
        std::printf("%-14s %6d %6s %11s  %s\n", (name + " one call").c_str(), 1, "-", "1", "zxing aborts");
      else
        std::printf("%-14s %6d %6s %11s  %.1f\n", (name + " one call").c_str(), 1, "-", "1", oneCall);
    }
    std::fflush(stdout);
  }
  return 0;
}
