"""Barcode details records: constructors and their overload errors, the
fields of every class, the arrays a record owns, destruction through the
base class, and the Python classes."""

import ctypes
import gc
import os
import unittest

from probe_support import rt
from value_support import ValueCase, arg_text, joined, live, own
from veltrane import _VeltraneTessilon as barcode
from veltrane.barcode import (CAztecDetails, CBarcodeDetails, CDataMatrixDetails, COneDCodeDetails,
                              CPDF417Details, CQRCodeDetails)

NS = "veltrane::vtsl::"
CLASSES = ["CBarcodeDetails", "COneDCodeDetails", "CQRCodeDetails", "CPDF417Details", "CDataMatrixDetails",
           "CAztecDetails"]


def overloads(name, prototypes):
    return (f"Wrong number or type of arguments for overloaded function '{name}'.\n"
            "  Possible C/C++ prototypes are:\n" + "".join(f"    {p}\n" for p in prototypes))


def int_prototypes(cls, params):
    """The prototypes of a constructor of the leading ints of params, longest first."""
    return [f"{NS}{cls}::{cls}({','.join(params[:n])})" for n in range(len(params), -1, -1)]


QR_PARAMS = ["int", "int", "QRCodeErrorCorrectionLevel"] + ["int"] * 6
OVERLOADS = {
    "CQRCodeDetails": overloads("new_CQRCodeDetails", int_prototypes("CQRCodeDetails", QR_PARAMS)),
    "CPDF417Details": overloads("new_CPDF417Details", int_prototypes("CPDF417Details", ["int"] * 5)),
    "CDataMatrixDetails": overloads("new_CDataMatrixDetails", int_prototypes("CDataMatrixDetails", ["int"] * 5)),
    "CAztecDetails": overloads("new_CAztecDetails", int_prototypes("CAztecDetails", ["int"] * 3)),
    "COneDCodeDetails": overloads("new_COneDCodeDetails", [
        f"{NS}COneDCodeDetails::COneDCodeDetails()",
        f"{NS}COneDCodeDetails::COneDCodeDetails({NS}COneDCodeDetails const &)"]),
}

# The fields a constructor sets, in parameter order, and the ones it leaves.
CONSTRUCTOR_FIELDS = {
    "CQRCodeDetails": ["rows", "columns", "errorCorrectionLevel", "version", "model", "mode", "page",
                       "totalPage", "parityData"],
    "CPDF417Details": ["rows", "columns", "errorCorrectionLevel", "hasLeftRowIndicator", "hasRightRowIndicator"],
    "CDataMatrixDetails": ["rows", "columns", "dataRegionRows", "dataRegionColumns", "dataRegionNumber"],
    "CAztecDetails": ["rows", "columns", "layerNumber"],
}

# (class, field, type text of argument 2, a value out of range)
SCALARS = (
    [("COneDCodeDetails", f, "int", 2**31)
     for f in ("startCharsBytesLength", "stopCharsBytesLength", "checkDigitBytesLength")]
    + [("CQRCodeDetails", f, "int", 2**31)
       for f in ("rows", "columns", "version", "model", "mode", "page", "totalPage", "dataMaskPattern",
                 "codewordsCount")]
    + [("CQRCodeDetails", "errorCorrectionLevel", "QRCodeErrorCorrectionLevel", 2**31),
       ("CQRCodeDetails", "parityData", "unsigned char", 256)]
    + [("CPDF417Details", f, "int", -2**31 - 1)
       for f in ("rows", "columns", "errorCorrectionLevel", "hasLeftRowIndicator", "hasRightRowIndicator")]
    + [("CDataMatrixDetails", f, "int", 2**31)
       for f in ("rows", "columns", "dataRegionRows", "dataRegionColumns", "dataRegionNumber")]
    + [("CAztecDetails", f, "int", 2**31) for f in ("rows", "columns", "layerNumber")]
)

ONED_BYTES = ["startCharsBytes", "stopCharsBytes", "checkDigitBytes"]
RANGES = ["startPatternRange", "middlePatternRange", "endPatternRange"]


