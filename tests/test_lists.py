"""List, int array and matrix conversions, the point-list sync of a
quadrilateral and the cached read-only image view of the binding runtime."""

import gc
import unittest

from probe_support import (CPoint, IMAGE_TYPE, READ_ONLY_TEXT, coords, core, proxy_of, rt)

FAILED = (None, 0)  # list_to_points of a list that does not convert


class PointList(list):
    pass


class Carrier:
    """Carries a point through a plain `this` attribute."""

    def __init__(self, this):
        self.this = this


class PointListTests(unittest.TestCase):
    def test_converts(self):
        a, b = CPoint(1, -2), CPoint(2**31 - 1, -2**31)
        cases = [
            ([], []),
            ([a], [(1, -2)]),
            ([a, b, a], [(1, -2), (2**31 - 1, -2**31), (1, -2)]),
            ([core.new_CPoint(5, 6)], [(5, 6)]),  # a bare proxy
            ([Carrier(a.this)], [(1, -2)]),
            ([Carrier(Carrier(b))], [(2**31 - 1, -2**31)]),
            (PointList([a, b]), [(1, -2), (2**31 - 1, -2**31)]),
        ]
        for value, expected in cases:
            with self.subTest(value=value):
                self.assertEqual(rt.list_to_points(value), expected)

    def test_refuses(self):
        a = CPoint(1, 2)

        class Endless:
            @property
            def this(self):
                return self

        class Raising:
            @property
            def this(self):
                raise KeyError("this")

        cases = [
            (a,),
            (a, a),
            iter([a]),
            a,
            None,
            [None],
            [a, None],
            [a, 5],
            [a, rt.char_proxy(b"x")],  # a proxy of another type
            [a, rt.wrap(IMAGE_TYPE, 0x1000, 0)],
            [a, object()],
            [Endless()],  # a `this` chain that never ends in a proxy
            [a, Raising()],
        ]
        for value in cases:
            with self.subTest(value=value):
                self.assertEqual(rt.list_to_points(value), FAILED)


class Mutator:
    """A list item whose `this` lookup runs `action` on the list being
    converted, then hands out the proxy of a real point."""

    def __init__(self, target, action, point):
        self.target = target
        self.action = action
        self.point = point

    def __getattr__(self, name):
        if name != "this":
            raise AttributeError(name)
        self.action(self.target)
        return self.point.this


class FreshPoint:
    """A `this` that makes a new owning proxy nobody else holds."""

    def __init__(self, x, y):
        self.xy = (x, y)

    @property
    def this(self):
        return core.new_CPoint(*self.xy)


