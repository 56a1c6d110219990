"""The barcode settings record SimplifiedTessilonSettings: its module
functions, its layout in memory, and the Python class that keeps the mode
lists for the router's settings update."""

import ctypes
import struct
import unittest

import veltrane.barcode
from probe_support import rt
from value_support import ValueCase, arg_text, own
from veltrane import _VeltraneTessilon as barcode
from veltrane.barcode import SimplifiedTessilonSettings

RECORD = "tagSimplifiedTessilonSettings *"
RECORD_TYPE = "_p_tagSimplifiedTessilonSettings"
PREFIX = "SimplifiedTessilonSettings_"

# (field, type text of argument 2)
SCALARS = [
    ("expectedBarcodesCount", "int"),
    ("minResultConfidence", "int"),
    ("minBarcodeTextLength", "int"),
    ("maxThreadsInOneTask", "int"),
    ("scaleDownThreshold", "int"),
]
# (field, count, type text, byte offset, Python property, kept attribute)
MODE_LISTS = [
    ("grayscaleTransformationModes", 8, "GrayscaleTransformationMode [8]", 12,
     "grayscale_transformation_modes", "_grayscale_transformation_modes"),
    ("grayscaleEnhancementModes", 8, "GrayscaleEnhancementMode [8]", 44,
     "grayscale_enhancement_modes", "_grayscale_enhancement_modes"),
    ("localizationModes", 8, "LocalizationMode [8]", 76, "localization_modes", "_localization_modes"),
    ("deblurModes", 10, "DeblurMode [10]", 108, "deblur_modes", "_deblur_modes"),
]
# (field, size of the array, byte offset)
TEXTS = [("barcodeTextRegExPattern", 256, 156), ("reserved", 508, 420)]


def fn(field, suffix):
    return getattr(barcode, f"{PREFIX}{field}_{suffix}")


def null_variable(field, type_text):
    return f"invalid null reference in variable '{field}' of type '{type_text}'"


def record_bytes(record):
    """The 928 bytes of the native record."""
    return ctypes.string_at(int(record if type(record).__name__ == "VeltranePyObject" else record.this), 928)


class NewRecordTests(ValueCase):
    def test_new_record_is_zeroed(self):
        s = barcode.new_SimplifiedTessilonSettings()
        self.assertEqual(type(s).__name__, "VeltranePyObject")
        self.assertTrue(own(s))
        self.assertEqual(record_bytes(s), bytes(928))
        self.assertEqual(fn("barcodeFormatIds", "get")(s), 0)
        for field, count, *_ in MODE_LISTS:
            self.assertEqual(fn(field, "get")(s), [0] * count, field)
        for field, _, _ in TEXTS:
            self.assertEqual(fn(field, "get")(s), "", field)

    def test_delete(self):
        s = barcode.new_SimplifiedTessilonSettings()
        self.assertIsNone(barcode.delete_SimplifiedTessilonSettings(s))
        self.assertFalse(own(s))
        self.assertIsNone(barcode.delete_SimplifiedTessilonSettings(None))
        self.assertRaisesText(TypeError, arg_text("delete_SimplifiedTessilonSettings", 1, RECORD),
                              barcode.delete_SimplifiedTessilonSettings, barcode.new_CECISegment())


