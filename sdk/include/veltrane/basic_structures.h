// Basic value classes shared by all Veltrane SDK modules: points, line
// segments, corners, edges, quadrilaterals, rectangles, contours, four-int
// vectors, image tags and images. All members are defined in
// libVeltraneCorex64.
//
// Conventions:
//  - Single inheritance only, base first, so a pointer to a derived class and
//    a pointer to its base have the same address.
//  - The geometric records are laid out with 4-byte packing; their sizes and
//    offsets are checked below.
//  - Everything an object keeps after a call is its own copy (bytes, paths,
//    crop regions, image tags). The one exception is CContour::SetPoints,
//    which takes over the array it is given together with its free function.
//  - Null pointers are accepted wherever a pointer is taken.
#ifndef VELTRANE_BASIC_STRUCTURES_H
#define VELTRANE_BASIC_STRUCTURES_H

#include <cstddef>

#include "veltrane/api.h"
#include "veltrane/core_enums.h"

namespace veltrane {
namespace basic_structures {

// A 2-D point. Layout: exactly two T's, no virtual functions, no base class,
// so an array of points can be handed around as an array of coordinates.
template <typename T>
class VELTRANE_API VLPoint_ {
 public:
  T coordinate[2];  // [0] x, [1] y

  VLPoint_();  // (0, 0)
  VLPoint_(T x, T y);
  VLPoint_(const VLPoint_& other);
  VLPoint_& operator=(const VLPoint_& other);
  ~VLPoint_();

  // Euclidean distance to pt, computed in double.
  double DistanceTo(const VLPoint_& pt) const;

  // Applies a 3x3 row-major projective transform m[0..8]:
  //   w  = m6*x + m7*y + m8   (|w| < 1e-12 is treated as w = 1)
  //   x' = (m0*x + m1*y + m2) / w
  //   y' = (m3*x + m4*y + m5) / w
  // Each result is rounded to the nearest integer (halves away from zero)
  // and clamped to the range of T; NaN gives 0. A null matrix returns the
  // point unchanged.
  static VLPoint_ TransformCoordinates(const VLPoint_& originalPoint,
                                       const double transformationMatrix[9]);
};

typedef VLPoint_<int> CPoint;

// The members are defined in libVeltraneCorex64 only.
extern template class VLPoint_<int>;

static_assert(sizeof(CPoint) == 2 * sizeof(int), "CPoint must be two ints");

#pragma pack(push, 4)

// An axis-aligned rectangle in image coordinates (top <= bottom and
// left <= right when it is well formed; nothing enforces it). No virtual
// functions: five ints and nothing else.
class VELTRANE_API CRect {
 public:
  int top;
  int left;
  int right;
  int bottom;
  int id;

  CRect();  // all five 0
  CRect(const CRect& other);
  CRect& operator=(const CRect& other);
  ~CRect();
};

// A line segment from startPoint to endPoint with an id. Virtual slots in
// order: Init, then the destructor.
class VELTRANE_API CLineSegment {
 protected:
  // Resets the segment to its default state: both points (0, 0), id -1.
  virtual void Init();

 public:
  CLineSegment();  // points (0, 0), id -1
  CLineSegment(const CPoint& start, const CPoint& end, int id = -1);
  CLineSegment(const CLineSegment& other);
  CLineSegment& operator=(const CLineSegment& other);
  virtual ~CLineSegment();

  const CPoint& GetStartPoint() const;
  const CPoint& GetEndPoint() const;
  int GetId() const;
  void SetStartPoint(const CPoint& pt);
  void SetEndPoint(const CPoint& pt);
  void SetId(int id);

 protected:
  CPoint startPoint;
  CPoint endPoint;
  int id;
};

// Where two lines meet: the kind of meeting, the intersection point and the
// two lines.
class VELTRANE_API CCorner {
 public:
  CornerType type;
  CPoint intersection;
  CLineSegment line1;
  CLineSegment line2;

  CCorner();  // CT_NORMAL_INTERSECTED, (0, 0), two default segments
  CCorner(const CCorner& other);
  CCorner& operator=(const CCorner& other);
  ~CCorner();
};

// An edge between two corners.
class VELTRANE_API CEdge {
 public:
  CCorner startCorner;
  CCorner endCorner;

  CEdge();
  CEdge(const CEdge& other);
  CEdge& operator=(const CEdge& other);
  ~CEdge();
};

// Four corner points, in order around the outline (either winding), and an
// id. The outline may be concave; it is not expected to cross itself, but
// nothing breaks if it does. The arithmetic is exact for every int
// coordinate.
class VELTRANE_API CQuadrilateral {
 public:
  CPoint points[4];
  int id;

