"""Shared helpers of the value-type tests (geometry, contours, vectors and the
core records): exact-error assertions and the SDK's live-object counters.

The counters come from the stand-in SDK's testing library, which shares the
SDK libraries with the extension modules, so it counts the objects they make.
"""

import ctypes
import gc
import os
import unittest

from probe_support import core
from veltrane import core as package_core

MODULE_NAME = core.__name__


def _testing_library():
    build = os.environ.get("VELTRANE_BUILD_DIR")
    if build:
        path = os.path.join(build, "testlib", "libveltrane_sdk_testing.so")
    else:  # run by hand: the library lies next to the test-only module
        import _veltrane_runtime_test as probe
        path = os.path.join(os.path.dirname(probe.__file__), "libveltrane_sdk_testing.so")
    lib = ctypes.CDLL(path)
    lib.veltrane_live_objects.argtypes = [ctypes.c_char_p]
    lib.veltrane_live_objects.restype = ctypes.c_long
    lib.veltrane_contour_free_calls.argtypes = []
    lib.veltrane_contour_free_calls.restype = ctypes.c_long
    return lib


TESTING = _testing_library()


def live(class_name):
    """Instances of the SDK class alive now."""
    count = TESTING.veltrane_live_objects(class_name.encode())
    if count < 0:
        raise AssertionError(f"the SDK does not count {class_name}")
    return count


def contour_free_calls():
    """Calls that contours have made of their free function so far."""
    return TESTING.veltrane_contour_free_calls()


def xy(point):
    return core.CPoint_Getx(point), core.CPoint_Gety(point)


def own(obj):
    """Whether the proxy of a bare proxy or a class instance owns its object."""
    proxy = obj if type(obj).__name__ == "VeltranePyObject" else obj.this
    return proxy.own()


def no_args_text(function_name):
    """The interpreter's own error for a no-argument function given one."""
    return f"{MODULE_NAME}.{function_name}() takes no arguments (1 given)"


def arg_text(function, number, type_text):
    """The message of an argument that does not convert to its type."""
    return f"in method '{function}', argument {number} of type '{type_text}'"


def quadrilateral(*corners):
    """A new CQuadrilateral of the package with the (x, y) corners given."""
    quad = package_core.CQuadrilateral()
    quad.points = [package_core.CPoint(x, y) for x, y in corners]
    return quad


def joined(count_text, overloads):
    """A count error joined with the overload message."""
    return count_text + "\nAdditional information:\n" + overloads


class ValueCase(unittest.TestCase):
    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as cm:
            function(*args)
        self.assertIs(type(cm.exception), exc)
        self.assertEqual(str(cm.exception), text)

    def assertCountsRestored(self, work, *class_names):
        """Runs work(); once the objects it made are gone, the live counts of
        the classes are back where they were.  Objects that work() keeps in
        its own locals die when it returns."""
        gc.collect()
        before = {name: live(name) for name in class_names}
        work()
        gc.collect()
        self.assertEqual({name: live(name) for name in class_names}, before)


class CountedCase(ValueCase):
    """Checks after each test that the live counts of the classes named in
    COUNTED are back where they were before it."""

    COUNTED = ()

    def setUp(self):
        gc.collect()
        self.start = {name: live(name) for name in self.COUNTED}

    def tearDown(self):
        gc.collect()
        self.assertEqual({name: live(name) for name in self.COUNTED}, self.start, "every object made is freed again")

    def assertElementFactory(self, module, name, type_text):
        """module.name() takes no arguments and hands over a bare proxy that
        owns a new region element of type_text."""
        proxy = getattr(module, name)()
        self.assertEqual(type(proxy).__name__, "VeltranePyObject")
        self.assertTrue(own(proxy))
        self.assertRegex(repr(proxy), rf"^<Object of type '{type_text} \*' at 0x[0-9a-f]+>$")
        self.assertRaisesText(TypeError, f"{module.__name__}.{name}() takes no arguments (1 given)",
                              getattr(module, name), None)
        core.CRegionObjectElement_Release(proxy)
        proxy.disown()


__all__ = ["live", "contour_free_calls", "xy", "own", "no_args_text", "joined", "ValueCase",
           "CountedCase", "MODULE_NAME"]
