"""Contours and four-integer vectors: the module functions of the core module
and the Python classes CContour and CVector4."""

import unittest

from probe_support import CPoint, core
from value_support import ValueCase, arg_text, contour_free_calls, joined, live, own, xy
from veltrane.core import CContour, CVector4

NS = "veltrane::basic_structures::"
CONTOUR, CONST_CONTOUR, VECTOR = NS + "CContour *", NS + "CContour const *", NS + "CVector4 *"

POINTS_REFUSED = "in method 'CContour_SetPoints', argument 3 of type 'veltrane::basic_structures::CPoint const *'"
NEW_CONTOUR_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'new_CContour'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CContour::CContour()\n"
)
NEW_VECTOR_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'new_CVector4'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CVector4::CVector4()\n"
    "    veltrane::basic_structures::CVector4::CVector4(int,int,int,int)\n"
    "    veltrane::basic_structures::CVector4::CVector4(veltrane::basic_structures::CVector4 const &)\n"
)
VALUE_NULL = "invalid null reference in variable 'value' of type 'int [4]'"


def contour_coords(c):
    return [xy(p) for p in core.CContour_GetPoints(c)]


class ContourTests(ValueCase):
    THREE = [(1, 2), (-3, 4), (5, -6)]

    def with_three(self):
        c = core.new_CContour()
        core.CContour_SetPoints(c, [core.new_CPoint(x, y) for x, y in self.THREE])
        return c

    def test_new(self):
        c = core.new_CContour()
        self.assertEqual(type(c).__name__, "VeltranePyObject")
        self.assertTrue(own(c))
        self.assertEqual((core.CContour_GetPointsCount(c), core.CContour_GetPoints(c)), (0, []))

    def test_set_points(self):
        c = core.new_CContour()
        p, q, r = (core.new_CPoint(x, y) for x, y in self.THREE)
        self.assertIsNone(core.CContour_SetPoints(c, [p, q, r]))
        self.assertEqual(core.CContour_GetPointsCount(c), 3)
        self.assertEqual(contour_coords(c), self.THREE)
        core.CPoint_Set(p, 100, 100)
        self.assertEqual(contour_coords(c), self.THREE)

        self.assertIsNone(core.CContour_SetPoints(c, []))
        self.assertEqual((core.CContour_GetPointsCount(c), core.CContour_GetPoints(c)), (0, []))

    def test_views_write_through(self):
        c = self.with_three()
        views = core.CContour_GetPoints(c)
        self.assertTrue(all(isinstance(v, CPoint) and not own(v) for v in views))
        core.CPoint_Sety(views[1], 40)
        self.assertEqual(contour_coords(c), [(1, 2), (-3, 40), (5, -6)])

    def test_refused_points_change_nothing(self):
        c = self.with_three()
        p = core.new_CPoint(9, 9)
        for name, points in [("tuple", (p, p)), ("None among points", [p, None]),
                             ("a vector", [p, core.new_CVector4()]), ("pairs", [(9, 9)]), ("None", None)]:
            with self.subTest(name):
                before = contour_free_calls()
                self.assertRaisesText(RuntimeError, POINTS_REFUSED, core.CContour_SetPoints, c, points)
                self.assertEqual(contour_coords(c), self.THREE)
                self.assertEqual(contour_free_calls(), before)

    def test_wrong_arguments(self):
        c = core.new_CContour()
        cases = [
            (core.new_CContour, (1,), joined("new_CContour expected 0 arguments, got 1", NEW_CONTOUR_OVERLOADS)),
            (core.new_CContour, (c, c), joined("new_CContour expected 0 arguments, got 2", NEW_CONTOUR_OVERLOADS)),
            (core.CContour_SetPoints, (c,), "CContour_SetPoints expected 2 arguments, got 1"),
            (core.CContour_SetPoints, (None, []), arg_text("CContour_SetPoints", 1, CONTOUR)),
            (core.CContour_SetPoints, (core.new_CVector4(), []), arg_text("CContour_SetPoints", 1, CONTOUR)),
            (core.CContour_GetPointsCount, (None,), arg_text("CContour_GetPointsCount", 1, CONST_CONTOUR)),
            (core.CContour_GetPoints, (core.new_CPoint(),), arg_text("CContour_GetPoints", 1, CONST_CONTOUR)),
            (core.delete_CContour, (core.new_CVector4(),), arg_text("delete_CContour", 1, CONTOUR)),
        ]
        for function, args, text in cases:
            with self.subTest(function=function.__name__, args=args):
                self.assertRaisesText(TypeError, text, function, *args)

    def test_free_function_once_per_array(self):
        p = core.new_CPoint(1, 1)
        start_contours, start = live("CContour"), contour_free_calls()
        c = core.new_CContour()
        core.CContour_SetPoints(c, [p, p])
        self.assertEqual(contour_free_calls(), start)
        core.CContour_SetPoints(c, [])  # the first array goes
        self.assertEqual(contour_free_calls(), start + 1)
        core.CContour_SetPoints(c, [p])  # so does the empty one
        self.assertEqual(contour_free_calls(), start + 2)
        core.delete_CContour(c)
        self.assertEqual(contour_free_calls(), start + 3)
        self.assertEqual(live("CContour"), start_contours)
        del c
        self.assertEqual(contour_free_calls(), start + 3)

    def test_dropped_proxy_frees_its_points(self):
        def work():
            start = contour_free_calls()
            c = CContour()
            c.set_points([CPoint(1, 2), CPoint(3, 4)])
            self.assertEqual(live("CContour"), before + 1)
            del c
            self.assertEqual(contour_free_calls(), start + 1)
        before = live("CContour")
        self.assertCountsRestored(work, "CContour")

    def test_python_class(self):
        c = CContour()
        c.set_points([CPoint(1, 2), CPoint(3, 4)])
        self.assertEqual(c.get_points_count(), 2)
        c.get_points()[0].x = 10
        self.assertEqual([xy(p) for p in c.get_points()], [(10, 2), (3, 4)])


