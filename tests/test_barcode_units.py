"""Candidate zones, deformation-resisted barcodes and the six barcode units
of the barcode module: their constructors and list operations with the
exact texts of refused arguments, who owns the images and elements they hand
out, what a failed wrap leaves behind, and the units a real capture hands
to a receiver, against the capture's own result."""

import ctypes
import gc
import unittest

from probe_support import rt
from unit_support import (FIXTURE_INFO, IDENTITY, TESTING, Unmakeable, capture_with, new_unit as new_empty_unit,
                          record_of, registered)
from value_support import CountedCase, arg_text, joined, live, own, quadrilateral as quad, xy
from veltrane import _VeltraneCore as core_module
from veltrane import _VeltraneTessilon as barcode_module
from veltrane import barcode, core, router

TESTING.veltrane_new_complemented_barcode_image_unit.argtypes = [ctypes.c_void_p]
TESTING.veltrane_new_complemented_barcode_image_unit.restype = ctypes.c_void_p

SEVERAL = FIXTURE_INFO["several.png"]["symbols"][0]

COUNTED = ["CIntermediateResultUnit", "CRegionObjectElement", "CCandidateBarcodeZone", "CDeformationResistedBarcode",
           "CImageData", "CQuadrilateral", "CCapturedResult"]
NS = "veltrane::vtsl::intermediate_results::"
QUAD_REF = "veltrane::basic_structures::CQuadrilateral const &"
IMAGE_PTR = "veltrane::basic_structures::CImageData const *"
MATRIX = "double const [9]"
SHIFT = [1, 0, 100, 0, 1, 50, 0, 0, 1]  # 100 right, 50 down
EC_NULL_POINTER, EC_INDEX_INVALID = core.EC_NULL_POINTER, core.EC_INDEX_INVALID
READ_ONLY = "This ImageData instance is read-only and cannot be modified."
BARCODE_BITS = (core.IRUT_CANDIDATE_BARCODE_ZONES | core.IRUT_LOCALIZED_BARCODES | core.IRUT_SCALED_BARCODE_IMAGE
                | core.IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE | core.IRUT_COMPLEMENTED_BARCODE_IMAGE
                | core.IRUT_DECODED_BARCODES)

UNIT_CLASSES = {core.IRUT_CANDIDATE_BARCODE_ZONES: barcode.CCandidateBarcodeZonesUnit,
                core.IRUT_LOCALIZED_BARCODES: barcode.CLocalizedBarcodesUnit,
                core.IRUT_SCALED_BARCODE_IMAGE: barcode.CScaledBarcodeImageUnit,
                core.IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE: barcode.CDeformationResistedBarcodeImageUnit,
                core.IRUT_COMPLEMENTED_BARCODE_IMAGE: barcode.CComplementedBarcodeImageUnit,
                core.IRUT_DECODED_BARCODES: barcode.CDecodedBarcodesUnit}


def new_unit(cls, address=None):
    """A new unit of the stand-in's class, as an instance of cls owning it."""
    record = record_of(cls.__name__, "vtsl")
    if address is None:
        return new_empty_unit(next(bit for bit, c in UNIT_CLASSES.items() if c is cls), record)
    return rt.wrap(record, address, 1)


def square(x, y, size):
    return quad((x, y), (x + size, y), (x + size, y + size), (x, y + size))


def corners(location):
    return [xy(p) for p in core_module.CQuadrilateral_points_get(location)]


def shifted(points, dx=100, dy=50):
    return [(x + dx, y + dy) for x, y in points]


def gray_image(width=4, height=3, first=0):
    return core.CImageData(bytes(range(first, first + width * height)), width, height, width, core.IPF_GRAYSCALED)


def localized_at(x, y, formats=barcode.BF_QR_CODE):
    element = barcode.CLocalizedBarcodeElement()
    element.set_location(square(x, y, 10))
    element.set_possible_formats(formats)
    return element


def decoded_at(x, y, text):
    element = barcode.CDecodedBarcodeElement()
    element.set_location(square(x, y, 10))
    element.set_text(text)
    return element


def overloads(function, prototype, before, element):
    return (f"Wrong number or type of arguments for overloaded function '{function}'.\n"
            "  Possible C/C++ prototypes are:\n"
            f"    {NS}{prototype}({before}{element},double const [9])\n"
            f"    {NS}{prototype}({before}{element})\n")


class Case(CountedCase):
    COUNTED = COUNTED


# --- candidate zones -----------------------------------------------------------------------

ZONE_OVERLOADS = ("Wrong number or type of arguments for overloaded function 'new_CCandidateBarcodeZone'.\n"
                  "  Possible C/C++ prototypes are:\n"
                  f"    {NS}CCandidateBarcodeZone::CCandidateBarcodeZone()\n"
                  f"    {NS}CCandidateBarcodeZone::CCandidateBarcodeZone({QUAD_REF},unsigned long long)\n")


