"""The package's shared base and native constructor: `this` kept in a slot
that the modules read and write at its place (following any change of the
class), and the constructor that does Class_init's steps in one call."""

import inspect
import typing
import unittest
import weakref

import veltrane
from veltrane import _VeltraneCore as core
from veltrane._binding import NativeObject, constructor
from veltrane.barcode import CQRCodeDetails, SimplifiedTessilonSettings
from veltrane.core import CImageData, CPoint, CRect
from veltrane.router import COrvellaRouter

from value_support import live, xy

CONST_POINT = "veltrane::basic_structures::VLPoint_< int > const *"
GETX_REFUSED = f"in method 'CPoint_Getx', argument 1 of type '{CONST_POINT}'"


class Holder:
    """A plain class: `this` in its instance dictionary."""

    def __init__(self, this):
        self.this = this


class SlotTests(unittest.TestCase):
    def test_instances_still_take_attributes_and_weak_references(self):
        for make in (lambda: CPoint(1, 2), CRect, COrvellaRouter, SimplifiedTessilonSettings):
            obj = make()
            with self.subTest(type(obj).__name__):
                obj.note = "kept"
                self.assertEqual(obj.note, "kept")
                self.assertIs(weakref.ref(obj)(), obj)
                self.assertNotIn("this", vars(obj))  # in the slot
                self.assertTrue(obj.this.own())

    def test_wrappers_follow_a_class_that_changes(self):
        class Sub(CPoint):
            pass

        p, other = Sub(1, 2), CPoint(7, 8)
        self.assertEqual(xy(p), (1, 2))  # the slot's place is now known for Sub
        Sub.this = property(lambda self: other.this)
        self.assertEqual(xy(p), (7, 8))
        del Sub.this
        self.assertEqual(xy(p), (1, 2))
        Sub.__getattribute__ = lambda self, name: other.this if name == "this" else 0
        self.assertEqual(xy(p), (7, 8))
        del Sub.__getattribute__
        self.assertEqual(xy(p), (1, 2))

    def test_an_empty_slot_is_no_proxy(self):
        bare = CPoint.__new__(CPoint)
        emptied = CPoint(1, 2)
        del emptied.this
        for obj in (bare, emptied):
            with self.subTest(obj=obj is bare and "new" or "emptied"):
                with self.assertRaises(TypeError) as cm:
                    core.CPoint_Getx(obj)
                self.assertEqual(str(cm.exception), GETX_REFUSED)
                core.Class_init(obj, core.new_CPoint(3, 4))
                self.assertEqual(xy(obj), (3, 4))

    def test_a_slot_holding_an_object_that_carries_the_proxy(self):
        p = CPoint(1, 2)
        p.this = Holder(Holder(core.new_CPoint(5, 6)))
        self.assertEqual(xy(p), (5, 6))
        p.this = 5
        with self.assertRaises(TypeError) as cm:
            core.CPoint_Getx(p)
        self.assertEqual(str(cm.exception), GETX_REFUSED)

    def test_many_classes_at_once(self):
        # More classes than the places remembered, with and without the slot,
        # read over and over in turn: each must come back with its own point.
        objects = []
        for i in range(300):
            if i % 3:
                objects.append((type(f"P{i}", (CPoint,), {})(i, -i), (i, -i)))
            else:
                objects.append((Holder(core.new_CPoint(i, i)), (i, i)))
        for _ in range(3):
            for obj, expected in objects:
                self.assertEqual(xy(obj), expected)


# What the native constructors stand for, written in Python.
class PointReference(NativeObject):
    __destroy__ = core.delete_CPoint

    def __init__(self, *args):
        core.Class_init(self, core.new_CPoint(*args))


class RectReference(NativeObject):
    __destroy__ = core.delete_CRect

    def __init__(self):
        core.Class_init(self, core.new_CRect())


