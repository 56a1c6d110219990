"""Line segments, corners, edges, quadrilaterals and rectangles: the module
functions of the core module and the Python classes built on them."""

import unittest

from probe_support import CPoint, core, coords, rt
from value_support import ValueCase, arg_text, joined, live, no_args_text, own, xy
from veltrane.core import CCorner, CEdge, CLineSegment, CQuadrilateral, CRect

NS = "veltrane::basic_structures::"
SEGMENT, CONST_SEGMENT = NS + "CLineSegment *", NS + "CLineSegment const *"
CORNER, EDGE, RECT = NS + "CCorner *", NS + "CEdge *", NS + "CRect *"
QUAD, CONST_QUAD = NS + "CQuadrilateral *", NS + "CQuadrilateral const *"
POINT_REF, POINT, CONST_POINT = NS + "CPoint const &", NS + "CPoint *", NS + "CPoint const *"

NEW_SEGMENT_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'new_CLineSegment'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CLineSegment::CLineSegment()\n"
    "    veltrane::basic_structures::CLineSegment::CLineSegment(veltrane::basic_structures::CPoint const &,"
    "veltrane::basic_structures::CPoint const &,int)\n"
)
POINTS_NULL = "invalid null reference in variable 'points' of type 'veltrane::basic_structures::CPoint [4]'"


def segment_state(s):
    return (xy(core.CLineSegment_GetStartPoint(s)), xy(core.CLineSegment_GetEndPoint(s)),
            core.CLineSegment_GetId(s))


def quad_coords(q):
    return [xy(p) for p in core.CQuadrilateral_points_get(q)]


def new_quad(*pairs):
    q = core.new_CQuadrilateral()
    core.CQuadrilateral_points_set(q, [core.new_CPoint(x, y) for x, y in pairs])
    return q


def rect_fields(r):
    return [getattr(core, f"CRect_{f}_get")(r) for f in ("top", "left", "right", "bottom", "id")]


