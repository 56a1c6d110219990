// Every format the engine reads, from fixtures drawn by zxing's writer and
// by zint, and what the engine makes of each symbology that zint writes.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine_support.h"

namespace engine = veltrane::vtsl::engine;
using capture_support::Expected;
using engine_support::GrayFixture;
using capture_support::FixturePath;
using capture_support::Sorted;
using capture_support::Symbol;
using veltrane::vtsl::BarcodeFormat;

namespace {

// Decodes one image for the tests below. The formats argument is the only setting that changes
// between calls, so differing results come from the formats asked for.
std::vector<Symbol> Read(const engine::Grayscale& g, BarcodeFormat formats) {
  engine::ReadSettings s;
  s.effort = engine::Effort::kReadRate;
  s.formats = formats;
  std::vector<Symbol> v;
  // Two Symbol types meet here: the engine's own, and the fixtures' pair of format name and text,
  // which is what the tests compare.
  for (const engine::Symbol& symbol : engine::DecodeGrayscale(g, s).symbols)
    v.emplace_back(symbol.formatString, symbol.text);
  // Sorting keeps the order in which the engine reports symbols from mattering when two lists are
  // compared.
  return Sorted(v);
}

}  // namespace

TEST(EngineSymbologies, EveryReadableFormatIsReadFromItsFixture) {
  struct Case {
    const char* file;
    BarcodeFormat format;
    // Read with the default formats, where that names it otherwise: a
    // Code 39 full-ASCII symbol is plain Code 39 with its raw characters
    // unless the extended form alone is asked for.
    std::vector<Symbol> byDefault;
    // Other formats that read the same symbol: the two forms of Code 39
    // and of DataBar, and EAN-13, of which UPC-A is a part.
    BarcodeFormat alike = BF_NULL;
  };
  // The alike column need not run both ways. upca.png names EAN-13, since that reader also accepts
  // it, but ean13.png names nothing, so asking for UPC-A without EAN-13 must leave ean13.png
  // unread. The two Code 39 rows name each other, as do the omnidirectional and truncated DataBar
  // rows.
  const Case cases[] = {
      {"code39.png", BF_CODE_39, {}, BF_CODE_39_EXTENDED},
      {"code128.png", BF_CODE_128, {}},
      {"code93.png", BF_CODE_93, {}},
      {"codabar.png", BF_CODABAR, {}},
      {"itf.png", BF_ITF, {}},
      {"ean13.png", BF_EAN_13, {}},
      {"ean8.png", BF_EAN_8, {}},
      {"upca.png", BF_UPC_A, {}, BF_EAN_13},
      {"upce.png", BF_UPC_E, {}},
      {"code39_extended.png", BF_CODE_39_EXTENDED, {{"CODE_39", "V+E+L+T+R+A+N+E +E+X+T/K39"}}, BF_CODE_39},
      {"databar.png", BF_GS1_DATABAR_OMNIDIRECTIONAL, {}, BF_GS1_DATABAR_TRUNCATED},
      {"databar_truncated.png", BF_GS1_DATABAR_TRUNCATED, {}, BF_GS1_DATABAR_OMNIDIRECTIONAL},
      {"databar_expanded.png", BF_GS1_DATABAR_EXPANDED, {}},
      {"pdf417.png", BF_PDF417, {}},
      {"qr.png", BF_QR_CODE, {}},
      {"datamatrix.png", BF_DATAMATRIX, {}},
      {"aztec.png", BF_AZTEC, {}},
      {"maxicode.png", BF_MAXICODE, {}},
      {"microqr.png", BF_MICRO_QR, {}},
  };
  // Collects the format of each row, so that the table itself can be checked for gaps after the
  // loop.
  BarcodeFormat covered = BF_NULL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    covered |= c.format;
    const engine::Grayscale g = GrayFixture(c.file);
    // An ASSERT leaves the whole test, not just this row, so a fixture that fails to load also
    // skips the rows after it and the coverage check.
    ASSERT_GT(g.width, 0);
    const std::vector<Symbol> expected = Expected(c.file);
    // Guards the expected[0] below, and keeps each fixture to a single symbol so that one format
    // describes it.
    ASSERT_EQ(expected.size(), 1u);
    // Checks the table against the fixture's own expectation, so a row paired with the wrong
    // format fails here and not as a puzzling read.
    EXPECT_EQ(expected[0].first, engine::FormatName(c.format));
    EXPECT_EQ(Read(g, c.format), expected);
    // An empty byDefault means the default formats give the same result as the format alone. Only
    // code39_extended.png differs: its raw characters keep the full-ASCII shift pairs, such as +E
    // for a small e.
    EXPECT_EQ(Read(g, BF_DEFAULT), c.byDefault.empty() ? expected : c.byDefault);
    // Not read as anything else.
    EXPECT_EQ(Read(g, engine::ReadableFormats() & ~c.format & ~c.alike), std::vector<Symbol>{});
  }
  // Equality works in both directions: it fails when a readable format has no row, and when a
  // row's format is not among the readable ones. Formats named only as alike do not count as
  // covered.
  EXPECT_EQ(covered, engine::ReadableFormats()) << "a readable format without a fixture";
}

