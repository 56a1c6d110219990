// The image source adapter's buffer: copies in the order they came, both
// overflow modes, adders that wait for room and what gives it to them,
// changes of the maximum, images chosen by id, the error listener, and
// many threads adding and taking at once.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "continuous_support.h"

using continuous_support::BufferSource;
using continuous_support::ErrorLog;
using continuous_support::Live;
using continuous_support::TaggedImage;
using continuous_support::Watchdog;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;

namespace {

using namespace std::chrono_literals;

// A small image whose first byte and tag carry its id (tagged false: no
// tag, so no id).
std::unique_ptr<CImageData> Small(int id, bool tagged = true) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(id), 1, 2, 3};
  CFileImageTag tag("small", 0, 1);
  tag.SetImageId(id);
  return std::make_unique<CImageData>(4, bytes, 2, 2, 2, IPF_GRAYSCALED, 0, tagged ? &tag : nullptr);
}

// The ids GetImage gives until the buffer is empty (by the first byte).
std::vector<int> Drain(BufferSource& source) {
  std::vector<int> ids;
  while (CImageData* image = source.GetImage()) {
    ids.push_back(image->GetBytes()[0]);
    delete image;
  }
  return ids;
}

class ImageSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    images_ = Live("CImageData");
    adapters_ = Live("CImageSourceAdapter");
  }
  void TearDown() override {
    EXPECT_EQ(Live("CImageData"), images_) << "images left alive";
    EXPECT_EQ(Live("CImageSourceAdapter"), adapters_);
  }

  Watchdog watchdog_{std::chrono::seconds(60)};
  long images_ = 0, adapters_ = 0;
};

TEST_F(ImageSourceTest, StartsEmptyBlockingAndHundredDeep) {
  BufferSource source;
  EXPECT_TRUE(source.IsBufferEmpty());
  EXPECT_EQ(source.GetImageCount(), 0);
  EXPECT_EQ(source.GetMaxImageCount(), 100);
  EXPECT_EQ(source.GetBufferOverflowProtectionMode(), BOPM_BLOCK);
  EXPECT_EQ(source.GetColourChannelUsageType(), CCUT_AUTO);
  EXPECT_EQ(source.GetImage(), nullptr);
  EXPECT_FALSE(source.HasImage(0));
}

TEST_F(ImageSourceTest, KeepsCopiesInTheOrderTheyCame) {
  BufferSource source;
  auto first = Small(1);
  source.Add(first.get());
  source.Add(Small(2).get());  // the caller's image dies at once
  first->SetImageTag(nullptr);
  first.reset();  // the buffer's copy is its own
  EXPECT_EQ(source.GetImageCount(), 2);
  CImageData* out = source.GetImage();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetBytes()[0], 1);
  ASSERT_NE(out->GetImageTag(), nullptr) << "the copy keeps its own tag";
  EXPECT_EQ(out->GetImageTag()->GetImageId(), 1);
  delete out;  // the caller owns what GetImage gives
  EXPECT_EQ(Drain(source), std::vector<int>({2}));
  EXPECT_TRUE(source.IsBufferEmpty());
}

TEST_F(ImageSourceTest, TakesOverAnImageWhenNotAskedToCopy) {
  BufferSource source;
  const long before = Live("CImageData");
  CImageData* image = Small(7).release();
  source.AddOwned(image);
  EXPECT_EQ(Live("CImageData"), before + 1) << "no copy made";
  CImageData* out = source.GetImage();
  EXPECT_EQ(out, image) << "the same image handed on";
  delete out;
  source.AddOwned(Small(8).release());  // deleted with the adapter
}

