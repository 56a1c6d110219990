"""ECI segments, the barcode module class CTessilonModule, and the constants
that the barcode module installs at start-up."""

import unittest

import veltrane.barcode
from probe_support import IMAGE_TYPE, rt
from value_support import ValueCase, arg_text, live, own
from veltrane import _VeltraneTessilon as barcode
from veltrane.barcode import CECISegment, CTessilonModule

SEGMENT = "veltrane::vtsl::CECISegment *"
SEGMENT_TYPE = "_p_veltrane__vtsl__CECISegment"
READ_ONLY = "This ECISegment instance is read-only and cannot be modified."
INT_FIELDS = ("eciValue", "startIndex", "length")


def fields(segment):
    return tuple(getattr(barcode, f"CECISegment_{f}_get")(segment)
                 for f in ("eciValue", "charsetEncoding", "startIndex", "length"))


class SegmentTests(ValueCase):
    def test_new_segment_is_empty(self):
        segment = barcode.new_CECISegment()
        self.assertEqual(type(segment).__name__, "VeltranePyObject")
        self.assertTrue(own(segment))
        self.assertEqual(fields(segment), (0, None, 0, 0))

    def test_int_fields(self):
        segment = barcode.new_CECISegment()
        for field, value in zip(INT_FIELDS, (26, -2**31, 2**31 - 1)):
            getattr(barcode, f"CECISegment_{field}_set")(segment, value)
        self.assertEqual(fields(segment), (26, None, -2**31, 2**31 - 1))
        for field in INT_FIELDS:
            with self.subTest(field=field):
                setter = getattr(barcode, f"CECISegment_{field}_set")
                text = arg_text(f"CECISegment_{field}_set", 2, "int")
                self.assertRaisesText(OverflowError, text, setter, segment, 2**31)
                self.assertRaisesText(TypeError, text, setter, segment, "1")
                self.assertRaisesText(TypeError, f"CECISegment_{field}_set expected 2 arguments, got 3",
                                      setter, segment, 1, 2)
        self.assertEqual(fields(segment), (26, None, -2**31, 2**31 - 1))

    def test_charset_encoding(self):
        segment = barcode.new_CECISegment()
        setter = barcode.CECISegment_charsetEncoding_set
        for value in ("UTF-8", "ISO-8859-1", "Shift_JIS", "\u00e9t\u00e9", ""):
            setter(segment, value)
            self.assertEqual(barcode.CECISegment_charsetEncoding_get(segment), value)
        setter(segment, rt.char_proxy(b"GB18030\0"))
        self.assertEqual(barcode.CECISegment_charsetEncoding_get(segment), "GB18030")
        text = arg_text("CECISegment_charsetEncoding_set", 2, "char const *")
        for value in (5, b"UTF-8", "\udc80"):
            with self.subTest(value=value):
                self.assertRaisesText(TypeError, text, setter, segment, value)
                self.assertEqual(barcode.CECISegment_charsetEncoding_get(segment), "GB18030")
        setter(segment, None)
        self.assertIsNone(barcode.CECISegment_charsetEncoding_get(segment))

    def test_none_as_the_segment(self):
        for field in INT_FIELDS:
            with self.subTest(field=field):
                setter = getattr(barcode, f"CECISegment_{field}_set")
                self.assertIsNone(setter(None, 5))
                self.assertRaisesText(TypeError, arg_text(f"CECISegment_{field}_set", 2, "int"), setter, None, 1.0)
        for name in ("CECISegment_eciValue_get", "CECISegment_charsetEncoding_get", "CECISegment_startIndex_get",
                     "CECISegment_length_get"):
            with self.subTest(name=name):
                self.assertRaisesText(TypeError, arg_text(name, 1, SEGMENT), getattr(barcode, name), None)
        self.assertRaisesText(TypeError, arg_text("CECISegment_charsetEncoding_set", 1, SEGMENT),
                              barcode.CECISegment_charsetEncoding_set, None, "UTF-8")
        self.assertIsNone(barcode.delete_CECISegment(None))

    def test_read_only_views_are_refused_before_the_value(self):
        segment = barcode.new_CECISegment()
        barcode.CECISegment_charsetEncoding_set(segment, "UTF-8")
        view = rt.wrap(SEGMENT_TYPE, int(segment), 8)
        for field in INT_FIELDS:
            with self.subTest(field=field):
                self.assertRaisesText(RuntimeError, READ_ONLY, getattr(barcode, f"CECISegment_{field}_set"),
                                      view, "not an int")
        self.assertRaisesText(RuntimeError, READ_ONLY, barcode.CECISegment_charsetEncoding_set, view, 5)
        self.assertEqual(fields(view), (0, "UTF-8", 0, 0))

    def test_other_objects_are_refused_as_argument_1(self):
        image_view = rt.wrap(IMAGE_TYPE, 0x1000, 8)  # a read-only image view: not a segment
        self.assertRaisesText(TypeError, arg_text("CECISegment_eciValue_set", 1, SEGMENT),
                              barcode.CECISegment_eciValue_set, image_view, 5)
        self.assertRaisesText(TypeError, arg_text("delete_CECISegment", 1, SEGMENT),
                              barcode.delete_CECISegment, barcode.new_CQRCodeDetails())

    def test_delete_frees_segment_and_text(self):
        start = live("CECISegment")
        segment = barcode.new_CECISegment()
        barcode.CECISegment_charsetEncoding_set(segment, "UTF-8")
        barcode.CECISegment_charsetEncoding_set(segment, "UTF-16")  # frees the first text
        self.assertEqual(live("CECISegment"), start + 1)
        self.assertIsNone(barcode.delete_CECISegment(segment))
        self.assertFalse(own(segment))
        self.assertEqual(live("CECISegment"), start)

    def test_python_class(self):
        def work():
            segment = CECISegment()
            self.assertTrue(own(segment))
            segment.eci_value = 3
            segment.charset_encoding = "UTF-8"
            segment.start_index = 2
            segment.length = 9
            self.assertEqual((segment.eci_value, segment.charset_encoding, segment.start_index, segment.length),
                             (3, "UTF-8", 2, 9))

        self.assertCountsRestored(work, "CECISegment")

    def test_register_counts_its_argument(self):
        self.assertRaisesText(TypeError, "veltraneregister expected 1 arguments, got 2",
                              barcode.CECISegment_register, (CECISegment, CECISegment))


