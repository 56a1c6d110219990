"""Barcode result items and decoded-barcodes results, read from real captures
of the build-time fixtures: what each item reports against what was drawn,
the lifetimes of items, results and the copies they hand out, and the
wrappers' error texts."""

import ctypes
import gc
import json
import os
import unittest

from veltrane import _VeltraneTessilon as barcode_module
from veltrane import barcode, core, router

BUILD = os.environ.get("VELTRANE_BUILD_DIR", "")
FIXTURES = os.path.join(BUILD, "fixtures")
with open(os.path.join(FIXTURES, "fixtures.json"), encoding="utf-8") as _file:
    FILES = json.load(_file)["files"]

_testing = ctypes.CDLL(os.path.join(BUILD, "testlib", "libveltrane_sdk_testing.so"))
_testing.veltrane_live_objects.argtypes = [ctypes.c_char_p]
_testing.veltrane_live_objects.restype = ctypes.c_long
_testing.veltrane_new_barcode_item.argtypes = [ctypes.c_ulonglong, ctypes.c_ulonglong]
_testing.veltrane_new_barcode_item.restype = ctypes.c_void_p

COUNTED = ["CBarcodeResultItem", "CDecodedBarcodesResult", "CCapturedResult", "CCapturedResultArray",
           "CCapturedResultItem", "CBarcodeDetails", "COneDCodeDetails", "CQRCodeDetails", "CPDF417Details",
           "CDataMatrixDetails", "CAztecDetails", "CECISegment", "CQuadrilateral"]

# Files listed with "formats" hold what a read of those formats alone gives.
SINGLE_PAGE = sorted(name for name, entry in FILES.items() if entry["pages"] == 1 and "formats" not in entry)
MULTI_PAGE = sorted(name for name, entry in FILES.items() if entry["pages"] > 1)

# The details class that the format of each drawn symbology picks.
DETAILS_CLASS = {
    **{name: barcode.COneDCodeDetails
       for name in ("CODE_128", "EAN_13", "EAN_8", "UPC_A", "UPC_E", "CODE_39", "CODE_93", "CODABAR", "ITF")},
    **{name: type(None) for name in ("GS1_DATABAR_OMNIDIRECTIONAL", "GS1_DATABAR_TRUNCATED",
                                     "GS1_DATABAR_EXPANDED", "MAXICODE")},
    "QR_CODE": barcode.CQRCodeDetails,
    "MICRO_QR": barcode.CQRCodeDetails,
    "PDF417": barcode.CPDF417Details,
    "DATAMATRIX": barcode.CDataMatrixDetails,
    "AZTEC": barcode.CAztecDetails,
}
QR_LEVELS = {"L": barcode.QRECL_ERROR_CORRECTION_L, "M": barcode.QRECL_ERROR_CORRECTION_M,
             "Q": barcode.QRECL_ERROR_CORRECTION_Q, "H": barcode.QRECL_ERROR_CORRECTION_H}

# Corners may lie this many pixels off the drawn rectangle.
SLACK = 3



def live():
    gc.collect()
    return {name: _testing.veltrane_live_objects(name.encode()) for name in COUNTED}


def fixture(name):
    return os.path.join(FIXTURES, name)


def corners(item):
    return [(p.x, p.y) for p in item.get_location().points]


def in_reading_order(items):
    """Items sorted like symbols sorted by (top, left) of what was drawn."""
    def key(item):
        xs, ys = zip(*corners(item))
        return (min(ys), min(xs))
    return sorted(items, key=key)


def symbols_in_reading_order(symbols):
    return sorted(symbols, key=lambda s: (s["top"], s["left"]))


def is_linear(symbol):
    return symbol["modules"][1] == 1


