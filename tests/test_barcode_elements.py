"""Localized and decoded barcode elements and extended results of the
barcode module, against the stand-in's real elements: what the factories
make, what the setters store, the details, ECI segments and extended results
that elements hand out, their lifetimes, and the wrappers' error texts."""

import ctypes
import gc
import unittest

from probe_support import rt
from value_support import CountedCase, TESTING, live, own, quadrilateral, xy
from veltrane import _VeltraneCore as core_module
from veltrane import _VeltraneTessilon as barcode_module
from veltrane import barcode, core

TESTING.veltrane_new_barcode_element.argtypes = [ctypes.c_int, ctypes.c_ulonglong, ctypes.c_char_p, ctypes.c_int,
                                                 ctypes.c_void_p, ctypes.c_void_p]
TESTING.veltrane_new_barcode_element.restype = ctypes.c_void_p
TESTING.veltrane_add_extended_barcode_result.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                         ctypes.c_void_p]
TESTING.veltrane_add_extended_barcode_result.restype = ctypes.c_int

COUNTED = ["CRegionObjectElement", "CLocalizedBarcodeElement", "CDecodedBarcodeElement", "CExtendedBarcodeResult",
           "CImageData", "CQuadrilateral", "CBarcodeDetails", "CECISegment"]
LOCALIZED = "veltrane::vtsl::intermediate_results::CLocalizedBarcodeElement"
DECODED = "veltrane::vtsl::intermediate_results::CDecodedBarcodeElement"
EXTENDED = "veltrane::vtsl::intermediate_results::CExtendedBarcodeResult"
QUAD_REF = "veltrane::basic_structures::CQuadrilateral const &"
TEXT = "Grüße, élément"
PIXELS = bytes(range(16))


def made(format=barcode.BF_QR_CODE, text=TEXT, eci=-1, localized=False, image=None, reference=None):
    """An element of a symbol of `format` and `text` (see the testing library
    for the rest of its values), owned by the returned object."""
    address = TESTING.veltrane_new_barcode_element(int(localized), format, text.encode(), eci,
                                                   int(image.this) if image else None,
                                                   int(reference.this) if reference else None)
    kind = "CLocalizedBarcodeElement" if localized else "CDecodedBarcodeElement"
    return rt.wrap(f"_p_veltrane__vtsl__intermediate_results__{kind}", address, 1)


def add_extended(element, kind, deformation, clarity, image=None):
    status = TESTING.veltrane_add_extended_barcode_result(int(element.this), kind, deformation, clarity,
                                                          int(image.this) if image else None)
    assert status == 0


def native_corners(element):
    location = core_module.CRegionObjectElement_GetLocation(element)
    return [xy(p) for p in core_module.CQuadrilateral_points_get(location)]


class Case(CountedCase):
    COUNTED = COUNTED


class FactoryTests(Case):
    def test_factories_hand_over_bare_owning_proxies(self):
        for name, text in (("CTessilonModule_CreateDecodedBarcodeElement", DECODED),
                           ("CTessilonModule_CreateLocalizedBarcodeElement", LOCALIZED)):
            with self.subTest(function=name):
                self.assertElementFactory(barcode_module, name, text)

    def test_new_decoded_element(self):
        element = barcode.CTessilonModule.create_decoded_barcode_element()
        self.assertIs(type(element), barcode.CDecodedBarcodeElement)
        self.assertEqual(live("CDecodedBarcodeElement"), self.start["CDecodedBarcodeElement"] + 1)
        values = (element.get_element_type(), element.get_format(), element.get_format_string(), element.get_text(),
                  element.get_bytes(), element.get_details(), element.is_dpm(), element.is_mirrored(),
                  element.get_angle(), element.get_module_size(), element.get_confidence(),
                  element.get_extended_barcode_results_count(), element.get_extended_barcode_result(0),
                  element.get_eci_segments_count(), element.get_eci_segment(0), element.get_image_data(),
                  element.get_referenced_element())
        self.assertEqual(values, (core.ROET_DECODED_BARCODE, 0, "", "", b"", None, False, False, 0, 0, 0, 0, None,
                                  0, None, None, None))
        self.assertEqual(native_corners(element), [(0, 0)] * 4)

    def test_new_localized_element(self):
        element = barcode.CLocalizedBarcodeElement()
        values = (element.get_element_type(), element.get_possible_formats(), element.get_possible_formats_string(),
                  element.get_angle(), element.get_module_size(), element.get_confidence())
        self.assertEqual(values, (core.ROET_LOCALIZED_BARCODE, 0, "", 0, 0, 0))

    def test_elements_of_a_symbol(self):
        decoded, localized = made(), made(localized=True)
        self.assertEqual((decoded.get_format(), decoded.get_format_string(), decoded.get_text(), decoded.get_bytes(),
                          decoded.get_angle(), decoded.get_module_size(), decoded.get_confidence(),
                          decoded.is_mirrored()),
                         (barcode.BF_QR_CODE, "QR_CODE", TEXT, TEXT.encode(), 90, 4, 80, True))
        self.assertEqual((localized.get_possible_formats(), localized.get_possible_formats_string(),
                          localized.get_angle(), localized.get_module_size(), localized.get_confidence()),
                         (barcode.BF_QR_CODE, "QR_CODE", 90, 4, 80))
        for element in (decoded, localized):
            self.assertEqual(native_corners(element), [(10, 20), (110, 20), (110, 120), (10, 120)])


