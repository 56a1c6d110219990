// The details records and ECI segments that barcode items carry: their
// class by format and their values for the fixtures, copies of items, the
// ECI runs and charset names, and items freed on other threads.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../sdk/src/barcode/engine.h"
#include "capture_support.h"

namespace engine = veltrane::vtsl::engine;
using capture_support::Fixtures;
using capture_support::LoadImage;
using veltrane::testing_internal::LiveCount;
using veltrane::vtsl::BarcodeFormat;
using veltrane::vtsl::CAztecDetails;
using veltrane::vtsl::CBarcodeDetails;
using veltrane::vtsl::CBarcodeResultItem;
using veltrane::vtsl::CDataMatrixDetails;
using veltrane::vtsl::CDecodedBarcodesResult;
using veltrane::vtsl::CECISegment;
using veltrane::vtsl::COneDCodeDetails;
using veltrane::vtsl::CPDF417Details;
using veltrane::vtsl::CQRCodeDetails;

namespace {

// Gives an empty image when the file cannot be loaded. The conversion's code and message are
// dropped here, so a failure shows later as symbols that are not found.
engine::Grayscale Gray(const std::string& file) {
  engine::Grayscale g;
  std::string message;
  const auto image = LoadImage(file, 1);
  if (image) engine::ToGrayscale(image.get(), &g, &message);
  return g;
}

// The symbols of a fixture as the engine reads them, with the fixture's
// description of each (matched by where it was drawn).
struct Read {
  engine::Symbol symbol;
  nlohmann::json expected;
};

// Decodes a fixture with default settings and pairs each described symbol with the ones read
// inside its drawn box. The order of the engine's results does not matter, and the same text drawn
// twice still gets the right description.
std::vector<Read> ReadFixture(const std::string& file) {
  engine::ReadSettings settings;
  const engine::DecodeOutcome out = engine::DecodeGrayscale(Gray(file), settings);
  std::vector<Read> reads;
  for (const auto& e : Fixtures().at(file).at("symbols").at(0)) {
    const int left = e.at("left"), top = e.at("top"), width = e.at("width"), height = e.at("height");
    for (const engine::Symbol& s : out.symbols) {
      // The centre is the mean of the four corners: x values 10, 50, 50 and 10 add up to 2.5 +
      // 12.5 + 12.5 + 2.5 = 30. It stays inside the box even when single corners lie a pixel
      // outside.
      double cx = 0, cy = 0;
      for (const engine::Point& p : s.corners) {
        cx += p.x / 4.0;
        cy += p.y / 4.0;
      }
      if (cx >= left && cx <= left + width && cy >= top && cy <= top + height) reads.push_back({s, e});
    }
  }
  // A missed symbol would otherwise just shorten the list, and the callers' loops would pass
  // without looking at it. The check is not fatal, so the symbols that were found are still
  // examined.
  EXPECT_EQ(reads.size(), Fixtures().at(file).at("symbols").at(0).size());
  return reads;
}

// Items are reference counted, so the smart pointer gives up its reference with Release and does
// not delete. The lambda captures nothing and therefore converts to the plain function pointer in
// the return type.
std::unique_ptr<CBarcodeResultItem, void (*)(CBarcodeResultItem*)> Item(const engine::Symbol& s) {
  return {engine::NewBarcodeItem(s, nullptr, "", ""), [](CBarcodeResultItem* i) { i->Release(); }};
}

// Turns a counted byte field into a string that may hold zero bytes. Null or a length of 0 or less
// gives an empty string; without that test a negative length would convert to a huge size.
std::string Bytes(const unsigned char* p, int n) {
  return p == nullptr || n <= 0 ? std::string() : std::string(reinterpret_cast<const char*>(p), n);
}

// Rows of a PDF417 symbol as drawn on a clean fixture: runs of module rows
// whose modules are all alike.
int DrawnPdf417Rows(const std::string& file, const nlohmann::json& e) {
  const engine::Grayscale g = Gray(file);
  // Positions in the fixture are in pixels and sizes in modules. Adding half a module to each
  // sample position below puts it in the middle of a module, away from the edges between dark and
  // light.
  const int module = e.at("module_size"), left = e.at("left"), top = e.at("top");
  const int across = e.at("modules").at(0), down = e.at("modules").at(1);
  int rows = 0;
  std::string previous;
  for (int y = 0; y < down; ++y) {
    std::string row;
    for (int x = 0; x < across; ++x)
      row += g.pixels[static_cast<std::size_t>(top + y * module + module / 2) * g.width + left +
                      x * module + module / 2] < 128
                 ? '1'
                 : '0';
    // Counts changes between neighbouring module rows. The empty start value differs from the
    // first row, so that row counts as 1; module rows A A A B B B give 2. Neighbouring PDF417 rows
    // use different codeword clusters, so two real rows do not merge.
    if (row != previous) ++rows;
    previous = row;
  }
  return rows;
}

// Code 128's check codeword of a text in code set B after Start B.
int Code128BCheck(const std::string& text) {
  // The sum starts with the value of Start B, 104, and adds each character's value, its ASCII code
  // less 32, times its position counted from 1. For "AB" that is 104 + 1 * 33 + 2 * 34 = 205, and
  // 205 % 103 = 102.
  int sum = 104;
  for (std::size_t i = 0; i < text.size(); ++i) sum += static_cast<int>(i + 1) * (text[i] - 32);
  return sum % 103;
}

TEST(BarcodeDetails, FixturesCarryTheRecordsOfTheirFormats) {
  const char* files[] = {"qr.png",     "qr.jpg",   "qr_rotated.png", "datamatrix.png", "pdf417.png",
                         "aztec.png",  "ean13.png", "code128.png",   "several.png",    "qr_eci.png"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    for (const Read& r : ReadFixture(file)) {
      const std::string text = r.expected.at("text");
      SCOPED_TRACE(text);
      const auto item = Item(r.symbol);
      // The record belongs to the item, so this pointer is good only while the item lives, which
      // is to the end of the loop body.
      const CBarcodeDetails* d = item->GetDetails();
      ASSERT_NE(d, nullptr);
      // The fixture lists modules across first and down second, the reverse of the rows and
      // columns order in the records.
      const int across = r.expected.at("modules").at(0), down = r.expected.at("modules").at(1);
      switch (item->GetFormat()) {
        case BF_QR_CODE: {
          const auto* qr = dynamic_cast<const CQRCodeDetails*>(d);
          ASSERT_NE(qr, nullptr);
          EXPECT_EQ(qr->version, r.expected.at("version").get<int>());
          EXPECT_EQ(r.expected.at("error_correction"), "M");
          EXPECT_EQ(qr->errorCorrectionLevel, QRECL_ERROR_CORRECTION_M);
          // A QR code is square, so one number serves for both rows and columns.
          EXPECT_EQ(qr->rows, across);
          EXPECT_EQ(qr->columns, across);
          EXPECT_EQ(qr->model, 2);
          // The EXPECT macros take their arguments by reference, and a reference must not be bound
          // to a member of a packed record that may be misaligned. Hence the local copy.
          const unsigned char* codewords = qr->codewords;  // packed: read by value
          EXPECT_GT(qr->codewordsCount, 0);
          EXPECT_NE(codewords, nullptr);
          EXPECT_EQ(qr->page, -1);  // no structured append
          break;
        }
        case BF_DATAMATRIX: {
          const auto* dm = dynamic_cast<const CDataMatrixDetails*>(d);
          ASSERT_NE(dm, nullptr);
          EXPECT_EQ(dm->rows, down);
          EXPECT_EQ(dm->columns, across);
          // 12 x 26: one data region of 10 x 24 modules.
          ASSERT_EQ(down, 12);
          ASSERT_EQ(across, 26);
          // The finder and timing border takes one module on each side of the region: 12 - 2 = 10
          // rows and 26 - 2 = 24 columns.
          EXPECT_EQ(dm->dataRegionRows, 10);
          EXPECT_EQ(dm->dataRegionColumns, 24);
          EXPECT_EQ(dm->dataRegionNumber, 1);
          break;
        }
        case BF_PDF417: {
          const auto* pdf = dynamic_cast<const CPDF417Details*>(d);
          ASSERT_NE(pdf, nullptr);
          // A PDF417 row has 69 modules besides its data columns: start 17, two row indicators of
          // 17 each and stop 18. Each data column adds 17, so 120 modules across mean (120 - 69) /
          // 17 = 3 columns.
          EXPECT_EQ(pdf->columns, (across - 69) / 17);
          // The fixture's height counts modules, and a PDF417 row is several modules tall, so the
          // expected number of rows is taken from the picture itself.
          EXPECT_EQ(pdf->rows, DrawnPdf417Rows(file, r.expected));
          EXPECT_EQ(pdf->errorCorrectionLevel, 2);  // the writer's default level
          const unsigned int* codewords = pdf->codewords;  // packed: read by value
          EXPECT_EQ(codewords, nullptr);
          EXPECT_EQ(pdf->codewordsCount, 0);
          break;
        }
        case BF_AZTEC: {
          const auto* az = dynamic_cast<const CAztecDetails*>(d);
          ASSERT_NE(az, nullptr);
          EXPECT_EQ(az->rows, across);
          EXPECT_EQ(az->columns, down);
          // 19 modules: the writer's compact symbol of two layers (a full
          // one-layer symbol would have as many modules).
          EXPECT_EQ(az->layerNumber, 2);
          // A compact symbol has 11 + 4 * layers modules a side: 11 + 4 * 2 = 19.
          EXPECT_EQ(engine::AztecSize(true, az->layerNumber), across);
          break;
        }
        case BF_EAN_13: {
          const auto* one = dynamic_cast<const COneDCodeDetails*>(d);
          ASSERT_NE(one, nullptr);
          // The check digit is the thirteenth character, at index 12. For "1234567890128" the
          // record would hold "8", as a character and not as the number 8.
          EXPECT_EQ(Bytes(one->checkDigitBytes, one->checkDigitBytesLength), text.substr(12));
          EXPECT_EQ(one->startCharsBytesLength, 0);
          EXPECT_EQ(one->stopCharsBytesLength, 0);
          break;
        }
        case BF_CODE_128: {
          const auto* one = dynamic_cast<const COneDCodeDetails*>(d);
          ASSERT_NE(one, nullptr);
          // Code 128 bytes in the record are raw codeword values, not text: 104 is Start B and 106
          // is Stop, and the check value lies between 0 and 102.
          EXPECT_EQ(Bytes(one->startCharsBytes, one->startCharsBytesLength), std::string(1, char(104)));
          EXPECT_EQ(Bytes(one->checkDigitBytes, one->checkDigitBytesLength),
                    std::string(1, char(Code128BCheck(text))));
          EXPECT_EQ(Bytes(one->stopCharsBytes, one->stopCharsBytesLength), std::string(1, char(106)));
          break;
        }
        default:
          // A fixture with a new format fails here until it gets a case of its own, and does not
          // pass unchecked.
          ADD_FAILURE() << "a format the fixtures do not hold: " << item->GetFormatString();
      }
      // A clone carries a copy of its own.
      auto* clone = static_cast<CBarcodeResultItem*>(item->Clone());
      ASSERT_NE(clone->GetDetails(), nullptr);
      EXPECT_NE(clone->GetDetails(), d);
      // typeid on the dereferenced pointers compares the dynamic classes, so a clone that kept
      // only the base part of its record would fail.
      EXPECT_EQ(typeid(*clone->GetDetails()), typeid(*d));
      // The clone is a separate object with a reference of its own, outside the smart pointer, so
      // it has to be released by hand.
      clone->Release();
    }
  }
}

// Uses symbols with nothing set but the format, which shows that the format alone picks the class,
// even when there are no measured details. The micro variants share the class of their larger
// relatives.
TEST(BarcodeDetails, TheClassFollowsTheFormat) {
  struct Case {
    BarcodeFormat format;
    const std::type_info* type;  // null: no record
  };
  const Case cases[] = {
      {BF_CODE_39, &typeid(COneDCodeDetails)},      {BF_CODE_93, &typeid(COneDCodeDetails)},
      {BF_ITF, &typeid(COneDCodeDetails)},          {BF_UPC_E, &typeid(COneDCodeDetails)},
      {BF_CODE_39_EXTENDED, &typeid(COneDCodeDetails)},
      {BF_QR_CODE, &typeid(CQRCodeDetails)},        {BF_MICRO_QR, &typeid(CQRCodeDetails)},
      {BF_PDF417, &typeid(CPDF417Details)},         {BF_MICRO_PDF417, &typeid(CPDF417Details)},
      {BF_DATAMATRIX, &typeid(CDataMatrixDetails)}, {BF_AZTEC, &typeid(CAztecDetails)},
      {BF_MAXICODE, nullptr},                       {BF_GS1_DATABAR_OMNIDIRECTIONAL, nullptr},
      {BF_GS1_DATABAR_EXPANDED, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    engine::Symbol s;
    s.format = c.format;
    const auto item = Item(s);
    // The two outcomes are kept apart because typeid on a dereferenced null pointer throws
    // std::bad_typeid.
    if (c.type == nullptr) {
      EXPECT_EQ(item->GetDetails(), nullptr);
    } else {
      ASSERT_NE(item->GetDetails(), nullptr);
      EXPECT_EQ(typeid(*item->GetDetails()), *c.type);
    }
  }
}

// Fills a symbol by hand to reach values the picture fixtures do not have, such as structured
// append, and then checks that what was left unset comes out as unknown.
TEST(BarcodeDetails, RecordsHoldWhatTheSymbolSays) {
  engine::Symbol s;
  s.format = BF_QR_CODE;
  s.details.rows = s.details.columns = 25;
  s.details.version = 2;
  s.details.ecLevel = QRECL_ERROR_CORRECTION_Q;
  s.details.model = 2;
  s.details.page = 2;
  s.details.totalPage = 3;
  s.details.parity = 0x1A7;  // the record keeps the low 8 bits
  s.details.codewords = {1, 2, 3};
  const auto item = Item(s);
  const auto* qr = dynamic_cast<const CQRCodeDetails*>(item->GetDetails());
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->rows, 25);
  EXPECT_EQ(qr->columns, 25);
  EXPECT_EQ(qr->version, 2);
  EXPECT_EQ(qr->errorCorrectionLevel, QRECL_ERROR_CORRECTION_Q);
  EXPECT_EQ(qr->model, 2);
  // Mode and mask pattern were not set on the symbol, so the record reports -1 for them and not 0,
  // which could be taken for a real value.
  EXPECT_EQ(qr->mode, -1);
  EXPECT_EQ(qr->page, 2);
  EXPECT_EQ(qr->totalPage, 3);
  // 0x1A7 & 0xFF = 0xA7, or in decimal 423 - 256 = 167.
  EXPECT_EQ(qr->parityData, 0xA7);
  EXPECT_EQ(qr->dataMaskPattern, -1);
  EXPECT_EQ(Bytes(qr->codewords, qr->codewordsCount), std::string("\1\2\3", 3));

  engine::Symbol blank;
  blank.format = BF_QR_CODE;
  const auto unknown = Item(blank);
  const auto* none = dynamic_cast<const CQRCodeDetails*>(unknown->GetDetails());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->version, -1);
  EXPECT_EQ(none->errorCorrectionLevel, QRECL_ERROR_CORRECTION_H);  // the record's default
  const unsigned char* codewords = none->codewords;  // packed: read by value
  EXPECT_EQ(codewords, nullptr);
  EXPECT_EQ(none->codewordsCount, 0);
}

