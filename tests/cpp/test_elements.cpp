// Region and barcode elements: references held across threads, extended
// results that only decoded elements of the library take, and bytes given
// without a buffer.
#include <gtest/gtest.h>

#include <thread>

#include "../../sdk/src/barcode/elements.h"
#include "../../sdk/src/core/live_objects.h"
#include "../../sdk/src/core/region_element.h"
#include "veltrane/barcode_elements.h"
#include "veltrane/image_processing.h"

namespace engine = veltrane::vtsl::engine;
using veltrane::intermediate_results::CRegionObjectElement;
using veltrane::testing_internal::LiveCount;
using veltrane::vtsl::CTessilonModule;
using veltrane::vtsl::intermediate_results::CDecodedBarcodeElement;
using veltrane::vtsl::intermediate_results::CExtendedBarcodeResult;

namespace {

// Compares the number of live region elements before and after each test, so a missing Release
// fails the test that forgot it.
class ElementsTest : public ::testing::Test {
 protected:
  void SetUp() override { start_ = LiveCount("CRegionObjectElement"); }
  void TearDown() override { EXPECT_EQ(LiveCount("CRegionObjectElement"), start_); }

 private:
  long start_ = 0;
};

TEST_F(ElementsTest, AReferencedElementLivesUntilItsHolderGoesOnAnotherThread) {
  const long before = LiveCount("CAuxiliaryRegionElement");
  CRegionObjectElement* referenced = veltrane::vimg::CImageProcessingModule::CreateAuxiliaryRegionElement();
  engine::Symbol symbol;
  symbol.format = BF_QR_CODE;
  CDecodedBarcodeElement* holder = engine::NewDecodedBarcodeElement(symbol, nullptr, referenced);
  CRegionObjectElement* clone = holder->Clone();
  // Gives up the creator's reference. From here on the element lives only through the holder and
  // its clone.
  referenced->Release();
  EXPECT_EQ(holder->GetReferencedElement(), referenced);
  EXPECT_EQ(clone->GetReferencedElement(), referenced);
  // Still one more than before: the clone points to the same referenced element and has not copied
  // it.
  EXPECT_EQ(LiveCount("CAuxiliaryRegionElement"), before + 1);
  // Capturing by reference works because join follows at once, while both locals still exist.
  std::thread([&] {
    holder->Release();
    clone->Release();
  }).join();
  EXPECT_EQ(LiveCount("CAuxiliaryRegionElement"), before);
}

TEST_F(ElementsTest, OnlyDecodedElementsTakeExtendedResults) {
  const long before = LiveCount("CExtendedBarcodeResult");
  CDecodedBarcodeElement* element = CTessilonModule::CreateDecodedBarcodeElement();
  engine::Symbol symbol;
  ASSERT_TRUE(engine::AddExtendedBarcodeResult(element, symbol, {}));
  auto* extended = const_cast<CExtendedBarcodeResult*>(element->GetExtendedBarcodeResult(0));
  ASSERT_NE(extended, nullptr);
  // An extended result is not a place for further extended results, so this call and the one with
  // null return false and create nothing. The live count below stays at one.
  EXPECT_FALSE(engine::AddExtendedBarcodeResult(extended, symbol, {}));
  EXPECT_FALSE(engine::AddExtendedBarcodeResult(nullptr, symbol, {}));
  EXPECT_EQ(extended->GetExtendedBarcodeResultsCount(), 0);
  EXPECT_EQ(LiveCount("CExtendedBarcodeResult"), before + 1);
  // The extended result belongs to the element and goes with it, so it is not released separately.
  element->Release();
  EXPECT_EQ(LiveCount("CExtendedBarcodeResult"), before);
}

TEST_F(ElementsTest, BytesWithoutABufferOrALengthAreNone) {
  CDecodedBarcodeElement* element = CTessilonModule::CreateDecodedBarcodeElement();
  unsigned char data[] = {1, 2, 3};
  element->SetBytes(data, 3);
  ASSERT_EQ(element->GetBytesLength(), 3);
  data[0] = 9;
  EXPECT_EQ(element->GetBytes()[0], 1) << "the element keeps its own copy";
  for (int length : {0, -1}) {
    // Real bytes are set again before each empty call, so the checks show that old content is
    // cleared and not merely that nothing was there.
    element->SetBytes(data, 3);
    element->SetBytes(data, length);
    EXPECT_EQ(element->GetBytes(), nullptr);
    EXPECT_EQ(element->GetBytesLength(), 0);
  }
  element->SetBytes(data, 3);
  // A positive length does not help without a buffer: the length must come back as 0, or callers
  // would read 3 bytes from null.
  element->SetBytes(nullptr, 3);
  EXPECT_EQ(element->GetBytes(), nullptr);
  EXPECT_EQ(element->GetBytesLength(), 0);
  element->Release();
}

}  // namespace