class ZoneTests(Case):
    def test_constructor_forms(self):
        listed = square(1, 2, 3)
        listed._point_list = [core.CPoint(9, i) for i in range(4)]
        null_quad = rt.wrap("_p_veltrane__basic_structures__CQuadrilateral", 0, 0)
        cases = [  # (location, formats, corners, formats read back)
            (None, "not read", [(0, 0)] * 4, 0),
            (null_quad, "not read", [(0, 0)] * 4, 0),
            (square(5, 6, 10), barcode.BF_ALL, [(5, 6), (15, 6), (15, 16), (5, 16)], 18446744069414584319),
            (listed, 2**64 - 1, [(9, 0), (9, 1), (9, 2), (9, 3)], 2**64 - 1),
        ]
        for location, formats, expected, read in cases:
            with self.subTest(location=location, formats=formats):
                proxy = barcode_module.new_CCandidateBarcodeZone(location, formats)
                self.assertEqual(type(proxy).__name__, "VeltranePyObject")
                self.assertTrue(own(proxy))
                barcode_module.delete_CCandidateBarcodeZone(proxy)
                zone = barcode.CCandidateBarcodeZone(location, 0 if formats == "not read" else formats)
                self.assertEqual((corners(zone.get_location()), zone.get_possible_formats()), (expected, read))

    def test_constructor_refusals(self):
        f = "new_CCandidateBarcodeZone"
        cases = [
            ((square(0, 0, 1),), TypeError, joined(f"{f} expected 2 arguments, got 1", ZONE_OVERLOADS)),
            ((), TypeError, joined(f"{f} expected 2 arguments, got 0", ZONE_OVERLOADS)),
            ((None, 0, 0), TypeError, joined(f"{f} expected 2 arguments, got 3", ZONE_OVERLOADS)),
            ((square(0, 0, 1), -1), OverflowError, arg_text(f, 2, "unsigned long long")),
            ((square(0, 0, 1), 2**64), OverflowError, arg_text(f, 2, "unsigned long long")),
            ((square(0, 0, 1), 1.0), TypeError, arg_text(f, 2, "unsigned long long")),
            ((core.CPoint(1, 2), 0), TypeError, arg_text(f, 1, QUAD_REF)),
        ]
        for args, exc, text in cases:
            with self.subTest(args=args):
                self.assertRaisesText(exc, text, barcode_module.new_CCandidateBarcodeZone, *args)

    def test_location_and_formats(self):
        zone = barcode.CCandidateBarcodeZone()
        location = square(1, 1, 2)
        location._point_list = [core.CPoint(7, i) for i in range(4)]
        self.assertIsNone(zone.set_location(location))
        copy = zone.get_location()
        self.assertTrue(own(copy))
        copy.points = [core.CPoint(0, 0)] * 4
        self.assertEqual(corners(zone.get_location()), [(7, 0), (7, 1), (7, 2), (7, 3)])
        zone.set_possible_formats(barcode.BF_DOTCODE)
        self.assertEqual(zone.get_possible_formats(), 8589934592)
        f = "CCandidateBarcodeZone_SetLocation"
        for value, exc, text in ((None, ValueError, "invalid null reference " + arg_text(f, 2, QUAD_REF)),
                                 (core.CPoint(1, 1), TypeError, arg_text(f, 2, QUAD_REF))):
            with self.subTest(value=value):
                self.assertRaisesText(exc, text, zone.set_location, value)
        self.assertRaisesText(OverflowError, arg_text("CCandidateBarcodeZone_SetPossibleFormats", 2,
                                                      "unsigned long long"), zone.set_possible_formats, -1)
        self.assertRaisesText(TypeError, arg_text("CCandidateBarcodeZone_GetPossibleFormats", 1,
                                                  NS + "CCandidateBarcodeZone const *"),
                              barcode_module.CCandidateBarcodeZone_GetPossibleFormats, None)
        self.assertIsNone(barcode_module.delete_CCandidateBarcodeZone(None))


# --- deformation-resisted barcodes ------------------------------------------------------------

BARCODE_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'new_CDeformationResistedBarcode'.\n"
    "  Possible C/C++ prototypes are:\n"
    f"    {NS}CDeformationResistedBarcode::CDeformationResistedBarcode()\n"
    f"    {NS}CDeformationResistedBarcode::CDeformationResistedBarcode({IMAGE_PTR},{NS}FreeImageFunc,"
    f"{QUAD_REF},BarcodeFormat)\n")


