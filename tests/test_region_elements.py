"""Region elements of the core module: the element base, predetected and
auxiliary regions and their factories, against the stand-in's real
elements: locations in and out, the image and the element an element refers
to, clones and references, and the wrappers' error texts."""

import ctypes
import gc
import unittest

from probe_support import rt
from value_support import CountedCase, TESTING, live, own, quadrilateral, xy
from veltrane import _VeltraneCore as core_module
from veltrane import core

TESTING.veltrane_new_predetected_region.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p,
                                                    ctypes.c_int, ctypes.c_char_p]
TESTING.veltrane_new_predetected_region.restype = ctypes.c_void_p

COUNTED = ["CRegionObjectElement", "CPredetectedRegionElement", "CAuxiliaryRegionElement", "CImageData",
           "CQuadrilateral"]
PREDETECTED = "veltrane::intermediate_results::CPredetectedRegionElement"
AUXILIARY = "veltrane::intermediate_results::CAuxiliaryRegionElement"
BASE = "veltrane::intermediate_results::CRegionObjectElement"
QUAD_REF = "veltrane::basic_structures::CQuadrilateral const &"
PIXELS = bytes(range(48))


def predetected(image=None, reference=None, mode=b"mode", label=7, label_name=b"label"):
    """A predetected region that holds a copy of `image` and a reference on
    `reference`, owned by the returned object."""
    address = TESTING.veltrane_new_predetected_region(int(image.this) if image else None,
                                                      int(reference.this) if reference else None,
                                                      mode, label, label_name)
    return rt.wrap("_p_veltrane__intermediate_results__CPredetectedRegionElement", address, 1)


def as_auxiliary(view):
    """Another view of what a base-class view points at, typed as the
    auxiliary element it is."""
    return rt.wrap("_p_veltrane__intermediate_results__CAuxiliaryRegionElement", int(view.this), 0)


def native_corners(element):
    location = element.get_location()
    return [xy(p) for p in core_module.CQuadrilateral_points_get(location)]


class Case(CountedCase):
    COUNTED = COUNTED


class FactoryTests(Case):
    def test_factories_hand_over_bare_owning_proxies(self):
        for name, text in (("CImageProcessingModule_CreatePredetectedRegionElement", PREDETECTED),
                           ("CImageProcessingModule_CreateAuxiliaryRegionElement", AUXILIARY)):
            with self.subTest(function=name):
                self.assertElementFactory(core_module, name, text)

    def test_new_elements(self):
        region = core.CPredetectedRegionElement()
        self.assertEqual(live("CPredetectedRegionElement"), self.start["CPredetectedRegionElement"] + 1)
        self.assertEqual(region.get_element_type(), core.ROET_PREDETECTED_REGION)
        self.assertEqual((region.get_mode_name(), region.get_label_id(), region.get_label_name()), (None, 0, None))
        auxiliary = core.CImageProcessingModule.create_auxiliary_region_element()
        self.assertIs(type(auxiliary), core.CAuxiliaryRegionElement)
        self.assertEqual(auxiliary.get_element_type(), core.ROET_AUXILIARY_REGION)
        self.assertEqual((auxiliary.get_name(), auxiliary.get_confidence()), (None, 0))
        for element in (region, auxiliary):
            self.assertEqual(native_corners(element), [(0, 0)] * 4)
            self.assertIsNone(element.get_referenced_element())
            self.assertIsNone(element.get_image_data())


class LocationTests(Case):
    def test_location_is_a_new_copy_each_time(self):
        element = core.CAuxiliaryRegionElement()
        element.set_location(quadrilateral((1, 2), (3, 4), (5, 6), (7, 8)))
        first, second = element.get_location(), element.get_location()
        self.assertIsInstance(first, core.CQuadrilateral)
        self.assertTrue(own(first))
        self.assertNotEqual(int(first.this), int(second.this))
        first.points[0].x = 100
        core_module.CQuadrilateral_points_set(first, [core.CPoint(9, 9)] * 4)
        self.assertEqual(native_corners(element), [(1, 2), (3, 4), (5, 6), (7, 8)])

    def test_set_location_takes_the_point_list(self):
        for make, name in ((core.CPredetectedRegionElement, "CPredetectedRegionElement_SetLocation"),
                           (core.CAuxiliaryRegionElement, "CAuxiliaryRegionElement_SetLocation")):
            set_location = getattr(core_module, name)
            with self.subTest(function=name, point_list=4):
                element, quad = make(), quadrilateral((1, 1), (2, 2), (3, 3), (4, 4))
                quad._point_list = [core.CPoint(10, 0), core.CPoint(20, 0), core.CPoint(20, 5), core.CPoint(10, 5)]
                self.assertEqual(set_location(element, quad), 0)
                expected = [(10, 0), (20, 0), (20, 5), (10, 5)]
                self.assertEqual(native_corners(element), expected)
                self.assertEqual([xy(p) for p in core_module.CQuadrilateral_points_get(quad)], expected)
            with self.subTest(function=name, point_list=3):
                element, quad = make(), quadrilateral((1, 1), (2, 2), (3, 3), (4, 4))
                quad._point_list = [core.CPoint(10, 0)] * 3
                self.assertEqual(set_location(element, quad), 0)
                self.assertEqual(native_corners(element), [(1, 1), (2, 2), (3, 3), (4, 4)])
            with self.subTest(function=name, quadrilateral="bare proxy"):
                element, quad = make(), quadrilateral((5, 1), (6, 2), (7, 3), (8, 4))
                self.assertEqual(set_location(element, quad.this), 0)
                self.assertEqual(native_corners(element), [(5, 1), (6, 2), (7, 3), (8, 4)])

    def test_set_location_refuses_what_is_no_quadrilateral(self):
        for make, name in ((core.CPredetectedRegionElement, "CPredetectedRegionElement_SetLocation"),
                           (core.CAuxiliaryRegionElement, "CAuxiliaryRegionElement_SetLocation")):
            element, set_location = make(), getattr(core_module, name)
            text = f"in method '{name}', argument 2 of type '{QUAD_REF}'"
            cases = [(ValueError, "invalid null reference " + text, None),
                     (TypeError, text, core.CPoint(1, 2)), (TypeError, text, 5), (TypeError, text, element)]
            for exc, message, value in cases:
                with self.subTest(function=name, value=repr(value)):
                    self.assertRaisesText(exc, message, set_location, element, value)
            self.assertRaisesText(TypeError, f"{name} expected 2 arguments, got 3", set_location, element,
                                  core.CQuadrilateral(), 0)