  CQuadrilateral();  // four (0, 0) points, id -1
  CQuadrilateral(const CQuadrilateral& other);
  CQuadrilateral& operator=(const CQuadrilateral& other);
  ~CQuadrilateral();

  // True when point lies inside the outline or on one of its four sides
  // (non-zero winding rule for the inside). A null point gives false.
  bool Contains(const CPoint* point) const;

  // Absolute value of the shoelace area, rounded to the nearest int (halves
  // up), at most INT_MAX.
  int GetArea() const;

  // Smallest rectangle holding the four points: top = min y, left = min x,
  // right = max x, bottom = max y; its id is this quadrilateral's id.
  CRect GetBoundingRect() const;
};

// Four ints, for example a contour's hierarchy entry.
class VELTRANE_API CVector4 {
 public:
  int value[4];

  CVector4();  // all 0
  CVector4(int v0, int v1, int v2, int v3);
  CVector4(const CVector4& other);
  CVector4& operator=(const CVector4& other);
  ~CVector4();

  void Set(int v0, int v1, int v2, int v3);

  // value[index] for an index 0 to 3. Any other index never touches the
  // vector: the non-const form returns a per-thread scratch int (reset to 0
  // on each such call, so writes through it go nowhere), the const form a
  // reference to a constant 0.
  int& operator[](int index);
  const int& operator[](int index) const;
};

#pragma pack(pop)

static_assert(sizeof(CRect) == 20, "CRect layout");
static_assert(offsetof(CRect, top) == 0 && offsetof(CRect, left) == 4 &&
                  offsetof(CRect, right) == 8 && offsetof(CRect, bottom) == 12 &&
                  offsetof(CRect, id) == 16,
              "CRect offsets");
static_assert(sizeof(CLineSegment) == 28, "CLineSegment: vtable pointer, 2 points, id");
// CCorner and CEdge hold segments, which have virtual functions, so they are
// not standard-layout; GCC and Clang still give offsetof its plain meaning.
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(sizeof(CCorner) == 68, "CCorner layout");
static_assert(offsetof(CCorner, type) == 0 && offsetof(CCorner, intersection) == 4 &&
                  offsetof(CCorner, line1) == 12 && offsetof(CCorner, line2) == 40,
              "CCorner offsets");
static_assert(sizeof(CEdge) == 136 && offsetof(CEdge, startCorner) == 0 &&
                  offsetof(CEdge, endCorner) == 68,
              "CEdge layout");
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif
static_assert(sizeof(CQuadrilateral) == 36 && offsetof(CQuadrilateral, points) == 0 &&
                  offsetof(CQuadrilateral, id) == 32,
              "CQuadrilateral layout");
static_assert(sizeof(CVector4) == 16 && offsetof(CVector4, value) == 0, "CVector4 layout");

// Frees a point array handed to CContour::SetPoints.
typedef void (*FreePointsFunc)(const CPoint*);

// A polygon given by a run of points. The contour owns its point array
// together with the function that frees it.
class VELTRANE_API CContour {
 public:
  CContour();  // no points, count 0
  ~CContour();  // frees the array it holds (see SetPoints)
  // A copy holds its own copy of the points, which the library frees.
  CContour(const CContour& other);
  // Gives up its own array as SetPoints does, then holds a copy of other's
  // points; assigning a contour to itself changes nothing.
  CContour& operator=(const CContour& other);

  int GetPointsCount() const;
  const CPoint* GetPoints() const;  // null when it holds no array

  // Takes over points (no copy) and freeFunc. The array held so far is then
  // passed to its own free function, exactly once, unless it is the same
  // array as points. The array now held is freed the same way when the next
  // SetPoints replaces it or when the contour is destroyed. A null freeFunc
  // means the contour never frees that array; a null array is never passed
  // to a free function. A negative count, or a null array, gives count 0.
  void SetPoints(int count, const CPoint* points, FreePointsFunc freeFunc);

 private:
  int pointsCount;
  const CPoint* pointsArray;
  FreePointsFunc freePoints;
};

// Where an image came from. Abstract: GetType and Clone are implemented by
// CFileImageTag, CVideoFrameTag and by the binding's callback classes.
// Virtual slots in order: destructor, GetType, Clone.
class VELTRANE_API CImageTag {
 public:
  virtual ~CImageTag();
  virtual ImageTagType GetType() const = 0;
  // A new tag owned by the caller, or null.
  virtual CImageTag* Clone() const = 0;

  int GetImageId() const;
  void SetImageId(int imageId);
  ImageCaptureDistanceMode GetImageCaptureDistanceMode() const;
  void SetImageCaptureDistanceMode(ImageCaptureDistanceMode mode);

