"""Text zones and the text-zones unit: the three ways to make a zone, its
location and indexes read back as set, zones in and out of the unit, and
the exact texts of what they refuse."""

import unittest

from unit_support import IDENTITY, UnitCase, Unmakeable, core, core_module, gc, joined, live, new_core_unit, registered
from value_support import quadrilateral

IR = "veltrane::intermediate_results::"
QUAD_REF = "veltrane::basic_structures::CQuadrilateral const &"
ZONE_REF = IR + "CTextZone const &"
NEW_ZONE = ("Wrong number or type of arguments for overloaded function 'new_CTextZone'.\n"
            "  Possible C/C++ prototypes are:\n"
            f"    {IR}CTextZone::CTextZone()\n"
            f"    {IR}CTextZone::CTextZone({QUAD_REF})\n"
            f"    {IR}CTextZone::CTextZone({QUAD_REF},int const [])\n")


def zone_overloads(function, before):
    prototype = f"{IR}CTextZonesUnit::{function}"
    return (f"Wrong number or type of arguments for overloaded function 'CTextZonesUnit_{function}'.\n"
            "  Possible C/C++ prototypes are:\n"
            f"    {prototype}({before}{ZONE_REF},double const [9])\n"
            f"    {prototype}({before}{ZONE_REF})\n")


SQUARE = ((1, 2), (11, 2), (11, 12), (1, 12))


def corners(quad):
    return [(core_module.CPoint_Getx(p), core_module.CPoint_Gety(p)) for p in core_module.CQuadrilateral_points_get(quad)]


class TextZoneTests(UnitCase):
    def test_the_three_forms(self):
        empty = core.CTextZone()
        self.assertEqual((corners(empty.get_location()), empty.get_char_contours_indices()), ([(0, 0)] * 4, []))
        placed = core.CTextZone(quadrilateral(*SQUARE))
        self.assertEqual((corners(placed.get_location()), placed.get_char_contours_indices()), (list(SQUARE), []))
        indexed = core.CTextZone(quadrilateral(*SQUARE), [1, 2, 3])
        self.assertEqual((corners(indexed.get_location()), indexed.get_char_contours_indices()),
                         (list(SQUARE), [1, 2, 3]))
        self.assertEqual(live("CTextZone"), self.start["CTextZone"] + 3)
        self.assertTrue(indexed.this.own())

    def test_the_point_list_is_used_and_written_back(self):
        for make in (lambda quad: core.CTextZone(quad), lambda quad: core.CTextZone(quad, [4]),
                     lambda quad: _set_location(core.CTextZone(), quad)):
            with self.subTest():
                quad = quadrilateral((0, 0), (1, 0), (1, 1), (0, 1))
                quad._point_list = [core.CPoint(x, y) for x, y in SQUARE]  # not yet in the native corners
                zone = make(quad)
                self.assertEqual(corners(zone.get_location()), list(SQUARE))
                self.assertEqual(corners(quad), list(SQUARE))

    def test_values_read_back_as_set(self):
        zone = core.CTextZone()
        zone.set_location(quadrilateral(*SQUARE))
        zone.set_char_contours_indices([7, -1, 2 ** 31 - 1])
        self.assertEqual(zone.get_char_contours_indices(), [7, -1, 2 ** 31 - 1])
        zone.set_char_contours_indices([])
        self.assertEqual(zone.get_char_contours_indices(), [])
        location = zone.get_location()
        location.points = [core.CPoint(9, 9)] * 4  # a copy: the zone keeps its own
        self.assertEqual(corners(zone.get_location()), list(SQUARE))

    def test_refused_arguments(self):
        quad, zone = quadrilateral(*SQUARE), core.CTextZone()
        cases = [
            (ValueError, f"invalid null reference in method 'new_CTextZone', argument 1 of type '{QUAD_REF}'",
             core_module.new_CTextZone, (None, [1])),
            (RuntimeError, "in method 'new_CTextZone', argument 2 of type 'int const []'", core_module.new_CTextZone,
             (quad, (1, 2))),
            (RuntimeError, "in method 'new_CTextZone', argument 2 of type 'int const []'", core_module.new_CTextZone,
             (quad, [1, "2"])),
            (TypeError, f"in method 'new_CTextZone', argument 1 of type '{QUAD_REF}'", core_module.new_CTextZone,
             (zone, None)),
            (TypeError, joined("new_CTextZone expected 2 arguments, got 1", NEW_ZONE), core_module.new_CTextZone,
             (quad,)),
            (TypeError, joined("new_CTextZone expected 2 arguments, got 3", NEW_ZONE), core_module.new_CTextZone,
             (quad, None, None)),
            (ValueError, f"invalid null reference in method 'CTextZone_SetLocation', argument 2 of type '{QUAD_REF}'",
             core_module.CTextZone_SetLocation, (zone, None)),
            (TypeError, "in method 'CTextZone_SetCharContoursIndices', argument 2 of type 'int const []'",
             core_module.CTextZone_SetCharContoursIndices, (zone, [1, "2"])),
            (TypeError, "in method 'CTextZone_SetCharContoursIndices', argument 2 of type 'int const []'",
             core_module.CTextZone_SetCharContoursIndices, (zone, (1,))),
            (TypeError, "CTextZone_GetCharContoursIndices expected 1 arguments, got 2",
             core_module.CTextZone_GetCharContoursIndices, (zone, zone)),
            (TypeError, f"in method 'CTextZone_GetLocation', argument 1 of type '{IR}CTextZone const *'",
             core_module.CTextZone_GetLocation, (quad,)),
        ]
        for exc, text, function, args in cases:
            with self.subTest(text):
                self.assertRaisesText(exc, text, function, *args)
        self.assertEqual(zone.get_char_contours_indices(), [])
        self.assertIsNone(core_module.delete_CTextZone(None))