class LineSegmentTests(ValueCase):
    def test_new_from_points_copies_them(self):
        p, q = core.new_CPoint(1, 2), core.new_CPoint(3, 4)
        s = core.new_CLineSegment(p, q, 7)
        self.assertEqual(type(s).__name__, "VeltranePyObject")  # bare, not a CLineSegment
        self.assertTrue(own(s))
        self.assertEqual(segment_state(s), ((1, 2), (3, 4), 7))
        core.CPoint_Set(p, 100, 200)
        core.CPoint_Set(q, 300, 400)
        self.assertEqual(segment_state(s), ((1, 2), (3, 4), 7))

    def test_no_fitting_form(self):
        p, q = core.new_CPoint(1, 2), core.new_CPoint(3, 4)
        for args in [(p,), (p, q), (p, None, 7), (None, q, 7), (p, q, 1.0), (p, q, "7"),
                     (p, q, 2**31), (p, core.new_CRect(), 7), (p, q, None)]:
            with self.subTest(args=args):
                self.assertRaisesText(TypeError, NEW_SEGMENT_OVERLOADS, core.new_CLineSegment, *args)

    def test_too_many_arguments(self):
        p = core.new_CPoint()
        self.assertRaisesText(
            TypeError, joined("new_CLineSegment expected at most 3 arguments, got 4", NEW_SEGMENT_OVERLOADS),
            core.new_CLineSegment, p, p, 1, 2)

    def test_point_views_write_through(self):
        s = core.new_CLineSegment(core.new_CPoint(1, 2), core.new_CPoint(3, 4), 7)
        start, end = core.CLineSegment_GetStartPoint(s), core.CLineSegment_GetEndPoint(s)
        self.assertIsInstance(start, CPoint)
        self.assertFalse(own(start))
        core.CPoint_Setx(start, 5)
        core.CPoint_Sety(end, -6)
        self.assertEqual(segment_state(s), ((5, 2), (3, -6), 7))

    def test_setters_copy(self):
        s = core.new_CLineSegment()
        a, b = core.new_CPoint(8, 9), CPoint(10, 11)
        self.assertIsNone(core.CLineSegment_SetStartPoint(s, a))
        self.assertIsNone(core.CLineSegment_SetEndPoint(s, b))
        self.assertIsNone(core.CLineSegment_SetId(s, -2**31))
        core.CPoint_Set(a, 0, 0)
        b.x = 0
        self.assertEqual(segment_state(s), ((8, 9), (10, 11), -2**31))

    def test_failed_call_changes_nothing(self):
        s = core.new_CLineSegment(core.new_CPoint(1, 2), core.new_CPoint(3, 4), 7)
        rect = core.new_CRect()
        cases = [
            (core.CLineSegment_SetStartPoint, (s, None), ValueError,
             "invalid null reference in method 'CLineSegment_SetStartPoint', argument 2 of type '"
             + POINT_REF + "'"),
            (core.CLineSegment_SetEndPoint, (s, None), ValueError,
             "invalid null reference in method 'CLineSegment_SetEndPoint', argument 2 of type '"
             + POINT_REF + "'"),
            (core.CLineSegment_SetStartPoint, (s, rect), TypeError,
             arg_text("CLineSegment_SetStartPoint", 2, POINT_REF)),
            (core.CLineSegment_SetEndPoint, (s, (1, 2)), TypeError,
             arg_text("CLineSegment_SetEndPoint", 2, POINT_REF)),
            (core.CLineSegment_SetId, (s, 2**31), OverflowError, arg_text("CLineSegment_SetId", 2, "int")),
            (core.CLineSegment_SetId, (s, 1.0), TypeError, arg_text("CLineSegment_SetId", 2, "int")),
            (core.CLineSegment_SetId, (s,), TypeError, "CLineSegment_SetId expected 2 arguments, got 1"),
            (core.CLineSegment_SetStartPoint, (s, rect, rect), TypeError,
             "CLineSegment_SetStartPoint expected 2 arguments, got 3"),
        ]
        for function, args, exc, text in cases:
            with self.subTest(function=function.__name__, args=args[1:]):
                self.assertRaisesText(exc, text, function, *args)
                self.assertEqual(segment_state(s), ((1, 2), (3, 4), 7))

    def test_first_argument(self):
        corner = core.new_CCorner()
        cases = [
            (core.CLineSegment_GetStartPoint, (None,), CONST_SEGMENT),
            (core.CLineSegment_GetEndPoint, (corner,), CONST_SEGMENT),
            (core.CLineSegment_GetId, (core.new_CPoint(),), CONST_SEGMENT),
            (core.CLineSegment_SetId, (None, 1), SEGMENT),
            (core.CLineSegment_SetStartPoint, (corner, core.new_CPoint()), SEGMENT),
        ]
        for function, args, text in cases:
            with self.subTest(function=function.__name__, arg=args[0]):
                self.assertRaisesText(TypeError, arg_text(function.__name__, 1, text), function, *args)

    def test_python_class(self):
        s = CLineSegment(CPoint(1, 2), CPoint(3, 4), 5)
        self.assertEqual((tuple(s.get_start_point()), tuple(s.get_end_point()), s.get_id()),
                         ((1, 2), (3, 4), 5))
        s.get_start_point().y = 20
        s.set_end_point(CPoint(30, 40))
        s.set_id(6)
        self.assertEqual(segment_state(s), ((1, 20), (30, 40), 6))