class MutatingListTests(unittest.TestCase):
    """Items whose `this` runs Python code that changes the list being
    converted: the conversion fails cleanly, or gives points that the list
    held when they were read; it never reads outside the list."""

    SIZE = 64

    def test_mutations(self):
        extra = CPoint(7, 7)
        mutator_point = CPoint(100, 200)
        actions = {
            "clear": lambda lst: lst.clear(),
            "pop": lambda lst: lst.pop(),
            "pop all but one": lambda lst: lst.__delitem__(slice(1, None)),
            "append": lambda lst: lst.append(extra),
            "append many": lambda lst: lst.extend([extra] * 1000),
            "remove itself": lambda lst: lst.remove(next(i for i in lst if isinstance(i, Mutator))),
            "replace the rest": lambda lst: lst.__setitem__(slice(1, None), [extra] * (len(lst) - 1)),
            "pop then append": lambda lst: (lst.pop(), lst.append(extra)),
        }
        for name, action in actions.items():
            for at in (0, 31, self.SIZE - 1):
                with self.subTest(action=name, at=at):
                    # the list holds the only reference to the mutating item
                    lst = [CPoint(i, -i) for i in range(self.SIZE)]
                    before = coords(lst)
                    lst[at] = Mutator(lst, action, mutator_point)
                    got = rt.list_to_points(lst)
                    after = coords(i.point if isinstance(i, Mutator) else i for i in lst)
                    # Acceptable: failure; the items as the list held them when
                    # each was read (later ones after the change); or a copy of
                    # the list taken before any item ran code.
                    allowed = [FAILED, before[:at] + [(100, 200)] + before[at + 1:]]
                    if len(after) == len(before):
                        allowed.append(before[:at] + [(100, 200)] + after[at + 1:])
                    self.assertIn(got, allowed)

    def test_fresh_owning_proxies(self):
        lst = [FreshPoint(i, 2 * i) for i in range(32)]
        self.assertEqual(rt.list_to_points(lst), [(i, 2 * i) for i in range(32)])
        self.assertEqual(rt.list_to_points([Carrier(FreshPoint(3, 4))]), [(3, 4)])

    def test_sync_with_mutating_items(self):
        class Owner:
            pass

        owner = Owner()
        owner._point_list = [CPoint(1, 1), CPoint(2, 2), CPoint(3, 3), CPoint(4, 4)]
        owner._point_list[1] = Mutator(owner._point_list, lambda lst: lst.clear(), CPoint(9, 9))
        start = ((0, 0), (0, 1), (1, 1), (1, 0))
        self.assertEqual(rt.sync_point_list(owner, start), list(start))
        owner._point_list = [FreshPoint(i, i + 1) for i in range(4)]
        self.assertEqual(rt.sync_point_list(owner, start), [(0, 1), (1, 2), (2, 3), (3, 4)])


class IntListTests(unittest.TestCase):
    def test_table(self):
        cases = [
            # value, expected length in, (list or None, expected length out)
            ([1, 2, 3], 0, ([1, 2, 3], 3)),
            ([], 0, ([], 0)),
            ([1, 2, 3], 3, ([1, 2, 3], 3)),
            ([1, 2, 3], 4, (None, 4)),
            ([1, 2, 3, 4, 5], 4, (None, 4)),
            ([1, True, False], 3, ([1, 1, 0], 3)),
            ([-2**31, 2**31 - 1], 2, ([-2**31, 2**31 - 1], 2)),
            (PointList([4, 5]), 0, ([4, 5], 2)),
            ([1, 2**31, 3], 3, (None, 3)),
            ([1, -2**31 - 1, 3], 0, (None, 3)),
            ([1, 2.0, 3], 3, (None, 3)),
            ([1, "2", 3], 3, (None, 3)),
            ([1, None, 3], 3, (None, 3)),
            ((1, 2, 3), 3, (None, 3)),
            ((1, 2, 3), 0, (None, 0)),
        ]
        for value, expected, result in cases:
            with self.subTest(value=value, expected=expected):
                self.assertEqual(rt.list_to_ints(value, expected), result)


class MatrixTests(unittest.TestCase):
    def test_converts(self):
        class F(float):
            pass

        cases = [
            (list(range(9)), [float(i) for i in range(9)]),
            ([0.5, -1, F(2.25), True, 0, 0, 0, 0, 1], [0.5, -1.0, 2.25, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0]),
            (PointList([1] * 9), [1.0] * 9),
        ]
        for value, expected in cases:
            with self.subTest(value=value):
                got = rt.list_to_matrix(value)
                self.assertEqual(got, expected)
                self.assertTrue(all(type(v) is float for v in got))

    def test_refuses(self):
        cases = [
            [1.0] * 8,
            [1.0] * 10,
            [],
            [1.0] * 8 + ["1"],
            [1.0] * 8 + [None],
            [10**400] + [1.0] * 8,
            tuple([1.0] * 9),
            None,
        ]
        for value in cases:
            with self.subTest(value=value):
                self.assertIsNone(rt.list_to_matrix(value))


