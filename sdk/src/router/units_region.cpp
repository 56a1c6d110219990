// The units of a capture's region predetection step, made with OpenCV's
// image processing from the image the capture was given and the grayscale
// image its reader reads:
//
//   colour image          the image itself
//   scaled colour image   the image scaled down to the template's
//                         scaleDownThreshold (longer side), or as it is
//   grayscale image       the reader's grayscale image
//   transformed image     the grayscale inverted, when the template's
//                         grayscale transformation modes hold GTM_INVERTED
//   enhanced images       one for each grayscale enhancement mode of the
//                         template: GEM_GENERAL and GEM_AUTO as it is,
//                         GEM_GRAY_EQUALIZE equalised, GEM_GRAY_SMOOTH
//                         smoothed, GEM_SHARPEN_SMOOTH sharpened and smoothed
//   binary image          the grayscale thresholded by Otsu's method
//                         (IPF_BINARY_8: 0 dark, 255 light)
//   texture detection     the period of a repeating pattern across and down
//                         the image, from the spectrum of its rows and
//                         columns (0 when there is none)
//   texture removed       the grayscale closed over the texture's period
//                         and its threshold; the images as they are when
//                         there is no texture
//   contours              the contours of the dark parts of the binary
//                         image with their tree (findContours, RETR_TREE)
//   line segments, short lines   the segments of the line segment detector,
//                         long ones and short ones
//   text zones            rows of character-sized contours
//   text removed binary   the binary image with the text zones made light
//   predetected regions   the places the barcode reader searches, the
//                         pieces of a linear symbol joined
#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

#include "../core/region_element.h"
#include "../core/unit.h"
#include "units.h"