class DeformationResistedTests(Case):
    def test_constructor_forms(self):
        empty = barcode.CDeformationResistedBarcode()
        self.assertEqual((empty.get_image_data(), corners(empty.get_location()), empty.get_format()),
                         (None, [(0, 0)] * 4, 0))
        built = barcode.CDeformationResistedBarcode(None, square(3, 4, 5), barcode.BF_QR_CODE)
        self.assertEqual((built.get_image_data(), corners(built.get_location()), built.get_format()),
                         (None, [(3, 4), (8, 4), (8, 9), (3, 9)], 67108864))
        built.set_format(barcode.BF_DOTCODE)
        self.assertEqual(built.get_format(), 8589934592)
        self.assertRaisesText(OverflowError, arg_text("CDeformationResistedBarcode_SetFormat", 2, "BarcodeFormat"),
                              built.set_format, -1)

    def test_constructor_refusals(self):
        f = "new_CDeformationResistedBarcode"
        q = square(0, 0, 1)
        null_quad = rt.wrap("_p_veltrane__basic_structures__CQuadrilateral", 0, 0)
        cases = [
            ((q,), TypeError, BARCODE_OVERLOADS),
            ((None, q), TypeError, BARCODE_OVERLOADS),
            ((None, q, 0, 0), TypeError, joined(f"{f} expected at most 3 arguments, got 4", BARCODE_OVERLOADS)),
            # the form takes formats that fit a signed 32-bit int only
            ((None, q, barcode.BF_DOTCODE), TypeError, BARCODE_OVERLOADS),
            ((None, q, barcode.BF_GS1_COMPOSITE), TypeError, BARCODE_OVERLOADS),
            ((None, None, 0), TypeError, BARCODE_OVERLOADS),
            ((None, null_quad, 0), TypeError, BARCODE_OVERLOADS),
            ((core.CPoint(1, 1), q, 0), TypeError, BARCODE_OVERLOADS),
            ((None, core.CPoint(1, 1), 0), TypeError, BARCODE_OVERLOADS),
            ((None, q, 1.0), TypeError, BARCODE_OVERLOADS),
            ((None, q, -1), OverflowError, arg_text(f, 4, "BarcodeFormat")),
        ]
        for args, exc, text in cases:
            with self.subTest(args=args):
                self.assertRaisesText(exc, text, barcode_module.new_CDeformationResistedBarcode, *args)

    def test_the_barcode_keeps_its_own_copy_of_an_image(self):
        image = gray_image()
        image.set_image_tag(core.CFileImageTag("page.tif", 2, 5))
        start = live("CImageData")
        made = barcode.CDeformationResistedBarcode(image, square(0, 0, 4), barcode.BF_AZTEC)
        self.assertEqual(live("CImageData"), start + 1)
        self.assertTrue(own(image), "the image given stays the caller's")
        del image
        gc.collect()
        view = made.get_image_data()
        self.assertEqual((view.get_width(), view.get_height(), view.get_bytes()), (4, 3, bytes(range(12))))
        tag = view.get_image_tag()
        self.assertEqual((type(tag), tag.get_file_path(), tag.get_page_number(), tag.get_total_pages()),
                         (core.CFileImageTag, "page.tif", 2, 5))
        self.assertIs(made.get_image_data(), view)
        self.assertRaisesText(RuntimeError, READ_ONLY, view.set_image_tag, None)
        made.set_image_data(None)
        self.assertIsNone(made.get_image_data())

    def test_replacing_the_image_frees_the_old_copy_once(self):
        made = barcode.CDeformationResistedBarcode()
        first, second = gray_image(first=1), gray_image(5, 2, first=100)
        start = live("CImageData")
        for image, expected in ((first, bytes(range(1, 13))), (second, bytes(range(100, 110))), (first, None)):
            made.set_image_data(image)
            self.assertEqual(live("CImageData"), start + 1, "one copy held, the one before freed")
            if expected is not None:
                self.assertEqual(made.get_image_data().get_bytes(), expected)
        self.assertTrue(own(first) and own(second))
        self.assertEqual(second.get_bytes(), bytes(range(100, 110)))
        del made
        gc.collect()
        self.assertEqual(live("CImageData"), start)
        f = "CDeformationResistedBarcode_SetImageData"
        self.assertRaisesText(TypeError, arg_text(f, 2, IMAGE_PTR), getattr(barcode_module, f),
                              barcode.CDeformationResistedBarcode(), core.CPoint(0, 0))

    def test_a_barcode_outlives_its_image_and_its_unit(self):
        unit = new_unit(barcode.CDeformationResistedBarcodeImageUnit)
        image = gray_image(first=7)
        given = barcode.CDeformationResistedBarcode(image, square(10, 20, 5), barcode.BF_PDF417)
        self.assertEqual(unit.set_deformation_resisted_barcode(given, SHIFT), core.EC_OK)
        del given, image
        gc.collect()
        taken = unit.get_deformation_resisted_barcode()
        again = unit.get_deformation_resisted_barcode()
        self.assertIs(type(taken), barcode.CDeformationResistedBarcode)
        self.assertTrue(own(taken))
        self.assertNotEqual(int(taken.get_image_data().this), int(again.get_image_data().this))
        del unit, again
        gc.collect()
        self.assertEqual(live("CDeformationResistedBarcode"), self.start["CDeformationResistedBarcode"] + 1)
        self.assertEqual((taken.get_image_data().get_bytes(), corners(taken.get_location()), taken.get_format()),
                         (bytes(range(7, 19)), shifted([(10, 20), (15, 20), (15, 25), (10, 25)]),
                          barcode.BF_PDF417))

    def test_unit_refusals(self):
        unit = new_unit(barcode.CDeformationResistedBarcodeImageUnit)
        f = "CDeformationResistedBarcodeImageUnit_SetDeformationResistedBarcode"
        text = (f"Wrong number or type of arguments for overloaded function '{f}'.\n"
                "  Possible C/C++ prototypes are:\n"
                f"    {NS}CDeformationResistedBarcodeImageUnit::SetDeformationResistedBarcode("
                f"{NS}CDeformationResistedBarcode const &,double const [9])\n"
                f"    {NS}CDeformationResistedBarcodeImageUnit::SetDeformationResistedBarcode("
                f"{NS}CDeformationResistedBarcode const &)\n")
        reference = NS + "CDeformationResistedBarcode const &"
        made = barcode.CDeformationResistedBarcode()
        cases = [
            ((unit, made), TypeError, joined(f"{f} expected 3 arguments, got 2", text)),
            ((unit, made, IDENTITY, 1), TypeError, joined(f"{f} expected 3 arguments, got 4", text)),
            ((unit, None, IDENTITY), ValueError, "invalid null reference " + arg_text(f, 2, reference)),
            ((unit, square(0, 0, 1), IDENTITY), TypeError, arg_text(f, 2, reference)),
            ((unit, made, IDENTITY[:8]), RuntimeError, arg_text(f, 3, MATRIX)),
            ((made, made, IDENTITY), TypeError, arg_text(f, 1, NS + "CDeformationResistedBarcodeImageUnit *")),
        ]
        for args, exc, message in cases:
            with self.subTest(args=args):
                self.assertRaisesText(exc, message, getattr(barcode_module, f), *args)
        get = "CDeformationResistedBarcodeImageUnit_GetDeformationResistedBarcode"
        self.assertRaisesText(TypeError, arg_text(get, 1, NS + "CDeformationResistedBarcodeImageUnit const *"),
                              getattr(barcode_module, get), made)

    def test_register_functions_take_one_class(self):
        for name in ("CCandidateBarcodeZone", "CDeformationResistedBarcode", "CCandidateBarcodeZonesUnit",
                     "CLocalizedBarcodesUnit", "CScaledBarcodeImageUnit", "CDeformationResistedBarcodeImageUnit",
                     "CComplementedBarcodeImageUnit", "CDecodedBarcodesUnit"):
            with self.subTest(name=name):
                self.assertRaisesText(TypeError, "veltraneregister expected 1 arguments, got 2",
                                      getattr(barcode_module, name + "_register"), (int, str))