 protected:
  CImageTag();  // image id 0, ICDM_NEAR
  CImageTag(const CImageTag& other);
  CImageTag& operator=(const CImageTag& other);

  int imageId;
  ImageCaptureDistanceMode distanceMode;
};

// A page of an image file.
class VELTRANE_API CFileImageTag : public CImageTag {
 public:
  // Keeps its own copy of filePath (null stays null).
  CFileImageTag(const char* filePath, int pageNumber, int totalPages);
  CFileImageTag(const CFileImageTag& other);
  CFileImageTag& operator=(const CFileImageTag& other);
  ~CFileImageTag() override;

  ImageTagType GetType() const override;  // ITT_FILE_IMAGE
  // A copy of this tag (path, pages, image id and distance mode).
  CImageTag* Clone() const override;

  const char* GetFilePath() const;  // null when built with null
  int GetPageNumber() const;
  int GetTotalPages() const;

 private:
  char* filePath;
  int pageNumber;
  int totalPages;
};

// A frame of a video.
class VELTRANE_API CVideoFrameTag : public CImageTag {
 public:
  // Keeps its own copy of *cropRegion (null stays null). The cropped flag is
  // stored as given, whether or not a region is given. reserved is ignored.
  CVideoFrameTag(VideoFrameQuality quality, bool isCropped, const CRect* cropRegion,
                 int originalWidth, int originalHeight, unsigned int reserved = 0);
  CVideoFrameTag(const CVideoFrameTag& other);
  CVideoFrameTag& operator=(const CVideoFrameTag& other);
  ~CVideoFrameTag() override;

  ImageTagType GetType() const override;  // ITT_VIDEO_FRAME
  // A copy of this tag (crop region included, image id and distance mode).
  CImageTag* Clone() const override;

  VideoFrameQuality GetVideoFrameQuality() const;
  bool IsCropped() const;
  // The tag's own copy of the crop region, null when built with null.
  const CRect* GetCropRegion() const;
  int GetOriginalWidth() const;
  int GetOriginalHeight() const;

 private:
  VideoFrameQuality quality;
  bool cropped;
  CRect* cropRegion;
  int originalWidth;
  int originalHeight;
};

// An image: its own copy of the pixel bytes, the geometry and format given
// to the constructor (stored as given, not checked against the bytes), and
// its own clone of an optional tag. The only virtual function is the
// destructor.
class VELTRANE_API CImageData {
 public:
  CImageData();  // no bytes, sizes 0, IPF_BINARY, orientation 0, no tag
  // Copies bytesLength bytes from bytes; null bytes or a length of 0 (or
  // too many bytes to allocate) give an image without bytes, length 0. The
  // tag is cloned through its virtual Clone(); a null tag or a null clone
  // gives no tag.
  CImageData(unsigned long long bytesLength, const unsigned char* bytes, int width, int height,
             int stride, ImagePixelFormat format, int orientation = 0,
             const CImageTag* tag = nullptr);
  // Copies bytes and clones the tag.
  CImageData(const CImageData& other);
  CImageData& operator=(const CImageData& other);
  virtual ~CImageData();

  const unsigned char* GetBytes() const;  // null when the image has no bytes
  unsigned long long GetBytesLength() const;
  int GetWidth() const;
  int GetHeight() const;
  int GetStride() const;
  ImagePixelFormat GetImagePixelFormat() const;
  int GetOrientation() const;
  // The image's own tag (valid until the tag is replaced or the image
  // dies), or null.
  const CImageTag* GetImageTag() const;
  // Replaces the image's tag with a clone of tag (null: no tag); the old
  // clone is deleted afterwards, so passing GetImageTag() is safe.
  void SetImageTag(const CImageTag* tag);

 private:
  unsigned char* bytes;
  unsigned long long bytesLength;
  int width;
  int height;
  int stride;
  ImagePixelFormat format;
  int orientation;
  CImageTag* tag;
};

#pragma pack(push, 4)

// How PDF pages are read.
class VELTRANE_API CPDFReadingParameter {
 public:
  PDFReadingMode mode;
  int dpi;
  RasterDataSource rasterDataSource;

  CPDFReadingParameter();  // PDFRM_RASTER, 300, RDS_RASTERIZED_PAGES
};

#pragma pack(pop)

static_assert(sizeof(CPDFReadingParameter) == 12 && offsetof(CPDFReadingParameter, dpi) == 4 &&
                  offsetof(CPDFReadingParameter, rasterDataSource) == 8,
              "CPDFReadingParameter layout");

}  // namespace basic_structures
}  // namespace veltrane

#endif  // VELTRANE_BASIC_STRUCTURES_H
