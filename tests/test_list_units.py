"""The units that hold a list of elements: predetected regions (retained
elements), line segments and short lines (copies); their dispatchers that
take only the form with the matrix, and the exact texts of what they
refuse."""

import unittest

from unit_support import IDENTITY, UnitCase, Unmakeable, core, gc, joined, live, new_core_unit, registered
from veltrane import _VeltraneCore as core_module

IR = "veltrane::intermediate_results::"
SEGMENT_REF = "veltrane::basic_structures::CLineSegment const &"
REGION_PTR = IR + "CPredetectedRegionElement const *"
DOUBLE_2X = [2, 0, 0, 0, 2, 0, 0, 0, 1]

# Each segment list: its class and the name of its element, as the module
# functions spell them.
SEGMENT_UNITS = (("CLineSegmentsUnit", "LineSegment", "LineSegments"),
                 ("CShortLinesUnit", "ShortLine", "ShortLines"))


def overloads(unit, function, before, element):
    prototype = f"{IR}{unit}::{function}"
    return (f"Wrong number or type of arguments for overloaded function '{unit}_{function}'.\n"
            "  Possible C/C++ prototypes are:\n"
            f"    {prototype}({before}{element},double const [9])\n"
            f"    {prototype}({before}{element})\n")


def segment(x1, y1, x2, y2):
    return core.CLineSegment(core.CPoint(x1, y1), core.CPoint(x2, y2), 0)


def ends(line):
    start, end = line.get_start_point(), line.get_end_point()
    return (start.x, start.y, end.x, end.y)


def region(*corners):
    element = core.CPredetectedRegionElement()
    quad = core.CQuadrilateral()
    quad.points = [core.CPoint(x, y) for x, y in corners]
    element.set_location(quad)
    return element


def corners(element):
    return [(p.x, p.y) for p in element.get_location().points]