def fn(cls, field, suffix):
    return getattr(barcode, f"{cls}_{field}_{suffix}")


def get(obj, cls, field):
    return fn(cls, field, "get")(obj)


def new(cls, *args):
    return getattr(barcode, f"new_{cls}")(*args)


def counts():
    gc.collect()
    return {name: live(name) for name in CLASSES}


def native_heap_in_use():
    """Bytes the C heap has handed out (small and mapped blocks); None when
    the C library cannot tell, as under a sanitizer."""
    class MallInfo2(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in (
            "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
            "keepcost")]

    libc = ctypes.CDLL(None)
    if not hasattr(libc, "mallinfo2"):
        return None
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    total = info.uordblks + info.hblkhd
    return total or None


def available_memory():
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


class ConstructorTests(ValueCase):
    def test_missing_values_are_defaulted(self):
        cases = [
            ("CQRCodeDetails", (), [-1, -1, 0, -1, -1, -1, -1, -1, 255]),
            ("CQRCodeDetails", (21, 21), [21, 21, 0, -1, -1, -1, -1, -1, 255]),
            ("CQRCodeDetails", (1, 2, 3, 4, 5, 6, 7, 8, 9), [1, 2, 3, 4, 5, 6, 7, 8, 9]),
            ("CPDF417Details", (10,), [10, -1, -1, -1, -1]),
            ("CPDF417Details", (1, 2, 3, 4, 5), [1, 2, 3, 4, 5]),
            ("CDataMatrixDetails", (), [-1] * 5),
            ("CDataMatrixDetails", (-5, 2**31 - 1), [-5, 2**31 - 1, -1, -1, -1]),
            ("CAztecDetails", (), [-1, -1, -1]),
            ("CAztecDetails", (5, 6), [5, 6, -1]),
            ("CAztecDetails", (True,), [1, -1, -1]),
        ]
        for cls, args, expected in cases:
            with self.subTest(cls=cls, args=args):
                obj = new(cls, *args)
                self.assertEqual(type(obj).__name__, "VeltranePyObject")
                self.assertTrue(own(obj))
                self.assertEqual([get(obj, cls, f) for f in CONSTRUCTOR_FIELDS[cls]], expected)

    def test_fields_no_parameter_sets(self):
        qr = new("CQRCodeDetails")
        self.assertEqual((get(qr, "CQRCodeDetails", "dataMaskPattern"), get(qr, "CQRCodeDetails", "codewords"),
                          get(qr, "CQRCodeDetails", "codewordsCount")), (-1, b"", 0))
        self.assertEqual(barcode.CPDF417Details_codewords_get(new("CPDF417Details")), [])
        one_d = new("COneDCodeDetails")
        self.assertEqual([get(one_d, "COneDCodeDetails", f) for f in ONED_BYTES], [b""] * 3)
        self.assertEqual([get(one_d, "COneDCodeDetails", f + "Length") for f in ONED_BYTES], [0] * 3)
        self.assertEqual([get(one_d, "COneDCodeDetails", f) for f in RANGES], [[0.0, 0.0]] * 3)
        self.assertEqual(get(one_d, "COneDCodeDetails", "reserved"), "")

    def test_refused_arguments_make_nothing(self):
        cases = [
            ("CAztecDetails", (5, 6.0)),
            ("CAztecDetails", (2**31,)),
            ("CAztecDetails", ("1",)),
            ("CAztecDetails", (None,)),
            ("CQRCodeDetails", (1, 2, -2**31 - 1)),
            ("CPDF417Details", (1, 2, 3, 4, [5])),
            ("CDataMatrixDetails", (1.5,)),
            ("COneDCodeDetails", (None,)),
            ("COneDCodeDetails", (5,)),
        ]
        before = counts()
        for cls, args in cases:
            with self.subTest(cls=cls, args=args):
                self.assertRaisesText(TypeError, OVERLOADS[cls], getattr(barcode, f"new_{cls}"), *args)
        qr = new("CQRCodeDetails")
        self.assertRaisesText(TypeError, OVERLOADS["COneDCodeDetails"], barcode.new_COneDCodeDetails, qr)
        del qr
        self.assertEqual(counts(), before)

    def test_too_many_arguments(self):
        cases = [("CQRCodeDetails", 9), ("CPDF417Details", 5), ("CDataMatrixDetails", 5), ("CAztecDetails", 3),
                 ("COneDCodeDetails", 1)]
        for cls, most in cases:
            with self.subTest(cls=cls):
                count = f"new_{cls} expected at most {most} arguments, got {most + 1}"
                self.assertRaisesText(TypeError, joined(count, OVERLOADS[cls]), getattr(barcode, f"new_{cls}"),
                                      *([1] * (most + 1)))

    def test_one_d_copy_is_separate(self):
        source = new("COneDCodeDetails")
        barcode.COneDCodeDetails_startPatternRange_set(source, [1, 2.5])
        barcode.COneDCodeDetails_reserved_set(source, "abc")
        before = counts()
        copy = barcode.new_COneDCodeDetails(source)
        self.assertEqual(counts()["COneDCodeDetails"], before["COneDCodeDetails"] + 1)
        self.assertNotEqual(copy, source)
        self.assertEqual(get(copy, "COneDCodeDetails", "startPatternRange"), [1.0, 2.5])
        self.assertEqual(get(copy, "COneDCodeDetails", "reserved"), "abc")
        barcode.COneDCodeDetails_reserved_set(copy, "xyz")
        self.assertEqual(get(source, "COneDCodeDetails", "reserved"), "abc")

    def test_copy_reads_no_more_than_the_arrays_hold(self):
        source = new("COneDCodeDetails")
        barcode.COneDCodeDetails_stopCharsBytesLength_set(source, 1000)  # no array behind it
        copy = barcode.new_COneDCodeDetails(source)
        self.assertEqual(get(copy, "COneDCodeDetails", "stopCharsBytesLength"), 0)
        self.assertEqual(get(copy, "COneDCodeDetails", "stopCharsBytes"), b"")
        self.assertEqual(get(source, "COneDCodeDetails", "stopCharsBytesLength"), 1000)


