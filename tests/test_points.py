"""Points: the module functions of the core module and the Python class
veltrane.CPoint built on them."""

import math
import unittest

from probe_support import CPoint, core, proxy_of, rt

POINT = "veltrane::basic_structures::VLPoint_< int > *"
CONST_POINT = "veltrane::basic_structures::VLPoint_< int > const *"
POINT_REF = "veltrane::basic_structures::VLPoint_< int > const &"

NEW_POINT_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'new_CPoint'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::VLPoint_< int >::VLPoint_()\n"
    "    veltrane::basic_structures::VLPoint_< int >::VLPoint_(int,int)\n"
    "    veltrane::basic_structures::VLPoint_< int >::VLPoint_(veltrane::basic_structures::VLPoint_< int > const &)\n"
)

IDENTITY = [1, 0, 0, 0, 1, 0, 0, 0, 1]


def xy(point):
    return core.CPoint_Getx(point), core.CPoint_Gety(point)


class FreshPoint:
    """A `this` that makes a new owning proxy nobody else holds."""

    def __init__(self, x, y):
        self.xy = (x, y)

    @property
    def this(self):
        return core.new_CPoint(*self.xy)


class ErrorCase(unittest.TestCase):
    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as cm:
            function(*args)
        self.assertIs(type(cm.exception), exc)
        self.assertEqual(str(cm.exception), text)