class Case(unittest.TestCase):
    def setUp(self):
        self.router = router.COrvellaRouter()
        self.start = live()

    def tearDown(self):
        del self.router
        self.assertEqual(live(), self.start, "every object made is freed again")

    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as caught:
            function(*args)
        self.assertEqual(str(caught.exception), text)

    def decoded(self, name):
        result = self.router.capture(fixture(name))
        self.assertEqual(result.get_error_code(), 0, result.get_error_string())
        decoded = result.get_decoded_barcodes_result()
        self.assertIsInstance(decoded, barcode.CDecodedBarcodesResult)
        return decoded

    def pairs(self, items, symbols):
        """(item, symbol) pairs matched by where they lie; the counts agree."""
        self.assertEqual(len(items), len(symbols))
        return list(zip(in_reading_order(items), symbols_in_reading_order(symbols)))

    def assertItemMatches(self, item, symbol):
        self.assertIs(type(item), barcode.CBarcodeResultItem)
        self.assertEqual(item.get_type(), core.CRIT_BARCODE)
        self.assertEqual(item.get_format_string(), symbol["format"])
        self.assertEqual(item.get_format(), getattr(barcode, "BF_" + symbol["format"]))
        self.assertEqual(item.get_text(), symbol["text"])
        data = symbol["text"].encode("utf-8")
        self.assertEqual(item.get_bytes(), data)
        self.assertIs(type(item.get_bytes()), bytes)
        self.assertEqual(item.get_bytes_length(), len(data))
        self.assertEqual(item.get_angle(), symbol["angle"])
        self.assertLessEqual(abs(item.get_module_size() - symbol["module_size"]), 1)
        self.assertIn(item.get_confidence(), range(0, 101))
        self.assertIs(item.is_dpm(), False)
        self.assertIs(item.is_mirrored(), False)
        segments = 1 if "eci" in symbol else 0
        self.assertEqual(item.get_eci_segments_count(), segments)
        self.assertIsNone(item.get_eci_segment(segments))
        if segments:
            segment = item.get_eci_segment(0)
            self.assertEqual(segment.eci_value, symbol["eci"])
        self.assertLocationMatches(item, symbol)

    def assertLocationMatches(self, item, symbol):
        left, top = symbol["left"], symbol["top"]
        right, bottom = left + symbol["width"], top + symbol["height"]
        points = corners(item)
        self.assertEqual(len(points), 4)
        drawn = [(left, top), (right, top), (right, bottom), (left, bottom)]
        if not is_linear(symbol):
            # a linear symbol's are the rectangle of its bars, top-left first
            # in the reading direction; a matrix symbol's are compared as a set
            points, drawn = sorted(points), sorted(drawn)
        for (x, y), (dx, dy) in zip(points, drawn):
            self.assertLessEqual(abs(x - dx), SLACK, points)
            self.assertLessEqual(abs(y - dy), SLACK, points)

    def assertDetailsMatch(self, details, symbol, where):
        self.assertIs(type(details), DETAILS_CLASS[symbol["format"]], where)
        if details is None:
            return
        self.assertTrue(details.this.own(), where)
        across, down = symbol["modules"]
        if symbol["format"] == "QR_CODE":
            self.assertEqual(details.version, symbol["version"], where)
            self.assertEqual(details.error_correction_level, QR_LEVELS[symbol["error_correction"]], where)
            self.assertEqual((details.rows, details.columns), (down, across), where)
        elif symbol["format"] in ("DATAMATRIX", "AZTEC"):
            self.assertEqual((details.rows, details.columns), (down, across), where)
        elif symbol["format"] == "PDF417":
            # 17 modules a codeword column, plus start, stop and both row
            # indicators; each row of codewords is some whole modules high
            self.assertEqual(details.columns, (across - 69) // 17, where)
            self.assertGreaterEqual(details.rows, 3, where)
            self.assertEqual(down % details.rows, 0, where)


class FixtureTests(Case):
    def test_decoded_barcodes_result_items(self):
        for name in SINGLE_PAGE:
            with self.subTest(fixture=name):
                decoded = self.decoded(name)
                self.assertEqual(len(decoded), decoded.get_items_count())
                for item, symbol in self.pairs(decoded.get_items(), FILES[name]["symbols"][0]):
                    with self.subTest(text=symbol["text"], left=symbol["left"]):
                        self.assertItemMatches(item, symbol)

    def test_captured_result_barcode_items(self):
        for name in SINGLE_PAGE:
            with self.subTest(fixture=name):
                result = self.router.capture(fixture(name))
                items = [item for item in result.get_items() if item.get_type() == core.CRIT_BARCODE]
                for item, symbol in self.pairs(items, FILES[name]["symbols"][0]):
                    with self.subTest(text=symbol["text"], left=symbol["left"]):
                        self.assertItemMatches(item, symbol)

    def test_multi_page_files_page_by_page(self):
        for name in MULTI_PAGE:
            pages = FILES[name]["symbols"]
            array = self.router.capture_multi_pages(fixture(name))
            self.assertEqual(len(array), len(pages))
            for page, symbols in enumerate(pages):
                with self.subTest(fixture=name, page=page):
                    decoded = array[page].get_decoded_barcodes_result()
                    for item, symbol in self.pairs(decoded.get_items(), symbols):
                        self.assertItemMatches(item, symbol)

    def test_rotated_symbol_reports_its_angle(self):
        # qr_rotated.png holds the code of qr.png turned clockwise
        upright, = self.decoded("qr.png").get_items()
        turned, = self.decoded("qr_rotated.png").get_items()
        self.assertEqual((upright.get_angle(), turned.get_angle()), (0, 90))
        self.assertEqual(turned.get_text(), upright.get_text())

    def test_the_blank_image_has_no_items(self):
        decoded = self.decoded("blank.png")
        self.assertEqual(decoded.get_items_count(), 0)
        self.assertIsNone(decoded.get_item(0))

    def test_result_fields(self):
        decoded = self.decoded("several.png")
        matrix = decoded.get_rotation_transform_matrix()
        self.assertIs(type(matrix), list)
        self.assertEqual(len(matrix), 9)
        for value in matrix:
            self.assertIs(type(value), float)
        matrix[0] = 42.0
        self.assertNotEqual(decoded.get_rotation_transform_matrix()[0], 42.0)
        self.assertEqual(decoded.get_error_code(), 0)
        self.assertIs(type(decoded.get_error_string()), str)
        hash_id = decoded.get_original_image_hash_id()
        self.assertIs(type(hash_id), str)
        self.assertTrue(hash_id)
        self.assertIsInstance(decoded.get_original_image_tag(), core.CFileImageTag)


class DetailsTests(Case):
    # No subTest here: a failure kept by subTest would keep the objects of
    # its frames alive past tearDown; each assertion names its case instead.

    def test_details_of_the_most_specific_class(self):
        for name in SINGLE_PAGE + MULTI_PAGE:
            if name in MULTI_PAGE:
                array = self.router.capture_multi_pages(fixture(name))
                pages = [array[i].get_decoded_barcodes_result().get_items() for i in range(len(array))]
            else:
                pages = [self.decoded(name).get_items()]
            for page, items in enumerate(pages):
                for item, symbol in self.pairs(items, FILES[name]["symbols"][page]):
                    self.assertDetailsMatch(item.get_details(), symbol, f"{name} page {page}: {symbol['text']}")

    def test_details_class_follows_the_format(self):
        for name in SINGLE_PAGE:
            for item in self.decoded(name).get_items():
                format_name = item.get_format_string()
                self.assertIs(type(item.get_details()), DETAILS_CLASS[format_name], f"{name}: {format_name}")

    def test_each_call_gives_a_new_copy(self):
        item, = self.decoded("qr.png").get_items()
        first, second = item.get_details(), item.get_details()
        self.assertIsInstance(first, barcode.CQRCodeDetails)
        self.assertIsNot(first, second)
        self.assertNotEqual(int(first.this), int(second.this))
        first.version = 40
        self.assertEqual(second.version, FILES["qr.png"]["symbols"][0][0]["version"])
        self.assertEqual(item.get_details().version, second.version)

    def test_a_details_copy_outlives_its_item(self):
        names = ("qr.png", "datamatrix.png", "aztec.png", "pdf417.png", "code128.png")
        copies = {}
        for name in names:
            item, = self.decoded(name).get_items()
            copies[name] = item.get_details()
            del item
        gc.collect()
        self.assertEqual(_testing.veltrane_live_objects(b"CBarcodeResultItem"), self.start["CBarcodeResultItem"])
        self.assertEqual(_testing.veltrane_live_objects(b"CDecodedBarcodesResult"),
                         self.start["CDecodedBarcodesResult"])
        for name in names:
            self.assertDetailsMatch(copies[name], FILES[name]["symbols"][0][0], name)


def made_item(format, details_format):
    """A barcode item of `format` whose details record is of the class that
    `details_format` picks, owned by the returned object."""
    import _veltrane_runtime_test as probe
    address = _testing.veltrane_new_barcode_item(format, details_format)
    return probe.wrap("_p_veltrane__vtsl__CBarcodeResultItem", address, 1)


class DetailsTableTests(Case):
    def test_the_format_picks_the_class(self):
        b = barcode
        cases = [
            (0, b.BF_CODE_39, b.COneDCodeDetails),
            (0x21, b.BF_CODE_39, b.COneDCodeDetails),
            (b.BF_MSI_CODE, b.BF_MSI_CODE, b.COneDCodeDetails),
            (b.BF_QR_CODE, b.BF_QR_CODE, b.CQRCodeDetails),
            (b.BF_MICRO_QR, b.BF_QR_CODE, b.CQRCodeDetails),
            (b.BF_PDF417, b.BF_PDF417, b.CPDF417Details),
            (b.BF_MICRO_PDF417, b.BF_PDF417, b.CPDF417Details),
            (b.BF_DATAMATRIX, b.BF_DATAMATRIX, b.CDataMatrixDetails),
            (b.BF_AZTEC, b.BF_AZTEC, b.CAztecDetails),
            (b.BF_QR_CODE | b.BF_MICRO_QR, b.BF_QR_CODE, type(None)),
            (b.BF_GS1_DATABAR_OMNIDIRECTIONAL, b.BF_CODE_39, type(None)),
            (b.BF_MAXICODE, b.BF_QR_CODE, type(None)),
            (b.BF_DOTCODE, b.BF_QR_CODE, type(None)),
        ]
        for format, details_format, cls in cases:
            with self.subTest(format=hex(format)):
                item = made_item(format, details_format)
                self.assertEqual(item.get_format(), format)
                self.assertIs(type(item.get_details()), cls)

    def test_a_record_of_another_class_is_not_copied(self):
        # A QR details record behind a Code 39 format would be read as a
        # linear record it is not.
        for format, details_format in [(barcode.BF_CODE_39, barcode.BF_QR_CODE),
                                       (barcode.BF_QR_CODE, barcode.BF_CODE_128),
                                       (barcode.BF_AZTEC, barcode.BF_DATAMATRIX)]:
            with self.subTest(format=hex(format)):
                self.assertIsNone(made_item(format, details_format).get_details())

    def test_formats_above_32_bits(self):
        self.assertEqual(made_item(barcode.BF_DOTCODE, barcode.BF_QR_CODE).get_format(), 8589934592)


class LifetimeTests(Case):
    def test_items_outlive_their_results(self):
        result = self.router.capture(fixture("several.png"))
        decoded = result.get_decoded_barcodes_result()
        from_decoded = decoded.get_items()
        from_result = [item for item in result.get_items() if item.get_type() == core.CRIT_BARCODE]
        del result, decoded
        gc.collect()
        self.assertEqual(_testing.veltrane_live_objects(b"CCapturedResult"), self.start["CCapturedResult"])
        self.assertEqual(_testing.veltrane_live_objects(b"CDecodedBarcodesResult"),
                         self.start["CDecodedBarcodesResult"])
        symbols = FILES["several.png"]["symbols"][0]
        for source, items in (("decoded", from_decoded), ("captured", from_result)):
            for item, symbol in self.pairs(items, symbols):
                with self.subTest(source=source, text=symbol["text"]):
                    self.assertItemMatches(item, symbol)

    def test_locations_are_independent_copies(self):
        item, = self.decoded("qr.png").get_items()
        first, second = item.get_location(), item.get_location()
        self.assertIsInstance(first, core.CQuadrilateral)
        self.assertIsNot(first, second)
        self.assertNotEqual(int(first.this), int(second.this))
        self.assertTrue(first.this.own())
        expected = [(p.x, p.y) for p in second.points]
        self.assertEqual([(p.x, p.y) for p in first.points], expected)
        first.points[0].x = -1000
        first.points[2].y = -2000
        self.assertEqual(first.points[0].x, -1000)
        self.assertEqual([(p.x, p.y) for p in second.points], expected)
        self.assertEqual(corners(item), expected)
        del item
        gc.collect()
        self.assertEqual([(p.x, p.y) for p in second.points], expected)

    def test_get_item_out_of_range_gives_none(self):
        decoded = self.decoded("qr.png")
        for index in (1, -1, 2**31 - 1, -2**31):
            with self.subTest(index=index):
                self.assertIsNone(decoded.get_item(index))
                self.assertIsNone(barcode_module.CDecodedBarcodesResult_GetItem(decoded, index))

    def test_each_get_item_holds_its_own_reference(self):
        decoded = self.decoded("qr.png")
        first, second = decoded.get_item(0), decoded.get_item(0)
        self.assertIs(type(first), barcode.CBarcodeResultItem)
        self.assertIsNot(first, second)
        self.assertEqual(int(first.this), int(second.this))
        self.assertTrue(first.this.own())
        self.assertTrue(second.this.own())
        del decoded, first
        gc.collect()
        self.assertEqual(_testing.veltrane_live_objects(b"CDecodedBarcodesResult"),
                         self.start["CDecodedBarcodesResult"])
        self.assertEqual(_testing.veltrane_live_objects(b"CBarcodeResultItem"),
                         self.start["CBarcodeResultItem"] + 1)
        self.assertEqual(second.get_text(), "Hello, Veltrane QR")

    def test_retain_and_release_of_the_result(self):
        decoded = self.decoded("qr.png")
        view = barcode_module.CDecodedBarcodesResult_Retain(decoded)
        self.assertIsInstance(view, barcode.CDecodedBarcodesResult)
        self.assertFalse(view.this.own())
        self.assertEqual(int(view.this), int(decoded.this))
        del decoded
        gc.collect()
        self.assertEqual(view.get_item(0).get_text(), "Hello, Veltrane QR")
        gc.collect()
        self.assertIsNone(barcode_module.CDecodedBarcodesResult_Release(view))

    def test_counters_return_to_their_start(self):
        decoded = self.decoded("several.png")
        items = decoded.get_items()
        kept = [(item.get_location(), item.get_details(), item.get_eci_segment(0)) for item in items]
        self.assertGreater(_testing.veltrane_live_objects(b"CBarcodeResultItem"), self.start["CBarcodeResultItem"])
        self.assertGreater(_testing.veltrane_live_objects(b"CQuadrilateral"), self.start["CQuadrilateral"])
        del decoded, items, kept
        # tearDown compares every counter with its start


ITEM_FUNCTIONS = ["GetFormat", "GetFormatString", "GetText", "GetBytes", "GetBytesLength", "GetLocation",
                  "GetConfidence", "GetAngle", "GetModuleSize", "GetDetails", "IsDPM", "IsMirrored",
                  "GetECISegmentsCount"]
RESULT_FUNCTIONS = ["GetOriginalImageHashId", "GetOriginalImageTag", "GetItemsCount", "GetErrorCode",
                    "GetErrorString"]


class TextTests(Case):
    def test_index_texts(self):
        decoded = self.decoded("qr.png")
        item = decoded.get_item(0)
        get_item = barcode_module.CDecodedBarcodesResult_GetItem
        get_segment = barcode_module.CBarcodeResultItem_GetECISegment
        item_text = "in method 'CDecodedBarcodesResult_GetItem', argument 2 of type 'int'"
        segment_text = "in method 'CBarcodeResultItem_GetECISegment', argument 2 of type 'int'"
        for function, target, text in ((get_item, decoded, item_text), (get_segment, item, segment_text)):
            for index, exc in (("0", TypeError), (0.0, TypeError), (None, TypeError),
                               (2**31, OverflowError), (-2**31 - 1, OverflowError)):
                with self.subTest(function=function.__name__, index=index):
                    self.assertRaisesText(exc, text, function, target, index)

    def test_count_texts(self):
        decoded = self.decoded("qr.png")
        item = decoded.get_item(0)
        cases = [
            ("CBarcodeResultItem_GetECISegment expected 2 arguments, got 1",
             barcode_module.CBarcodeResultItem_GetECISegment, (item,)),
            ("CBarcodeResultItem_GetECISegment expected 2 arguments, got 3",
             barcode_module.CBarcodeResultItem_GetECISegment, (item, 0, 0)),
            ("CDecodedBarcodesResult_GetItem expected 2 arguments, got 1",
             barcode_module.CDecodedBarcodesResult_GetItem, (decoded,)),
            ("CDecodedBarcodesResult_GetRotationTransformMatrix expected 1 arguments, got 2",
             barcode_module.CDecodedBarcodesResult_GetRotationTransformMatrix, (decoded, 0)),
        ]
        for text, function, args in cases:
            with self.subTest(text=text):
                self.assertRaisesText(TypeError, text, function, *args)

    def test_argument_1_texts(self):
        decoded = self.decoded("qr.png")
        item = decoded.get_item(0)
        item_type = "veltrane::vtsl::CBarcodeResultItem const *"
        const_result = "veltrane::vtsl::CDecodedBarcodesResult const *"
        result_type = "veltrane::vtsl::CDecodedBarcodesResult *"
        cases = [(f"CBarcodeResultItem_{name}", (), item_type, decoded) for name in ITEM_FUNCTIONS]
        cases.append(("CBarcodeResultItem_GetECISegment", (0,), item_type, decoded))
        cases += [(f"CDecodedBarcodesResult_{name}", (), const_result, item) for name in RESULT_FUNCTIONS]
        cases.append(("CDecodedBarcodesResult_GetRotationTransformMatrix", (), const_result, item))
        cases.append(("CDecodedBarcodesResult_GetItem", (0,), const_result, item))
        cases += [(f"CDecodedBarcodesResult_{name}", (), result_type, item) for name in ("Retain", "Release")]
        for name, rest, type_text, wrong in cases:
            function = getattr(barcode_module, name)
            text = f"in method '{name}', argument 1 of type '{type_text}'"
            for bad in (None, wrong, 5):
                with self.subTest(function=name, argument=type(bad).__name__):
                    self.assertRaisesText(TypeError, text, function, bad, *rest)


if __name__ == "__main__":
    unittest.main()