class DestructionTests(ValueCase):
    def test_base_delete_destroys_any_details_object(self):
        for cls in CLASSES:
            with self.subTest(cls=cls):
                before = counts()
                obj = new(cls)
                if cls == "CQRCodeDetails":
                    barcode.CQRCodeDetails_codewords_set(obj, b"\x01\x02")
                if cls == "CPDF417Details":
                    barcode.CPDF417Details_codewords_set(obj, [1, 2])
                grown = counts()
                self.assertEqual(grown["CBarcodeDetails"], before["CBarcodeDetails"] + 1)
                if cls != "CBarcodeDetails":
                    self.assertEqual(grown[cls], before[cls] + 1)
                self.assertIsNone(barcode.delete_CBarcodeDetails(obj))
                self.assertFalse(own(obj))
                self.assertEqual(counts(), before)

    def test_delete_functions(self):
        for cls in CLASSES:
            with self.subTest(cls=cls):
                delete = getattr(barcode, f"delete_{cls}")
                self.assertIsNone(delete(None))
                self.assertRaisesText(TypeError, arg_text(f"delete_{cls}", 1, f"{NS}{cls} *"), delete,
                                      barcode.new_CECISegment())
        self.assertRaisesText(TypeError, arg_text("delete_CAztecDetails", 1, f"{NS}CAztecDetails *"),
                              barcode.delete_CAztecDetails, new("CQRCodeDetails"))

    def test_python_objects_free_what_they_made(self):
        def work():
            qr = CQRCodeDetails(21, 21)
            qr.codewords = b"\x10\x20"
            pdf = CPDF417Details(3)
            pdf.codewords = [7, 8, 9]
            one_d = COneDCodeDetails()
            COneDCodeDetails(one_d)
            CDataMatrixDetails(1)
            CAztecDetails(1, 2, 3)
            CBarcodeDetails()

        self.assertCountsRestored(work, *CLASSES)