class Vector4Tests(ValueCase):
    def test_new(self):
        for args in [(1, 2, 3, 4), (-2**31, 2**31 - 1, True, 0)]:
            with self.subTest(args=args):
                v = core.new_CVector4(*args)
                self.assertEqual(type(v).__name__, "VeltranePyObject")
                self.assertTrue(own(v))
                self.assertEqual(core.CVector4_value_get(v), list(args))

    def test_copy_is_independent(self):
        for source in (core.new_CVector4(1, 2, 3, 4), CVector4(1, 2, 3, 4)):
            with self.subTest(source=type(source).__name__):
                copy = core.new_CVector4(source)
                self.assertEqual(core.CVector4_value_get(copy), [1, 2, 3, 4])
                core.CVector4_SetItem(copy, 0, 99)
                core.CVector4_Set(source, 5, 6, 7, 8)
                self.assertEqual(core.CVector4_value_get(copy), [99, 2, 3, 4])

    def test_no_fitting_form(self):
        for args in [(None,), (1, 2), (1, 2, 3, 4.0), (1, 2, 3), (1, 2, 3, 2**31), ("1", 2, 3, 4),
                     (core.new_CPoint(),), (1,)]:
            with self.subTest(args=args):
                self.assertRaisesText(TypeError, NEW_VECTOR_OVERLOADS, core.new_CVector4, *args)
        self.assertRaisesText(TypeError, joined("new_CVector4 expected at most 4 arguments, got 5",
                                                NEW_VECTOR_OVERLOADS),
                              core.new_CVector4, 1, 2, 3, 4, 5)

    def test_value(self):
        v = core.new_CVector4(1, 2, 3, 4)
        self.assertIsNone(core.CVector4_value_set(v, [-5, 6, 2**31 - 1, -2**31]))
        self.assertEqual(core.CVector4_value_get(v), [-5, 6, 2**31 - 1, -2**31])
        self.assertEqual([core.CVector4_GetItem(v, i) for i in range(4)], [-5, 6, 2**31 - 1, -2**31])

    def test_refused_value_changes_nothing(self):
        v = core.new_CVector4(1, 2, 3, 4)
        for values in ([1, 2, 3], [1, 2, 3, "x"], [1, 2, 3, 4, 5], (5, 6, 7, 8), [1, 2, 3, 2**31],
                       [1.0, 2, 3, 4], [], None):
            with self.subTest(values=values):
                self.assertRaisesText(ValueError, VALUE_NULL, core.CVector4_value_set, v, values)
                self.assertEqual(core.CVector4_value_get(v), [1, 2, 3, 4])

    def test_items(self):
        v = core.new_CVector4(1, 2, 3, 4)
        self.assertIsNone(core.CVector4_SetItem(v, 3, 9))
        self.assertEqual(core.CVector4_GetItem(v, 3), 9)
        self.assertIsNone(core.CVector4_SetItem(v, 0, -1))
        self.assertEqual(core.CVector4_value_get(v), [-1, 2, 3, 9])

    def test_set(self):
        v = core.new_CVector4()
        self.assertIsNone(core.CVector4_Set(v, 5, 6, 7, 8))
        self.assertEqual(core.CVector4_value_get(v), [5, 6, 7, 8])

    def test_refused_call_writes_nothing(self):
        v = core.new_CVector4(1, 2, 3, 4)
        cases = [(core.CVector4_GetItem, (v, 4), IndexError, 2), (core.CVector4_GetItem, (v, -1), IndexError, 2),
                 (core.CVector4_GetItem, (v, 2**31), OverflowError, 2),
                 (core.CVector4_GetItem, (v, "0"), TypeError, 2),
                 (core.CVector4_SetItem, (v, 4, 0), IndexError, 2), (core.CVector4_SetItem, (v, -1, 0), IndexError, 2),
                 (core.CVector4_SetItem, (v, 4, "x"), IndexError, 2),
                 (core.CVector4_SetItem, (v, 0.0, 0), TypeError, 2),
                 (core.CVector4_SetItem, (v, 0, 2**31), OverflowError, 3),
                 (core.CVector4_SetItem, (v, 0, None), TypeError, 3)]
        cases += [(core.CVector4_Set, (v, *values), exc, number)
                  for values, exc, number in [(("0", 0, 0, 0), TypeError, 2), ((0, 2**31, 0, 0), OverflowError, 3),
                                              ((0, 0, None, 0), TypeError, 4), ((0, 0, 0, 4.0), TypeError, 5),
                                              ((0, 0, 0, -2**31 - 1), OverflowError, 5)]]
        for function, args, exc, number in cases:
            with self.subTest(function=function.__name__, args=args[1:]):
                self.assertRaisesText(exc, arg_text(function.__name__, number, "int"), function, *args)
                self.assertEqual(core.CVector4_value_get(v), [1, 2, 3, 4])

    def test_wrong_arguments(self):
        v = core.new_CVector4()
        contour = core.new_CContour()
        cases = [
            (core.CVector4_value_get, (None,), arg_text("CVector4_value_get", 1, VECTOR)),
            (core.CVector4_value_set, (contour, [1, 2, 3, 4]), arg_text("CVector4_value_set", 1, VECTOR)),
            (core.CVector4_Set, (None, 1, 2, 3, 4), arg_text("CVector4_Set", 1, VECTOR)),
            (core.CVector4_GetItem, (contour, 0), arg_text("CVector4_GetItem", 1, VECTOR)),
            (core.CVector4_SetItem, (None, 0, 0), arg_text("CVector4_SetItem", 1, VECTOR)),
            (core.delete_CVector4, (contour,), arg_text("delete_CVector4", 1, VECTOR)),
            (core.CVector4_Set, (v, 1, 2, 3), "CVector4_Set expected 5 arguments, got 4"),
            (core.CVector4_GetItem, (v,), "CVector4_GetItem expected 2 arguments, got 1"),
            (core.CVector4_SetItem, (v, 0), "CVector4_SetItem expected 3 arguments, got 2"),
        ]
        for function, args, text in cases:
            with self.subTest(function=function.__name__, args=args):
                self.assertRaisesText(TypeError, text, function, *args)

    def test_python_class(self):
        v = CVector4(5, 6, 7, 8)
        self.assertEqual(list(v), [5, 6, 7, 8])
        a, b, c, d = v
        self.assertEqual((a, b, c, d, len(v), v[2]), (5, 6, 7, 8, 4, 7))
        v[1] = 60
        v.set(v[0], v[1], v[2], 80)
        self.assertEqual(v.value, [5, 60, 7, 80])
        v.value = [1, 2, 3, 4]
        self.assertEqual(tuple(CVector4(v)), (1, 2, 3, 4))
        self.assertEqual(repr(v), "CVector4(1, 2, 3, 4)")
        with self.assertRaises(IndexError):
            v[4]

    def test_live_objects(self):
        def work():
            before = live("CVector4")
            v = core.new_CVector4(1, 2, 3, 4)
            vectors = [v, core.new_CVector4(v), core.new_CVector4(), CVector4(), CVector4(v)]
            self.assertEqual(live("CVector4"), before + 5)
            core.delete_CVector4(v)
            self.assertEqual(live("CVector4"), before + 4)
            self.assertIsNone(core.delete_CVector4(None))
            del vectors, v
        self.assertCountsRestored(work, "CVector4")


if __name__ == "__main__":
    unittest.main()