class AuxiliaryTests(Case):
    def test_name(self):
        element = core.CAuxiliaryRegionElement()
        for value, expected in (("zone", "zone"), ("Zoné €", "Zoné €"), ("", ""), (None, None),
                                (rt.char_proxy(b"raw\0"), "raw")):
            with self.subTest(value=repr(value)):
                element.set_name(value)
                self.assertEqual(element.get_name(), expected)
        element.set_name("kept")
        text = "in method 'CAuxiliaryRegionElement_SetName', argument 2 of type 'char const *'"
        for bad in (5, b"bytes"):
            with self.subTest(bad=bad):
                self.assertRaisesText(TypeError, text, element.set_name, bad)
        self.assertEqual(element.get_name(), "kept")

    def test_confidence(self):
        element = core.CAuxiliaryRegionElement()
        element.set_confidence(-2**31)
        self.assertEqual(element.get_confidence(), -2**31)
        element.set_confidence(True)
        self.assertEqual(element.get_confidence(), 1)
        text = "in method 'CAuxiliaryRegionElement_SetConfidence', argument 2 of type 'int'"
        for exc, bad in ((OverflowError, 2**40), (OverflowError, 2**31), (TypeError, 1.0), (TypeError, "1")):
            with self.subTest(bad=bad):
                self.assertRaisesText(exc, text, element.set_confidence, bad)
        self.assertEqual(element.get_confidence(), 1)


class CloneAndRetainTests(Case):
    def test_clone_is_a_base_class_view_with_its_own_values(self):
        element = core.CAuxiliaryRegionElement()
        element.set_name("original")
        element.set_confidence(40)
        element.set_location(quadrilateral((1, 0), (2, 0), (2, 1), (1, 1)))
        clone = core_module.CRegionObjectElement_Clone(element)
        self.assertIs(type(clone), core.CRegionObjectElement)
        self.assertFalse(own(clone))
        self.assertRegex(repr(clone.this), rf"'{BASE} \*'")
        self.assertEqual(live("CAuxiliaryRegionElement"), self.start["CAuxiliaryRegionElement"] + 2)
        element.set_name("changed")
        element.set_location(core.CQuadrilateral())
        self.assertRaises(TypeError, core_module.CAuxiliaryRegionElement_GetName, clone)
        self.assertEqual(as_auxiliary(clone).get_name(), "original")
        self.assertEqual(as_auxiliary(clone).get_confidence(), 40)
        self.assertEqual(native_corners(clone), [(1, 0), (2, 0), (2, 1), (1, 1)])
        self.assertEqual(clone.get_element_type(), core.ROET_AUXILIARY_REGION)
        core_module.CRegionObjectElement_Release(clone)  # tearDown checks the counts

    def test_the_package_owns_its_clones(self):
        element = core.CPredetectedRegionElement()
        clone = element.clone()
        self.assertTrue(own(clone))
        del element
        gc.collect()
        self.assertEqual(clone.get_element_type(), core.ROET_PREDETECTED_REGION)

    def test_retain_is_a_view_that_release_balances(self):
        element = core.CAuxiliaryRegionElement()
        view = core_module.CRegionObjectElement_Retain(element)
        self.assertIs(type(view), core.CRegionObjectElement)
        self.assertFalse(own(view))
        self.assertEqual(int(view.this), int(element.this))
        del element
        gc.collect()
        self.assertEqual(live("CAuxiliaryRegionElement"), self.start["CAuxiliaryRegionElement"] + 1)
        self.assertEqual(view.get_element_type(), core.ROET_AUXILIARY_REGION)
        self.assertIsNone(core_module.CRegionObjectElement_Release(view))