class CornerEdgeTests(ValueCase):
    def test_views_write_through(self):
        c = core.new_CCorner()
        core.CLineSegment_SetId(core.CCorner_line1_get(c), 3)
        core.CLineSegment_SetId(core.CCorner_line2_get(c), 4)
        core.CPoint_Set(core.CCorner_intersection_get(c), 5, 6)
        # A view of a view points into the corner itself.
        core.CPoint_Setx(core.CLineSegment_GetStartPoint(core.CCorner_line1_get(c)), 7)
        line1 = core.CCorner_line1_get(c)
        self.assertFalse(own(line1))
        self.assertEqual(core.CLineSegment_GetId(line1), 3)
        self.assertEqual(core.CLineSegment_GetId(core.CCorner_line2_get(c)), 4)
        self.assertEqual(xy(core.CCorner_intersection_get(c)), (5, 6))
        self.assertEqual(core.CPoint_Getx(core.CLineSegment_GetStartPoint(core.CCorner_line1_get(c))), 7)

    def test_edge_views_reach_into_the_edge(self):
        e = core.new_CEdge()
        core.CCorner_type_set(core.CEdge_startCorner_get(e), core.CT_T_INTERSECTED)
        core.CCorner_type_set(core.CEdge_endCorner_get(e), core.CT_CROSS_INTERSECTED)
        end_line2 = core.CCorner_line2_get(core.CEdge_endCorner_get(e))
        core.CPoint_Sety(core.CLineSegment_GetEndPoint(end_line2), 9)
        self.assertEqual(core.CCorner_type_get(core.CEdge_endCorner_get(e)), core.CT_CROSS_INTERSECTED)
        self.assertEqual(core.CCorner_type_get(core.CEdge_startCorner_get(e)), core.CT_T_INTERSECTED)
        again = core.CCorner_line2_get(core.CEdge_endCorner_get(e))
        self.assertEqual(core.CPoint_Gety(core.CLineSegment_GetEndPoint(again)), 9)

    def test_setters_copy(self):
        c = core.new_CCorner()
        segment = core.new_CLineSegment(core.new_CPoint(1, 2), core.new_CPoint(3, 4), 7)
        point = core.new_CPoint(5, 6)
        self.assertIsNone(core.CCorner_line1_set(c, segment))
        self.assertIsNone(core.CCorner_intersection_set(c, point))
        core.CLineSegment_SetId(segment, 8)
        core.CPoint_Setx(core.CLineSegment_GetStartPoint(segment), 100)
        core.CPoint_Set(point, 0, 0)
        self.assertEqual(segment_state(core.CCorner_line1_get(c)), ((1, 2), (3, 4), 7))
        self.assertEqual(xy(core.CCorner_intersection_get(c)), (5, 6))

        e = core.new_CEdge()
        core.CCorner_type_set(c, core.CT_T_INTERSECTED)
        self.assertIsNone(core.CEdge_startCorner_set(e, c))
        core.CCorner_type_set(c, core.CT_NOT_INTERSECTED)
        core.CLineSegment_SetId(core.CCorner_line1_get(c), 9)
        start = core.CEdge_startCorner_get(e)
        self.assertEqual(core.CCorner_type_get(start), core.CT_T_INTERSECTED)
        self.assertEqual(segment_state(core.CCorner_line1_get(start)), ((1, 2), (3, 4), 7))
        self.assertEqual(xy(core.CCorner_intersection_get(start)), (5, 6))

    def test_type(self):
        c = core.new_CCorner()
        for value in (core.CT_NOT_INTERSECTED, 2**31 - 1, -2**31):
            with self.subTest(value=value):
                self.assertIsNone(core.CCorner_type_set(c, value))
                self.assertEqual(core.CCorner_type_get(c), value)

    def test_failed_setter_changes_nothing(self):
        c, e = core.new_CCorner(), core.new_CEdge()
        core.CCorner_type_set(c, 1)
        core.CPoint_Set(core.CCorner_intersection_get(c), 5, 6)
        core.CLineSegment_SetId(core.CCorner_line1_get(c), 7)
        core.CCorner_type_set(core.CEdge_endCorner_get(e), 2)
        rect = core.new_CRect()
        cases = [
            (core.CCorner_type_set, (c, 2**31), OverflowError, arg_text("CCorner_type_set", 2, "CornerType")),
            (core.CCorner_type_set, (c, "1"), TypeError, arg_text("CCorner_type_set", 2, "CornerType")),
            (core.CCorner_intersection_set, (c, None), TypeError, arg_text("CCorner_intersection_set", 2, POINT)),
            (core.CCorner_intersection_set, (c, rect), TypeError, arg_text("CCorner_intersection_set", 2, POINT)),
            (core.CCorner_line1_set, (c, None), TypeError, arg_text("CCorner_line1_set", 2, SEGMENT)),
            (core.CCorner_line2_set, (c, core.new_CPoint()), TypeError, arg_text("CCorner_line2_set", 2, SEGMENT)),
            (core.CEdge_startCorner_set, (e, None), TypeError, arg_text("CEdge_startCorner_set", 2, CORNER)),
            (core.CEdge_endCorner_set, (e, rect), TypeError, arg_text("CEdge_endCorner_set", 2, CORNER)),
            (core.CCorner_line1_set, (rect, core.CCorner_line1_get(c)), TypeError,
             arg_text("CCorner_line1_set", 1, CORNER)),
        ]
        for function, args, exc, text in cases:
            with self.subTest(function=function.__name__, args=args):
                self.assertRaisesText(exc, text, function, *args)
                self.assertEqual(core.CCorner_type_get(c), 1)
                self.assertEqual(xy(core.CCorner_intersection_get(c)), (5, 6))
                self.assertEqual(core.CLineSegment_GetId(core.CCorner_line1_get(c)), 7)
                self.assertEqual(core.CCorner_type_get(core.CEdge_endCorner_get(e)), 2)

    def test_none_record_of_a_setter(self):
        point, segment, corner = core.new_CPoint(5, 6), core.new_CLineSegment(), core.new_CCorner()
        cases = [
            (core.CCorner_intersection_set, point), (core.CCorner_type_set, 3),
            (core.CCorner_line1_set, segment), (core.CCorner_line2_set, segment),
            (core.CEdge_startCorner_set, corner), (core.CEdge_endCorner_set, corner),
            (core.CRect_top_set, 1), (core.CRect_id_set, 1),
        ]
        for function, value in cases:
            with self.subTest(function=function.__name__):
                self.assertIsNone(function(None, value))
        self.assertEqual(xy(point), (5, 6))

    def test_none_record_of_a_getter(self):
        self.assertIsNone(core.CEdge_startCorner_get(None))
        for function, text in [(core.CEdge_endCorner_get, EDGE), (core.CCorner_type_get, CORNER),
                               (core.CCorner_intersection_get, CORNER), (core.CCorner_line1_get, CORNER),
                               (core.CCorner_line2_get, CORNER)]:
            with self.subTest(function=function.__name__):
                self.assertRaisesText(TypeError, arg_text(function.__name__, 1, text), function, None)

    def test_python_classes(self):
        c = CCorner()
        c.type = core.CT_T_INTERSECTED
        c.intersection = CPoint(3, 4)
        c.line2 = CLineSegment(CPoint(1, 1), CPoint(2, 2), 5)
        c.line1.set_id(6)
        self.assertIsInstance(c.line1, CLineSegment)
        e = CEdge()
        e.end_corner = c
        self.assertIsInstance(e.end_corner, CCorner)
        self.assertEqual((e.end_corner.type, tuple(e.end_corner.intersection), e.end_corner.line2.get_id(),
                          e.end_corner.line1.get_id()), (core.CT_T_INTERSECTED, (3, 4), 5, 6))