TEST_F(ImageSourceTest, UpdateModeDropsTheOldest) {
  struct Case {
    int max;
    int added;
    std::vector<int> left;
  };
  const Case cases[] = {{3, 2, {1, 2}}, {3, 3, {1, 2, 3}}, {3, 5, {3, 4, 5}}, {1, 4, {4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.max << ", added " << c.added);
    BufferSource source;
    source.SetBufferOverflowProtectionMode(BOPM_UPDATE);
    source.SetMaxImageCount(c.max);
    for (int id = 1; id <= c.added; ++id) source.Add(Small(id).get());  // never waits
    EXPECT_EQ(source.GetImageCount(), static_cast<int>(c.left.size()));
    EXPECT_EQ(Drain(source), c.left);
  }
}

TEST_F(ImageSourceTest, BlockModeWaitsUntilSomethingMakesRoom) {
  // Each way of making room lets a full buffer's waiting adder go on.
  struct Way {
    const char* name;
    std::function<void(BufferSource&)> makeRoom;
    std::vector<int> left;  // after the waiting adder has added image 3
  };
  const Way ways[] = {
      {"an image taken", [](BufferSource& s) { delete s.GetImage(); }, {2, 3}},
      {"the buffer cleared", [](BufferSource& s) { s.ClearBuffer(); }, {3}},
      {"the maximum raised", [](BufferSource& s) { s.SetMaxImageCount(3); }, {1, 2, 3}},
      {"update mode", [](BufferSource& s) { s.SetBufferOverflowProtectionMode(BOPM_UPDATE); }, {2, 3}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    BufferSource source;
    source.SetMaxImageCount(2);
    source.Add(Small(1).get());
    source.Add(Small(2).get());
    auto third = Small(3);
    std::atomic<bool> added{false};
    std::thread adder([&] {
      source.Add(third.get());
      added = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(added.load()) << "the adder did not wait for room";
    EXPECT_EQ(source.GetImageCount(), 2);
    way.makeRoom(source);
    EXPECT_TRUE(continuous_support::WaitUntil([&] { return added.load(); })) << "the adder still waits";
    adder.join();
    EXPECT_EQ(Drain(source), way.left);
  }
}

TEST_F(ImageSourceTest, LoweringTheMaximum) {
  // Update mode drops the oldest at once; block mode keeps what it has and
  // makes adders wait until the buffer is below the new maximum.
  BufferSource update;
  update.SetBufferOverflowProtectionMode(BOPM_UPDATE);
  for (int id = 1; id <= 5; ++id) update.Add(Small(id).get());
  update.SetMaxImageCount(2);
  EXPECT_EQ(Drain(update), std::vector<int>({4, 5}));

  BufferSource block;
  for (int id = 1; id <= 4; ++id) block.Add(Small(id).get());
  block.SetMaxImageCount(2);
  EXPECT_EQ(block.GetImageCount(), 4) << "block mode drops nothing";
  std::atomic<bool> added{false};
  std::thread adder([&] {
    block.Add(Small(5).get());
    added = true;
  });
  for (int taken = 0; taken < 2; ++taken) {  // 4 then 3 images: still not below 2
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(added.load()) << "added with " << block.GetImageCount() << " images in a buffer of 2";
    delete block.GetImage();
  }
  delete block.GetImage();  // 1 left: room
  EXPECT_TRUE(continuous_support::WaitUntil([&] { return added.load(); }));
  adder.join();
  EXPECT_EQ(Drain(block), std::vector<int>({4, 5}));
}

TEST_F(ImageSourceTest, RefusesValuesOutsideTheirRange) {
  BufferSource source;
  source.SetMaxImageCount(5);
  for (int bad : {0, -1, -2147483647 - 1}) source.SetMaxImageCount(bad);
  EXPECT_EQ(source.GetMaxImageCount(), 5);
  source.SetBufferOverflowProtectionMode(BOPM_UPDATE);
  source.SetBufferOverflowProtectionMode(static_cast<BufferOverflowProtectionMode>(2));
  EXPECT_EQ(source.GetBufferOverflowProtectionMode(), BOPM_UPDATE);
  source.SetColourChannelUsageType(CCUT_RGB_B_CHANNEL_ONLY);
  for (int bad : {-1, 6}) source.SetColourChannelUsageType(static_cast<ColourChannelUsageType>(bad));
  EXPECT_EQ(source.GetColourChannelUsageType(), CCUT_RGB_B_CHANNEL_ONLY);
}

TEST_F(ImageSourceTest, ImagesChosenByTheirId) {
  BufferSource source;
  for (int id : {1, 2, 3, 2}) source.Add(Small(id).get());
  source.Add(Small(9, false).get());  // no tag: no id
  EXPECT_TRUE(source.HasImage(2));
  EXPECT_FALSE(source.HasImage(4));
  EXPECT_FALSE(source.HasImage(0)) << "an untagged image has no id, not id 0";
  EXPECT_FALSE(source.SetNextImageToReturn(4, true));
  EXPECT_FALSE(source.SetNextImageToReturn(0, true));

  // Kept: the chosen image comes next, and again in its turn.
  EXPECT_TRUE(source.SetNextImageToReturn(3));
  EXPECT_EQ(source.GetImageCount(), 5);
  std::vector<int> ids;
  CImageData* out = source.GetImage();
  ids.push_back(out->GetBytes()[0]);
  delete out;
  EXPECT_EQ(source.GetImageCount(), 5) << "kept in the buffer";
  // Taken out: the oldest of that id.
  EXPECT_TRUE(source.SetNextImageToReturn(2, false));
  out = source.GetImage();
  ids.push_back(out->GetBytes()[0]);
  delete out;
  EXPECT_EQ(source.GetImageCount(), 4);
  for (int id : Drain(source)) ids.push_back(id);
  EXPECT_EQ(ids, std::vector<int>({3, 2, 1, 3, 2, 9}));

  // A choice whose image leaves the buffer is forgotten.
  source.SetBufferOverflowProtectionMode(BOPM_UPDATE);
  source.SetMaxImageCount(2);
  source.Add(Small(5).get());
  source.Add(Small(6).get());
  EXPECT_TRUE(source.SetNextImageToReturn(5, true));
  source.Add(Small(7).get());  // drops 5
  EXPECT_EQ(Drain(source), std::vector<int>({6, 7}));
}

TEST_F(ImageSourceTest, NullImagesGoToTheErrorListener) {
  BufferSource source;
  ErrorLog log;
  source.Add(nullptr);  // no listener yet: nothing happens
  source.SetErrorListener(&log);
  source.Add(nullptr);
  source.SetErrorListener(nullptr);
  source.Add(nullptr);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].first, EC_NULL_POINTER);
  EXPECT_EQ(log.errors[0].second, "The image added to the buffer is null.");
  EXPECT_TRUE(source.IsBufferEmpty());
}

TEST_F(ImageSourceTest, ManyAddersAndTakersAtOnce) {
  // Block mode: every image arrives exactly once and the buffer never
  // holds more than its maximum.
  constexpr int kAdders = 4, kEach = 50, kMax = 3;
  BufferSource source;
  source.SetMaxImageCount(kMax);
  std::atomic<int> most{0};
  std::vector<std::thread> adders;
  for (int a = 0; a < kAdders; ++a)
    adders.emplace_back([&, a] {
      for (int i = 0; i < kEach; ++i) {
        auto image = Small(0);
        CFileImageTag tag("small", 0, 1);
        tag.SetImageId(a * kEach + i);
        image->SetImageTag(&tag);
        source.Add(image.get());
        const int n = source.GetImageCount();
        int m = most.load();
        while (n > m && !most.compare_exchange_weak(m, n)) {
        }
      }
    });
  std::multiset<int> seen;
  std::thread taker([&] {
    while (static_cast<int>(seen.size()) < kAdders * kEach) {
      CImageData* image = source.GetImage();
      if (image == nullptr) {
        std::this_thread::yield();
        continue;
      }
      seen.insert(image->GetImageTag()->GetImageId());
      delete image;
    }
  });
  for (std::thread& t : adders) t.join();
  taker.join();
  EXPECT_LE(most.load(), kMax);
  std::multiset<int> expected;
  for (int id = 0; id < kAdders * kEach; ++id) expected.insert(id);
  EXPECT_EQ(seen, expected);
}

}  // namespace