TEST(EngineSymbologies, DataBarFormsAskedForAloneNameWhatTheReaderFinds) {
  // Omnidirectional and truncated symbols share a reader: asked for alone,
  // each name is given to both; asked for together, the height decides.
  const engine::Grayscale tall = GrayFixture("databar.png");
  const engine::Grayscale low = GrayFixture("databar_truncated.png");
  // The texts come from the fixtures' expectations, so the checks below show that only the format
  // name depends on the request, never the text.
  const std::string tallText = Expected("databar.png")[0].second;
  const std::string lowText = Expected("databar_truncated.png")[0].second;
  // The request wins over the height here: a tall symbol takes the truncated name because no other
  // was asked for. The next check is the reverse case.
  EXPECT_EQ(Read(tall, BF_GS1_DATABAR_TRUNCATED), (std::vector<Symbol>{{"GS1_DATABAR_TRUNCATED", tallText}}));
  EXPECT_EQ(Read(low, BF_GS1_DATABAR_OMNIDIRECTIONAL),
            (std::vector<Symbol>{{"GS1_DATABAR_OMNIDIRECTIONAL", lowText}}));
  // With both forms allowed, each symbol gets the name that fits its own height.
  EXPECT_EQ(Read(low, BF_GS1_DATABAR), (std::vector<Symbol>{{"GS1_DATABAR_TRUNCATED", lowText}}));
  EXPECT_EQ(Read(tall, BF_GS1_DATABAR), (std::vector<Symbol>{{"GS1_DATABAR_OMNIDIRECTIONAL", tallText}}));
}