class QuadrilateralTests(ValueCase):
    FOUR = [(1, 2), (3, 4), (5, 6), (7, 8)]

    def test_points_set_and_get(self):
        q = core.new_CQuadrilateral()
        sources = [core.new_CPoint(x, y) for x, y in self.FOUR]
        self.assertIsNone(core.CQuadrilateral_points_set(q, sources))
        self.assertEqual(quad_coords(q), self.FOUR)
        for point in sources:
            core.CPoint_Set(point, 0, 0)
        self.assertEqual(quad_coords(q), self.FOUR)

        core.CQuadrilateral_points_set(q, [CPoint(x, -y) for x, y in self.FOUR] + [CPoint(99, 99)])
        self.assertEqual(quad_coords(q), [(x, -y) for x, y in self.FOUR])

    def test_point_views_write_through(self):
        q = new_quad(*self.FOUR)
        views = core.CQuadrilateral_points_get(q)
        self.assertEqual(len(views), 4)
        self.assertTrue(all(isinstance(v, CPoint) and not own(v) for v in views))
        core.CPoint_Sety(views[2], 60)
        core.CPoint_Setx(views[0], 10)
        self.assertEqual(quad_coords(q), [(10, 2), (3, 4), (5, 60), (7, 8)])

    def test_points_set_refused(self):
        q = new_quad(*self.FOUR)
        p = core.new_CPoint(9, 9)
        for name, points in [
            ("three points", [p, p, p]),
            ("empty", []),
            ("tuple", (p, p, p, p)),
            ("all None", [None] * 4),
            ("None among points", [p, p, p, None, p]),
            ("a rectangle", [p, core.new_CRect(), p, p]),
            ("pairs", [(9, 9)] * 4),
            ("None", None),
        ]:
            with self.subTest(name):
                self.assertRaisesText(ValueError, POINTS_NULL, core.CQuadrilateral_points_set, q, points)
                self.assertEqual(quad_coords(q), self.FOUR)

    def test_id(self):
        q = core.new_CQuadrilateral()
        self.assertIsNone(core.CQuadrilateral_id_set(q, 42))
        self.assertEqual(core.CQuadrilateral_id_get(q), 42)
        # The one-object getter takes a tuple as its argument list.
        self.assertEqual(core.CQuadrilateral_id_get((q,)), 42)
        self.assertRaisesText(TypeError, "CQuadrilateral_id_get expected 1 arguments, got 2",
                              core.CQuadrilateral_id_get, (q, q))
        self.assertRaisesText(TypeError, "CQuadrilateral_id_get expected 1 arguments, got 0",
                              core.CQuadrilateral_id_get, ())
        for value, exc in [(2**31, OverflowError), ("1", TypeError), (None, TypeError)]:
            with self.subTest(value=value):
                self.assertRaisesText(exc, arg_text("CQuadrilateral_id_set", 2, "int"),
                                      core.CQuadrilateral_id_set, q, value)
                self.assertEqual(core.CQuadrilateral_id_get(q), 42)

    def test_first_argument(self):
        rect = core.new_CRect()
        cases = [
            (core.CQuadrilateral_id_get, (None,), CONST_QUAD),
            (core.CQuadrilateral_id_get, ((rect,),), CONST_QUAD),
            (core.CQuadrilateral_GetArea, (rect,), CONST_QUAD),
            (core.CQuadrilateral_GetBoundingRect, (None,), CONST_QUAD),
            (core.CQuadrilateral_Contains, (None, core.new_CPoint()), CONST_QUAD),
            (core.CQuadrilateral_points_get, (None,), QUAD),
            (core.CQuadrilateral_points_set, (rect, []), QUAD),
            (core.CQuadrilateral_id_set, (rect, 1), QUAD),
            (core.CQuadrilateral_id_set, (None, 1), QUAD),  # unlike the rectangle's setters
            (core.CRect_id_get, (None,), RECT),
            (core.CRect_left_get, (core.new_CQuadrilateral(),), RECT),
            (core.CRect_id_set, (core.new_CQuadrilateral(), 1), RECT),
        ]
        for function, args, text in cases:
            with self.subTest(function=function.__name__, arg=args[0]):
                self.assertRaisesText(TypeError, arg_text(function.__name__, 1, text), function, *args)

    def test_contains_and_area(self):
        square = new_quad((0, 0), (10, 0), (10, 10), (0, 10))
        # An arrowhead: the triangle (0,0) (10,5) (0,10) less the notch (0,0) (4,5) (0,10).
        arrow = new_quad((0, 0), (10, 5), (0, 10), (4, 5))
        self.assertEqual(core.CQuadrilateral_GetArea(square), 100)
        self.assertEqual(core.CQuadrilateral_GetArea(arrow), 30)
        cases = [
            (square, (5, 5), True), (square, (10, 5), True), (square, (0, 0), True),
            (square, (11, 5), False), (square, (5, -1), False),
            (arrow, (6, 5), True), (arrow, (4, 5), True), (arrow, (2, 5), False), (arrow, (1, 8), False),
        ]
        for quad, point, inside in cases:
            with self.subTest(quad="square" if quad is square else "arrow", point=point):
                self.assertIs(core.CQuadrilateral_Contains(quad, core.new_CPoint(*point)), inside)
        self.assertIs(core.CQuadrilateral_Contains(square, None), False)
        self.assertRaisesText(TypeError, arg_text("CQuadrilateral_Contains", 2, CONST_POINT),
                              core.CQuadrilateral_Contains, square, core.new_CRect())

    def test_bounding_rect_outlives_the_quadrilateral(self):
        q = new_quad((1, 2), (5, -1), (4, 8), (0, 3))
        core.CQuadrilateral_id_set(q, 9)
        rect = core.CQuadrilateral_GetBoundingRect(q)
        self.assertIs(type(rect), CRect)
        self.assertTrue(own(rect))
        core.delete_CQuadrilateral(q)
        del q
        self.assertEqual(rect_fields(rect), [-1, 0, 5, 8, 9])
        self.assertEqual((rect.top, rect.left, rect.right, rect.bottom), (-1, 0, 5, 8))