namespace veltrane {
namespace orv {
namespace internal {

namespace {

namespace ir = veltrane::intermediate_results;
using basic_structures::CContour;
using basic_structures::CImageData;
using basic_structures::CLineSegment;
using basic_structures::CPoint;
using basic_structures::CQuadrilateral;
using basic_structures::CVector4;
using vtsl::engine::Grayscale;

// The section every unit of this step belongs to.
constexpr SectionType kSection = ST_REGION_PREDETECTION;

// An image unit's copy of the matrix's pixels, rows as they are.
CImageData ImageOf(const cv::Mat& m, ImagePixelFormat format) {
  const std::size_t bytes = m.step[0] * static_cast<std::size_t>(m.rows);
  return CImageData(bytes, m.data, m.cols, m.rows, static_cast<int>(m.step[0]), format);
}

template <class UnitClass>
void DeliverImage(UnitDelivery* units, IntermediateResultUnitType type, const CImageData& image,
                  const double* localToOriginal = nullptr) {
  ir::CIntermediateResultUnit* unit = veltrane::internal::NewCoreUnit(type);
  static_cast<UnitClass*>(unit)->SetImageData(&image);
  if (localToOriginal != nullptr) unit->SetTransformMatrix(TMT_LOCAL_TO_ORIGINAL_IMAGE, localToOriginal);
  units->Deliver(unit, kSection);
}

template <class UnitClass>
void DeliverGray(UnitDelivery* units, IntermediateResultUnitType type, const cv::Mat& m, ImagePixelFormat format) {
  if (units->Wants(type)) DeliverImage<UnitClass>(units, type, ImageOf(m, format));
}

// --- scaled colour image ------------------------------------------------------

// The OpenCV type of the formats whose pixels are whole bytes or 16-bit
// values; -1 for the others (bit-packed, and the NV formats).
int MatTypeOf(ImagePixelFormat format) {
  switch (format) {
    case IPF_GRAYSCALED:
    case IPF_BINARY_8:
    case IPF_BINARY_8_INVERTED: return CV_8UC1;
    case IPF_RGB_888:
    case IPF_BGR_888: return CV_8UC3;
    case IPF_ARGB_8888:
    case IPF_ABGR_8888: return CV_8UC4;
    case IPF_RGB_161616: return CV_16UC3;
    case IPF_ARGB_16161616:
    case IPF_ABGR_16161616: return CV_16UC4;
    default: return -1;
  }
}

// The colour image scaled so that its longer side is at most threshold (0
// or less: not scaled), in its own format where OpenCV can scale it, as a
// grayscale image otherwise.
void DeliverScaled(const CImageData& image, const cv::Mat& gray, int threshold, UnitDelivery* units) {
  const int longer = std::max(image.GetWidth(), image.GetHeight());
  if (threshold <= 0 || longer <= threshold) {
    DeliverImage<ir::CScaledColourImageUnit>(units, IRUT_SCALED_COLOUR_IMAGE, image);
    return;
  }
  const double factor = static_cast<double>(threshold) / longer;
  const cv::Size size(std::max(1, static_cast<int>(std::lround(image.GetWidth() * factor))),
                      std::max(1, static_cast<int>(std::lround(image.GetHeight() * factor))));
  const ImagePixelFormat format = image.GetImagePixelFormat();
  const int type = MatTypeOf(format);
  const bool binary = format == IPF_BINARY_8 || format == IPF_BINARY_8_INVERTED;
  cv::Mat scaled;
  if (type >= 0) {
    const cv::Mat source(image.GetHeight(), image.GetWidth(), type, const_cast<unsigned char*>(image.GetBytes()),
                         static_cast<std::size_t>(image.GetStride()));
    cv::resize(source, scaled, size, 0, 0, binary ? cv::INTER_NEAREST : cv::INTER_AREA);
  } else {
    cv::resize(gray, scaled, size, 0, 0, cv::INTER_AREA);
  }
  const double toOriginal[9] = {static_cast<double>(image.GetWidth()) / size.width, 0, 0,
                                0, static_cast<double>(image.GetHeight()) / size.height, 0,
                                0, 0, 1};
  CImageData out = ImageOf(scaled, type >= 0 ? format : IPF_GRAYSCALED);
  out.SetImageTag(image.GetImageTag());
  DeliverImage<ir::CScaledColourImageUnit>(units, IRUT_SCALED_COLOUR_IMAGE, out, toOriginal);
}

// --- grayscale transformation and enhancement -----------------------------------

template <typename Mode>
bool HasMode(const Mode (&modes)[8], Mode mode) {
  return std::find(std::begin(modes), std::end(modes), mode) != std::end(modes);
}

// The grayscale image as one enhancement mode makes it; empty for a mode
// that makes none (skip, end, unknown values).
cv::Mat Enhanced(const cv::Mat& gray, int mode) {
  cv::Mat out;
  switch (mode) {
    case GEM_AUTO:
    case GEM_GENERAL:
      return gray;
    case GEM_GRAY_EQUALIZE:
      cv::equalizeHist(gray, out);
      return out;
    case GEM_GRAY_SMOOTH:
      cv::GaussianBlur(gray, out, cv::Size(5, 5), 0);
      return out;
    case GEM_SHARPEN_SMOOTH: {
      cv::Mat blurred, sharpened;
      cv::GaussianBlur(gray, blurred, cv::Size(0, 0), 2.0);
      cv::addWeighted(gray, 1.5, blurred, -0.5, 0, sharpened);
      cv::GaussianBlur(sharpened, out, cv::Size(3, 3), 0);
      return out;
    }
    default:
      return out;
  }
}

// --- texture --------------------------------------------------------------------

// The period in pixels of a pattern repeated along the rows of the image:
// the strongest frequency of the rows' summed spectrum, of 8 repeats at
// least and periods of 3 pixels at least, when it holds 14 times the
// spectrum's mean there; 0 otherwise. (Symbols, blocks and gradients
// spread their power and stay below that.)
int RowPeriod(const cv::Mat& gray) {
  const int n = gray.cols;
  if (n < 24 || gray.rows < 1) return 0;
  cv::Mat rows;
  gray.convertTo(rows, CV_32F);
  cv::Mat mean;
  cv::reduce(rows, mean, 1, cv::REDUCE_AVG);
  rows -= cv::repeat(mean, 1, n);
  cv::Mat spectrum;
  cv::dft(rows, spectrum, cv::DFT_ROWS | cv::DFT_COMPLEX_OUTPUT);
  std::vector<cv::Mat> parts;
  cv::split(spectrum, parts);
  cv::Mat power;
  cv::magnitude(parts[0], parts[1], power);
  cv::Mat summed;
  cv::reduce(power, summed, 0, cv::REDUCE_SUM);
  const float* s = summed.ptr<float>(0);
  const int lowest = 8, highest = n / 3;
  if (highest <= lowest) return 0;
  int best = lowest;
  double total = 0;
  for (int k = lowest; k <= highest; ++k) {
    total += s[k];
    if (s[k] > s[best]) best = k;
  }
  const double average = total / (highest - lowest + 1);
  if (average <= 0 || s[best] < 14 * average) return 0;
  return static_cast<int>(std::lround(static_cast<double>(n) / best));
}

struct Texture {
  int x = 0, y = 0;
};

// --- text zones ---------------------------------------------------------------------

// The outline of the pixels x to x + width - 1 and y to y + height - 1:
// its corners on the pixels' outer edges (pixel (x, y) spans x to x + 1),
// top-left first and clockwise, as the reader gives symbols' corners.
CQuadrilateral QuadOf(int x, int y, int width, int height) {
  CQuadrilateral q;
  q.points[0] = CPoint(x, y);
  q.points[1] = CPoint(x + width, y);
  q.points[2] = CPoint(x + width, y + height);
  q.points[3] = CPoint(x, y + height);
  return q;
}

// Character-sized contours (outer ones, not too thin) joined along rows
// into zones of two characters at least.
std::vector<ir::CTextZone> TextZones(const std::vector<std::vector<cv::Point>>& contours,
                                     const std::vector<cv::Vec4i>& hierarchy, cv::Size size) {
  std::vector<int> chars;
  std::vector<cv::Rect> boxes(contours.size());
  for (std::size_t i = 0; i < contours.size(); ++i) {
    boxes[i] = cv::boundingRect(contours[i]);
    const cv::Rect& b = boxes[i];
    const bool outer = hierarchy[i][3] < 0;
    if (outer && b.height >= 6 && b.height <= 64 && b.width >= 2 && b.width <= 2 * b.height &&
        b.width * 8 >= b.height)
      chars.push_back(static_cast<int>(i));
  }
  // The characters drawn as their boxes, closed along the rows: each
  // region of the result that holds characters is a zone.
  cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
  for (int i : chars) cv::rectangle(mask, boxes[i], cv::Scalar(255), cv::FILLED);
  cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(15, 3)));
  std::vector<std::vector<cv::Point>> rows;
  cv::findContours(mask, rows, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  std::vector<ir::CTextZone> zones;
  for (const auto& row : rows) {
    const cv::Rect r = cv::boundingRect(row);
    std::vector<int> inside;
    for (int i : chars)
      if ((boxes[i] & r) == boxes[i]) inside.push_back(i);
    if (inside.size() < 2 || r.width < r.height * 3 / 2) continue;
    zones.emplace_back(QuadOf(r.x, r.y, r.width, r.height), inside.data(), static_cast<int>(inside.size()));
  }
  return zones;
}

// --- predetected regions --------------------------------------------------------------

using vtsl::engine::Region;

// b lies beside a (left or right), shares most of the smaller one's height
// and is closer than a quarter of it: two pieces of one linear symbol,
// split by a wide space between its bars.
bool Beside(const Region& a, const Region& b) {
  const int shared = std::min(a.height, b.height);
  const int overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  const int gap = std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width);
  return overlap * 5 >= shared * 4 && gap * 4 < shared;
}

Region Transposed(const Region& r) { return {r.y, r.x, r.height, r.width}; }

Region Union(const Region& a, const Region& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// The reader's candidate regions with the pieces of each linear symbol
// joined, across and down; largest first.
std::vector<Region> Joined(std::vector<Region> regions) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < regions.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < regions.size() && !joined; ++j) {
        const Region& a = regions[i];
        const Region& b = regions[j];
        if (Beside(a, b) || Beside(Transposed(a), Transposed(b))) {
          regions[i] = Union(a, b);
          regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
      }
  }
  std::stable_sort(regions.begin(), regions.end(),
                   [](const Region& a, const Region& b) { return a.width * a.height > b.width * b.height; });
  return regions;
}

// What the step works out, each at most once and only when a unit that
// is wanted needs it.
class RegionStep {
 public:
  RegionStep(const CImageData& image, const Grayscale& gray, const CaptureTemplate& t, UnitDelivery* units)
      : image_(image),
        source_(gray),
        gray_(gray.height, gray.width, CV_8UC1, const_cast<unsigned char*>(gray.pixels.data())),
        t_(t),
        units_(units) {}