class LocalizedTests(Case):
    def test_possible_formats(self):
        element = barcode.CLocalizedBarcodeElement()
        b = barcode
        for formats, names in ((b.BF_ALL, None), (b.BF_QR_CODE | b.BF_DATAMATRIX, "QR_CODE,DATAMATRIX"),
                               (b.BF_CODE_128, "CODE_128"), (0, ""), (2**64 - 1, None)):
            with self.subTest(formats=hex(formats)):
                element.set_possible_formats(formats)
                self.assertEqual(element.get_possible_formats(), formats)
                if names is not None:
                    self.assertEqual(element.get_possible_formats_string(), names)
        element.set_possible_formats(b.BF_ALL)
        self.assertEqual(element.get_possible_formats(), 18446744069414584319)
        self.assertIn("QR_CODE", element.get_possible_formats_string().split(","))
        text = "in method 'CLocalizedBarcodeElement_SetPossibleFormats', argument 2 of type 'unsigned long long'"
        for exc, bad in ((OverflowError, -1), (OverflowError, 2**64), (TypeError, 1.0), (TypeError, None)):
            with self.subTest(bad=bad):
                self.assertRaisesText(exc, text, element.set_possible_formats, bad)
        self.assertEqual(element.get_possible_formats(), b.BF_ALL)


class DecodedSetterTests(Case):
    def test_format(self):
        element = barcode.CDecodedBarcodeElement()
        for format, name in ((barcode.BF_QR_CODE, "QR_CODE"), (barcode.BF_CODE_128, "CODE_128"),
                             (barcode.BF_DOTCODE, None), (0, "")):
            with self.subTest(format=hex(format)):
                element.set_format(format)
                self.assertEqual(element.get_format(), format)
                if name is not None:
                    self.assertEqual(element.get_format_string(), name)
        text = "in method 'CDecodedBarcodeElement_SetFormat', argument 2 of type 'BarcodeFormat'"
        for exc, bad in ((OverflowError, -1), (OverflowError, 2**64), (TypeError, "1")):
            with self.subTest(bad=bad):
                self.assertRaisesText(exc, text, element.set_format, bad)

    def test_text(self):
        element = barcode.CDecodedBarcodeElement()
        for value, expected in ((TEXT, TEXT), ("", ""), (None, None), (rt.char_proxy(b"raw\0"), "raw")):
            with self.subTest(value=repr(value)):
                element.set_text(value)
                self.assertEqual(element.get_text(), expected)
        element.set_text("kept")
        text = "in method 'CDecodedBarcodeElement_SetText', argument 2 of type 'char const *'"
        for bad in (5, b"kept"):
            with self.subTest(bad=bad):
                self.assertRaisesText(TypeError, text, element.set_text, bad)
        self.assertEqual(element.get_text(), "kept")
        self.assertEqual(element.get_bytes(), b"", "the text does not set the bytes")

    def test_bytes(self):
        element = barcode.CDecodedBarcodeElement()
        element.set_bytes(b"\x00\xff")
        self.assertEqual(element.get_bytes(), b"\x00\xff")
        data = bytes(range(256)) * 4
        element.set_bytes(data)
        self.assertEqual(element.get_bytes(), data)
        text = "in method 'CDecodedBarcodeElement_SetBytes', argument 2 of type 'unsigned char *'"
        for bad in (b"", "ab", bytearray(b"ab"), None, 5):
            with self.subTest(bad=repr(bad)):
                self.assertRaisesText(RuntimeError, text, element.set_bytes, bad)
        self.assertEqual(element.get_bytes(), data)

    def test_confidence(self):
        element = barcode.CDecodedBarcodeElement()
        element.set_confidence(2**31 - 1)
        self.assertEqual(element.get_confidence(), 2**31 - 1)
        text = "in method 'CDecodedBarcodeElement_SetConfidence', argument 2 of type 'int'"
        for exc, bad in ((OverflowError, 2**31), (TypeError, 1.5)):
            with self.subTest(bad=bad):
                self.assertRaisesText(exc, text, element.set_confidence, bad)