class ConstructorTests(unittest.TestCase):
    def test_errors_are_those_of_the_python_form(self):
        calls = [
            ("no self", lambda C: C.__init__()),
            ("keyword", lambda C: C(x=1)),
            ("keyword and too many", lambda C: C(1, 2, 3, x=1)),
            ("self twice", lambda C: C.__init__(C.__new__(C), 1, 2, self=3)),
            ("keyword after self", lambda C: C.__init__(self=C.__new__(C), y=2)),
            ("one more", lambda C: C(1)),
            ("too many", lambda C: C(1, 2, 3)),
            ("no such form", lambda C: C(1.5, 2)),
            ("not an object of the class", lambda C: C.__init__(1, 2, 3)),
            ("not an object, no arguments", lambda C: C.__init__(1)),
        ]
        for reference, cls in ((PointReference, CPoint), (RectReference, CRect)):
            for name, call in calls:
                with self.subTest(cls=cls.__name__, call=name):
                    with self.assertRaises(Exception) as expected:
                        call(reference)
                    with self.assertRaises(Exception) as got:
                        call(cls)
                    self.assertIs(type(got.exception), type(expected.exception))
                    self.assertEqual(str(got.exception), str(expected.exception).replace(
                        f"{reference.__name__}.", f"{cls.__name__}."))

    def test_self_by_keyword(self):
        for cls in (PointReference, CPoint, RectReference, CRect):
            with self.subTest(cls.__name__):
                obj = cls.__new__(cls)
                cls.__init__(self=obj)
                self.assertTrue(obj.this.own())

    def test_a_second_init_goes_behind_the_first(self):
        p = CPoint(1, 2)
        p.__init__(5, 6)
        self.assertEqual(xy(p), (1, 2))
        self.assertEqual(xy(p.this.next()), (5, 6))
        self.assertTrue(p.this.next().own())

    def test_an_object_of_two_classes(self):
        class PointFirst(CPoint, CRect):
            def __init__(self):
                CPoint.__init__(self, 3, 4)
                CRect.__init__(self)

        class RectFirst(CRect, CPoint):
            def __init__(self):
                CRect.__init__(self)
                CPoint.__init__(self, 3, 4)

        for cls in (PointFirst, RectFirst):
            with self.subTest(cls.__name__):
                both = cls()
                both.top = 9
                self.assertEqual(xy(both), (3, 4))
                self.assertEqual(core.CRect_top_get(both), 9)

    def test_subclasses_and_unbound_use(self):
        class Doubled(CPoint):
            def __init__(self, x):
                super().__init__(x, 2 * x)

        self.assertEqual(xy(Doubled(3)), (3, 6))
        p = CPoint.__new__(CPoint)
        CPoint.__init__(p, 7, 8)
        self.assertEqual(xy(p), (7, 8))
        self.assertEqual(type(p.__init__).__name__, "method")

    def test_a_failed_make_attaches_nothing(self):
        p = CPoint.__new__(CPoint)
        with self.assertRaises(TypeError):
            p.__init__(1.5, 2)
        self.assertFalse(hasattr(p, "this"))

    def test_constructed_objects_are_freed(self):
        data = bytes(range(256)) * 16
        before = live("CImageData")
        images = [CImageData(data, 64, 64, 64, veltrane.core.IPF_GRAYSCALED) for _ in range(50)]
        self.assertEqual(live("CImageData"), before + 50)
        del images
        self.assertEqual(live("CImageData"), before)
        details = CQRCodeDetails()
        self.assertTrue(details.this.own())

    def test_the_typed_signature_it_stands_for(self):
        # (self) takes no arguments, (self, *args) passes them on; any other
        # shape would promise what the native call does not do.
        def decorated(signature):
            namespace = {}
            exec(f"def __init__{signature} -> None: ...", namespace)
            return constructor(core.new_CRect)(namespace["__init__"])

        for signature in ("(self, x)", "(self, /)", "(self, *args, **kwargs)", "(self, *, x=1)", "()"):
            with self.subTest(signature):
                with self.assertRaises(TypeError) as cm:
                    decorated(signature)
                self.assertEqual(str(cm.exception), "constructor: __init__ must take (self) or (self, *args)")
        for signature, takes in (("(self)", False), ("(self, *args)", True)):
            with self.subTest(signature):
                init = decorated(signature)
                self.assertEqual(str(inspect.signature(init)), signature + " -> None")
                self.assertEqual(typing.get_type_hints(init), {"return": type(None)})
                obj = RectReference.__new__(RectReference)
                if takes:
                    with self.assertRaises(TypeError):  # new_CRect takes none
                        init(obj, 1)
                else:
                    with self.assertRaises(TypeError) as cm:
                        init(obj, 1)
                    self.assertEqual(str(cm.exception), "__init__() takes 1 positional argument but 2 were given")
                init(obj)
                self.assertTrue(obj.this.own())

    def test_what_inspect_and_typing_read(self):
        init = CPoint.__init__
        self.assertEqual((init.__name__, init.__qualname__, init.__module__),
                         ("__init__", "CPoint.__init__", "veltrane.core"))
        self.assertIs(inspect.unwrap(init), init.__wrapped__)
        self.assertEqual(str(inspect.signature(CPoint)), "(*args: 'Any') -> 'None'")
        self.assertEqual(len(typing.get_overloads(init)), 3)
        self.assertEqual(typing.get_type_hints(CRect.__init__), {"return": type(None)})


if __name__ == "__main__":
    unittest.main()