# --- list units ---------------------------------------------------------------------------

def zone_at(x, y):
    return barcode.CCandidateBarcodeZone(square(x, y, 10), barcode.BF_QR_CODE)


def zone_location(unit, index):
    code, zone = unit.get_candidate_barcode_zone(index)
    return code, corners(zone.get_location())


def element_location(get):
    def location(unit, index):
        element = get(unit, index)
        return (0, corners(element.get_location())) if element is not None else (EC_INDEX_INVALID, None)
    return location


# Per list unit: the class, its element maker, a reader of element index
# (code, corners), and the names of its elements.
LISTS = [
    (barcode.CCandidateBarcodeZonesUnit, zone_at, zone_location, "CandidateBarcodeZone", "candidate_barcode_zone"),
    (barcode.CLocalizedBarcodesUnit, localized_at,
     element_location(barcode.CLocalizedBarcodesUnit.get_localized_barcode), "LocalizedBarcode", "localized_barcode"),
]


class ListUnitTests(Case):
    def test_add_set_get_and_remove(self):
        first = [(0, 0), (10, 0), (10, 10), (0, 10)]
        for cls, make, location, name, snake in LISTS:
            with self.subTest(unit=cls.__name__):
                unit = new_unit(cls)
                add = getattr(barcode_module, f"{cls.__name__}_Add{name}")
                set_ = getattr(barcode_module, f"{cls.__name__}_Set{name}")
                remove, remove_all = getattr(unit, f"remove_{snake}"), getattr(unit, f"remove_all_{snake}s")
                self.assertEqual(unit.get_count(), 0)
                self.assertEqual(add(unit, make(0, 0), IDENTITY), core.EC_OK)
                self.assertEqual(add(unit, make(1, 1), SHIFT), core.EC_OK)
                self.assertEqual(unit.get_count(), 2)
                self.assertEqual(location(unit, 0), (0, first))
                self.assertEqual(location(unit, 1), (0, shifted([(1, 1), (11, 1), (11, 11), (1, 11)])))
                self.assertEqual(set_(unit, 0, make(5, 5), SHIFT), core.EC_OK)
                self.assertEqual(location(unit, 0), (0, shifted([(5, 5), (15, 5), (15, 15), (5, 15)])))
                for index in (2, -1, 2**31 - 1):
                    self.assertEqual(set_(unit, index, make(0, 0), IDENTITY), EC_INDEX_INVALID)
                    self.assertEqual(remove(index), EC_INDEX_INVALID)
                    self.assertEqual(location(unit, index)[0], EC_INDEX_INVALID)
                self.assertEqual(unit.get_count(), 2)
                self.assertEqual(remove(0), core.EC_OK)
                self.assertEqual(location(unit, 0), (0, shifted([(1, 1), (11, 1), (11, 11), (1, 11)])))
                self.assertIsNone(remove_all())
                self.assertEqual(unit.get_count(), 0)

    def test_a_zone_out_of_range_is_a_default_zone(self):
        unit = new_unit(barcode.CCandidateBarcodeZonesUnit)
        for index in (0, -5):
            code, zone = unit.get_candidate_barcode_zone(index)
            self.assertEqual((code, corners(zone.get_location()), zone.get_possible_formats()),
                             (EC_INDEX_INVALID, [(0, 0)] * 4, 0))
            self.assertIs(type(zone), barcode.CCandidateBarcodeZone)
            self.assertTrue(own(zone))

    def test_elements_are_kept_as_copies_and_handed_out_with_a_reference(self):
        unit = new_unit(barcode.CLocalizedBarcodesUnit)
        given = localized_at(3, 4, barcode.BF_AZTEC)
        unit.add_localized_barcode(given)
        self.assertTrue(own(given), "the element given stays the caller's")
        given.set_possible_formats(barcode.BF_CODE_128)
        taken = unit.get_localized_barcode(0)
        self.assertIs(type(taken), barcode.CLocalizedBarcodeElement)
        self.assertTrue(own(taken))
        self.assertEqual(taken.get_possible_formats(), barcode.BF_AZTEC)
        self.assertIsNone(unit.get_localized_barcode(1))
        del unit
        gc.collect()
        self.assertEqual(corners(taken.get_location()), [(3, 4), (13, 4), (13, 14), (3, 14)])

    def test_decoded_barcodes_are_set_by_location(self):
        unit = new_unit(barcode.CDecodedBarcodesUnit)
        self.assertEqual(unit.set_decoded_barcode(decoded_at(0, 0, "first")), core.EC_OK)
        self.assertEqual(unit.set_decoded_barcode(decoded_at(0, 0, "second"), SHIFT), core.EC_OK)
        self.assertEqual(unit.set_decoded_barcode(decoded_at(0, 0, "replaced")), core.EC_OK)
        self.assertEqual(unit.set_decoded_barcode(None), EC_NULL_POINTER)
        texts = [(unit.get_decoded_barcode(i).get_text(), corners(unit.get_decoded_barcode(i).get_location()))
                 for i in range(unit.get_count())]
        self.assertEqual(texts, [("replaced", [(0, 0), (10, 0), (10, 10), (0, 10)]),
                                 ("second", shifted([(0, 0), (10, 0), (10, 10), (0, 10)]))])
        self.assertIsNone(unit.get_decoded_barcode(2))
        unit.remove_all_decoded_barcodes()
        self.assertEqual(unit.get_count(), 0)

    def test_refused_arguments(self):
        zones, localized = new_unit(barcode.CCandidateBarcodeZonesUnit), new_unit(barcode.CLocalizedBarcodesUnit)
        decoded = new_unit(barcode.CDecodedBarcodesUnit)
        zone, element = zone_at(0, 0), localized_at(0, 0)
        zone_ref, localized_ptr = NS + "CCandidateBarcodeZone const &", NS + "CLocalizedBarcodeElement const *"
        decoded_ptr = NS + "CDecodedBarcodeElement const *"
        add_zone, set_zone = "CCandidateBarcodeZonesUnit_AddCandidateBarcodeZone", \
            "CCandidateBarcodeZonesUnit_SetCandidateBarcodeZone"
        add_loc, set_loc = "CLocalizedBarcodesUnit_AddLocalizedBarcode", "CLocalizedBarcodesUnit_SetLocalizedBarcode"
        set_dec = "CDecodedBarcodesUnit_SetDecodedBarcode"
        add_zone_text = overloads(add_zone, "CCandidateBarcodeZonesUnit::AddCandidateBarcodeZone", "", zone_ref)
        set_zone_text = overloads(set_zone, "CCandidateBarcodeZonesUnit::SetCandidateBarcodeZone", "int,", zone_ref)
        add_loc_text = overloads(add_loc, "CLocalizedBarcodesUnit::AddLocalizedBarcode", "", localized_ptr)
        set_loc_text = overloads(set_loc, "CLocalizedBarcodesUnit::SetLocalizedBarcode", "int,", localized_ptr)
        set_dec_text = overloads(set_dec, "CDecodedBarcodesUnit::SetDecodedBarcode", "", decoded_ptr)
        unit_text = lambda cls, const="": NS + cls + const + " *"  # noqa: E731
        cases = [
            # strict dispatchers: any other count is the count error joined with the prototypes
            (add_zone, (zones, zone), TypeError, joined(f"{add_zone} expected 3 arguments, got 2", add_zone_text)),
            (set_zone, (zones, 0, zone, IDENTITY, 1), TypeError,
             joined(f"{set_zone} expected 4 arguments, got 5", set_zone_text)),
            (add_loc, (localized,), TypeError, joined(f"{add_loc} expected 3 arguments, got 1", add_loc_text)),
            (set_dec, (decoded, element), TypeError, joined(f"{set_dec} expected 3 arguments, got 2", set_dec_text)),
            # the loose one: fewer arguments give the prototypes alone
            (set_loc, (localized, 0, element), TypeError, set_loc_text),
            (set_loc, (localized, 0), TypeError, set_loc_text),
            (set_loc, (localized, 0, element, IDENTITY, 1), TypeError,
             joined(f"{set_loc} expected at most 4 arguments, got 5", set_loc_text)),
            # zones are references, elements pointers
            (add_zone, (zones, None, IDENTITY), ValueError,
             "invalid null reference " + arg_text(add_zone, 2, zone_ref)),
            (set_zone, (zones, 0, None, IDENTITY), ValueError,
             "invalid null reference " + arg_text(set_zone, 3, zone_ref)),
            (add_zone, (zones, element, IDENTITY), TypeError, arg_text(add_zone, 2, zone_ref)),
            (add_loc, (localized, zone, IDENTITY), TypeError, arg_text(add_loc, 2, localized_ptr)),
            (set_loc, (localized, 0, decoded_at(0, 0, "x"), IDENTITY), TypeError, arg_text(set_loc, 3, localized_ptr)),
            (set_dec, (decoded, element, IDENTITY), TypeError, arg_text(set_dec, 2, decoded_ptr)),
            # the matrix comes last, with its own position
            (add_zone, (zones, zone, IDENTITY[:8]), RuntimeError, arg_text(add_zone, 3, MATRIX)),
            (set_zone, (zones, 0, zone, IDENTITY[:8]), RuntimeError, arg_text(set_zone, 4, MATRIX)),
            (set_loc, (localized, 0, element, tuple(IDENTITY)), RuntimeError, arg_text(set_loc, 4, MATRIX)),
            (set_dec, (decoded, None, IDENTITY[:8]), RuntimeError, arg_text(set_dec, 3, MATRIX)),
            (add_loc, (localized, None, IDENTITY + [1]), RuntimeError, arg_text(add_loc, 3, MATRIX)),
            # indexes are 32-bit ints
            (set_zone, (zones, 2**31, zone, IDENTITY), OverflowError, arg_text(set_zone, 2, "int")),
            (set_loc, (localized, "0", element, IDENTITY), TypeError, arg_text(set_loc, 2, "int")),
            ("CLocalizedBarcodesUnit_RemoveLocalizedBarcode", (localized, 1.0), TypeError,
             arg_text("CLocalizedBarcodesUnit_RemoveLocalizedBarcode", 2, "int")),
            ("CDecodedBarcodesUnit_GetDecodedBarcode", (decoded, 2**31), OverflowError,
             arg_text("CDecodedBarcodesUnit_GetDecodedBarcode", 2, "int")),
            # the unit itself
            (add_zone, (localized, zone, IDENTITY), TypeError,
             arg_text(add_zone, 1, unit_text("CCandidateBarcodeZonesUnit"))),
            ("CCandidateBarcodeZonesUnit_GetCandidateBarcodeZone", (decoded, 0), TypeError,
             arg_text("CCandidateBarcodeZonesUnit_GetCandidateBarcodeZone", 1,
                      unit_text("CCandidateBarcodeZonesUnit", " const"))),
            ("CLocalizedBarcodesUnit_GetCount", None, TypeError,
             arg_text("CLocalizedBarcodesUnit_GetCount", 1, unit_text("CLocalizedBarcodesUnit", " const"))),
            ("CDecodedBarcodesUnit_RemoveAllDecodedBarcodes", zones, TypeError,
             arg_text("CDecodedBarcodesUnit_RemoveAllDecodedBarcodes", 1, unit_text("CDecodedBarcodesUnit"))),
        ]
        for function, args, exc, text in cases:
            with self.subTest(function=function, args=args):
                call_args = args if isinstance(args, tuple) else (args,)
                self.assertRaisesText(exc, text, getattr(barcode_module, function), *call_args)
        self.assertEqual((zones.get_count(), localized.get_count(), decoded.get_count()), (0, 0, 0))
        # None is a null element, which the SDK refuses with its code
        self.assertEqual(localized.add_localized_barcode(None), EC_NULL_POINTER)
        self.assertEqual(localized.set_localized_barcode(0, None), EC_NULL_POINTER)