class LocationTests(Case):
    FUNCTIONS = (("CLocalizedBarcodeElement_SetLocation", barcode.CLocalizedBarcodeElement),
                 ("CDecodedBarcodeElement_SetLocation", barcode.CDecodedBarcodeElement))

    def test_set_location_takes_the_point_list(self):
        for name, make in self.FUNCTIONS:
            set_location = getattr(barcode_module, name)
            for count in (4, 3):
                with self.subTest(function=name, point_list=count):
                    element, quad = make(), quadrilateral((1, 1), (2, 2), (3, 3), (4, 4))
                    quad._point_list = [core.CPoint(7, i) for i in range(count)]
                    self.assertEqual(set_location(element, quad), 0)
                    expected = [(7, 0), (7, 1), (7, 2), (7, 3)] if count == 4 else [(1, 1), (2, 2), (3, 3), (4, 4)]
                    self.assertEqual(native_corners(element), expected)
                    self.assertEqual([xy(p) for p in core_module.CQuadrilateral_points_get(quad)], expected)

    def test_set_location_refuses_what_is_no_quadrilateral(self):
        for name, make in self.FUNCTIONS:
            element, set_location = make(), getattr(barcode_module, name)
            text = f"in method '{name}', argument 2 of type '{QUAD_REF}'"
            null_quad = rt.wrap("_p_veltrane__basic_structures__CQuadrilateral", 0, 0)
            cases = [(ValueError, "invalid null reference " + text, None),
                     (TypeError, text, core.CPoint(1, 2)), (TypeError, text, "quad"), (TypeError, text, element)]
            if null_quad is not None:
                cases.append((ValueError, "invalid null reference " + text, null_quad))
            for exc, message, value in cases:
                with self.subTest(function=name, value=repr(value)):
                    self.assertRaisesText(exc, message, set_location, element, value)


class DetailsTests(Case):
    def test_details_follow_the_format_table(self):
        b = barcode
        cases = [  # (format of the symbol, format set afterwards or None, class)
            (b.BF_QR_CODE, None, b.CQRCodeDetails),
            (b.BF_QR_CODE, b.BF_MICRO_QR, b.CQRCodeDetails),
            (b.BF_PDF417, None, b.CPDF417Details),
            (b.BF_DATAMATRIX, None, b.CDataMatrixDetails),
            (b.BF_AZTEC, None, b.CAztecDetails),
            (b.BF_CODE_128, None, b.COneDCodeDetails),
            (b.BF_CODE_128, b.BF_CODE_39, b.COneDCodeDetails),
            # a record of another class than the one the format picks is not
            # read as that class
            (b.BF_QR_CODE, b.BF_CODE_39, type(None)),
            (b.BF_AZTEC, b.BF_DATAMATRIX, type(None)),
            (b.BF_QR_CODE, b.BF_QR_CODE | b.BF_MICRO_QR, type(None)),
            (b.BF_QR_CODE, b.BF_MAXICODE, type(None)),
        ]
        for symbol_format, set_format, cls in cases:
            with self.subTest(symbol=hex(symbol_format), format=set_format):
                element = made(symbol_format)
                if set_format is not None:
                    element.set_format(set_format)
                details = element.get_details()
                self.assertIs(type(details), cls)
                if details is not None:
                    self.assertTrue(own(details))

    def test_each_call_gives_an_independent_copy(self):
        element = made(barcode.BF_QR_CODE)
        first, second = element.get_details(), element.get_details()
        self.assertNotEqual(int(first.this), int(second.this))
        first.version = 40
        self.assertNotEqual(element.get_details().version, 40)
        del element
        gc.collect()
        self.assertEqual(first.version, 40)