// Looks a version up from the error correction level and the number of data codewords. Both are
// needed: with micro set, 10 codewords are version 4 at level Q but nothing at level H.
TEST(BarcodeDetails, VersionsFromTheDataCodewords) {
  struct Case {
    bool micro;
    int level;
    int codewords;
    int version;
  };
  // 28 codewords at level M are version 2, while 29 at M fit no version and give -1. So the count
  // must match exactly and is not rounded to the nearest version. A level outside the enumeration,
  // 7, also gives -1.
  const Case cases[] = {
      {false, QRECL_ERROR_CORRECTION_L, 19, 1},   {false, QRECL_ERROR_CORRECTION_H, 9, 1},
      {false, QRECL_ERROR_CORRECTION_M, 28, 2},   {false, QRECL_ERROR_CORRECTION_Q, 22, 2},
      {false, QRECL_ERROR_CORRECTION_M, 365, 14}, {false, QRECL_ERROR_CORRECTION_L, 2956, 40},
      {false, QRECL_ERROR_CORRECTION_H, 1276, 40}, {false, QRECL_ERROR_CORRECTION_M, 29, -1},
      {false, 7, 28, -1},                         {true, QRECL_ERROR_CORRECTION_L, 3, 1},
      {true, QRECL_ERROR_CORRECTION_M, 4, 2},     {true, QRECL_ERROR_CORRECTION_L, 11, 3},
      {true, QRECL_ERROR_CORRECTION_Q, 10, 4},    {true, QRECL_ERROR_CORRECTION_H, 10, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codewords);
    EXPECT_EQ(c.micro ? engine::MicroQrVersionOf(c.level, c.codewords)
                      : engine::QrVersionOf(c.level, c.codewords),
              c.version);
  }
}

