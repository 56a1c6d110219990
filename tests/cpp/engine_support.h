// Helpers of the engine tests: fixtures as the engine's grayscale images,
// and images turned by quarter turns or a few degrees.
#ifndef VELTRANE_TESTS_CPP_ENGINE_SUPPORT_H
#define VELTRANE_TESTS_CPP_ENGINE_SUPPORT_H

#include <stb_image.h>

#include <cmath>
#include <string>
#include <utility>

#include "../../sdk/src/barcode/engine.h"
#include "capture_support.h"

namespace engine_support {

namespace engine = veltrane::vtsl::engine;

// A fixture (a name below the fixtures folder) as 8-bit grayscale; empty
// when it cannot be read.
inline engine::Grayscale GrayFixture(const std::string& file) {
  engine::Grayscale g;
  int w = 0, h = 0, c = 0;
  unsigned char* p = stbi_load(capture_support::FixturePath(file).c_str(), &w, &h, &c, 1);
  if (p == nullptr) return g;
  g.width = w;
  g.height = h;
  g.pixels.assign(p, p + static_cast<std::size_t>(w) * h);
  stbi_image_free(p);
  return g;
}

// Turned clockwise by `turns` quarter turns.
inline engine::Grayscale Turned(engine::Grayscale g, int turns) {
  for (int t = 0; t < turns; ++t) {
    engine::Grayscale r;
    r.width = g.height;
    r.height = g.width;
    r.pixels.resize(g.pixels.size());
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x)
        r.pixels[static_cast<std::size_t>(y) * r.width + x] =
            g.pixels[static_cast<std::size_t>(g.height - 1 - x) * g.width + y];
    g = std::move(r);
  }
  return g;
}

// Turned clockwise by `degrees` about its centre onto a white image that
// holds all of it, each pixel from the four nearest source pixels.
inline engine::Grayscale Tilted(const engine::Grayscale& g, double degrees) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  engine::Grayscale out;
  out.width = static_cast<int>(std::ceil(g.width * std::fabs(c) + g.height * std::fabs(s))) + 2;
  out.height = static_cast<int>(std::ceil(g.width * std::fabs(s) + g.height * std::fabs(c))) + 2;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 255);
  auto at = [&](int x, int y) -> double {
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) return 255;
    return g.pixels[static_cast<std::size_t>(y) * g.width + x];
  };
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const double dx = x - out.width / 2.0, dy = y - out.height / 2.0;
      const double u = c * dx + s * dy + g.width / 2.0, v = -s * dx + c * dy + g.height / 2.0;
      const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
      const double fx = u - x0, fy = v - y0;
      const double value = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = static_cast<unsigned char>(std::lround(value));
    }
  return out;
}

}  // namespace engine_support

#endif  // VELTRANE_TESTS_CPP_ENGINE_SUPPORT_H