class ScalarFieldTests(ValueCase):
    def test_round_trip_and_refusals(self):
        for cls, field, text, too_big in SCALARS:
            with self.subTest(cls=cls, field=field):
                obj = new(cls)
                setter = fn(cls, field, "set")
                setter(obj, 255 if text == "unsigned char" else -2**31)
                expected = 255 if text == "unsigned char" else -2**31
                self.assertEqual(get(obj, cls, field), expected)
                name = f"{cls}_{field}_set"
                self.assertRaisesText(OverflowError, arg_text(name, 2, text), setter, obj, too_big)
                self.assertRaisesText(OverflowError, arg_text(name, 2, text), setter, obj,
                                      -1 if text == "unsigned char" else 2**40)
                self.assertRaisesText(TypeError, arg_text(name, 2, text), setter, obj, "1")
                self.assertEqual(get(obj, cls, field), expected)

    def test_none_as_the_record(self):
        for cls, field, text, _ in SCALARS:
            with self.subTest(cls=cls, field=field):
                self.assertIsNone(fn(cls, field, "set")(None, 1))
                self.assertRaisesText(TypeError, arg_text(f"{cls}_{field}_set", 2, text), fn(cls, field, "set"),
                                      None, 1.0)
                self.assertRaisesText(TypeError, arg_text(f"{cls}_{field}_get", 1, f"{NS}{cls} *"),
                                      fn(cls, field, "get"), None)

    def test_wrong_class_and_count(self):
        self.assertRaisesText(TypeError, arg_text("CQRCodeDetails_rows_get", 1, f"{NS}CQRCodeDetails *"),
                              barcode.CQRCodeDetails_rows_get, new("CAztecDetails"))
        self.assertRaisesText(TypeError, "CAztecDetails_rows_set expected 2 arguments, got 3",
                              barcode.CAztecDetails_rows_set, new("CAztecDetails"), 1, 2)


class QRCodewordsTests(ValueCase):
    SET = "CQRCodeDetails_codewords_set"

    def test_bytes_are_copied(self):
        qr = new("CQRCodeDetails")
        data = bytes([1, 2, 3])
        barcode.CQRCodeDetails_codewords_set(qr, data)
        self.assertEqual(barcode.CQRCodeDetails_codewords_get(qr), data)
        self.assertEqual(barcode.CQRCodeDetails_codewordsCount_get(qr), 3)
        barcode.CQRCodeDetails_codewords_set(qr, b"\xff" * 5)  # replaces the first array
        self.assertEqual(barcode.CQRCodeDetails_codewords_get(qr), b"\xff" * 5)

    def test_refused_values_change_nothing(self):
        class Bytes(bytes):
            pass

        qr = new("CQRCodeDetails")
        barcode.CQRCodeDetails_codewords_set(qr, Bytes(b"\x07\x08"))
        for value in (b"", bytearray(b"\x01"), "abc", None, [1]):
            with self.subTest(value=value):
                self.assertRaisesText(RuntimeError, arg_text(self.SET, 2, "unsigned char *"),
                                      barcode.CQRCodeDetails_codewords_set, qr, value)
                self.assertEqual(barcode.CQRCodeDetails_codewords_get(qr), b"\x07\x08")
                self.assertEqual(barcode.CQRCodeDetails_codewordsCount_get(qr), 2)
        self.assertIsNone(barcode.CQRCodeDetails_codewords_set(None, b"\x01"))
        self.assertRaisesText(RuntimeError, arg_text(self.SET, 2, "unsigned char *"),
                              barcode.CQRCodeDetails_codewords_set, None, b"")
        self.assertRaisesText(TypeError, arg_text("CQRCodeDetails_codewords_get", 1, f"{NS}CQRCodeDetails *"),
                              barcode.CQRCodeDetails_codewords_get, None)

    def test_count_never_reads_past_the_array(self):
        qr = new("CQRCodeDetails")
        barcode.CQRCodeDetails_codewordsCount_set(qr, 1000)  # no array
        self.assertEqual(barcode.CQRCodeDetails_codewords_get(qr), b"")
        barcode.CQRCodeDetails_codewords_set(qr, b"abc")
        for count, expected in ((1000, b"abc"), (2, b"ab"), (0, b""), (-5, b""), (3, b"abc")):
            with self.subTest(count=count):
                barcode.CQRCodeDetails_codewordsCount_set(qr, count)
                self.assertEqual(barcode.CQRCodeDetails_codewordsCount_get(qr), count)
                self.assertEqual(barcode.CQRCodeDetails_codewords_get(qr), expected)

    @unittest.skipUnless(available_memory() > 6 * 2**30, "needs 2 GiB of bytes and room to spare")
    def test_size_beyond_32_bits(self):
        qr = new("CQRCodeDetails")
        barcode.CQRCodeDetails_codewords_set(qr, b"\x01")
        huge = bytes(2**31)
        self.assertRaisesText(OverflowError, arg_text(self.SET, 2, "unsigned char *"),
                              barcode.CQRCodeDetails_codewords_set, qr, huge)
        del huge
        self.assertEqual(barcode.CQRCodeDetails_codewords_get(qr), b"\x01")
        self.assertEqual(barcode.CQRCodeDetails_codewordsCount_get(qr), 1)