class ECITests(Case):
    def test_segments_are_copies(self):
        element = made(eci=26)
        self.assertEqual(element.get_eci_segments_count(), 1)
        segment = element.get_eci_segment(0)
        self.assertIs(type(segment), barcode.CECISegment)
        self.assertTrue(own(segment))
        self.assertEqual((segment.eci_value, segment.charset_encoding, segment.start_index, segment.length),
                         (26, "UTF-8", 0, len(TEXT.encode())))
        segment.charset_encoding = "changed"
        segment.length = 1
        again = element.get_eci_segment(0)
        self.assertEqual((again.charset_encoding, again.length), ("UTF-8", len(TEXT.encode())))
        for index in (1, -1, 2**31 - 1):
            with self.subTest(index=index):
                self.assertIsNone(element.get_eci_segment(index))
        self.assertEqual(made().get_eci_segments_count(), 0)

    def test_index_texts(self):
        element = made(eci=26)
        add_extended(element, barcode.EBRT_STANDARD_RESULT, 0, 0)
        for name in ("CDecodedBarcodeElement_GetECISegment", "CDecodedBarcodeElement_GetExtendedBarcodeResult"):
            function = getattr(barcode_module, name)
            text = f"in method '{name}', argument 2 of type 'int'"
            for exc, index in ((TypeError, "0"), (TypeError, 0.0), (TypeError, None), (OverflowError, 2**31)):
                with self.subTest(function=name, index=index):
                    self.assertRaisesText(exc, text, function, element, index)
            self.assertRaisesText(TypeError, f"{name} expected 2 arguments, got 3", function, element, 0, 0)
            self.assertRaisesText(TypeError, f"{name} expected 2 arguments, got 1", function, element)


class ExtendedResultTests(Case):
    def decoded_with_results(self):
        element = made(barcode.BF_QR_CODE)
        image = core.CImageData(PIXELS, 4, 4, 4, core.IPF_GRAYSCALED)
        add_extended(element, barcode.EBRT_CANDIDATE_RESULT, 12, 34, image)
        add_extended(element, barcode.EBRT_PARTIAL_RESULT, 5, 6)
        return element

    def test_extended_results(self):
        element = self.decoded_with_results()
        self.assertEqual(element.get_extended_barcode_results_count(), 2)
        first, second = element.get_extended_barcode_results()
        for result in (first, second):
            self.assertIs(type(result), barcode.CExtendedBarcodeResult)
            self.assertFalse(own(result))
            self.assertEqual(result.get_element_type(), core.ROET_DECODED_BARCODE)
            self.assertEqual((result.get_text(), result.get_format()), (TEXT, barcode.BF_QR_CODE))
        self.assertEqual((first.get_extended_barcode_result_type(), first.get_deformation(), first.get_clarity()),
                         (barcode.EBRT_CANDIDATE_RESULT, 12, 34))
        self.assertEqual((second.get_extended_barcode_result_type(), second.get_deformation(), second.get_clarity()),
                         (barcode.EBRT_PARTIAL_RESULT, 5, 6))
        self.assertIsNone(second.get_sampling_image())
        for index in (2, -1):
            self.assertIsNone(element.get_extended_barcode_result(index))

    def test_sampling_image_is_a_cached_read_only_view(self):
        result = self.decoded_with_results().get_extended_barcode_result(0)
        image = result.get_sampling_image()
        self.assertIs(result.get_sampling_image(), image)
        self.assertIs(barcode_module.CExtendedBarcodeResult_GetSamplingImage(result), image)
        self.assertEqual((image.get_bytes(), image.get_width(), image.get_image_pixel_format()),
                         (PIXELS, 4, core.IPF_GRAYSCALED))
        self.assertRaisesText(RuntimeError, "This ImageData instance is read-only and cannot be modified.",
                              image.set_image_tag, None)
        self.assertRaisesText(TypeError, "in method 'CECISegment_eciValue_set', argument 1 of type "
                              "'veltrane::vtsl::CECISegment *'", barcode_module.CECISegment_eciValue_set, image, 1)
        gc.collect()
        self.assertEqual(image.get_bytes(), PIXELS, "the view keeps its result and the result its element")

    def test_extended_results_take_the_decoded_and_base_functions(self):
        result = self.decoded_with_results().get_extended_barcode_result(1)
        self.assertEqual(barcode_module.CDecodedBarcodeElement_GetText(result), TEXT)
        self.assertEqual(native_corners(result), [(10, 20), (110, 20), (110, 120), (10, 120)])
        self.assertEqual(barcode_module.CDecodedBarcodeElement_SetLocation(result, quadrilateral(*[(1, 1)] * 4)), 0)
        self.assertEqual(native_corners(result), [(1, 1)] * 4)

    def test_a_clone_copies_the_extended_results(self):
        element = self.decoded_with_results()
        clone = element.clone()
        self.assertIs(type(clone), core.CRegionObjectElement)
        self.assertEqual(live("CExtendedBarcodeResult"), self.start["CExtendedBarcodeResult"] + 4)
        decoded = rt.wrap("_p_veltrane__vtsl__intermediate_results__CDecodedBarcodeElement", int(clone.this), 0)
        copies = decoded.get_extended_barcode_results()
        originals = element.get_extended_barcode_results()
        self.assertEqual(len(copies), 2)
        for copy, original in zip(copies, originals):
            self.assertNotEqual(int(copy.this), int(original.this))
            self.assertEqual(copy.get_clarity(), original.get_clarity())
        self.assertNotEqual(int(copies[0].get_sampling_image().this), int(originals[0].get_sampling_image().this))
        self.assertEqual(copies[0].get_sampling_image().get_bytes(), PIXELS)