class ModuleClassTests(ValueCase):
    def test_version(self):
        version = barcode.CTessilonModule_GetVersion()
        self.assertIsInstance(version, str)
        self.assertTrue(version)
        self.assertEqual(CTessilonModule.get_version(), version)

    def test_placeholder(self):
        placeholder = barcode.new_CTessilonModule()
        self.assertTrue(own(placeholder))
        self.assertIsNone(barcode.delete_CTessilonModule(placeholder))
        self.assertFalse(own(placeholder))
        self.assertIsNone(barcode.delete_CTessilonModule(None))
        self.assertRaisesText(TypeError, arg_text("delete_CTessilonModule", 1, "veltrane::vtsl::CTessilonModule *"),
                              barcode.delete_CTessilonModule, barcode.new_CECISegment())
        self.assertIsInstance(CTessilonModule(), CTessilonModule)


# In installation order.
CONSTANTS = [
    ("BF_NULL", 0), ("BF_ALL", 0xFFFFFFFEFFFFFFFF), ("BF_DEFAULT", 0xFE3BFFFF), ("BF_ONED", 0x3007FF),
    ("BF_GS1_DATABAR", 0x3F800), ("BF_CODE_39", 0x1), ("BF_CODE_128", 0x2), ("BF_CODE_93", 0x4),
    ("BF_CODABAR", 0x8), ("BF_ITF", 0x10), ("BF_EAN_13", 0x20), ("BF_EAN_8", 0x40), ("BF_UPC_A", 0x80),
    ("BF_UPC_E", 0x100), ("BF_INDUSTRIAL_25", 0x200), ("BF_CODE_39_EXTENDED", 0x400),
    ("BF_GS1_DATABAR_OMNIDIRECTIONAL", 0x800), ("BF_GS1_DATABAR_TRUNCATED", 0x1000),
    ("BF_GS1_DATABAR_STACKED", 0x2000), ("BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL", 0x4000),
    ("BF_GS1_DATABAR_EXPANDED", 0x8000), ("BF_GS1_DATABAR_EXPANDED_STACKED", 0x10000),
    ("BF_GS1_DATABAR_LIMITED", 0x20000), ("BF_PATCHCODE", 0x40000), ("BF_CODE_32", 0x1000000),
    ("BF_PDF417", 0x2000000), ("BF_QR_CODE", 0x4000000), ("BF_DATAMATRIX", 0x8000000), ("BF_AZTEC", 0x10000000),
    ("BF_MAXICODE", 0x20000000), ("BF_MICRO_QR", 0x40000000), ("BF_MICRO_PDF417", 0x80000),
    ("BF_GS1_COMPOSITE", 0x80000000), ("BF_MSI_CODE", 0x100000), ("BF_CODE_11", 0x200000),
    ("BF_TWO_DIGIT_ADD_ON", 0x400000), ("BF_FIVE_DIGIT_ADD_ON", 0x800000), ("BF_MATRIX_25", 0x1000000000),
    ("BF_TELEPEN", 0x2000000000), ("BF_TELEPEN_NUMERIC", 0x4000000000), ("BF_POSTALCODE", 0x3F0000000000000),
    ("BF_NONSTANDARD_BARCODE", 0x100000000), ("BF_USPSINTELLIGENTMAIL", 0x10000000000000),
    ("BF_POSTNET", 0x20000000000000), ("BF_PLANET", 0x40000000000000), ("BF_AUSTRALIANPOST", 0x80000000000000),
    ("BF_RM4SCC", 0x100000000000000), ("BF_KIX", 0x200000000000000), ("BF_DOTCODE", 0x200000000),
    ("BF_PHARMACODE_ONE_TRACK", 0x400000000), ("BF_PHARMACODE_TWO_TRACK", 0x800000000),
    ("BF_PHARMACODE", 0xC00000000),
    ("LM_AUTO", 1), ("LM_CONNECTED_BLOCKS", 2), ("LM_STATISTICS", 4), ("LM_LINES", 8), ("LM_SCAN_DIRECTLY", 16),
    ("LM_STATISTICS_MARKS", 32), ("LM_STATISTICS_POSTAL_CODE", 64), ("LM_CENTRE", 128),
    ("LM_ONED_FAST_SCAN", 256), ("LM_NEURAL_NETWORK", 512), ("LM_REV", -2147483648), ("LM_END", -1),
    ("LM_SKIP", 0),
    ("DM_DIRECT_BINARIZATION", 1), ("DM_THRESHOLD_BINARIZATION", 2), ("DM_GRAY_EQUALIZATION", 4),
    ("DM_SMOOTHING", 8), ("DM_MORPHING", 16), ("DM_DEEP_ANALYSIS", 32), ("DM_SHARPENING", 64),
    ("DM_BASED_ON_LOC_BIN", 128), ("DM_SHARPENING_SMOOTHING", 256), ("DM_NEURAL_NETWORK", 512),
    ("DM_REV", -2147483648), ("DM_END", -1), ("DM_SKIP", 0),
    ("QRECL_ERROR_CORRECTION_H", 0), ("QRECL_ERROR_CORRECTION_L", 1), ("QRECL_ERROR_CORRECTION_M", 2),
    ("QRECL_ERROR_CORRECTION_Q", 3),
    ("EBRT_STANDARD_RESULT", 0), ("EBRT_CANDIDATE_RESULT", 1), ("EBRT_PARTIAL_RESULT", 2),
]
PREFIXES = ("BF_", "LM_", "DM_", "QRECL_", "EBRT_")


