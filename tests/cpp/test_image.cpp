// CImageData and the image tags: byte copies, tag clones, ownership.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../sdk/src/core/live_objects.h"
#include "veltrane/basic_structures.h"

using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageTag;
using veltrane::basic_structures::CRect;
using veltrane::basic_structures::CVideoFrameTag;
using veltrane::testing_internal::LiveCount;

namespace {

// Checks who owns the memory behind images and their tags. The tests build an image or tag from a
// buffer, path, rectangle or other tag, then change or destroy that source and read the values
// back from the copy. ImageTest records the live counts of the classes named here before each test
// and compares them afterwards, so a leak or a double release fails even a test whose own checks
// pass. Delta gives the change since the start of a test, and it pairs names with recorded counts
// by their position in this array.
const char* const kCounted[] = {"CImageData", "CImageTag", "CFileImageTag", "CVideoFrameTag",
                                "CRect"};

std::vector<long> Counts() {
  std::vector<long> v;
  for (const char* name : kCounted) v.push_back(LiveCount(name));
  return v;
}

// Checks at the end of each test that every image, tag and rectangle it
// made is gone again.
class ImageTest : public ::testing::Test {
 protected:
  // Counts are compared with this starting point, not with zero, so objects that outlive a single
  // test do no harm.
  void SetUp() override { start = Counts(); }
  // This runs after the test body has returned, when its local images and tags are already
  // destroyed.
  void TearDown() override { EXPECT_EQ(Counts(), start) << "CImageData, tags, CRect"; }
  long Delta(const char* name) const {
    for (std::size_t i = 0; i < sizeof(kCounted) / sizeof(kCounted[0]); ++i)
      if (std::strcmp(kCounted[i], name) == 0) return LiveCount(name) - start[i];
    // A name outside kCounted gives a value no test expects, so a misspelt name fails instead of
    // passing as "no change".
    return -999;
  }
  std::vector<long> start;
};

std::vector<unsigned char> Bytes(const CImageData& image) {
  // An image without bytes reports a null pointer; it becomes an empty vector here.
  if (image.GetBytes() == nullptr) return {};
  return std::vector<unsigned char>(image.GetBytes(), image.GetBytes() + image.GetBytesLength());
}

// A tag made outside the library, like the binding's callback tags: counts
// its clones, and can refuse to clone.
class ForeignTag : public CImageTag {
 public:
  // Takes the type as a plain int, so a test can use a number of its own, such as 7, and recognise
  // the tag by it.
  explicit ForeignTag(int type, bool clonable = true) : type_(type), clonable_(clonable) {}
  ImageTagType GetType() const override { return static_cast<ImageTagType>(type_); }
  CImageTag* Clone() const override {
    // Counted before the refusal is decided, so a refused clone counts too. The counter is mutable
    // because Clone is const. A clone copies the counter along with the rest: the first one starts
    // at 1, not 0.
    ++clones;
    return clonable_ ? new ForeignTag(*this) : nullptr;
  }
  mutable int clones = 0;

 private:
  int type_;
  bool clonable_;
};

// Three names for one fixture: the tests are grouped into suites by subject, and each still gets
// the same leak check.
typedef ImageTest ImageDataBytes;
typedef ImageTest ImageDataTag;
typedef ImageTest ImageTagCopies;

}  // namespace

TEST_F(ImageDataBytes, KeepsItsOwnCopyOfTheBytes) {
  auto source = std::make_unique<std::vector<unsigned char>>();
  for (int i = 0; i < 24; ++i) source->push_back(static_cast<unsigned char>(3 * i + 1));
  const std::vector<unsigned char> expected = *source;

  // The sizes agree: 4 pixels of 3 bytes make a stride of 12, and 2 rows make the 24 bytes. The
  // source is then overwritten and freed, so an image that kept the caller's pointer would no
  // longer match `expected`.
  CImageData image(source->size(), source->data(), 4, 2, 12, IPF_RGB_888, 90);
  EXPECT_NE(image.GetBytes(), source->data());
  (*source)[0] = 0xEE;
  source.reset();  // the caller's buffer is gone

  EXPECT_EQ(Bytes(image), expected);
  EXPECT_EQ(image.GetBytesLength(), 24u);
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(image.GetStride(), 12);
  EXPECT_EQ(image.GetImagePixelFormat(), IPF_RGB_888);
  EXPECT_EQ(image.GetOrientation(), 90);
  EXPECT_EQ(image.GetImageTag(), nullptr);
}