TEST(BarcodeDetails, AztecSizes) {
  struct Case {
    bool compact;
    int layers;
    int size;
  };
  // Compact symbols measure 11 + 4 * layers, for 1 to 4 layers. Full ones grow by 4 a layer plus
  // the lines of the reference grid, so going from 4 to 5 layers adds 6: 31 to 37. Layer counts
  // outside 1 to 4 or 1 to 32 give 0.
  const Case cases[] = {{true, 1, 15}, {true, 4, 27}, {true, 5, 0},   {false, 1, 19}, {false, 4, 31},
                        {false, 5, 37}, {false, 12, 67}, {false, 32, 151}, {false, 0, 0}, {false, 33, 0}};
  for (const Case& c : cases) EXPECT_EQ(engine::AztecSize(c.compact, c.layers), c.size) << c.layers;
}

// --- ECI ----------------------------------------------------------------------

std::vector<unsigned char> U(const std::string& s) { return {s.begin(), s.end()}; }

TEST(EciSegments, RunsOfTheEciProtocol) {
  struct Case {
    std::string text;    // after a three-byte identifier
    std::string data;
    std::vector<std::vector<int>> runs;  // eci, start, length
  };
  // An ECI is a backslash and six digits, and start and length count bytes of the data, not of the
  // text. In the second case "ab" lies at 0, "cd" at 2 and "e" at 4. The "e" after \x9F is a
  // literal of its own because a hex escape would swallow it as another digit. Text that does not
  // match the data gives no runs at all, not a partial list.
  const Case cases[] = {
      {"]Q2\\000026Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e", {{26, 0, 7}}},
      {"]Q2\\000003ab\\000020cd\\000026e", "abcde", {{3, 0, 2}, {20, 2, 2}, {26, 4, 1}}},
      {"]Q2\\000026a\\\\b", "a\\b", {{26, 0, 3}}},           // a doubled backslash is one
      {"]Q2\\000899", "", {{899, 0, 0}}},
      {"]Q2abc", "abc", {}},                                  // no ECI
      {"]Q2\\000026abd", "abc", {}},                          // does not spell the data
      {"]Q2\\000026ab", "abc", {}},                           // too short
      {"]Q2\\00002", "", {}},                                 // a cut-off ECI
      {"]Q2\\0000x6a", "a", {}},                              // not six digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 3 skips the identifier "]Q2", so the parse starts at the first backslash or data byte.
    const auto runs = engine::EciRunsOf(U(c.text), 3, U(c.data));
    // Ends the test on a different count, because the loop below indexes the expected runs by the
    // position of the actual ones.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].eci, c.runs[i][0]);
      EXPECT_EQ(runs[i].start, c.runs[i][1]);
      EXPECT_EQ(runs[i].length, c.runs[i][2]);
    }
  }
}