# --- image units ------------------------------------------------------------------------------

class ImageUnitTests(Case):
    def test_scaled_barcode_image(self):
        unit = new_unit(barcode.CScaledBarcodeImageUnit)
        self.assertIsNone(unit.get_image_data())
        image = gray_image(first=3)
        self.assertEqual(unit.set_image_data(image), core.EC_OK)
        self.assertTrue(own(image))
        del image
        gc.collect()
        view = unit.get_image_data()
        self.assertEqual(view.get_bytes(), bytes(range(3, 15)))
        self.assertIs(unit.get_image_data(), view)
        self.assertRaisesText(RuntimeError, READ_ONLY, view.set_image_tag, None)
        self.assertEqual(unit.set_image_data(None), core.EC_OK)
        self.assertIsNone(unit.get_image_data())
        self.assertRaisesText(TypeError, arg_text("CScaledBarcodeImageUnit_SetImageData", 2, IMAGE_PTR),
                              unit.set_image_data, square(0, 0, 1))

    def test_complemented_barcode_image(self):
        image = gray_image(6, 2, first=20)
        unit = new_unit(barcode.CComplementedBarcodeImageUnit,
                        TESTING.veltrane_new_complemented_barcode_image_unit(int(image.this)))
        del image
        gc.collect()
        self.assertEqual(unit.get_image_data().get_bytes(), bytes(range(20, 32)))
        self.assertIs(unit.get_image_data(), unit.get_image_data())
        self.assertEqual(corners(unit.get_location()), [(0, 0), (6, 0), (6, 2), (0, 2)])
        location = square(1, 1, 2)
        location._point_list = [core.CPoint(i, 9) for i in range(4)]
        self.assertEqual(unit.set_location(location, SHIFT), core.EC_OK)
        self.assertEqual(corners(unit.get_location()), shifted([(0, 9), (1, 9), (2, 9), (3, 9)]))
        self.assertIsNone(new_unit(barcode.CComplementedBarcodeImageUnit).get_image_data())

        f = "CComplementedBarcodeImageUnit_SetLocation"
        text = overloads(f, "CComplementedBarcodeImageUnit::SetLocation", "", QUAD_REF)
        cases = [
            ((unit, location), TypeError, text),
            ((unit, location, IDENTITY, 0), TypeError, joined(f"{f} expected at most 3 arguments, got 4", text)),
            ((unit, None, IDENTITY), ValueError, "invalid null reference " + arg_text(f, 2, QUAD_REF)),
            ((unit, core.CPoint(0, 0), IDENTITY), TypeError, arg_text(f, 2, QUAD_REF)),
            ((unit, location, [1, 2, "3", 4, 5, 6, 7, 8, 9]), RuntimeError, arg_text(f, 3, MATRIX)),
        ]
        for args, exc, message in cases:
            with self.subTest(args=args):
                self.assertRaisesText(exc, message, barcode_module.CComplementedBarcodeImageUnit_SetLocation, *args)