class SyncPointListTests(unittest.TestCase):
    START = ((0, 0), (10, 0), (10, 10), (0, 10))

    def owner_with(self, value):
        class Owner:
            pass

        owner = Owner()
        owner._point_list = value
        return owner

    def test_four_points_are_copied(self):
        points = [CPoint(1, 2), CPoint(3, 4), CPoint(5, 6), CPoint(7, 8)]
        for value in (points, PointList(points), [p.this for p in points]):
            with self.subTest(value=type(value)):
                self.assertEqual(rt.sync_point_list(self.owner_with(value), self.START),
                                 [(1, 2), (3, 4), (5, 6), (7, 8)])
        self.assertEqual(coords(points), [(1, 2), (3, 4), (5, 6), (7, 8)])

    def test_anything_else_leaves_the_corners(self):
        class Raising:
            @property
            def _point_list(self):
                raise ValueError("not now")

        p = CPoint(1, 1)
        owners = {
            "three points": self.owner_with([p, p, p]),
            "five points": self.owner_with([p] * 5),
            "empty": self.owner_with([]),
            "tuple of four": self.owner_with((p, p, p, p)),
            "None among four": self.owner_with([p, p, None, p]),
            "int among four": self.owner_with([p, p, 3, p]),
            "None": self.owner_with(None),
            "no attribute": object(),
            "bare proxy": CPoint(5, 5).this,
            "raising lookup": Raising(),
        }
        for name, owner in owners.items():
            with self.subTest(owner=name):
                self.assertEqual(rt.sync_point_list(owner, self.START), list(self.START))


class CachedImageDataTests(unittest.TestCase):
    class Owner:
        pass

    def test_null_image(self):
        owner = self.Owner()
        self.assertIsNone(rt.cached_image_data(owner, 0))
        self.assertFalse(hasattr(owner, "_image_data"))

    def test_view_is_cached_per_owner_and_image(self):
        owner, other = self.Owner(), self.Owner()
        view = rt.cached_image_data(owner, 0x1000)
        self.assertIs(owner._image_data, view)
        self.assertIs(rt.cached_image_data(owner, 0x1000), view)
        self.assertEqual(rt.unwrap(view, IMAGE_TYPE)[:2], (0, 0x1000))
        self.assertFalse(proxy_of(view).own())

        # another owner of the same image gets its own view
        self.assertIsNot(rt.cached_image_data(other, 0x1000), view)

        replaced = rt.cached_image_data(owner, 0x2000)
        self.assertIsNot(replaced, view)
        self.assertIs(owner._image_data, replaced)
        self.assertEqual(rt.unwrap(replaced, IMAGE_TYPE)[:2], (0, 0x2000))
        self.assertIs(rt.cached_image_data(owner, 0x2000), replaced)

    def test_stale_or_foreign_values_are_replaced(self):
        for value in (None, 5, rt.char_proxy(b"x"), CPoint(1, 2),
                      rt.wrap(IMAGE_TYPE, 0x3000, 0)):
            with self.subTest(value=value):
                owner = self.Owner()
                owner._image_data = value
                view = rt.cached_image_data(owner, 0x1000)
                self.assertIsNot(view, value)
                self.assertIs(owner._image_data, view)
                self.assertEqual(rt.unwrap(view, IMAGE_TYPE)[:2], (0, 0x1000))

    def test_view_is_read_only(self):
        view = rt.cached_image_data(self.Owner(), 0x1000)
        with self.assertRaises(RuntimeError) as cm:
            rt.guarded_set(view, 1)
        self.assertEqual(str(cm.exception), READ_ONLY_TEXT)
        # an ordinary proxy of the same image passes the guard
        self.assertEqual(rt.guarded_set(rt.wrap(IMAGE_TYPE, 0x1000, 0), 1), 0x1000)

    def test_owner_without_attribute_storage(self):
        for owner in (object(), rt.char_proxy(b"x"), core.new_CPoint(1, 2), 7):
            with self.subTest(owner=owner):
                first = rt.cached_image_data(owner, 0x1000)
                self.assertEqual(rt.unwrap(first, IMAGE_TYPE)[:2], (0, 0x1000))
                self.assertFalse(proxy_of(first).own())
                self.assertIsNot(rt.cached_image_data(owner, 0x1000), first)  # nothing kept


if __name__ == "__main__":
    unittest.main()