TEST(EciSegments, CharsetNames) {
  // Different numbers may share a name, as 1 and 3 do. A number without a known charset gives
  // null, not an empty name.
  const std::pair<int, const char*> cases[] = {{3, "ISO-8859-1"}, {1, "ISO-8859-1"}, {26, "UTF-8"},
                                               {20, "Shift_JIS"},  {4, "ISO-8859-2"}, {25, "UTF-16BE"},
                                               {27, "US-ASCII"},   {0, "CP437"},      {14, nullptr},
                                               {19, nullptr},      {-1, nullptr},     {999999, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    if (c.second == nullptr)
      EXPECT_EQ(engine::EciCharsetName(c.first), nullptr);
    else
      EXPECT_STREQ(engine::EciCharsetName(c.first), c.second);
  }
}

TEST(EciSegments, TheEciFixture) {
  const auto reads = ReadFixture("qr_eci.png");
  ASSERT_EQ(reads.size(), 1u);
  const std::string text = reads[0].expected.at("text");
  const auto item = Item(reads[0].symbol);
  EXPECT_EQ(item->GetText(), text);
  ASSERT_EQ(item->GetECISegmentsCount(), 1);
  const CECISegment* s = item->GetECISegment(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->eciValue, reads[0].expected.at("eci").get<int>());
  EXPECT_STREQ(s->charsetEncoding, "UTF-8");
  EXPECT_EQ(s->startIndex, 0);
  // One ECI at the start covers the whole content, so the segment runs from byte 0 to the end. The
  // length is in bytes, which is more than the number of characters once UTF-8 needs several bytes
  // for one.
  EXPECT_EQ(s->length, item->GetBytesLength());
  EXPECT_EQ(Bytes(item->GetBytes(), item->GetBytesLength()), text);  // one backslash, as written
  // One past the end and a negative index both give null, so callers may probe without asking for
  // the count first.
  EXPECT_EQ(item->GetECISegment(1), nullptr);
  EXPECT_EQ(item->GetECISegment(-1), nullptr);

  // A clone has segments and texts of its own with the same values.
  auto* clone = static_cast<CBarcodeResultItem*>(item->Clone());
  ASSERT_EQ(clone->GetECISegmentsCount(), 1);
  const CECISegment* c = clone->GetECISegment(0);
  EXPECT_NE(c, s);
  const char* cloneText = c->charsetEncoding;  // packed: read by value
  const char* itemText = s->charsetEncoding;
  // Different addresses with equal text show that the name was copied. If it were shared,
  // releasing one item could pull the text from under the other.
  EXPECT_NE(cloneText, itemText);
  EXPECT_STREQ(c->charsetEncoding, "UTF-8");
  EXPECT_EQ(c->length, s->length);
  clone->Release();

  // The fixtures without ECI have no segments.
  for (const Read& r : ReadFixture("qr.png")) EXPECT_EQ(Item(r.symbol)->GetECISegmentsCount(), 0);
}

// --- lifetime -------------------------------------------------------------------

TEST(BarcodeDetails, ItemsReleasedOnOtherThreadsFreeTheirRecords) {
  // The positions matter: before[0] and before[6] below stand for CBarcodeDetails and CECISegment,
  // so new names belong at the end.
  const char* counted[] = {"CBarcodeDetails", "COneDCodeDetails", "CQRCodeDetails", "CPDF417Details",
                           "CDataMatrixDetails", "CAztecDetails", "CECISegment", "CBarcodeResultItem"};
  std::vector<long> before;
  for (const char* name : counted) before.push_back(LiveCount(name));

  std::vector<engine::Symbol> symbols;
  for (const char* file : {"several.png", "qr_eci.png"})
    for (const Read& r : ReadFixture(file)) symbols.push_back(r.symbol);
  // Six symbols come from several.png and one from qr_eci.png; the totals below are worked out
  // from this 7.
  ASSERT_EQ(symbols.size(), 7u);
  engine::ResultContext context;
  CDecodedBarcodesResult* result = engine::NewDecodedBarcodesResult(symbols, context);
  std::vector<const CBarcodeResultItem*> items;
  std::vector<veltrane::basic_structures::CCapturedResultItem*> clones;
  for (int i = 0; i < result->GetItemsCount(); ++i) {
    items.push_back(result->GetItem(i));
    // The result may be released first, on its own thread, so each item needs a reference that
    // does not depend on it. GetItem hands out const pointers, hence the cast.
    const_cast<CBarcodeResultItem*>(items.back())->Retain();
    clones.push_back(items.back()->Clone());
  }
  // Seven items and seven clones have one record each, 14 in all. Only the ECI symbol has a
  // segment, once in its item and once in its clone, which makes 2.
  EXPECT_EQ(LiveCount("CBarcodeDetails"), before[0] + 14);
  EXPECT_EQ(LiveCount("CECISegment"), before[6] + 2);

  std::vector<std::thread> threads;
  // The result and the items are let go at the same time, so whichever thread drops an item's last
  // reference frees it. That order changes from run to run and must not affect the counts.
  threads.emplace_back([result] { result->Release(); });
  for (std::size_t i = 0; i < items.size(); ++i)
    threads.emplace_back([item = items[i], clone = clones[i]] {
      const_cast<CBarcodeResultItem*>(item)->Release();
      clone->Release();
    });
  // The counts are final only after every thread has ended.
  for (std::thread& t : threads) t.join();

  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(LiveCount(counted[i]), before[i]) << counted[i];
}

}  // namespace