# --- what a failed wrap leaves ---------------------------------------------------------------

class FailedWrapTests(Case):
    """A class whose instances cannot be made: every getter raises, and what
    it made or retained for the object it could not hand out is given back."""

    def test_getters_free_or_give_back_what_they_could_not_hand_out(self):
        localized = new_unit(barcode.CLocalizedBarcodesUnit)
        localized.add_localized_barcode(localized_at(0, 0))
        decoded = new_unit(barcode.CDecodedBarcodesUnit)
        decoded.set_decoded_barcode(decoded_at(0, 0, "x"))
        zones = new_unit(barcode.CCandidateBarcodeZonesUnit)
        resisted = new_unit(barcode.CDeformationResistedBarcodeImageUnit)
        resisted.set_deformation_resisted_barcode(
            barcode.CDeformationResistedBarcode(gray_image(), square(0, 0, 1), barcode.BF_QR_CODE))
        made, complemented = barcode.CDeformationResistedBarcode(), new_unit(barcode.CComplementedBarcodeImageUnit)
        cases = [  # (module, class to break, the getter)
            (barcode_module, barcode.CLocalizedBarcodeElement, lambda: localized.get_localized_barcode(0)),
            (barcode_module, barcode.CDecodedBarcodeElement, lambda: decoded.get_decoded_barcode(0)),
            (barcode_module, barcode.CCandidateBarcodeZone, lambda: zones.get_candidate_barcode_zone(0)),
            (barcode_module, barcode.CDeformationResistedBarcode, resisted.get_deformation_resisted_barcode),
            (core_module, core.CQuadrilateral, made.get_location),
            (core_module, core.CQuadrilateral, complemented.get_location),
        ]
        for module, cls, getter in cases:
            with self.subTest(cls=cls.__name__, getter=getter):
                gc.collect()
                before = {name: live(name) for name in COUNTED}
                failing = type("Failing", (Unmakeable,), {"__destroy__": cls.__destroy__})
                with registered(getattr(module, cls.__name__ + "_register"), failing, cls):
                    self.assertRaisesText(MemoryError, "no instance", getter)
                gc.collect()
                self.assertEqual({name: live(name) for name in COUNTED}, before)
                self.assertIs(type(getter()), tuple if cls is barcode.CCandidateBarcodeZone else cls)
        del localized, decoded
        gc.collect()
        self.assertEqual(live("CRegionObjectElement"), self.start["CRegionObjectElement"],
                         "no reference was taken for an element that was not handed out")