class ConstantTests(ValueCase):
    def test_names_values_and_order(self):
        installed = [(name, value) for name, value in vars(barcode).items() if name.startswith(PREFIXES)]
        self.assertEqual(installed, CONSTANTS)
        for name, value in installed:
            self.assertIs(type(value), int, name)
            self.assertEqual(getattr(veltrane.barcode, name), value, name)

    def test_format_groups(self):
        b = barcode
        singles = [value for name, value in CONSTANTS[5:] if name.startswith("BF_")
                   and name not in ("BF_POSTALCODE", "BF_PHARMACODE")]
        self.assertEqual(b.BF_ALL | b.BF_NONSTANDARD_BARCODE, 2**64 - 1)
        self.assertEqual(b.BF_ALL & b.BF_NONSTANDARD_BARCODE, 0)
        self.assertEqual(len(set(singles)), len(singles))
        self.assertEqual(b.BF_ONED, sum(1 << i for i in range(11)) | b.BF_MSI_CODE | b.BF_CODE_11)
        self.assertEqual(b.BF_PHARMACODE, b.BF_PHARMACODE_ONE_TRACK | b.BF_PHARMACODE_TWO_TRACK)
        self.assertEqual(b.BF_DEFAULT, b.BF_ONED | b.BF_GS1_DATABAR | b.BF_PDF417 | b.BF_QR_CODE | b.BF_DATAMATRIX
                         | b.BF_AZTEC | b.BF_MAXICODE | b.BF_MICRO_QR | b.BF_MICRO_PDF417 | b.BF_GS1_COMPOSITE)


if __name__ == "__main__":
    unittest.main()