TEST_F(ImageDataBytes, NoBytesGivesAnEmptyImage) {
  const unsigned char data[4] = {1, 2, 3, 4};
  // A length without a pointer and a pointer without a length must each be enough to give an empty
  // image, with a null pointer and a length of 0.
  const CImageData fromNull(4, nullptr, 2, 2, 2, IPF_GRAYSCALED);
  const CImageData fromZeroLength(0, data, 2, 2, 2, IPF_GRAYSCALED);
  const CImageData defaulted;
  for (const CImageData* image : {&fromNull, &fromZeroLength, &defaulted}) {
    EXPECT_EQ(image->GetBytes(), nullptr);
    EXPECT_EQ(image->GetBytesLength(), 0u);
    EXPECT_EQ(image->GetImageTag(), nullptr);
    EXPECT_EQ(image->GetOrientation(), 0);
  }
  // The geometry is kept as given.
  EXPECT_EQ(fromNull.GetWidth(), 2);
  EXPECT_EQ(fromNull.GetImagePixelFormat(), IPF_GRAYSCALED);
  EXPECT_EQ(defaulted.GetWidth(), 0);
  EXPECT_EQ(defaulted.GetHeight(), 0);
  EXPECT_EQ(defaulted.GetStride(), 0);
  EXPECT_EQ(defaulted.GetImagePixelFormat(), IPF_BINARY);
}

TEST_F(ImageDataBytes, CopiesAreDeep) {
  const unsigned char data[6] = {9, 8, 7, 6, 5, 4};
  const CFileImageTag tag("scan.tif", 1, 3);
  // On the heap so that it can be destroyed before the copies are read.
  auto original = std::make_unique<CImageData>(6, data, 3, 2, 3, IPF_GRAYSCALED, 0, &tag);

  CImageData copy(*original);
  // Starts with another size and format and no tag, so the assignment has to replace every part.
  CImageData assigned(1, data, 1, 1, 1, IPF_BINARY);
  assigned = *original;
  // An assignment that freed its own bytes or tag before copying them would lose both here.
  assigned = assigned;  // self-assignment keeps everything
  EXPECT_NE(copy.GetBytes(), original->GetBytes());
  EXPECT_NE(copy.GetImageTag(), original->GetImageTag());
  EXPECT_NE(assigned.GetBytes(), original->GetBytes());
  EXPECT_EQ(Delta("CFileImageTag"), 4);  // tag + three image clones
  original.reset();

  for (const CImageData* image : {&copy, &assigned}) {
    EXPECT_EQ(Bytes(*image), std::vector<unsigned char>(data, data + 6));
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetImagePixelFormat(), IPF_GRAYSCALED);
    ASSERT_NE(image->GetImageTag(), nullptr);
    // The cast succeeds only if the clone kept its derived type; copying just the base part of the
    // tag would give null here.
    const auto* t = dynamic_cast<const CFileImageTag*>(image->GetImageTag());
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetFilePath(), "scan.tif");
  }
  // Assigning an image without a tag drops the tag.
  assigned = CImageData();
  EXPECT_EQ(assigned.GetImageTag(), nullptr);
  EXPECT_EQ(assigned.GetBytesLength(), 0u);
}

TEST_F(ImageDataTag, KeepsItsOwnCloneOfTheTag) {
  auto path = std::make_unique<std::string>("pages/a.pdf");
  auto tag = std::make_unique<CFileImageTag>(path->c_str(), 2, 5);
  // The id and distance mode are set through setters and not the constructor, so this checks that
  // Clone carries them over too.
  tag->SetImageId(77);
  tag->SetImageCaptureDistanceMode(ICDM_FAR);
  const unsigned char data[1] = {0};
  CImageData image(1, data, 1, 1, 1, IPF_BINARY_8, 0, tag.get());
  EXPECT_NE(image.GetImageTag(), tag.get());
  tag.reset();
  path.reset();

  const CImageTag* kept = image.GetImageTag();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetType(), ITT_FILE_IMAGE);
  EXPECT_EQ(kept->GetImageId(), 77);
  EXPECT_EQ(kept->GetImageCaptureDistanceMode(), ICDM_FAR);
  const auto* file = dynamic_cast<const CFileImageTag*>(kept);
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->GetFilePath(), "pages/a.pdf");
  EXPECT_EQ(file->GetPageNumber(), 2);
  EXPECT_EQ(file->GetTotalPages(), 5);
  EXPECT_EQ(Delta("CFileImageTag"), 1);
  // A file tag counts once under its own name and once under its base class, so one clone raises
  // both counts by 1.
  EXPECT_EQ(Delta("CImageTag"), 1);
}