  void Run() {
    const SimplifiedTessilonSettings& b = t_.settings.barcodeSettings;
    if (units_->Wants(IRUT_COLOUR_IMAGE)) DeliverImage<ir::CColourImageUnit>(units_, IRUT_COLOUR_IMAGE, image_);
    if (units_->Wants(IRUT_SCALED_COLOUR_IMAGE)) DeliverScaled(image_, gray_, b.scaleDownThreshold, units_);
    DeliverGray<ir::CGrayscaleImageUnit>(units_, IRUT_GRAYSCALE_IMAGE, gray_, IPF_GRAYSCALED);
    if (units_->Wants(IRUT_TRANSFORMED_GRAYSCALE_IMAGE) && HasMode(b.grayscaleTransformationModes, GTM_INVERTED)) {
      cv::Mat inverted;
      cv::bitwise_not(gray_, inverted);
      DeliverGray<ir::CTransformedGrayscaleImageUnit>(units_, IRUT_TRANSFORMED_GRAYSCALE_IMAGE, inverted,
                                                      IPF_GRAYSCALED);
    }
    if (units_->Wants(IRUT_ENHANCED_GRAYSCALE_IMAGE))
      for (int mode : b.grayscaleEnhancementModes) {
        const cv::Mat enhanced = Enhanced(gray_, mode);
        if (!enhanced.empty())
          DeliverGray<ir::CEnhancedGrayscaleImageUnit>(units_, IRUT_ENHANCED_GRAYSCALE_IMAGE, enhanced,
                                                       IPF_GRAYSCALED);
      }
    if (units_->Wants(IRUT_BINARY_IMAGE))
      DeliverGray<ir::CBinaryImageUnit>(units_, IRUT_BINARY_IMAGE, Binary(), IPF_BINARY_8);
    DeliverTexture();
    if (units_->Wants(IRUT_CONTOURS)) DeliverContours();
    DeliverLines();
    if (units_->Wants(IRUT_TEXT_ZONES)) DeliverTextZones();
    if (units_->Wants(IRUT_TEXT_REMOVED_BINARY_IMAGE)) {
      cv::Mat removed = Binary().clone();
      for (const ir::CTextZone& z : Zones()) {
        const basic_structures::CRect r = z.GetLocation().GetBoundingRect();  // outer edges
        cv::rectangle(removed, cv::Point(r.left, r.top), cv::Point(r.right - 1, r.bottom - 1), cv::Scalar(255),
                      cv::FILLED);
      }
      DeliverGray<ir::CTextRemovedBinaryImageUnit>(units_, IRUT_TEXT_REMOVED_BINARY_IMAGE, removed, IPF_BINARY_8);
    }
    if (units_->Wants(IRUT_PREDETECTED_REGIONS)) DeliverRegions();
  }