class SegmentUnitTests(UnitCase):
    def test_segments_in_and_out(self):
        for name, element, plural in SEGMENT_UNITS:
            with self.subTest(name):
                unit = new_core_unit(name)
                f = {kind: getattr(core_module, f"{name}_{kind}{element}") for kind in ("Add", "Set", "Get", "Remove")}
                self.assertEqual(f["Add"](unit, segment(1, 2, 3, 4), IDENTITY), core.EC_OK)
                self.assertEqual(f["Add"](unit, segment(1, 2, 3, 4), DOUBLE_2X), core.EC_OK)  # mapped by the matrix
                self.assertEqual(getattr(core_module, f"{name}_GetCount")(unit), 2)
                self.assertEqual([ends(f["Get"](unit, i)) for i in (0, 1)], [(1, 2, 3, 4), (2, 4, 6, 8)])
                self.assertIsNone(f["Get"](unit, 2))
                self.assertEqual(f["Set"](unit, 0, segment(5, 5, 9, 9), IDENTITY), core.EC_OK)
                self.assertEqual(f["Set"](unit, 7, segment(5, 5, 9, 9), IDENTITY), core.EC_INDEX_INVALID)
                self.assertEqual(f["Remove"](unit, 1), core.EC_OK)
                self.assertEqual(f["Remove"](unit, 1), core.EC_INDEX_INVALID)
                self.assertEqual([ends(f["Get"](unit, 0))], [(5, 5, 9, 9)])
                getattr(core_module, f"{name}_RemoveAll{plural}")(unit)
                self.assertEqual(getattr(core_module, f"{name}_GetCount")(unit), 0)

    def test_a_segment_handed_out_is_a_copy(self):
        unit = new_core_unit("CLineSegmentsUnit")
        given = segment(1, 1, 2, 2)
        unit.add_line_segment(given)
        given.get_start_point().x = 50  # the unit kept its own copy
        copy = unit.get_line_segment(0)
        self.assertIs(type(copy), core.CLineSegment)
        self.assertTrue(copy.this.own())
        copy.get_end_point().y = 70
        self.assertEqual(ends(unit.get_line_segment(0)), (1, 1, 2, 2))
        del unit
        gc.collect()
        self.assertEqual(ends(copy), (1, 1, 2, 70))

    def test_refused_arguments(self):
        unit = new_core_unit("CShortLinesUnit")
        line = segment(0, 0, 1, 1)
        add, set_ = core_module.CShortLinesUnit_AddShortLine, core_module.CShortLinesUnit_SetShortLine
        unit_text = IR + "CShortLinesUnit *"
        cases = [
            (ValueError, f"invalid null reference in method 'CShortLinesUnit_AddShortLine', argument 2 of type "
                         f"'{SEGMENT_REF}'", add, (unit, None, IDENTITY)),
            (TypeError, f"in method 'CShortLinesUnit_AddShortLine', argument 2 of type '{SEGMENT_REF}'", add,
             (unit, core.CPoint(), IDENTITY)),
            (TypeError, f"in method 'CShortLinesUnit_AddShortLine', argument 1 of type '{unit_text}'", add,
             (new_core_unit("CLineSegmentsUnit"), line, IDENTITY)),
            (RuntimeError, "in method 'CShortLinesUnit_AddShortLine', argument 3 of type 'double const [9]'", add,
             (unit, line, IDENTITY[:8])),
            (RuntimeError, "in method 'CShortLinesUnit_SetShortLine', argument 4 of type 'double const [9]'", set_,
             (unit, 0, line, IDENTITY[:8])),
            (TypeError, "in method 'CShortLinesUnit_SetShortLine', argument 2 of type 'int'", set_,
             (unit, "0", line, IDENTITY)),
            (ValueError, f"invalid null reference in method 'CShortLinesUnit_SetShortLine', argument 3 of type "
                         f"'{SEGMENT_REF}'", set_, (unit, 0, None, IDENTITY)),
            (OverflowError, "in method 'CShortLinesUnit_RemoveShortLine', argument 2 of type 'int'",
             core_module.CShortLinesUnit_RemoveShortLine, (unit, 2 ** 31)),
            (TypeError, f"in method 'CShortLinesUnit_RemoveAllShortLines', argument 1 of type '{unit_text}'",
             core_module.CShortLinesUnit_RemoveAllShortLines, (None,)),
            (TypeError, f"in method 'CShortLinesUnit_GetShortLine', argument 1 of type "
                        f"'{IR}CShortLinesUnit const *'", core_module.CShortLinesUnit_GetShortLine, (line, 0)),
        ]
        for exc, text, function, args in cases:
            with self.subTest(text):
                self.assertRaisesText(exc, text, function, *args)
        self.assertEqual(unit.get_count(), 0)


class DispatcherTests(UnitCase):
    def test_only_the_full_count_reaches_the_worker(self):
        unit = new_core_unit("CLineSegmentsUnit")
        regions = new_core_unit("CPredetectedRegionsUnit")
        element, line = core.CPredetectedRegionElement(), segment(0, 0, 1, 1)
        add_region = overloads("CPredetectedRegionsUnit", "AddPredetectedRegion", "", REGION_PTR)
        set_region = overloads("CPredetectedRegionsUnit", "SetPredetectedRegion", "int,", REGION_PTR)
        add_line = overloads("CLineSegmentsUnit", "AddLineSegment", "", SEGMENT_REF)
        set_short = overloads("CShortLinesUnit", "SetShortLine", "int,", SEGMENT_REF)
        cases = [
            # strict: every other count is the count error with the overloads appended
            ("CPredetectedRegionsUnit_AddPredetectedRegion", (regions, element),
             joined("CPredetectedRegionsUnit_AddPredetectedRegion expected 3 arguments, got 2", add_region)),
            ("CPredetectedRegionsUnit_AddPredetectedRegion", (regions, element, IDENTITY, 1),
             joined("CPredetectedRegionsUnit_AddPredetectedRegion expected 3 arguments, got 4", add_region)),
            ("CPredetectedRegionsUnit_SetPredetectedRegion", (regions, 0, element),
             joined("CPredetectedRegionsUnit_SetPredetectedRegion expected 4 arguments, got 3", set_region)),
            # loose: fewer give the overloads alone, more the count error with them
            ("CLineSegmentsUnit_AddLineSegment", (unit, line), add_line),
            ("CLineSegmentsUnit_AddLineSegment", (), add_line),
            ("CLineSegmentsUnit_AddLineSegment", (unit, line, IDENTITY, 1),
             joined("CLineSegmentsUnit_AddLineSegment expected at most 3 arguments, got 4", add_line)),
            ("CShortLinesUnit_SetShortLine", (unit, 0, line, IDENTITY, 1),
             joined("CShortLinesUnit_SetShortLine expected at most 4 arguments, got 5", set_short)),
            ("CShortLinesUnit_SetShortLine", (unit, 0, line), set_short),
        ]
        for name, args, text in cases:
            with self.subTest(name, count=len(args)):
                self.assertRaisesText(TypeError, text, getattr(core_module, name), *args)
        self.assertEqual((unit.get_count(), regions.get_count()), (0, 0))