class ScalarFieldTests(ValueCase):
    def test_ints_round_trip_and_refusals(self):
        s = barcode.new_SimplifiedTessilonSettings()
        for field, text in SCALARS:
            with self.subTest(field=field):
                setter, getter = fn(field, "set"), fn(field, "get")
                setter(s, -2**31)
                self.assertEqual(getter(s), -2**31)
                setter(s, True)
                self.assertEqual(getter(s), 1)
                name = f"{PREFIX}{field}_set"
                self.assertRaisesText(OverflowError, arg_text(name, 2, text), setter, s, 2**31)
                self.assertRaisesText(TypeError, arg_text(name, 2, text), setter, s, 1.0)
                self.assertEqual(getter(s), 1)

    def test_format_mask_is_unsigned_64_bit(self):
        s = barcode.new_SimplifiedTessilonSettings()
        setter, getter = fn("barcodeFormatIds", "set"), fn("barcodeFormatIds", "get")
        for value in (2**64 - 1, 0x80000000, 0x7FFFFFFF, 0):
            setter(s, value)
            self.assertEqual(getter(s), value)
        setter(s, 0x80000000)
        text = arg_text(f"{PREFIX}barcodeFormatIds_set", 2, "unsigned long long")
        self.assertRaisesText(OverflowError, text, setter, s, -1)
        self.assertRaisesText(OverflowError, text, setter, s, 2**64)
        self.assertRaisesText(TypeError, text, setter, s, "1")
        self.assertEqual(getter(s), 0x80000000)
        self.assertEqual(record_bytes(s)[:8], struct.pack("<Q", 0x80000000))

    def test_none_as_the_record(self):
        # The scalar setters convert the value and store nothing; every other
        # function refuses None as the record.
        for field, text in SCALARS + [("barcodeFormatIds", "unsigned long long")]:
            with self.subTest(field=field):
                self.assertIsNone(fn(field, "set")(None, 5))
                self.assertRaisesText(TypeError, arg_text(f"{PREFIX}{field}_set", 2, text),
                                      fn(field, "set"), None, "5")
                self.assertRaisesText(TypeError, arg_text(f"{PREFIX}{field}_get", 1, RECORD),
                                      fn(field, "get"), None)
        for field in [m[0] for m in MODE_LISTS] + [t[0] for t in TEXTS]:
            with self.subTest(field=field):
                self.assertRaisesText(TypeError, arg_text(f"{PREFIX}{field}_set", 1, RECORD),
                                      fn(field, "set"), None, [0] * 8)
                self.assertRaisesText(TypeError, arg_text(f"{PREFIX}{field}_get", 1, RECORD),
                                      fn(field, "get"), None)

    def test_argument_count_and_type(self):
        s = barcode.new_SimplifiedTessilonSettings()
        self.assertRaisesText(TypeError, f"{PREFIX}deblurModes_set expected 2 arguments, got 3",
                              fn("deblurModes", "set"), s, [0] * 10, 1)
        self.assertRaisesText(TypeError, f"{PREFIX}minResultConfidence_set expected 2 arguments, got 1",
                              fn("minResultConfidence", "set"), s)
        self.assertRaisesText(TypeError, arg_text(f"{PREFIX}deblurModes_get", 1, RECORD),
                              fn("deblurModes", "get"), barcode.new_CQRCodeDetails())


class ModeListTests(ValueCase):
    def test_lists_are_stored_in_order(self):
        s = barcode.new_SimplifiedTessilonSettings()
        for field, count, *_ in MODE_LISTS:
            with self.subTest(field=field):
                values = [(-1) ** i * (i + 1) for i in range(count - 1)] + [-2**31]
                fn(field, "set")(s, values)
                self.assertEqual(fn(field, "get")(s), values)

    def test_refused_lists_change_nothing(self):
        class Ints(list):
            pass

        s = barcode.new_SimplifiedTessilonSettings()
        for field, count, type_text, *_ in MODE_LISTS:
            before = list(range(1, count + 1))
            fn(field, "set")(s, before)
            refused = [
                [0] * (count - 1), [0] * (count + 1), tuple([0] * count), None, 5,
                [0] * (count - 1) + ["1"], [0] * (count - 1) + [1.0], [0] * (count - 1) + [2**31],
                [0] * (count - 1) + [-2**31 - 1],
            ]
            for value in refused:
                with self.subTest(field=field, value=value):
                    self.assertRaisesText(ValueError, null_variable(field, type_text), fn(field, "set"), s, value)
                    self.assertEqual(fn(field, "get")(s), before)
            with self.subTest(field=field, value="list subclass"):
                fn(field, "set")(s, Ints([7] * count))
                self.assertEqual(fn(field, "get")(s), [7] * count)

    def test_deblur_modes_take_ten(self):
        s = barcode.new_SimplifiedTessilonSettings()
        self.assertRaisesText(ValueError, null_variable("deblurModes", "DeblurMode [10]"),
                              fn("deblurModes", "set"), s, [1] * 8)
        fn("deblurModes", "set")(s, list(range(10)))
        self.assertEqual(fn("deblurModes", "get")(s), list(range(10)))

    def test_bools_are_ints(self):
        s = barcode.new_SimplifiedTessilonSettings()
        fn("localizationModes", "set")(s, [True, False] * 4)
        self.assertEqual(fn("localizationModes", "get")(s), [1, 0] * 4)


