// The barcode units of a capture, made from what its reading found.
//
// Every location is in the pixels of the image captured unless a unit holds
// an image of its own: the scaled and the complemented image units hold
// their barcode's location in their own image and map it back with their
// TMT_LOCAL_TO_ORIGINAL_IMAGE matrix.
#include "barcode_units.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "../barcode/elements.h"
#include "../barcode/units.h"
#include "../core/ref_counted.h"

namespace veltrane {
namespace orv {
namespace internal {

namespace {

using basic_structures::CImageData;
using basic_structures::CPoint;
using basic_structures::CQuadrilateral;
using vtsl::BarcodeFormat;
using vtsl::engine::Grayscale;
using vtsl::engine::Region;
using vtsl::engine::Symbol;
using namespace vtsl::intermediate_results;

// The candidate regions the reader's search looks at, as it looks at them.
constexpr std::size_t kCandidateRegions = 24;
// A symbol whose modules are this many pixels or fewer is small: it is
// read again from a scaled-up copy of its part of the image.
constexpr int kSmallModule = 4;
// The module size, in pixels, that the scaled copy aims at.
constexpr double kScaledModule = 8;

// Formats that a localized symbol may be, by what it looks like: the
// linear codes alike, QR and Micro QR alike, each other matrix code alone.
constexpr BarcodeFormat kFamilies[] = {BF_ONED | BF_GS1_DATABAR, BF_QR_CODE | BF_MICRO_QR, BF_PDF417,
                                       BF_DATAMATRIX, BF_AZTEC, BF_MAXICODE};

BarcodeFormat FamilyOf(BarcodeFormat format) {
  for (BarcodeFormat family : kFamilies)
    if (format & family) return family;
  return format;
}

bool IsLinear(BarcodeFormat format) { return (format & (BF_ONED | BF_GS1_DATABAR)) != 0; }

CQuadrilateral QuadOf(const Symbol& s) {
  CQuadrilateral q;
  for (int i = 0; i < 4; ++i) q.points[i] = CPoint(s.corners[i].x, s.corners[i].y);
  return q;
}

// Pixels from left to right and top to bottom, right and bottom excluded.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The symbol's corners, pixel edges as they are, grown by margin pixels
// and clipped to the image.
Rect BoundsOf(const Symbol& s, int margin, const Grayscale& g) {
  Rect r{s.corners[0].x, s.corners[0].y, s.corners[0].x, s.corners[0].y};
  for (const auto& p : s.corners) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  r.left = std::max(0, r.left - margin);
  r.top = std::max(0, r.top - margin);
  r.right = std::min(g.width, r.right + margin);
  r.bottom = std::min(g.height, r.bottom + margin);
  return r;
}

double CentreX(const Symbol& s) { return 0.25 * (s.corners[0].x + s.corners[1].x + s.corners[2].x + s.corners[3].x); }
double CentreY(const Symbol& s) { return 0.25 * (s.corners[0].y + s.corners[1].y + s.corners[2].y + s.corners[3].y); }

Grayscale Cut(const Grayscale& g, const Rect& r) {
  Grayscale out;
  out.width = std::max(0, r.Width());
  out.height = std::max(0, r.Height());
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const unsigned char* from = &g.pixels[static_cast<std::size_t>(r.top + y) * g.width + r.left];
    std::copy(from, from + out.width, &out.pixels[static_cast<std::size_t>(y) * out.width]);
  }
  return out;
}

CImageData ImageOf(const Grayscale& g) {
  return CImageData(g.pixels.size(), g.pixels.data(), g.width, g.height, g.width, IPF_GRAYSCALED);
}

// A point of the unit's own image at (x, y) maps to (x / scale + left,
// y / scale + top) of the image captured.
void SetLocalToOriginal(veltrane::intermediate_results::CIntermediateResultUnit* unit, double scale, int left,
                        int top) {
  const double m[9] = {1 / scale, 0, double(left), 0, 1 / scale, double(top), 0, 0, 1};
  unit->SetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, m);
}

// g scaled up by an integer factor, each pixel sampled between its four
// nearest neighbours.
Grayscale ScaledUp(const Grayscale& g, int factor) {
  Grayscale out;
  out.width = g.width * factor;
  out.height = g.height * factor;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, g.width - 1);
    y = std::clamp(y, 0, g.height - 1);
    return double(g.pixels[static_cast<std::size_t>(y) * g.width + x]);
  };
  for (int v = 0; v < out.height; ++v)
    for (int u = 0; u < out.width; ++u) {
      const double x = (u + 0.5) / factor - 0.5, y = (v + 0.5) / factor - 0.5;
      const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
      const double fx = x - x0, fy = y - y0;
      const double value = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
      out.pixels[static_cast<std::size_t>(v) * out.width + u] = static_cast<unsigned char>(std::lround(value));
    }
  return out;
}