class RectTests(ValueCase):
    FIELDS = ("top", "left", "right", "bottom", "id")

    def test_new_is_all_zero(self):
        r = core.new_CRect()
        self.assertEqual(type(r).__name__, "VeltranePyObject")
        self.assertTrue(own(r))
        self.assertEqual(rect_fields(r), [0, 0, 0, 0, 0])
        self.assertEqual(rect_fields(CRect()), [0, 0, 0, 0, 0])

    def test_fields_are_separate(self):
        r = core.new_CRect()
        values = [-2**31, 11, 2**31 - 1, 13, 14]
        for field, value in zip(self.FIELDS, values):
            self.assertIsNone(getattr(core, f"CRect_{field}_set")(r, value))
        self.assertEqual(rect_fields(r), values)

    def test_failed_setter_changes_nothing(self):
        r = core.new_CRect()
        for field in self.FIELDS:
            for value, exc in [(2**31, OverflowError), (-2**31 - 1, OverflowError), (1.0, TypeError)]:
                name = f"CRect_{field}_set"
                with self.subTest(name=name, value=value):
                    self.assertRaisesText(exc, arg_text(name, 2, "int"), getattr(core, name), r, value)
                    self.assertEqual(rect_fields(r), [0, 0, 0, 0, 0])


class NoArgumentConstructorTests(ValueCase):
    def test_an_argument_is_refused_by_the_interpreter(self):
        for function in (core.new_CCorner, core.new_CEdge, core.new_CQuadrilateral, core.new_CRect):
            with self.subTest(function=function.__name__):
                self.assertRaisesText(TypeError, no_args_text(function.__name__), function, 1)

    def test_each_makes_a_bare_owned_proxy(self):
        for function in (core.new_CCorner, core.new_CEdge, core.new_CQuadrilateral, core.new_CRect):
            with self.subTest(function=function.__name__):
                made = function()
                self.assertEqual(type(made).__name__, "VeltranePyObject")
                self.assertTrue(own(made))