class TextFieldTests(ValueCase):
    def test_longest_text_fits(self):
        s = barcode.new_SimplifiedTessilonSettings()
        for field, size, _ in TEXTS:
            with self.subTest(field=field):
                fn(field, "set")(s, "a" * (size - 1))
                self.assertEqual(fn(field, "get")(s), "a" * (size - 1))
                fn(field, "set")(s, "\u00e9" * ((size - 1) // 2))  # two bytes each
                self.assertEqual(fn(field, "get")(s), "\u00e9" * ((size - 1) // 2))

    def test_refused_texts_change_nothing(self):
        s = barcode.new_SimplifiedTessilonSettings()
        for field, size, _ in TEXTS:
            fn(field, "set")(s, "kept")
            text = arg_text(f"{PREFIX}{field}_set", 2, f"char [{size}]")
            for value in ("a" * size, "\u00e9" * (size // 2), b"bytes", 5, "\udc80"):
                with self.subTest(field=field, value=value[:4] if isinstance(value, str) else value):
                    self.assertRaisesText(TypeError, text, fn(field, "set"), s, value)
                    self.assertEqual(fn(field, "get")(s), "kept")

    def test_whole_array_is_rewritten(self):
        s = barcode.new_SimplifiedTessilonSettings()
        for field, size, offset in TEXTS:
            with self.subTest(field=field):
                fn(field, "set")(s, "x" * (size - 1))
                fn(field, "set")(s, "ab")
                self.assertEqual(fn(field, "get")(s), "ab")
                self.assertEqual(record_bytes(s)[offset:offset + size], b"ab" + bytes(size - 2))
                fn(field, "set")(s, None)
                self.assertEqual(fn(field, "get")(s), "")
                self.assertEqual(record_bytes(s)[offset:offset + size], bytes(size))

    def test_char_pointer_and_undecodable_bytes(self):
        s = barcode.new_SimplifiedTessilonSettings()
        fn("barcodeTextRegExPattern", "set")(s, rt.char_proxy(b"^\xff[0-9]+\0"))
        text = fn("barcodeTextRegExPattern", "get")(s)
        self.assertEqual(text, "^\udcff[0-9]+")
        self.assertEqual(text.encode("utf-8", "surrogateescape"), b"^\xff[0-9]+")


class LayoutTests(ValueCase):
    def test_fields_lie_at_their_offsets(self):
        s = barcode.new_SimplifiedTessilonSettings()
        fn("barcodeFormatIds", "set")(s, 0x0102030405060708)
        for (field, _), value in zip(SCALARS, (11, 12, 13, 14, 15)):
            fn(field, "set")(s, value)
        for field, count, _, _, _, _ in MODE_LISTS:
            fn(field, "set")(s, [100 + i for i in range(count)])
        fn("barcodeTextRegExPattern", "set")(s, "P")
        fn("reserved", "set")(s, "R")
        raw = record_bytes(s)
        ints = struct.unpack("<232i", raw)
        self.assertEqual(struct.unpack_from("<Q", raw, 0)[0], 0x0102030405060708)
        self.assertEqual(ints[2], 11)  # expectedBarcodesCount, byte 8
        for field, count, _, offset, _, _ in MODE_LISTS:
            with self.subTest(field=field):
                index = offset // 4  # the router writes the embedded copy by these indexes
                self.assertEqual(list(ints[index:index + count]), [100 + i for i in range(count)])
        self.assertEqual([ints[148 // 4], ints[152 // 4], ints[412 // 4], ints[416 // 4]], [12, 13, 14, 15])
        self.assertEqual(raw[156:158], b"P\0")
        self.assertEqual(raw[420:422], b"R\0")

    def test_a_view_writes_the_record_it_points_into(self):
        # Like the copy embedded at byte 52 of the router's settings, the
        # record lies at an address that is 4 modulo 8.
        outer = ctypes.create_string_buffer(52 + 928 + 8)
        start = 52 + (4 - ctypes.addressof(outer) - 52) % 8
        self.assertEqual((ctypes.addressof(outer) + start) % 8, 4)
        view = rt.wrap(RECORD_TYPE, ctypes.addressof(outer) + start, 0)
        self.assertIsInstance(view, SimplifiedTessilonSettings)
        self.assertFalse(own(view))
        view.barcode_format_ids = 2**64 - 2
        view.deblur_modes = list(range(10))
        view.scale_down_threshold = 2300
        view.reserved = "r"
        raw = outer.raw[start:start + 928]
        self.assertEqual(struct.unpack_from("<Q", raw, 0)[0], 2**64 - 2)
        self.assertEqual(list(struct.unpack_from("<10i", raw, 108)), list(range(10)))
        self.assertEqual(struct.unpack_from("<i", raw, 416)[0], 2300)
        self.assertEqual(raw[420:422], b"r\0")
        self.assertEqual(view.barcode_format_ids, 2**64 - 2)
        self.assertEqual(outer.raw[:start] + outer.raw[start + 928:], bytes(52 + 8))


class PythonClassTests(ValueCase):
    def test_properties(self):
        s = SimplifiedTessilonSettings()
        self.assertTrue(own(s))
        s.barcode_format_ids = veltrane.barcode._barcode.BF_ALL
        s.expected_barcodes_count = 3
        s.min_result_confidence = 30
        s.min_barcode_text_length = 4
        s.barcode_text_reg_ex_pattern = "^[0-9]+$"
        s.max_threads_in_one_task = 4
        s.scale_down_threshold = 2300
        s.reserved = "r"
        self.assertEqual((s.barcode_format_ids, s.expected_barcodes_count, s.min_result_confidence,
                          s.min_barcode_text_length, s.barcode_text_reg_ex_pattern, s.max_threads_in_one_task,
                          s.scale_down_threshold, s.reserved),
                         (18446744069414584319, 3, 30, 4, "^[0-9]+$", 4, 2300, "r"))

    def test_mode_lists_are_kept_for_the_router(self):
        s = SimplifiedTessilonSettings()
        for field, count, type_text, _, prop, attribute in MODE_LISTS:
            with self.subTest(field=field):
                modes = getattr(s, prop)
                self.assertEqual(modes, [0] * count)
                self.assertIs(getattr(s, attribute), modes)
                modes[0] = 4  # kept in place, written by the router's update
                self.assertIs(getattr(s, prop), modes)
                self.assertEqual(fn(field, "get")(s), [0] * count)
                setattr(s, prop, [2] * count)  # written at once
                self.assertEqual(fn(field, "get")(s), [2] * count)
                self.assertEqual(getattr(s, attribute), [2] * count)
                with self.assertRaises(ValueError) as cm:
                    setattr(s, prop, [1] * (count - 1))
                self.assertEqual(str(cm.exception), null_variable(field, type_text))
                self.assertEqual(getattr(s, attribute), [2] * count)
                self.assertEqual(fn(field, "get")(s), [2] * count)

    def test_a_view_reads_its_mode_lists_from_the_record(self):
        owner = SimplifiedTessilonSettings()
        fn("localizationModes", "set")(owner, [2, 4, 8, 0, 0, 0, 0, 0])
        view = rt.wrap(RECORD_TYPE, int(owner.this), 0)  # made without __init__
        self.assertNotIn("_localization_modes", vars(view))
        self.assertEqual(view.localization_modes, [2, 4, 8, 0, 0, 0, 0, 0])
        self.assertEqual(view._localization_modes, [2, 4, 8, 0, 0, 0, 0, 0])


if __name__ == "__main__":
    unittest.main()