class SourceTests(Case):
    def test_referenced_element_is_a_base_class_view(self):
        referenced = core.CAuxiliaryRegionElement()
        referenced.set_name("outer")
        element = predetected(reference=referenced)
        self.assertIs(type(element), core.CPredetectedRegionElement)
        self.assertEqual((element.get_mode_name(), element.get_label_id(), element.get_label_name()),
                         ("mode", 7, "label"))
        del referenced
        gc.collect()
        view = element.get_referenced_element()
        self.assertIs(type(view), core.CRegionObjectElement)
        self.assertFalse(own(view))
        self.assertEqual(view.get_element_type(), core.ROET_AUXILIARY_REGION)
        self.assertEqual(as_auxiliary(view).get_name(), "outer")
        del element
        gc.collect()
        self.assertEqual(live("CAuxiliaryRegionElement"), self.start["CAuxiliaryRegionElement"] + 1,
                         "the view keeps its element, which keeps the one it refers to")
        self.assertEqual(as_auxiliary(view).get_name(), "outer")
        self.assertIsNone(predetected().get_referenced_element())

    def test_image_is_a_cached_read_only_copy(self):
        source = core.CImageData(PIXELS, 4, 4, 12, core.IPF_RGB_888)
        element = predetected(image=source)
        image = element.get_image_data()
        self.assertIs(element.get_image_data(), image)
        self.assertIs(element._image_data, image)
        self.assertIs(core_module.CRegionObjectElement_GetImageData(element), image)
        self.assertNotEqual(int(image.this), int(source.this))
        self.assertEqual((image.get_bytes(), image.get_width(), image.get_height(), image.get_stride(),
                          image.get_image_pixel_format()), (PIXELS, 4, 4, 12, core.IPF_RGB_888))
        self.assertRaisesText(RuntimeError, "This ImageData instance is read-only and cannot be modified.",
                              image.set_image_tag, None)
        del source, element
        gc.collect()
        self.assertEqual(image.get_bytes(), PIXELS, "the view keeps its element")


ELEMENT_FUNCTIONS = [  # (function, further arguments, class, const)
    ("CRegionObjectElement_GetLocation", (), BASE, True),
    ("CRegionObjectElement_GetReferencedElement", (), BASE, True),
    ("CRegionObjectElement_GetElementType", (), BASE, True),
    ("CRegionObjectElement_GetImageData", (), BASE, True),
    ("CRegionObjectElement_Clone", (), BASE, True),
    ("CRegionObjectElement_Retain", (), BASE, False),
    ("CRegionObjectElement_Release", (), BASE, False),
    ("CPredetectedRegionElement_GetModeName", (), PREDETECTED, True),
    ("CPredetectedRegionElement_SetLocation", (None,), PREDETECTED, False),
    ("CPredetectedRegionElement_GetLabelId", (), PREDETECTED, True),
    ("CPredetectedRegionElement_GetLabelName", (), PREDETECTED, True),
    ("CAuxiliaryRegionElement_GetName", (), AUXILIARY, True),
    ("CAuxiliaryRegionElement_SetName", ("x",), AUXILIARY, False),
    ("CAuxiliaryRegionElement_SetLocation", (None,), AUXILIARY, False),
    ("CAuxiliaryRegionElement_GetConfidence", (), AUXILIARY, True),
    ("CAuxiliaryRegionElement_SetConfidence", (1,), AUXILIARY, False),
]


class TextTests(Case):
    def test_argument_1_texts(self):
        others = {BASE: core.CPoint(), PREDETECTED: core.CAuxiliaryRegionElement(),
                  AUXILIARY: core.CPredetectedRegionElement()}
        for name, rest, cls, const in ELEMENT_FUNCTIONS:
            text = f"in method '{name}', argument 1 of type '{cls}{' const' if const else ''} *'"
            for bad in (None, others[cls], 5):
                with self.subTest(function=name, argument=type(bad).__name__):
                    self.assertRaisesText(TypeError, text, getattr(core_module, name), bad, *rest)

    def test_base_functions_take_every_element(self):
        for element, kind in ((core.CPredetectedRegionElement(), core.ROET_PREDETECTED_REGION),
                              (core.CAuxiliaryRegionElement(), core.ROET_AUXILIARY_REGION)):
            with self.subTest(kind=kind):
                self.assertEqual(core_module.CRegionObjectElement_GetElementType(element), kind)
                self.assertEqual(core_module.CRegionObjectElement_GetElementType(element.this), kind)

    def test_element_constants(self):
        names = ["PREDETECTED_REGION", "LOCALIZED_BARCODE", "DECODED_BARCODE", "LOCALIZED_TEXT_LINE",
                 "RECOGNIZED_TEXT_LINE", "DETECTED_QUAD", "DESKEWED_IMAGE", "SOURCE_IMAGE", "TARGET_ROI",
                 "ENHANCED_IMAGE", "AUXILIARY_REGION"]
        self.assertEqual([getattr(core, "ROET_" + name) for name in names], list(range(11)))


if __name__ == "__main__":
    unittest.main()