class BaseFunctionTests(Case):
    def test_the_core_functions_take_every_barcode_element(self):
        image = core.CImageData(PIXELS, 4, 4, 4, core.IPF_GRAYSCALED)
        referenced = barcode.CLocalizedBarcodeElement()
        decoded = made(image=image, reference=referenced)
        add_extended(decoded, barcode.EBRT_STANDARD_RESULT, 0, 0)
        elements = [(decoded, core.ROET_DECODED_BARCODE), (made(localized=True), core.ROET_LOCALIZED_BARCODE),
                    (decoded.get_extended_barcode_result(0), core.ROET_DECODED_BARCODE)]
        for element, kind in elements:
            with self.subTest(element=type(element).__name__):
                self.assertEqual(core_module.CRegionObjectElement_GetElementType(element), kind)
                self.assertEqual(native_corners(element), [(10, 20), (110, 20), (110, 120), (10, 120)])
        view = decoded.get_referenced_element()
        self.assertIs(type(view), core.CRegionObjectElement)
        self.assertEqual(int(view.this), int(referenced.this))
        self.assertEqual(decoded.get_image_data().get_bytes(), PIXELS)


DECODED_FUNCTIONS = [  # (function, further arguments, const)
    ("GetFormat", (), True), ("GetFormatString", (), True), ("GetText", (), True), ("GetBytes", (), True),
    ("GetDetails", (), True), ("IsDPM", (), True), ("IsMirrored", (), True), ("GetAngle", (), True),
    ("GetModuleSize", (), True), ("GetConfidence", (), True), ("GetExtendedBarcodeResultsCount", (), True),
    ("GetExtendedBarcodeResult", (0,), True), ("SetFormat", (1,), False), ("SetText", ("x",), False),
    ("SetBytes", (b"x",), False), ("SetConfidence", (1,), False), ("SetLocation", (None,), False),
    ("GetECISegmentsCount", (), True), ("GetECISegment", (0,), True),
]
LOCALIZED_FUNCTIONS = [
    ("GetPossibleFormats", (), True), ("GetPossibleFormatsString", (), True), ("GetAngle", (), True),
    ("GetModuleSize", (), True), ("GetConfidence", (), True), ("SetPossibleFormats", (1,), False),
    ("SetLocation", (None,), False),
]
EXTENDED_FUNCTIONS = [
    ("GetExtendedBarcodeResultType", (), True), ("GetDeformation", (), True), ("GetClarity", (), True),
    ("GetSamplingImage", (), True),
]


class TextTests(Case):
    def test_argument_1_texts(self):
        decoded, localized = barcode.CDecodedBarcodeElement(), barcode.CLocalizedBarcodeElement()
        tables = (("CDecodedBarcodeElement", DECODED, DECODED_FUNCTIONS, localized),
                  ("CLocalizedBarcodeElement", LOCALIZED, LOCALIZED_FUNCTIONS, decoded),
                  ("CExtendedBarcodeResult", EXTENDED, EXTENDED_FUNCTIONS, decoded))
        for prefix, cls, functions, wrong in tables:
            for method, rest, const in functions:
                name = f"{prefix}_{method}"
                text = f"in method '{name}', argument 1 of type '{cls}{' const' if const else ''} *'"
                for bad in (None, wrong, core.CAuxiliaryRegionElement(), 5):
                    with self.subTest(function=name, argument=type(bad).__name__):
                        self.assertRaisesText(TypeError, text, getattr(barcode_module, name), bad, *rest)

    def test_count_texts(self):
        element = barcode.CDecodedBarcodeElement()
        for name, args in (("CDecodedBarcodeElement_SetText", (element,)),
                           ("CDecodedBarcodeElement_SetBytes", (element, b"a", b"b")),
                           ("CLocalizedBarcodeElement_SetPossibleFormats", (element,)),
                           ("CDecodedBarcodeElement_SetLocation", (element, None, None))):
            with self.subTest(function=name):
                self.assertRaisesText(TypeError, f"{name} expected 2 arguments, got {len(args)}",
                                      getattr(barcode_module, name), *args)

    def test_extended_results_cannot_be_made(self):
        self.assertRaises(TypeError, barcode.CExtendedBarcodeResult)


if __name__ == "__main__":
    unittest.main()
