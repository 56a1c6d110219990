// Helpers of the engine tests: fixtures as the engine's grayscale images,
// and images turned by quarter turns.
#ifndef VELTRANE_TESTS_CPP_ENGINE_SUPPORT_H
#define VELTRANE_TESTS_CPP_ENGINE_SUPPORT_H

#include <stb_image.h>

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

}  // namespace engine_support

#endif  // VELTRANE_TESTS_CPP_ENGINE_SUPPORT_H