// Whether (x, y) lies within `grow` pixels of the inside of the symbol's
// outline (convex, of either winding).
bool NearOutline(const Symbol& s, double x, double y, double grow) {
  double area = 0;
  for (int i = 0; i < 4; ++i) {
    const auto& a = s.corners[i];
    const auto& b = s.corners[(i + 1) % 4];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  const double sign = area < 0 ? -1 : 1;
  for (int i = 0; i < 4; ++i) {
    const auto& a = s.corners[i];
    const auto& b = s.corners[(i + 1) % 4];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double length = std::hypot(ex, ey);
    if (length < 1e-9) continue;
    const double inside = sign * (ex * (y - a.y) - ey * (x - a.x)) / length;  // > 0 inside
    if (inside < -grow) return false;
  }
  return true;
}

// --- the units ------------------------------------------------------------------------

template <class U>
U* NewUnit(IntermediateResultUnitType type) {
  return static_cast<U*>(vtsl::engine::NewBarcodeUnit(type));
}

// The reader's candidate regions, with the formats of the symbols found in
// each (the formats asked for where none was), and a zone around each
// symbol that no region holds.
void MakeZones(const Grayscale& gray, const std::vector<Symbol>& symbols, BarcodeFormat asked, UnitDelivery* units) {
  auto* unit = NewUnit<CCandidateBarcodeZonesUnit>(IRUT_CANDIDATE_BARCODE_ZONES);
  std::vector<bool> held(symbols.size(), false);
  for (const Region& region : vtsl::engine::CandidateRegionsOf(gray, kCandidateRegions)) {
    const Rect r{region.x, region.y, region.x + region.width, region.y + region.height};
    BarcodeFormat formats = BF_NULL;
    for (std::size_t i = 0; i < symbols.size(); ++i)
      if (r.Contains(CentreX(symbols[i]), CentreY(symbols[i]))) {
        formats |= symbols[i].format;
        held[i] = true;
      }
    CQuadrilateral q;
    q.points[0] = CPoint(r.left, r.top);
    q.points[1] = CPoint(r.right, r.top);
    q.points[2] = CPoint(r.right, r.bottom);
    q.points[3] = CPoint(r.left, r.bottom);
    unit->AddCandidateBarcodeZone(CCandidateBarcodeZone(q, formats != BF_NULL ? formats : asked));
  }
  for (std::size_t i = 0; i < symbols.size(); ++i)
    if (!held[i]) unit->AddCandidateBarcodeZone(CCandidateBarcodeZone(QuadOf(symbols[i]), symbols[i].format));
  units->Deliver(unit, ST_BARCODE_LOCALIZATION);
}

// The localized element of each symbol, with one reference each.
struct Localized {
  std::vector<veltrane::internal::Held<CLocalizedBarcodeElement>> elements;
};

Localized LocalizedOf(const std::vector<Symbol>& symbols, BarcodeFormat asked) {
  Localized localized;
  for (const Symbol& s : symbols) {
    localized.elements.emplace_back(vtsl::engine::NewLocalizedBarcodeElement(s, nullptr, nullptr));
    localized.elements.back()->SetPossibleFormats((FamilyOf(s.format) & asked) | s.format);
  }
  return localized;
}

void MakeLocalized(const Localized& localized, UnitDelivery* units) {
  auto* unit = NewUnit<CLocalizedBarcodesUnit>(IRUT_LOCALIZED_BARCODES);
  for (const auto& element : localized.elements) unit->AddLocalizedBarcode(element.get());
  units->Deliver(unit, ST_BARCODE_LOCALIZATION, true);
}

// The part of the image around the smallest small symbol, scaled up until
// its modules are about kScaledModule pixels, when the symbol reads again
// from it.
void MakeScaled(const Grayscale& gray, const std::vector<Symbol>& symbols, UnitDelivery* units) {
  const Symbol* small = nullptr;
  for (const Symbol& s : symbols)
    if (s.moduleSize <= kSmallModule && (small == nullptr || s.modulePixels < small->modulePixels)) small = &s;
  if (small == nullptr) return;
  const double module = std::max(1.0, small->modulePixels);
  const int factor = std::clamp(static_cast<int>(std::ceil(kScaledModule / module)), 2, 4);
  const int quiet = (IsLinear(small->format) ? 10 : 4) * small->moduleSize;  // modules of quiet zone
  const Rect r = BoundsOf(*small, quiet, gray);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const Grayscale scaled = ScaledUp(Cut(gray, r), factor);

  vtsl::engine::ReadSettings read;
  read.formats = small->format;
  read.expectedCount = 1;
  const vtsl::engine::DecodeOutcome again = vtsl::engine::DecodeGrayscale(scaled, read);
  const bool same = again.errorCode == EC_OK && again.symbols.size() == 1 &&
                    again.symbols.front().format == small->format && again.symbols.front().text == small->text;
  if (!same) return;
  auto* unit = NewUnit<CScaledBarcodeImageUnit>(IRUT_SCALED_BARCODE_IMAGE);
  const CImageData image = ImageOf(scaled);
  unit->SetImageData(&image);
  SetLocalToOriginal(unit, factor, r.left, r.top);
  units->Deliver(unit, ST_BARCODE_DECODING);
}

// Each symbol's part of the image, as large as its corners reach.
void MakeDeformationResisted(const Grayscale& gray, const std::vector<Symbol>& symbols, UnitDelivery* units) {
  for (const Symbol& s : symbols) {
    const Rect r = BoundsOf(s, 0, gray);
    if (r.Width() <= 0 || r.Height() <= 0) continue;
    const CImageData image = ImageOf(Cut(gray, r));
    const CDeformationResistedBarcode barcode(&image, nullptr, QuadOf(s), s.format);  // lent: the unit copies it
    auto* unit = NewUnit<CDeformationResistedBarcodeImageUnit>(IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE);
    unit->SetDeformationResistedBarcode(barcode);
    units->Deliver(unit, ST_BARCODE_DECODING);
  }
}

// The first symbol (the first matrix symbol, when there is one) cut out
// with a quiet zone of four modules, everything but the symbol made white.
void MakeComplemented(const Grayscale& gray, const std::vector<Symbol>& symbols, UnitDelivery* units) {
  if (symbols.empty()) return;
  const Symbol* chosen = &symbols.front();
  for (const Symbol& s : symbols)
    if (!IsLinear(s.format)) {
      chosen = &s;
      break;
    }
  const Symbol& s = *chosen;
  const Rect r = BoundsOf(s, std::max(8, 4 * s.moduleSize), gray);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  Grayscale cut = Cut(gray, r);
  const double grow = std::max(1.0, 0.5 * s.moduleSize);
  for (int y = 0; y < cut.height; ++y)
    for (int x = 0; x < cut.width; ++x)
      if (!NearOutline(s, r.left + x + 0.5, r.top + y + 0.5, grow))
        cut.pixels[static_cast<std::size_t>(y) * cut.width + x] = 255;
  CQuadrilateral location = QuadOf(s);
  for (CPoint& p : location.points) {
    p.coordinate[0] -= r.left;
    p.coordinate[1] -= r.top;
  }
  const CImageData image = ImageOf(cut);
  CComplementedBarcodeImageUnit* unit = vtsl::engine::NewComplementedBarcodeImageUnit(&image, location);
  SetLocalToOriginal(unit, 1, r.left, r.top);
  units->Deliver(unit, ST_BARCODE_DECODING);
}

// Each decoded element refers to the localized element of its symbol.
void MakeDecoded(const std::vector<Symbol>& symbols, const Localized& localized, UnitDelivery* units) {
  auto* unit = NewUnit<CDecodedBarcodesUnit>(IRUT_DECODED_BARCODES);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    CDecodedBarcodeElement* element =
        vtsl::engine::NewDecodedBarcodeElement(symbols[i], nullptr, localized.elements[i].get());
    unit->SetDecodedBarcode(element);
    element->Release();
  }
  units->Deliver(unit, ST_BARCODE_DECODING, true);
}

}  // namespace

void MakeBarcodeUnits(const Grayscale& gray, const std::vector<Symbol>& symbols, const CaptureTemplate& t,
                      UnitDelivery* units) {
  if (!units->Any()) return;
  const BarcodeFormat asked = ReadSettingsOf(t).formats & vtsl::engine::ReadableFormats();
  if (units->Wants(IRUT_CANDIDATE_BARCODE_ZONES)) MakeZones(gray, symbols, asked, units);
  // The pipeline keeps its own localized elements for the decoded ones to
  // refer to: a receiver may change the unit it was given.
  const Localized localized = LocalizedOf(symbols, asked);
  if (units->Wants(IRUT_LOCALIZED_BARCODES)) MakeLocalized(localized, units);
  if (units->Wants(IRUT_SCALED_BARCODE_IMAGE)) MakeScaled(gray, symbols, units);
  if (units->Wants(IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE)) MakeDeformationResisted(gray, symbols, units);
  if (units->Wants(IRUT_COMPLEMENTED_BARCODE_IMAGE)) MakeComplemented(gray, symbols, units);
  if (units->Wants(IRUT_DECODED_BARCODES)) MakeDecoded(symbols, localized, units);
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