TEST_F(ImageDataTag, SetImageTagReplacesAndFreesTheOldClone) {
  CImageData image;
  {
    // The tag lives only in this block, so the one counted after it is the image's clone.
    const CFileImageTag file("a.png", 0, 1);
    image.SetImageTag(&file);
  }
  EXPECT_EQ(Delta("CFileImageTag"), 1);
  const CImageTag* first = image.GetImageTag();

  {
    const CRect crop;
    // The tag copies `crop`. Both locals end with the block, which leaves the one rectangle inside
    // the image's clone.
    const CVideoFrameTag video(VFQ_LOW, true, &crop, 640, 480);
    image.SetImageTag(&video);
  }
  EXPECT_EQ(Delta("CFileImageTag"), 0);  // the file clone is gone
  EXPECT_EQ(Delta("CVideoFrameTag"), 1);
  EXPECT_EQ(Delta("CRect"), 1);  // the clone's crop region
  // The tag behind `first` is gone by now, so only the address may be compared, not what it points
  // to.
  EXPECT_NE(image.GetImageTag(), first);
  EXPECT_EQ(image.GetImageTag()->GetType(), ITT_VIDEO_FRAME);

  // The image's own tag handed back: it is cloned before the old one goes.
  const CImageTag* own = image.GetImageTag();
  // Freeing the old tag first would leave Clone to run on a destroyed object, since the argument
  // is that very tag.
  image.SetImageTag(own);
  ASSERT_NE(image.GetImageTag(), nullptr);
  EXPECT_EQ(image.GetImageTag()->GetType(), ITT_VIDEO_FRAME);
  EXPECT_EQ(dynamic_cast<const CVideoFrameTag*>(image.GetImageTag())->GetOriginalWidth(), 640);
  EXPECT_EQ(Delta("CVideoFrameTag"), 1);

  image.SetImageTag(nullptr);
  EXPECT_EQ(image.GetImageTag(), nullptr);
  EXPECT_EQ(Delta("CImageTag"), 0);
  EXPECT_EQ(Delta("CRect"), 0);
}

TEST_F(ImageDataTag, ForeignTagsAreClonedThroughTheirVirtualClone) {
  ForeignTag clonable(7);
  ForeignTag refusing(1, /*clonable=*/false);
  {
    // An image without bytes can still carry a tag.
    CImageData image(0, nullptr, 0, 0, 0, IPF_BINARY, 0, &clonable);
    EXPECT_EQ(clonable.clones, 1);
    ASSERT_NE(image.GetImageTag(), nullptr);
    EXPECT_NE(image.GetImageTag(), &clonable);
    EXPECT_EQ(image.GetImageTag()->GetType(), 7);
    // The two local tags and the image's clone; after the refused clone below, only the two locals
    // remain.
    EXPECT_EQ(Delta("CImageTag"), 3);

    image.SetImageTag(&refusing);  // a null clone: no tag, old one freed
    EXPECT_EQ(refusing.clones, 1);
    EXPECT_EQ(image.GetImageTag(), nullptr);
    EXPECT_EQ(Delta("CImageTag"), 2);
  }
  // The constructor must accept a null clone just as SetImageTag does.
  const CImageData refused(0, nullptr, 0, 0, 0, IPF_BINARY, 0, &refusing);
  EXPECT_EQ(refused.GetImageTag(), nullptr);
}

