"""The contours unit: contours and their tree entries read back as set, as
independent copies; what the SDK's count and arrays may be; lists that
change while they are read; and the exact texts of what it refuses."""

import unittest

import _veltrane_runtime_test as probe
from unit_support import IDENTITY, UnitCase, Unmakeable, core, core_module, gc, joined, live, new_core_unit, registered

CONTOURS = "veltrane::basic_structures::CContour const *"
VECTORS = "veltrane::basic_structures::CVector4 const *"
PROTOTYPE = ("veltrane::intermediate_results::CContoursUnit::SetContours(int,veltrane::basic_structures::CContour "
             "const *,veltrane::basic_structures::CVector4 const *")
SET_OVERLOADS = ("Wrong number or type of arguments for overloaded function 'CContoursUnit_SetContours'.\n"
                 "  Possible C/C++ prototypes are:\n"
                 f"    {PROTOTYPE},double const [9])\n"
                 f"    {PROTOTYPE})\n")


def contour(*points):
    made = core.CContour()
    made.set_points([core.CPoint(x, y) for x, y in points])
    return made


def points(made):
    return [(p.x, p.y) for p in made.get_points()]


TRIANGLE = ((0, 0), (4, 0), (0, 3))
SQUARE = ((10, 10), (20, 10), (20, 20), (10, 20))


class Emptying:
    """A list item whose proxy lookup empties the list that holds it."""

    def __init__(self, holder, value):
        self.holder, self.value = holder, value

    @property
    def this(self):
        self.holder.clear()
        return self.value.this