class PythonQuadrilateralTests(ValueCase):
    FOUR = [(1, 1), (2, 2), (3, 3), (4, 4)]
    ZEROS = ((0, 0), (0, 0), (0, 0), (0, 0))

    def make(self):
        q = CQuadrilateral()
        q.points = [CPoint(x, y) for x, y in self.FOUR]
        return q

    def test_points_are_views(self):
        q = self.make()
        self.assertIs(q.points, q._point_list)
        self.assertEqual(coords(q.points), self.FOUR)
        q.points[0].x = 50
        self.assertEqual(quad_coords(q)[0], (50, 1))

    def test_assigning_points_copies_them(self):
        q = CQuadrilateral()
        given = (CPoint(5, 6), CPoint(7, 8), CPoint(9, 10), CPoint(11, 12))
        q.points = given  # any sequence
        given[0].x = 0
        self.assertEqual(quad_coords(q), [(5, 6), (7, 8), (9, 10), (11, 12)])
        self.assertEqual(coords(q.points), [(5, 6), (7, 8), (9, 10), (11, 12)])

    def test_replaced_items_reach_the_corners_before_the_next_call(self):
        q = self.make()
        q.points[1] = CPoint(20, 21)
        q._point_list[3] = CPoint(40, 41)
        self.assertEqual(quad_coords(q), self.FOUR)  # not yet copied
        self.assertEqual(rt.sync_point_list(q, self.ZEROS), [(1, 1), (20, 21), (3, 3), (40, 41)])

    def test_wrong_number_of_points_keeps_the_old_ones(self):
        q = self.make()
        old = q.points
        for points in ([CPoint(9, 9)] * 3, []):
            with self.subTest(count=len(points)):
                with self.assertRaises(ValueError) as cm:
                    q.points = points
                self.assertEqual(str(cm.exception), POINTS_NULL)
                self.assertIs(q.points, old)
                self.assertEqual(coords(q.points), self.FOUR)
                self.assertEqual(rt.sync_point_list(q, self.ZEROS), self.FOUR)

    def test_methods(self):
        q = CQuadrilateral()
        q.points = [CPoint(0, 0), CPoint(4, 0), CPoint(4, 2), CPoint(0, 2)]
        q.id = 3
        self.assertEqual((q.id, q.get_area(), q.contains(CPoint(1, 1)), q.contains(CPoint(5, 1))),
                         (3, 8, True, False))
        self.assertEqual(rect_fields(q.get_bounding_rect()), [0, 0, 4, 2, 3])