class PDF417CodewordsTests(ValueCase):
    SET = "CPDF417Details_codewords_set"

    def test_lists_round_trip(self):
        pdf = new("CPDF417Details")
        for value, expected in (([1, 2, 3], [1, 2, 3]), ([], []), ([True, 0, 2**31 - 1], [1, 0, 2**31 - 1])):
            with self.subTest(value=value):
                barcode.CPDF417Details_codewords_set(pdf, value)
                self.assertEqual(barcode.CPDF417Details_codewords_get(pdf), expected)

    def test_failure_keeps_the_old_codewords(self):
        pdf = new("CPDF417Details")
        barcode.CPDF417Details_codewords_set(pdf, [4, 5, 6])
        for value in ([1, -2], [2**31], [1, "2"], [1.0], (1, 2), None, 7):
            with self.subTest(value=value):
                self.assertRaisesText(TypeError, arg_text(self.SET, 2, "unsigned int *"),
                                      barcode.CPDF417Details_codewords_set, pdf, value)
                self.assertEqual(barcode.CPDF417Details_codewords_get(pdf), [4, 5, 6])

    def test_none_as_the_record_looks_at_nothing(self):
        self.assertIsNone(barcode.CPDF417Details_codewords_set(None, "not a list"))
        self.assertRaisesText(TypeError, arg_text(self.SET, 1, f"{NS}CPDF417Details *"),
                              barcode.CPDF417Details_codewords_set, new("CQRCodeDetails"), [1])


class ReplacedArraysTests(ValueCase):
    """A setter that replaces an array frees the old one."""

    def assertHeapSteady(self, replace):
        start = native_heap_in_use()
        if start is None:
            self.skipTest("the C library does not report its heap")
        for _ in range(40):
            replace()
        gc.collect()
        self.assertLess(native_heap_in_use() - start, 8 * 2**20)

    def test_qr_codewords(self):
        qr = new("CQRCodeDetails")
        data = bytes(2**20)
        self.assertHeapSteady(lambda: barcode.CQRCodeDetails_codewords_set(qr, data))

    def test_pdf417_codewords(self):
        pdf = new("CPDF417Details")
        codewords = list(range(2**18))
        self.assertHeapSteady(lambda: barcode.CPDF417Details_codewords_set(pdf, codewords))