# --- a capture ------------------------------------------------------------------------------

# The receiver's method for each barcode unit class.
METHODS = {barcode.CCandidateBarcodeZonesUnit: "on_candidate_barcode_zones_unit_received",
           barcode.CLocalizedBarcodesUnit: "on_localized_barcodes_received",
           barcode.CScaledBarcodeImageUnit: "on_scaled_barcode_image_unit_received",
           barcode.CDeformationResistedBarcodeImageUnit: "on_deformation_resisted_barcode_image_unit_received",
           barcode.CComplementedBarcodeImageUnit: "on_complemented_barcode_image_unit_received",
           barcode.CDecodedBarcodesUnit: "on_decoded_barcodes_received"}


class Receiver(router.CIntermediateResultReceiver):
    """Keeps every barcode unit it is given, with the method that got it and
    the section it came from."""

    def __init__(self):
        super().__init__()
        self.units = []

    def of(self, cls):
        return [unit for _, unit, _ in self.units if type(unit) is cls]


def _keeper(method):
    def receive(self, unit, info):
        self.units.append((method, unit, info.section_type))
    return receive


for _method in METHODS.values():
    setattr(Receiver, _method, _keeper(_method))


def capture(receiver, name="several.png"):
    """Captures a fixture with the default template and the receiver; the
    router's result."""
    return capture_with(router.COrvellaRouter(), receiver, name, "")


def centre(points):
    return sum(x for x, _ in points) / 4, sum(y for _, y in points) / 4


def bounds(points):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return min(xs), min(ys), max(xs), max(ys)


def mapped(points, matrix):
    """Points of a unit's image mapped by its nine-number matrix."""
    out = []
    for x, y in points:
        w = matrix[6] * x + matrix[7] * y + matrix[8]
        out.append((round((matrix[0] * x + matrix[1] * y + matrix[2]) / w),
                    round((matrix[3] * x + matrix[4] * y + matrix[5]) / w)))
    return out