def _set_location(zone, quad):
    zone.set_location(quad)
    return zone


class TextZonesUnitTests(UnitCase):
    def test_zones_in_and_out(self):
        unit = new_core_unit("CTextZonesUnit")
        given = core.CTextZone(quadrilateral(*SQUARE), [3, 4])
        self.assertEqual(unit.add_text_zone(given), core.EC_OK)
        self.assertEqual(unit.add_text_zone(given, [2, 0, 0, 0, 2, 0, 0, 0, 1]), core.EC_OK)
        self.assertTrue(given.this.own())
        self.assertEqual(unit.get_count(), 2)
        code, first = unit.get_text_zone(0)
        self.assertEqual((code, corners(first.get_location()), first.get_char_contours_indices()),
                         (core.EC_OK, list(SQUARE), [3, 4]))
        self.assertEqual(corners(unit.get_text_zone(1)[1].get_location()), [(2 * x, 2 * y) for x, y in SQUARE])
        code, missing = unit.get_text_zone(5)  # a new empty zone whatever the SDK says
        self.assertEqual(code, core.EC_INDEX_INVALID)
        self.assertIs(type(missing), core.CTextZone)
        self.assertTrue(missing.this.own())
        self.assertEqual((corners(missing.get_location()), missing.get_char_contours_indices()), ([(0, 0)] * 4, []))
        self.assertEqual(unit.set_text_zone(1, core.CTextZone()), core.EC_OK)
        self.assertEqual(unit.get_text_zone(1)[1].get_char_contours_indices(), [])
        self.assertEqual(unit.remove_text_zone(0), core.EC_OK)
        self.assertEqual(unit.get_count(), 1)
        unit.remove_all_text_zones()
        self.assertEqual(unit.get_count(), 0)
        first.set_char_contours_indices([9])  # zones handed out are independent
        del unit
        gc.collect()
        self.assertEqual(first.get_char_contours_indices(), [9])

    def test_refused_arguments(self):
        unit, zone = new_core_unit("CTextZonesUnit"), core.CTextZone()
        add, set_ = core_module.CTextZonesUnit_AddTextZone, core_module.CTextZonesUnit_SetTextZone
        cases = [
            (TypeError, zone_overloads("SetTextZone", "int,"), set_, (unit, 0, zone)),
            (TypeError, joined("CTextZonesUnit_SetTextZone expected at most 4 arguments, got 5",
                               zone_overloads("SetTextZone", "int,")), set_, (unit, 0, zone, IDENTITY, 0)),
            (TypeError, joined("CTextZonesUnit_AddTextZone expected 3 arguments, got 2",
                               zone_overloads("AddTextZone", "")), add, (unit, zone)),
            (ValueError, f"invalid null reference in method 'CTextZonesUnit_AddTextZone', argument 2 of type "
                         f"'{ZONE_REF}'", add, (unit, None, IDENTITY)),
            (TypeError, f"in method 'CTextZonesUnit_AddTextZone', argument 2 of type '{ZONE_REF}'", add,
             (unit, quadrilateral(*SQUARE), IDENTITY)),
            (RuntimeError, "in method 'CTextZonesUnit_AddTextZone', argument 3 of type 'double const [9]'", add,
             (unit, zone, IDENTITY + [1])),
            (RuntimeError, "in method 'CTextZonesUnit_SetTextZone', argument 4 of type 'double const [9]'", set_,
             (unit, 0, zone, "identity")),
            (TypeError, "in method 'CTextZonesUnit_GetTextZone', argument 2 of type 'int'",
             core_module.CTextZonesUnit_GetTextZone, (unit, None)),
            (TypeError, f"in method 'CTextZonesUnit_GetCount', argument 1 of type '{IR}CTextZonesUnit const *'",
             core_module.CTextZonesUnit_GetCount, (zone,)),
        ]
        for exc, text, function, args in cases:
            with self.subTest(text):
                self.assertRaisesText(exc, text, function, *args)
        self.assertEqual(unit.get_count(), 0)

    def test_a_zone_that_cannot_be_wrapped_is_freed(self):
        unit = new_core_unit("CTextZonesUnit")
        unit.add_text_zone(core.CTextZone(quadrilateral(*SQUARE), [1]))
        gc.collect()
        before = live("CTextZone")  # the unit's own
        with registered(core_module.CTextZone_register, Unmakeable, core.CTextZone):
            self.assertRaises(MemoryError, unit.get_text_zone, 0)
        self.assertEqual(live("CTextZone"), before)


if __name__ == "__main__":
    unittest.main()