class PredetectedRegionTests(UnitCase):
    def test_regions_in_and_out(self):
        unit = new_core_unit("CPredetectedRegionsUnit")
        given = region((0, 0), (10, 0), (10, 10), (0, 10))
        self.assertEqual(unit.add_predetected_region(given, DOUBLE_2X), core.EC_OK)
        self.assertTrue(given.this.own())  # the caller's still
        self.assertEqual(unit.add_predetected_region(None), core.EC_NULL_POINTER)
        self.assertEqual(unit.set_predetected_region(3, given), core.EC_INDEX_INVALID)
        kept = unit.get_predetected_region(0)
        self.assertIs(type(kept), core.CPredetectedRegionElement)
        self.assertTrue(kept.this.own())
        self.assertEqual(corners(kept), [(0, 0), (20, 0), (20, 20), (0, 20)])
        self.assertIsNone(unit.get_predetected_region(1))
        elements = live("CRegionObjectElement")
        del unit
        gc.collect()
        self.assertEqual(live("CRegionObjectElement"), elements)  # retained: it outlives its unit
        self.assertEqual(corners(kept), [(0, 0), (20, 0), (20, 20), (0, 20)])

    def test_refused_elements(self):
        unit = new_core_unit("CPredetectedRegionsUnit")
        unit_text = IR + "CPredetectedRegionsUnit *"
        for name, args, number, text in (
                ("AddPredetectedRegion", (unit, core.CAuxiliaryRegionElement(), IDENTITY), 2, REGION_PTR),
                ("AddPredetectedRegion", (unit, segment(0, 0, 1, 1), IDENTITY), 2, REGION_PTR),
                ("SetPredetectedRegion", (unit, 0, 5, IDENTITY), 3, REGION_PTR),
                ("SetPredetectedRegion", (new_core_unit("CShortLinesUnit"), 0, None, IDENTITY), 1, unit_text)):
            with self.subTest(name, number=number):
                self.assertRaisesText(TypeError, f"in method 'CPredetectedRegionsUnit_{name}', argument {number} of "
                                      f"type '{text}'", getattr(core_module, f"CPredetectedRegionsUnit_{name}"),
                                      *args)

    def test_an_element_that_cannot_be_wrapped_keeps_no_reference(self):
        unit = new_core_unit("CPredetectedRegionsUnit")
        unit.add_predetected_region(region((0, 0), (1, 0), (1, 1), (0, 1)))
        with registered(core_module.CPredetectedRegionElement_register, Unmakeable, core.CPredetectedRegionElement):
            self.assertRaises(MemoryError, unit.get_predetected_region, 0)
        self.assertEqual(corners(unit.get_predetected_region(0)), [(0, 0), (1, 0), (1, 1), (0, 1)])
        # tearDown: the unit's element dies with the unit


if __name__ == "__main__":
    unittest.main()