class CaptureTests(Case):
    @classmethod
    def setUpClass(cls):
        gc.collect()
        cls.before = {name: live(name) for name in COUNTED}
        cls.receiver = Receiver()
        cls.receiver.get_observation_parameters().set_observed_result_unit_types(BARCODE_BITS)
        cls.result = capture(cls.receiver)
        cls.items = [(i.get_text(), i.get_format(), corners(i.get_location()), i.get_confidence())
                     for i in cls.result.get_decoded_barcodes_result().get_items()]

    @classmethod
    def tearDownClass(cls):
        del cls.receiver, cls.result
        gc.collect()
        after = {name: live(name) for name in COUNTED}
        if after != cls.before:
            raise AssertionError(f"the capture's objects are not all freed: {cls.before} became {after}")

    # The units of setUpClass live across the tests: the counts are checked
    # once they are gone.
    def setUp(self):
        self.start = {}

    def tearDown(self):
        pass

    def test_the_capture_reads_the_fixture(self):
        self.assertEqual(self.result.get_error_code(), core.EC_OK)
        self.assertEqual(sorted(t for t, _, _, _ in self.items), sorted(s["text"] for s in SEVERAL))

    def test_each_unit_comes_to_its_method_as_its_own_class(self):
        for method, unit, section in self.receiver.units:
            with self.subTest(method=method):
                cls = UNIT_CLASSES[unit.get_type()]
                self.assertIs(type(unit), cls)
                self.assertTrue(own(unit))
                self.assertEqual(method, METHODS[cls])
                localizing = cls in (barcode.CCandidateBarcodeZonesUnit, barcode.CLocalizedBarcodesUnit)
                self.assertEqual(section, core.ST_BARCODE_LOCALIZATION if localizing else core.ST_BARCODE_DECODING)
                self.assertEqual(unit.get_original_image_hash_id(), self.result.get_original_image_hash_id())
        counts = {cls: len(self.receiver.of(cls)) for cls in UNIT_CLASSES.values()}
        self.assertEqual(counts, {barcode.CCandidateBarcodeZonesUnit: 1, barcode.CLocalizedBarcodesUnit: 1,
                                  barcode.CScaledBarcodeImageUnit: 1,
                                  barcode.CDeformationResistedBarcodeImageUnit: len(SEVERAL),
                                  barcode.CComplementedBarcodeImageUnit: 1, barcode.CDecodedBarcodesUnit: 1})

    def test_the_candidate_zones_cover_the_symbols(self):
        (unit,) = self.receiver.of(barcode.CCandidateBarcodeZonesUnit)
        zones = [unit.get_candidate_barcode_zone(i)[1] for i in range(unit.get_count())]
        for text, format, location, _ in self.items:
            with self.subTest(text=text):
                x, y = centre(location)
                holding = [z for z in zones if z.get_possible_formats() & format and
                           z.get_location().contains(core.CPoint(int(x), int(y)))]
                self.assertEqual(len(holding), 1)

    def test_the_localized_and_decoded_barcodes_agree_with_the_result(self):
        (localized,) = self.receiver.of(barcode.CLocalizedBarcodesUnit)
        (decoded,) = self.receiver.of(barcode.CDecodedBarcodesUnit)
        elements = [decoded.get_decoded_barcode(i) for i in range(decoded.get_count())]
        self.assertEqual([(e.get_text(), e.get_format(), corners(e.get_location()), e.get_confidence())
                          for e in elements], self.items)
        places = [localized.get_localized_barcode(i) for i in range(localized.get_count())]
        self.assertEqual([corners(p.get_location()) for p in places], [location for _, _, location, _ in self.items])
        for place, element in zip(places, elements):
            with self.subTest(text=element.get_text()):
                self.assertTrue(place.get_possible_formats() & element.get_format())
                referenced = element.get_referenced_element()
                self.assertEqual(referenced.get_element_type(), core.ROET_LOCALIZED_BARCODE)
                self.assertEqual(corners(referenced.get_location()), corners(element.get_location()))

    def test_the_deformation_resisted_barcodes_are_cut_out_of_the_image(self):
        barcodes = [u.get_deformation_resisted_barcode() for u in
                    self.receiver.of(barcode.CDeformationResistedBarcodeImageUnit)]
        drawn = {s["text"]: (s["width"], s["height"]) for s in SEVERAL}
        for made, (text, format, location, _) in zip(barcodes, self.items):
            with self.subTest(text=text):
                self.assertEqual((made.get_format(), corners(made.get_location())), (format, location))
                image = made.get_image_data()
                left, top, right, bottom = bounds(location)
                self.assertEqual((image.get_width(), image.get_height()), (right - left, bottom - top))
                width, height = drawn[text]
                self.assertLessEqual(abs(image.get_width() - width) + abs(image.get_height() - height), 2,
                                     "the symbol's size")
                pixels = image.get_bytes()
                self.assertLess(min(pixels), 64)
                self.assertGreater(max(pixels), 192)

    def test_the_scaled_and_complemented_images_read_again(self):
        (scaled,) = self.receiver.of(barcode.CScaledBarcodeImageUnit)
        (complemented,) = self.receiver.of(barcode.CComplementedBarcodeImageUnit)
        smallest = min(self.result.get_decoded_barcodes_result().get_items(), key=lambda i: i.get_module_size())
        first_matrix = next(t for t, f, _, _ in self.items if not f & (barcode.BF_ONED | barcode.BF_GS1_DATABAR))
        capturer = router.COrvellaRouter()
        for unit, text in ((scaled, smallest.get_text()), (complemented, first_matrix)):
            with self.subTest(unit=type(unit).__name__):
                again = capturer.capture(unit.get_image_data())
                self.assertEqual([i.get_text() for i in again.get_decoded_barcodes_result().get_items()], [text])
        matrix = scaled.get_transform_matrix(core.TMT_LOCAL_TO_ORIGINAL_IMAGE)
        image = scaled.get_image_data()
        left, top, right, bottom = bounds(mapped([(0, 0), (image.get_width(), image.get_height())], matrix))
        sx, sy, ex, ey = bounds(corners(smallest.get_location()))
        self.assertTrue(left <= sx and top <= sy and right >= ex and bottom >= ey, "it holds the symbol")
        self.assertGreater(matrix[0] ** -1, 1, "scaled up")
        location = corners(complemented.get_location())
        back = mapped(location, complemented.get_transform_matrix(core.TMT_LOCAL_TO_ORIGINAL_IMAGE))
        self.assertEqual(back, next(loc for t, _, loc, _ in self.items if t == first_matrix))

    def test_units_kept_outlive_the_capture_and_are_given_back(self):
        gc.collect()
        start = {name: live(name) for name in COUNTED}
        receiver = Receiver()
        receiver.get_observation_parameters().set_observed_result_unit_types(core.IRUT_DECODED_BARCODES)
        result = capture(receiver)
        self.assertEqual([m for m, _, _ in receiver.units], ["on_decoded_barcodes_received"])
        del result
        gc.collect()
        (unit,) = receiver.of(barcode.CDecodedBarcodesUnit)
        element = unit.get_decoded_barcode(0)
        del unit
        receiver.units.clear()
        gc.collect()
        self.assertEqual(element.get_text(), self.items[0][0])
        del element
        nothing = Receiver()
        nothing.get_observation_parameters().set_observed_result_unit_types(core.IRUT_NULL)
        capture(nothing)
        self.assertEqual(nothing.units, [])
        gc.collect()
        self.assertEqual({name: live(name) for name in COUNTED}, start)


if __name__ == "__main__":
    unittest.main()