class NewPointTests(ErrorCase):
    def test_forms(self):
        cases = [
            ((), (0, 0)),
            ((3, -4), (3, -4)),
            ((True, False), (1, 0)),
            ((2**31 - 1, -2**31), (2**31 - 1, -2**31)),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                proxy = core.new_CPoint(*args)
                self.assertEqual(type(proxy).__name__, "VeltranePyObject")  # bare, not a CPoint
                self.assertTrue(proxy.own())
                self.assertEqual(xy(proxy), expected)

    def test_copy_is_independent(self):
        for source in (CPoint(5, 6), core.new_CPoint(5, 6), FreshPoint(5, 6)):
            with self.subTest(source=type(source).__name__):
                copy = core.new_CPoint(source)
                self.assertEqual(xy(copy), (5, 6))
                core.CPoint_Set(copy, 1, 1)
                self.assertEqual(xy(source), (5, 6))
                self.assertEqual(xy(copy), (1, 1))

    def test_no_fitting_form(self):
        for args in [(None,), (1.5, 2), ("1", 2), (2**31, 0), (0, -2**31 - 1), (5,),
                     (rt.char_proxy(b"x"),), (CPoint(), 1)]:
            with self.subTest(args=args):
                self.assertRaisesText(TypeError, NEW_POINT_OVERLOADS, core.new_CPoint, *args)

    def test_too_many_arguments(self):
        self.assertRaisesText(
            TypeError,
            "new_CPoint expected at most 2 arguments, got 3\nAdditional information:\n"
            + NEW_POINT_OVERLOADS,
            core.new_CPoint, 1, 2, 3)


class PointFunctionTests(ErrorCase):
    def test_accessors(self):
        p = core.new_CPoint(3, 4)
        self.assertIsNone(core.CPoint_Setx(p, -2**31))
        self.assertIsNone(core.CPoint_Sety(p, 2**31 - 1))
        self.assertEqual(xy(p), (-2**31, 2**31 - 1))
        self.assertIsNone(core.CPoint_Set(p, 7, True))
        self.assertEqual(xy(p), (7, 1))
        self.assertEqual([core.CPoint___getitem__(p, 0), core.CPoint___getitem__(p, 1)], [7, 1])

    def test_failed_set_changes_nothing(self):
        p = core.new_CPoint(3, 4)
        cases = [
            (core.CPoint_Set, (p, 1, "a"), TypeError, "in method 'CPoint_Set', argument 3 of type 'int'"),
            (core.CPoint_Set, (p, "a", 1), TypeError, "in method 'CPoint_Set', argument 2 of type 'int'"),
            (core.CPoint_Set, (p, 1, 2**31), OverflowError,
             "in method 'CPoint_Set', argument 3 of type 'int'"),
            (core.CPoint_Setx, (p, 2**31), OverflowError, "in method 'CPoint_Setx', argument 2 of type 'int'"),
            (core.CPoint_Setx, (p, 1.0), TypeError, "in method 'CPoint_Setx', argument 2 of type 'int'"),
            (core.CPoint_Sety, (p, -2**31 - 1), OverflowError,
             "in method 'CPoint_Sety', argument 2 of type 'int'"),
            (core.CPoint_Sety, (p, None), TypeError, "in method 'CPoint_Sety', argument 2 of type 'int'"),
        ]
        for function, args, exc, text in cases:
            with self.subTest(function=function.__name__, args=args[1:]):
                self.assertRaisesText(exc, text, function, *args)
                self.assertEqual(xy(p), (3, 4))

    def test_counts(self):
        p = core.new_CPoint()
        cases = [
            (core.CPoint_Getx, (p, p), "CPoint_Getx expected 1 arguments, got 2"),
            (core.CPoint_Gety, (), "CPoint_Gety expected 1 arguments, got 0"),
            (core.CPoint_Set, (p, 1), "CPoint_Set expected 3 arguments, got 2"),
            (core.CPoint_Setx, (p,), "CPoint_Setx expected 2 arguments, got 1"),
            (core.CPoint_DistanceTo, (p, p, p), "CPoint_DistanceTo expected 2 arguments, got 3"),
            (core.CPoint_TransformCoordinates, (p,), "CPoint_TransformCoordinates expected 2 arguments, got 1"),
            (core.CPoint___getitem__, (p,), "CPoint___getitem__ expected 2 arguments, got 1"),
        ]
        for function, args, text in cases:
            with self.subTest(function=function.__name__):
                self.assertRaisesText(TypeError, text, function, *args)

    def test_argument_one(self):
        other = rt.char_proxy(b"x")  # a proxy of another type
        matrix = list(IDENTITY)
        cases = [
            (core.delete_CPoint, (5,), POINT),
            (core.CPoint_Set, (other, 1, 2), POINT),
            (core.CPoint___getitem__, (other, 0), POINT),
            (core.CPoint_Getx, (other,), CONST_POINT),
            (core.CPoint_Gety, (object(),), CONST_POINT),
            (core.CPoint_Setx, (1, 2), CONST_POINT),
            (core.CPoint_Sety, (other, 2), CONST_POINT),
            (core.CPoint_DistanceTo, (other, core.new_CPoint()), CONST_POINT),
            (core.CPoint_TransformCoordinates, (other, matrix), POINT_REF),
        ]
        for function, args, text in cases:
            name = function.__name__
            with self.subTest(function=name):
                self.assertRaisesText(
                    TypeError, f"in method '{name}', argument 1 of type '{text}'", function, *args)

    def test_none_as_argument_one(self):
        cases = [
            (core.CPoint_Getx, (None,), CONST_POINT),
            (core.CPoint_Gety, (None,), CONST_POINT),
            (core.CPoint_Setx, (None, 1), CONST_POINT),
            (core.CPoint_Set, (None, 1, 2), POINT),
            (core.CPoint___getitem__, (None, 0), POINT),
            (core.CPoint_DistanceTo, (None, core.new_CPoint()), CONST_POINT),
        ]
        for function, args, text in cases:
            name = function.__name__
            with self.subTest(function=name):
                self.assertRaisesText(
                    TypeError, f"in method '{name}', argument 1 of type '{text}'", function, *args)
        self.assertRaisesText(
            ValueError,
            "invalid null reference in method 'CPoint_TransformCoordinates', argument 1 of type "
            f"'{POINT_REF}'",
            core.CPoint_TransformCoordinates, None, list(IDENTITY))

    def test_getitem_index(self):
        p = core.new_CPoint(8, 9)
        for index in (2, -1, -2, 2**31 - 1):
            with self.subTest(index=index):
                self.assertRaisesText(IndexError, "in method 'CPoint___getitem__', argument 2 of type 'int'",
                                      core.CPoint___getitem__, p, index)
        self.assertRaisesText(OverflowError, "in method 'CPoint___getitem__', argument 2 of type 'int'",
                              core.CPoint___getitem__, p, 2**31)
        self.assertRaisesText(TypeError, "in method 'CPoint___getitem__', argument 2 of type 'int'",
                              core.CPoint___getitem__, p, 0.0)

    def test_distance(self):
        origin = core.new_CPoint(0, 0)
        cases = [
            (origin, origin, 0.0),
            (origin, core.new_CPoint(3, 4), 5.0),
            (CPoint(-1, -1), CPoint(2, 3), 5.0),
            (core.new_CPoint(-2**31, 0), core.new_CPoint(2**31 - 1, 0), 2.0**32 - 1),
            (FreshPoint(0, 0), FreshPoint(6, 8), 10.0),
        ]
        for a, b, expected in cases:
            with self.subTest(a=a, b=b):
                got = core.CPoint_DistanceTo(a, b)
                self.assertIs(type(got), float)
                self.assertEqual(got, expected)

    def test_distance_to_a_non_point(self):
        p = core.new_CPoint()
        self.assertRaisesText(
            ValueError,
            f"invalid null reference in method 'CPoint_DistanceTo', argument 2 of type '{POINT_REF}'",
            core.CPoint_DistanceTo, p, None)
        for other in (5, rt.char_proxy(b"x"), (0, 0)):
            with self.subTest(other=other):
                self.assertRaisesText(
                    TypeError, f"in method 'CPoint_DistanceTo', argument 2 of type '{POINT_REF}'",
                    core.CPoint_DistanceTo, p, other)

    def test_transform(self):
        cases = [
            (IDENTITY, (2, 3)),
            ([1, 0, 5, 0, 1, -3, 0, 0, 1], (7, 0)),   # translation
            ([2, 0, 0, 0, 3, 0, 0, 0, 1], (4, 9)),    # scaling
            ([0.5, 0, 0, 0, 0.5, 0, 0, 0, 1], (1, 2)),  # halves away from zero
        ]
        for source in (core.new_CPoint(2, 3), CPoint(2, 3)):
            for matrix, expected in cases:
                with self.subTest(source=type(source).__name__, matrix=matrix):
                    result = core.CPoint_TransformCoordinates(source, matrix)
                    self.assertIs(type(result), CPoint)
                    self.assertIsNot(result, source)
                    self.assertTrue(result.this.own())
                    self.assertEqual((result.x, result.y), expected)
                    self.assertEqual(xy(source), (2, 3))

    def test_transform_refuses_the_matrix(self):
        p = core.new_CPoint(2, 3)
        for matrix in ([1, 0, 0, 0, 1, 0, 0, 0], IDENTITY + [0], tuple(IDENTITY),
                       IDENTITY[:8] + ["1"], None):
            with self.subTest(matrix=matrix):
                self.assertRaisesText(
                    RuntimeError,
                    "in method 'CPoint_TransformCoordinates', argument 2 of type 'double const [9]'",
                    core.CPoint_TransformCoordinates, p, matrix)
                self.assertEqual(xy(p), (2, 3))

    def test_delete(self):
        self.assertIsNone(core.delete_CPoint(None))
        proxy = core.new_CPoint(1, 2)
        self.assertIsNone(core.delete_CPoint(proxy))
        self.assertFalse(proxy.own())
        point = CPoint(1, 2)
        self.assertIsNone(core.delete_CPoint(point))
        self.assertFalse(point.this.own())


class PointClassTests(unittest.TestCase):
    def test_construction(self):
        source = CPoint(3, -4)
        cases = [
            ((), (0, 0)),
            ((3, -4), (3, -4)),
            ((True, False), (1, 0)),
            ((source,), (3, -4)),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                p = CPoint(*args)
                self.assertTrue(p.this.own())
                self.assertEqual((p.x, p.y), expected)
        with self.assertRaises(TypeError) as cm:
            CPoint(1.5, 2)
        self.assertEqual(str(cm.exception), NEW_POINT_OVERLOADS)

    def test_copy_is_independent(self):
        a = CPoint(1, 2)
        b = CPoint(a)
        b.x = 10
        a.y = 20
        self.assertEqual(((a.x, a.y), (b.x, b.y)), ((1, 20), (10, 2)))

    def test_properties_and_set(self):
        p = CPoint()
        p.x, p.y = 5, -6
        self.assertEqual((p.x, p.y), (5, -6))
        p.set(7, 8)
        self.assertEqual((p.x, p.y), (7, 8))
        with self.assertRaises(TypeError) as cm:
            p.set(9, "a")
        self.assertEqual(str(cm.exception), "in method 'CPoint_Set', argument 3 of type 'int'")
        with self.assertRaises(OverflowError) as cm:
            p.x = 2**31
        self.assertEqual(str(cm.exception), "in method 'CPoint_Setx', argument 2 of type 'int'")
        self.assertEqual((p.x, p.y), (7, 8))

    def test_sequence_protocol(self):
        p = CPoint(3, 4)
        x, y = p
        self.assertEqual((x, y), (3, 4))
        self.assertEqual(list(p), [3, 4])
        self.assertEqual(tuple(p), (3, 4))
        self.assertEqual(len(p), 2)
        self.assertEqual((p[0], p[1]), (3, 4))
        with self.assertRaises(IndexError):
            p[-1]
        with self.assertRaises(ValueError):
            a, b, c = p

    def test_distance_and_transform(self):
        a, b = CPoint(0, 0), CPoint(3, 4)
        self.assertEqual(a.distance_to(b), 5.0)
        self.assertEqual(b.distance_to(b), 0.0)
        self.assertTrue(math.isclose(b.distance_to(CPoint(4, 5)), math.sqrt(2)))
        moved = CPoint.transform_coordinates(b, [1, 0, 1, 0, 1, 1, 0, 0, 1])
        self.assertIsInstance(moved, CPoint)
        self.assertEqual(list(moved), [4, 5])
        self.assertEqual(list(b), [3, 4])
        self.assertTrue(proxy_of(moved).own())

    def test_repr(self):
        self.assertEqual(repr(CPoint(3, -4)), "CPoint(3, -4)")


if __name__ == "__main__":
    unittest.main()