 private:
  const cv::Mat& Binary() {
    if (binary_.empty()) cv::threshold(gray_, binary_, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    return binary_;
  }

  void TraceContours() {
    if (traced_) return;
    traced_ = true;
    cv::Mat dark;
    cv::bitwise_not(Binary(), dark);
    cv::findContours(dark, contours_, hierarchy_, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
  }

  const std::vector<ir::CTextZone>& Zones() {
    if (!zones_) {
      TraceContours();
      zones_ = TextZones(contours_, hierarchy_, gray_.size());
    }
    return *zones_;
  }

  const Texture& TextureOf() {
    if (!texture_) {
      cv::Mat transposed;
      cv::transpose(gray_, transposed);
      texture_ = Texture{RowPeriod(gray_), RowPeriod(transposed)};
    }
    return *texture_;
  }

  void DeliverTexture() {
    const bool detection = units_->Wants(IRUT_TEXTURE_DETECTION_RESULT);
    const bool grayRemoved = units_->Wants(IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE);
    const bool binaryRemoved = units_->Wants(IRUT_TEXTURE_REMOVED_BINARY_IMAGE);
    if (!detection && !grayRemoved && !binaryRemoved) return;
    const Texture& texture = TextureOf();
    if (detection) {
      auto* unit = static_cast<ir::CTextureDetectionResultUnit*>(
          veltrane::internal::NewCoreUnit(IRUT_TEXTURE_DETECTION_RESULT));
      unit->SetXSpacing(texture.x);
      unit->SetYSpacing(texture.y);
      units_->Deliver(unit, kSection);
    }
    if (!grayRemoved && !binaryRemoved) return;
    // Closing over one period fills the dark strokes of the pattern. (Into
    // a matrix of its own: gray_ holds the pixels the reader reads.)
    cv::Mat removed;
    if (texture.x > 0 || texture.y > 0) {
      const cv::Size kernel(std::max(1, texture.x + 1), std::max(1, texture.y + 1));
      cv::morphologyEx(gray_, removed, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, kernel));
    } else {
      removed = gray_;
    }
    if (grayRemoved)
      DeliverGray<ir::CTextureRemovedGrayscaleImageUnit>(units_, IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE, removed,
                                                         IPF_GRAYSCALED);
    if (binaryRemoved) {
      cv::Mat binary;
      cv::threshold(removed, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
      DeliverGray<ir::CTextureRemovedBinaryImageUnit>(units_, IRUT_TEXTURE_REMOVED_BINARY_IMAGE, binary,
                                                      IPF_BINARY_8);
    }
  }

  void DeliverContours() {
    TraceContours();
    std::vector<CContour> contours(contours_.size());
    std::vector<CVector4> hierarchy(contours_.size());
    for (std::size_t i = 0; i < contours_.size(); ++i) {
      std::vector<CPoint> points;
      points.reserve(contours_[i].size());
      for (const cv::Point& p : contours_[i]) points.emplace_back(p.x, p.y);
      veltrane::internal::SetCopiedPoints(&contours[i], static_cast<int>(points.size()), points.data());
      const cv::Vec4i& h = hierarchy_[i];
      hierarchy[i].Set(h[0], h[1], h[2], h[3]);
    }
    auto* unit = static_cast<ir::CContoursUnit*>(veltrane::internal::NewCoreUnit(IRUT_CONTOURS));
    unit->SetContours(static_cast<int>(contours.size()), contours.data(), hierarchy.data(), nullptr);
    units_->Deliver(unit, kSection);
  }

  void DeliverLines() {
    const bool longOnes = units_->Wants(IRUT_LINE_SEGMENTS);
    const bool shortOnes = units_->Wants(IRUT_SHORT_LINES);
    if (!longOnes && !shortOnes) return;
    std::vector<cv::Vec4f> lines;
    cv::createLineSegmentDetector(cv::LSD_REFINE_STD)->detect(gray_, lines);
    // Long: at least a tenth of the shorter side of the image, 16 pixels
    // at least; short: 3 pixels up to that.
    const double longest = std::max(16, std::min(gray_.cols, gray_.rows) / 10);
    auto* segments = static_cast<ir::CLineSegmentsUnit*>(veltrane::internal::NewCoreUnit(IRUT_LINE_SEGMENTS));
    auto* shortLines = static_cast<ir::CShortLinesUnit*>(veltrane::internal::NewCoreUnit(IRUT_SHORT_LINES));
    for (const cv::Vec4f& l : lines) {
      const CLineSegment segment(CPoint(static_cast<int>(std::lround(l[0])), static_cast<int>(std::lround(l[1]))),
                                 CPoint(static_cast<int>(std::lround(l[2])), static_cast<int>(std::lround(l[3]))));
      const double length = std::hypot(l[2] - l[0], l[3] - l[1]);
      if (length >= longest)
        segments->AddLineSegment(segment, nullptr);
      else if (length >= 3)
        shortLines->AddShortLine(segment, nullptr);
    }
    if (longOnes)
      units_->Deliver(segments, kSection);
    else
      segments->Release();
    if (shortOnes)
      units_->Deliver(shortLines, kSection);
    else
      shortLines->Release();
  }

  void DeliverTextZones() {
    auto* unit = static_cast<ir::CTextZonesUnit*>(veltrane::internal::NewCoreUnit(IRUT_TEXT_ZONES));
    for (const ir::CTextZone& z : Zones()) unit->AddTextZone(z, nullptr);
    units_->Deliver(unit, kSection);
  }

  void DeliverRegions() {
    auto* unit = static_cast<ir::CPredetectedRegionsUnit*>(veltrane::internal::NewCoreUnit(IRUT_PREDETECTED_REGIONS));
    for (const Region& r : Joined(vtsl::engine::CandidateRegionsOf(source_, 24))) {
      veltrane::internal::ElementSource source;
      source.location = QuadOf(r.x, r.y, r.width, r.height);
      ir::CPredetectedRegionElement* element =
          veltrane::internal::NewPredetectedRegionElement(source, "RPM_GENERAL", 0, nullptr);
      unit->AddPredetectedRegion(element, nullptr);
      element->Release();
    }
    units_->Deliver(unit, kSection, true);
  }

  const CImageData& image_;
  const Grayscale& source_;
  const cv::Mat gray_;
  const CaptureTemplate& t_;
  UnitDelivery* units_;

  cv::Mat binary_;
  bool traced_ = false;
  std::vector<std::vector<cv::Point>> contours_;
  std::vector<cv::Vec4i> hierarchy_;
  std::optional<std::vector<ir::CTextZone>> zones_;
  std::optional<Texture> texture_;
};

}  // namespace

void MakeRegionUnits(const CImageData& image, const Grayscale& gray, const CaptureTemplate& t, UnitDelivery* units) {
  if (!units->Any() || gray.width <= 0 || gray.height <= 0 ||
      gray.pixels.size() != static_cast<std::size_t>(gray.width) * gray.height)
    return;
  try {
    RegionStep(image, gray, t, units).Run();
  } catch (const cv::Exception&) {
    // What OpenCV could not make is missing; the capture goes on.
  }
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