class OneDFieldTests(ValueCase):
    def test_byte_arrays(self):
        one_d = new("COneDCodeDetails")
        for field in ONED_BYTES:
            with self.subTest(field=field):
                name = f"COneDCodeDetails_{field}_set"
                setter = fn("COneDCodeDetails", field, "set")
                self.assertIsNone(setter(one_d, None))
                self.assertEqual(get(one_d, "COneDCodeDetails", field), b"")
                self.assertEqual(get(one_d, "COneDCodeDetails", field + "Length"), 0)
                for value in (b"\x01\x02", rt.char_proxy(b"ab\0"), "ab", 5):
                    self.assertRaisesText(TypeError, arg_text(name, 2, "unsigned char *"), setter, one_d, value)
                    self.assertRaisesText(TypeError, arg_text(name, 2, "unsigned char *"), setter, None, value)
                self.assertIsNone(setter(None, None))
                fn("COneDCodeDetails", field + "Length", "set")(one_d, 50)  # still no array
                self.assertEqual(get(one_d, "COneDCodeDetails", field + "Length"), 50)
                self.assertEqual(get(one_d, "COneDCodeDetails", field), b"")

    def test_pattern_ranges(self):
        one_d = new("COneDCodeDetails")
        for field in RANGES:
            with self.subTest(field=field):
                setter = fn("COneDCodeDetails", field, "set")
                setter(one_d, [1, 2.5])
                self.assertEqual(get(one_d, "COneDCodeDetails", field), [1.0, 2.5])
                setter(one_d, [0.1, True])
                self.assertEqual(get(one_d, "COneDCodeDetails", field), [0.10000000149011612, 1.0])
                text = f"invalid null reference in variable '{field}' of type 'float [2]'"
                for value in ([1], [1, 2, 3], [1, "2"], (1, 2), [1, 10**400], None):
                    self.assertRaisesText(ValueError, text, setter, one_d, value)
                    self.assertEqual(get(one_d, "COneDCodeDetails", field), [0.10000000149011612, 1.0])
                self.assertRaisesText(TypeError, arg_text(f"COneDCodeDetails_{field}_set", 1,
                                                          f"{NS}COneDCodeDetails *"), setter, None, [1, 2])

    def test_reserved(self):
        one_d = new("COneDCodeDetails")
        barcode.COneDCodeDetails_reserved_set(one_d, "1234567")
        self.assertEqual(barcode.COneDCodeDetails_reserved_get(one_d), "1234567")
        for value in ("12345678", "\u00e9" * 4, 8):
            with self.subTest(value=value):
                self.assertRaisesText(TypeError, arg_text("COneDCodeDetails_reserved_set", 2, "char [8]"),
                                      barcode.COneDCodeDetails_reserved_set, one_d, value)
                self.assertEqual(barcode.COneDCodeDetails_reserved_get(one_d), "1234567")
        barcode.COneDCodeDetails_reserved_set(one_d, None)
        self.assertEqual(barcode.COneDCodeDetails_reserved_get(one_d), "")


class PythonClassTests(ValueCase):
    def test_classes_and_properties(self):
        qr = CQRCodeDetails(21, 25, 2)
        self.assertIsInstance(qr, CBarcodeDetails)
        self.assertEqual((qr.rows, qr.columns, qr.error_correction_level, qr.version), (21, 25, 2, -1))
        qr.parity_data = 200
        qr.codewords = b"\x01\x02\x03"
        self.assertEqual((qr.parity_data, qr.codewords, qr.codewords_count), (200, b"\x01\x02\x03", 3))
        pdf = CPDF417Details(1, 2, 3, 4, 5)
        pdf.codewords = [10, 20]
        self.assertEqual((pdf.rows, pdf.has_right_row_indicator, pdf.codewords), (1, 5, [10, 20]))
        dm = CDataMatrixDetails(1, 2, 3, 4, 5)
        self.assertEqual((dm.data_region_rows, dm.data_region_columns, dm.data_region_number), (3, 4, 5))
        aztec = CAztecDetails(5, 6)
        self.assertEqual((aztec.rows, aztec.columns, aztec.layer_number), (5, 6, -1))
        one_d = COneDCodeDetails()
        one_d.middle_pattern_range = [3, 4]
        copy = COneDCodeDetails(one_d)
        self.assertEqual((copy.middle_pattern_range, copy.start_chars_bytes), ([3.0, 4.0], b""))
        with self.assertRaises(TypeError):
            CAztecDetails(1.5)

    def test_views_are_instances_of_the_registered_classes(self):
        qr = CQRCodeDetails()
        view = rt.wrap("_p_veltrane__vtsl__CQRCodeDetails", int(qr.this), 0)
        self.assertIs(type(view), CQRCodeDetails)
        view.rows = 9
        self.assertEqual(qr.rows, 9)


if __name__ == "__main__":
    unittest.main()