class LiveObjectTests(ValueCase):
    CLASSES = ("CRect", "CQuadrilateral", "CLineSegment", "CCorner", "CEdge")

    def test_made_and_dropped(self):
        def flat():
            before = live("CLineSegment")
            p = core.new_CPoint(1, 2)
            objects = [core.new_CRect(), core.new_CQuadrilateral(), core.new_CLineSegment(),
                       core.new_CLineSegment(p, p, 1), core.new_CCorner(), core.new_CEdge()]
            self.assertEqual(live("CLineSegment"), before + 2 + 2 + 4)  # a corner holds two lines
            del objects

        def classes():
            q = CQuadrilateral()
            q.points = [CPoint()] * 4
            objects = [CRect(), q, CLineSegment(), CLineSegment(CPoint(), CPoint(), 2), CCorner(), CEdge()]
            del objects, q

        for work in (flat, classes):
            with self.subTest(work.__name__):
                self.assertCountsRestored(work, *self.CLASSES)

    def test_deleted_by_hand(self):
        def work():
            for make, delete in [(core.new_CRect, core.delete_CRect), (core.new_CEdge, core.delete_CEdge),
                                 (core.new_CCorner, core.delete_CCorner),
                                 (core.new_CLineSegment, core.delete_CLineSegment),
                                 (core.new_CQuadrilateral, core.delete_CQuadrilateral)]:
                made = make()
                self.assertIsNone(delete(made))
                self.assertFalse(made.own())
                self.assertIsNone(delete(None))
        self.assertCountsRestored(work, *self.CLASSES)

    def test_bounding_rect(self):
        def work():
            q = CQuadrilateral()
            before = live("CRect")
            rects = [q.get_bounding_rect(), core.CQuadrilateral_GetBoundingRect(q)]
            self.assertEqual(live("CRect"), before + 2)
            del q
            del rects
        self.assertCountsRestored(work, "CRect", "CQuadrilateral")

    def test_views_and_copies_make_no_objects(self):
        e = CEdge()
        c = CCorner()
        before = {name: live(name) for name in self.CLASSES}
        views = [e.start_corner, e.end_corner, e.end_corner.line1, c.line2,
                 core.CCorner_line1_get(core.CEdge_startCorner_get(e))]
        e.start_corner = c
        c.line1 = c.line2
        self.assertEqual({name: live(name) for name in self.CLASSES}, before)
        del views

    def test_refused_calls_leave_nothing_behind(self):
        def work():
            p = core.new_CPoint()
            for function, args in [(core.new_CLineSegment, (p, p, 1.0)), (core.new_CLineSegment, (p, p, 1, 2)),
                                   (core.CQuadrilateral_points_set, (core.new_CQuadrilateral(), [p])),
                                   (core.CCorner_line1_set, (core.new_CCorner(), None))]:
                with self.assertRaises((TypeError, ValueError)):
                    function(*args)
        self.assertCountsRestored(work, *self.CLASSES)


if __name__ == "__main__":
    unittest.main()