TEST_F(ImageTagCopies, FileTagKeepsItsOwnPath) {
  // A writable array, so that the path can be changed after the tag was made.
  char path[] = "one.jpg";
  CFileImageTag tag(path, 4, 9);
  path[0] = 'X';
  EXPECT_STREQ(tag.GetFilePath(), "one.jpg");
  EXPECT_EQ(tag.GetType(), ITT_FILE_IMAGE);
  EXPECT_EQ(tag.GetImageId(), 0);
  EXPECT_EQ(tag.GetImageCaptureDistanceMode(), ICDM_NEAR);

  // Clone returns a base pointer that the caller owns; the type is known here, so a static cast is
  // enough.
  std::unique_ptr<CFileImageTag> clone(static_cast<CFileImageTag*>(tag.Clone()));
  EXPECT_NE(clone->GetFilePath(), tag.GetFilePath());
  EXPECT_STREQ(clone->GetFilePath(), "one.jpg");
  EXPECT_EQ(clone->GetPageNumber(), 4);
  EXPECT_EQ(clone->GetTotalPages(), 9);

  CFileImageTag assigned("other", 0, 0);
  assigned = tag;
  tag = tag;
  EXPECT_STREQ(assigned.GetFilePath(), "one.jpg");
  EXPECT_NE(assigned.GetFilePath(), tag.GetFilePath());

  const CFileImageTag noPath(nullptr, 1, 1);
  // A null path stays null and does not become an empty string, through construction, cloning and
  // assignment over an existing path.
  EXPECT_EQ(noPath.GetFilePath(), nullptr);
  std::unique_ptr<CFileImageTag> noPathClone(static_cast<CFileImageTag*>(noPath.Clone()));
  EXPECT_EQ(noPathClone->GetFilePath(), nullptr);
  assigned = noPath;
  EXPECT_EQ(assigned.GetFilePath(), nullptr);
}

TEST_F(ImageTagCopies, VideoTagKeepsItsOwnCropRegion) {
  auto crop = std::make_unique<CRect>();
  crop->top = 10;
  crop->left = 20;
  crop->right = 300;
  crop->bottom = 200;
  crop->id = 3;
  CVideoFrameTag tag(VFQ_HIGH, true, crop.get(), 1920, 1080, 12345u);
  EXPECT_NE(tag.GetCropRegion(), crop.get());
  crop->top = -1;
  crop.reset();

  ASSERT_NE(tag.GetCropRegion(), nullptr);
  EXPECT_EQ(tag.GetCropRegion()->top, 10);
  EXPECT_EQ(tag.GetCropRegion()->right, 300);
  EXPECT_EQ(tag.GetCropRegion()->id, 3);
  EXPECT_EQ(tag.GetType(), ITT_VIDEO_FRAME);
  EXPECT_EQ(tag.GetVideoFrameQuality(), VFQ_HIGH);
  EXPECT_TRUE(tag.IsCropped());
  EXPECT_EQ(tag.GetOriginalWidth(), 1920);
  EXPECT_EQ(tag.GetOriginalHeight(), 1080);

  tag.SetImageId(5);
  std::unique_ptr<CVideoFrameTag> clone(static_cast<CVideoFrameTag*>(tag.Clone()));
  EXPECT_NE(clone->GetCropRegion(), tag.GetCropRegion());
  EXPECT_EQ(clone->GetCropRegion()->bottom, 200);
  EXPECT_EQ(clone->GetImageId(), 5);
  // The regions of the tag and its clone; the rectangle they came from is already freed.
  EXPECT_EQ(Delta("CRect"), 2);

  const CVideoFrameTag uncropped(VFQ_UNKNOWN, false, nullptr, 8, 6);
  EXPECT_EQ(uncropped.GetCropRegion(), nullptr);
  EXPECT_FALSE(uncropped.IsCropped());
  *clone = uncropped;
  EXPECT_EQ(clone->GetCropRegion(), nullptr);
  EXPECT_EQ(clone->GetVideoFrameQuality(), VFQ_UNKNOWN);
  // Assigning a tag without a region frees the clone's rectangle and leaves only the one in `tag`.
  EXPECT_EQ(Delta("CRect"), 1);
  EXPECT_EQ(Delta("CVideoFrameTag"), 3);
}

TEST_F(ImageTagCopies, DeletingThroughTheBaseFreesTheWholeTag) {
  const CRect crop;
  std::unique_ptr<CImageTag> tags[] = {
      std::unique_ptr<CImageTag>(new CFileImageTag("x", 0, 1)),
      std::unique_ptr<CImageTag>(new CVideoFrameTag(VFQ_LOW, true, &crop, 1, 1)),
      std::unique_ptr<CImageTag>(new ForeignTag(3)),
  };
  EXPECT_EQ(Delta("CImageTag"), 3);
  // The local `crop` and the video tag's own copy of it.
  EXPECT_EQ(Delta("CRect"), 2);
  for (auto& t : tags) {
    // Each clone is deleted through the base pointer at the end of its turn, so a destructor that
    // was not virtual could leave its path or rectangle behind.
    std::unique_ptr<CImageTag> clone(t->Clone());
    EXPECT_EQ(clone->GetType(), t->GetType());
  }
  // Checked by the fixture once the array is destroyed.
}