TEST(EngineSymbologies, WhatTheEngineReadsOfEachSymbologyZintWrites) {
  // For each of zint's symbologies (its own names), the format the engine
  // reads from it with every format asked for, or null where it reads
  // nothing. A name ending in "*" stands for any format of that prefix (a
  // stacked or composite DataBar is read as one of its rows).
  struct Row {
    const char* zint;
    const char* format;
  };
  // The table records what is read, which the symbology's name need not suggest: BARCODE_C25INTER
  // comes back as ITF, while BARCODE_ITF14 gives nothing. A change in the engine that gains or
  // loses a symbology has to be entered here.
  const Row rows[] = {
      {"BARCODE_AUSPOST", nullptr}, {"BARCODE_AUSREDIRECT", nullptr},
      {"BARCODE_AUSREPLY", nullptr}, {"BARCODE_AUSROUTE", nullptr},
      {"BARCODE_AZRUNE", nullptr}, {"BARCODE_AZTEC", "AZTEC"},
      {"BARCODE_BC412", nullptr}, {"BARCODE_C25IATA", nullptr},
      {"BARCODE_C25IND", nullptr}, {"BARCODE_C25INTER", "ITF"},
      {"BARCODE_C25LOGIC", nullptr}, {"BARCODE_C25STANDARD", nullptr},
      {"BARCODE_CEPNET", nullptr}, {"BARCODE_CHANNEL", nullptr},
      {"BARCODE_CODABAR", "CODABAR"}, {"BARCODE_CODABLOCKF", "CODE_128"},
      {"BARCODE_CODE11", nullptr}, {"BARCODE_CODE128", "CODE_128"},
      {"BARCODE_CODE128B", "CODE_128"}, {"BARCODE_CODE16K", nullptr},
      {"BARCODE_CODE32", "CODE_39"}, {"BARCODE_CODE39", "CODE_39"},
      {"BARCODE_CODE49", nullptr}, {"BARCODE_CODE93", "CODE_93"},
      {"BARCODE_CODEONE", nullptr}, {"BARCODE_DAFT", nullptr},
      {"BARCODE_DATAMATRIX", "DATAMATRIX"}, {"BARCODE_DBAR_EXP", "GS1_DATABAR_EXPANDED"},
      {"BARCODE_DBAR_EXPSTK", "GS1_DATABAR_EXPANDED"}, {"BARCODE_DBAR_EXPSTK_CC", nullptr},
      {"BARCODE_DBAR_EXP_CC", nullptr}, {"BARCODE_DBAR_LTD", nullptr},
      {"BARCODE_DBAR_LTD_CC", nullptr}, {"BARCODE_DBAR_OMN", "GS1_DATABAR_OMNIDIRECTIONAL"},
      {"BARCODE_DBAR_OMNSTK", "GS1_DATABAR_*"}, {"BARCODE_DBAR_OMNSTK_CC", "GS1_DATABAR_*"},
      {"BARCODE_DBAR_OMN_CC", "GS1_DATABAR_*"}, {"BARCODE_DBAR_STK", "GS1_DATABAR_*"},
      {"BARCODE_DBAR_STK_CC", "GS1_DATABAR_*"}, {"BARCODE_DOTCODE", nullptr},
      {"BARCODE_DPD", "CODE_128"}, {"BARCODE_DPIDENT", "ITF"},
      {"BARCODE_DPLEIT", "ITF"}, {"BARCODE_EAN14", "CODE_128"},
      {"BARCODE_EANX", "UPC_A"}, {"BARCODE_EANX_CC", "EAN_13"},
      {"BARCODE_EANX_CHK", "EAN_13"}, {"BARCODE_EXCODE39", "CODE_39"},
      {"BARCODE_FIM", nullptr}, {"BARCODE_FLAT", nullptr},
      {"BARCODE_GRIDMATRIX", nullptr}, {"BARCODE_GS1_128", "CODE_128"},
      {"BARCODE_GS1_128_CC", "CODE_128"}, {"BARCODE_HANXIN", nullptr},
      {"BARCODE_HIBC_128", "CODE_128"}, {"BARCODE_HIBC_39", "CODE_39"},
      {"BARCODE_HIBC_AZTEC", "AZTEC"}, {"BARCODE_HIBC_BLOCKF", "CODE_128"},
      {"BARCODE_HIBC_DM", "DATAMATRIX"}, {"BARCODE_HIBC_MICPDF", nullptr},
      {"BARCODE_HIBC_PDF", "PDF417"}, {"BARCODE_HIBC_QR", "QR_CODE"},
      {"BARCODE_ISBNX", "EAN_13"}, {"BARCODE_ITF14", nullptr},
      {"BARCODE_JAPANPOST", nullptr}, {"BARCODE_KIX", nullptr},
      {"BARCODE_KOREAPOST", nullptr}, {"BARCODE_LOGMARS", "CODE_39"},
      {"BARCODE_MAILMARK", nullptr}, {"BARCODE_MAXICODE", "MAXICODE"},
      {"BARCODE_MICROPDF417", nullptr}, {"BARCODE_MICROQR", "MICRO_QR"},
      {"BARCODE_MSI_PLESSEY", nullptr}, {"BARCODE_NVE18", "CODE_128"},
      {"BARCODE_PDF417", "PDF417"}, {"BARCODE_PDF417COMP", "PDF417"},
      {"BARCODE_PHARMA", nullptr}, {"BARCODE_PHARMA_TWO", nullptr},
      {"BARCODE_PLANET", nullptr}, {"BARCODE_PLESSEY", nullptr},
      {"BARCODE_POSTNET", nullptr}, {"BARCODE_PZN", "CODE_39"},
      {"BARCODE_QRCODE", "QR_CODE"}, {"BARCODE_RM4SCC", nullptr},
      {"BARCODE_RMQR", nullptr}, {"BARCODE_TELEPEN", nullptr},
      {"BARCODE_TELEPEN_NUM", nullptr}, {"BARCODE_ULTRA", nullptr},
      {"BARCODE_UPCA", "UPC_A"}, {"BARCODE_UPCA_CC", "UPC_A"},
      {"BARCODE_UPCA_CHK", "UPC_A"}, {"BARCODE_UPCE", "UPC_E"},
      {"BARCODE_UPCE_CC", "UPC_E"}, {"BARCODE_UPCE_CHK", "UPC_E"},
      {"BARCODE_UPNQR", "QR_CODE"}, {"BARCODE_USPS_IMAIL", nullptr},
      {"BARCODE_VIN", "CODE_39"}, 
  };
  std::ifstream f(FixturePath("zint.json"));
  // Checked before parsing, because parsing a stream that did not open would throw instead of
  // failing with a clear message.
  ASSERT_TRUE(f.good());
  const nlohmann::json survey = nlohmann::json::parse(f);
  // The survey must list no refused symbologies; otherwise one could be absent from the files
  // without ever having been tried on the engine.
  EXPECT_EQ(survey.at("refused"), nlohmann::json::array()) << "zint refused every sample of these";
  // Remembers the rows seen, for the reverse check at the end: the loop proves that each row has a
  // file, the last check that each file has a row.
  std::set<std::string> listed;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zint);
    listed.insert(row.zint);
    const std::string file = std::string(row.zint) + ".png";
    ASSERT_TRUE(survey.at("files").contains(file)) << "zint wrote no " << file;
    // All formats are allowed, so an empty result means that no reader accepts the symbol, not
    // that its format was left out.
    const std::vector<Symbol> read = Read(GrayFixture("zint/" + file), BF_ALL);
    // A null row is a firm expectation of no symbols, so a false read of an unsupported symbology
    // fails the test.
    if (row.format == nullptr) {
      EXPECT_EQ(read, std::vector<Symbol>{});
      continue;
    }
    // Without this an empty result would pass, since the loop below would have nothing to check.
    ASSERT_FALSE(read.empty());
    const std::string name = row.format;
    // More than one symbol may come back from an image, and each has to match the row.
    for (const Symbol& s : read) {
      // The star is dropped from both sides of the comparison: "GS1_DATABAR_*" has 13 characters,
      // so the first 12, "GS1_DATABAR_", must agree. A format name shorter than the prefix
      // compares unequal.
      if (name.back() == '*')
        EXPECT_EQ(s.first.compare(0, name.size() - 1, name, 0, name.size() - 1), 0) << s.first;
      else
        EXPECT_EQ(s.first, name);
      EXPECT_FALSE(s.second.empty());
    }
  }
  // Taking off the four characters of ".png" turns "BARCODE_AZTEC.png" back into the name used in
  // the table.
  for (const auto& [file, entry] : survey.at("files").items())
    EXPECT_TRUE(listed.count(file.substr(0, file.size() - 4))) << file << " is not in the table";
}