class ContoursTests(UnitCase):
    def test_contours_read_back_as_set(self):
        unit = new_core_unit("CContoursUnit")
        self.assertEqual(unit.get_contours(), (core.EC_OK, [], []))
        given = [contour(*TRIANGLE), contour(*SQUARE)]
        entries = [core.CVector4(1, -1, -1, -1), core.CVector4(-1, 0, -1, -1)]
        self.assertEqual(unit.set_contours(given, entries), core.EC_OK)
        code, contours, vectors = unit.get_contours()
        self.assertEqual(code, core.EC_OK)
        self.assertEqual([points(c) for c in contours], [list(TRIANGLE), list(SQUARE)])
        self.assertEqual([v.value for v in vectors], [[1, -1, -1, -1], [-1, 0, -1, -1]])
        self.assertTrue(all(type(c) is core.CContour and c.this.own() for c in contours))
        self.assertTrue(all(type(v) is core.CVector4 and v.this.own() for v in vectors))
        contours[0].set_points([core.CPoint(7, 7)])  # copies: the unit keeps its own
        vectors[0][0] = 5
        del given, entries
        gc.collect()
        _, again, entries_again = unit.get_contours()
        self.assertEqual((points(again[0]), entries_again[0].value), (list(TRIANGLE), [1, -1, -1, -1]))
        del unit
        gc.collect()
        self.assertEqual(points(contours[1]), list(SQUARE))

    def test_the_matrix_moves_the_points(self):
        unit = new_core_unit("CContoursUnit")
        unit.set_contours([contour(*TRIANGLE)], [core.CVector4(-1, -1, -1, -1)], [1, 0, 5, 0, 1, 6, 0, 0, 1])
        self.assertEqual(points(unit.get_contours()[1][0]), [(5, 6), (9, 6), (5, 9)])

    def test_the_count_comes_from_the_lists(self):
        unit = new_core_unit("CContoursUnit")
        for count in (0, 1, 99, "not read"):
            with self.subTest(count=count):
                core_module.CContoursUnit_SetContours(unit, count, [contour(*TRIANGLE), contour(*SQUARE)],
                                                      [core.CVector4(), core.CVector4()], IDENTITY)
                self.assertEqual(len(unit.get_contours()[1]), 2)
        core_module.CContoursUnit_SetContours(unit, 5, [], [], IDENTITY)
        self.assertEqual(unit.get_contours(), (core.EC_OK, [], []))

    def test_what_the_sdk_reports(self):
        # A positive count without arrays, or a count below zero, reads as no contours.
        for count, arrays, found in ((3, False, 0), (-2, True, 0), (0, True, 0), (1, True, 1)):
            with self.subTest(count=count, arrays=arrays):
                unit = probe.odd_contours_unit(count, arrays)
                code, contours, vectors = unit.get_contours()
                self.assertEqual((code, len(contours), len(vectors)), (core.EC_OK, found, found))

    def test_refused_arguments(self):
        unit, shape, entry = new_core_unit("CContoursUnit"), contour(*TRIANGLE), core.CVector4()
        set_ = core_module.CContoursUnit_SetContours
        cases = [
            (RuntimeError, CONTOURS, 3, (unit, 1, [shape, None], [entry, entry], IDENTITY)),
            (RuntimeError, CONTOURS, 3, (unit, 1, (shape,), [entry], IDENTITY)),
            (RuntimeError, CONTOURS, 3, (unit, 1, [entry], [entry], IDENTITY)),
            (RuntimeError, VECTORS, 4, (unit, 1, [shape], ["0, 0, 0, 0"], IDENTITY)),
            (RuntimeError, VECTORS, 4, (unit, 1, [shape, shape], [entry], IDENTITY)),  # one entry per contour
            (RuntimeError, "double const [9]", 5, (unit, 1, [shape], [entry], IDENTITY[:8])),
            (TypeError, "veltrane::intermediate_results::CContoursUnit *", 1, (shape, 1, [shape], [entry], IDENTITY)),
        ]
        for exc, text, number, args in cases:
            with self.subTest(number=number, args=args[1:]):
                self.assertRaisesText(exc, f"in method 'CContoursUnit_SetContours', argument {number} of type '{text}'",
                                      set_, *args)
        self.assertRaisesText(TypeError, SET_OVERLOADS, set_, unit, 1, [shape], [entry])
        self.assertRaisesText(TypeError, joined("CContoursUnit_SetContours expected at most 5 arguments, got 6",
                                                SET_OVERLOADS), set_, unit, 1, [shape], [entry], IDENTITY, 0)
        self.assertRaisesText(TypeError, "CContoursUnit_GetContours expected 1 arguments, got 2",
                              core_module.CContoursUnit_GetContours, unit, unit)
        self.assertEqual(unit.get_contours(), (core.EC_OK, [], []))

    def test_a_list_that_changes_while_it_is_read(self):
        unit = new_core_unit("CContoursUnit")
        for number, make in ((3, lambda l: [contour(*SQUARE), Emptying(l, contour(*TRIANGLE)), contour(*SQUARE)]),
                             (4, lambda l: [core.CVector4(), Emptying(l, core.CVector4())])):
            with self.subTest(argument=number):
                changing = []
                changing.extend(make(changing))
                lists = [[contour(*SQUARE)] * 2, [core.CVector4()] * 2]
                lists[number - 3] = changing
                self.assertRaisesText(RuntimeError, f"in method 'CContoursUnit_SetContours', argument {number} of type "
                                      f"'{(CONTOURS, VECTORS)[number - 3]}'", unit.set_contours, *lists)
                self.assertEqual(changing, [])
        self.assertEqual(unit.get_contours()[1], [])

    def test_copies_that_cannot_be_wrapped_are_freed(self):
        unit = new_core_unit("CContoursUnit")
        unit.set_contours([contour(*TRIANGLE), contour(*SQUARE)], [core.CVector4(), core.CVector4()])
        gc.collect()
        before = (live("CContour"), live("CVector4"))  # the unit's own among them
        for register, cls in ((core_module.CContour_register, core.CContour),
                              (core_module.CVector4_register, core.CVector4)):  # the contours made first
            with self.subTest(cls.__name__):
                with registered(register, Unmakeable, cls):
                    self.assertRaises(MemoryError, unit.get_contours)
                self.assertEqual((live("CContour"), live("CVector4")), before)


if __name__ == "__main__":
    unittest.main()
