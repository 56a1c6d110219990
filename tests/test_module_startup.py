"""What module start-up installs: the core module's `cvar` with its
read-only IDENTITY_MATRIX, the packed-value type, the shared capsule and the
first entry of every method table."""

import sys
import unittest

from veltrane import _VeltraneCore as core
from veltrane import _VeltraneOrvellaRouter as router
from veltrane import _VeltraneTessilon as barcode

import _veltrane_runtime_test as rt

READ_ONLY = "Variable IDENTITY_MATRIX is read-only."


def unknown(name):
    return f"Unknown C global variable '{name}'"


class Case(unittest.TestCase):
    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as cm:
            function(*args)
        self.assertIs(type(cm.exception), exc)
        self.assertEqual(str(cm.exception), text)


class CvarTests(Case):
    def test_str_and_repr(self):
        self.assertEqual(str(core.cvar), "(IDENTITY_MATRIX)")
        self.assertEqual(repr(core.cvar), "<global variables>")
        self.assertEqual(type(core.cvar).__name__, "veltranevarlink")
        self.assertEqual(type(core.cvar).__doc__, "Veltrane var link object")

    def test_every_other_name_is_unknown(self):
        # special names go through the variable list too
        for name in ["x", "identity_matrix", "IDENTITY_MATRIX_", "__class__", "__dict__", "__doc__", ""]:
            with self.subTest(name=name):
                self.assertRaisesText(AttributeError, unknown(name), getattr, core.cvar, name)
        self.assertFalse(hasattr(core.cvar, "__class__"))

    def test_writes_are_refused(self):
        cases = [
            ("assign", "IDENTITY_MATRIX", lambda name: setattr(core.cvar, name, [1] * 9), READ_ONLY),
            ("delete", "IDENTITY_MATRIX", lambda name: delattr(core.cvar, name), READ_ONLY),
            ("assign", "other", lambda name: setattr(core.cvar, name, 1), unknown("other")),
            ("delete", "other", lambda name: delattr(core.cvar, name), unknown("other")),
        ]
        for action, name, write, text in cases:
            with self.subTest(action=action, name=name):
                self.assertRaisesText(AttributeError, text, write, name)
        self.assertEqual(str(core.cvar), "(IDENTITY_MATRIX)")

    def test_identity_matrix_is_a_view_of_one_array(self):
        first, second = core.cvar.IDENTITY_MATRIX, core.cvar.IDENTITY_MATRIX
        self.assertIsNot(first, second)
        for proxy in (first, second):
            self.assertEqual(type(proxy).__name__, "VeltranePyObject")
            self.assertIs(proxy.own(), False)
            self.assertEqual(repr(proxy), f"<Object of type 'double *' at {id(proxy):#x}>")
        self.assertTrue(first == second)
        self.assertNotEqual(int(first), 0)

    def test_only_the_core_module_has_cvar(self):
        for module in (router, barcode):
            with self.subTest(module.__name__):
                self.assertFalse(hasattr(module, "cvar"))


class PackedTests(unittest.TestCase):
    def test_repr_and_str(self):
        # the value's bytes in hex while twice the size plus two fits in 1024
        cases = [
            (b"\x01\xab", "_p_int", "<Veltrane Packed at _01ab_p_int>", "_01ab_p_int"),
            (b"", "_p_double", "<Veltrane Packed at __p_double>", "__p_double"),
            (b"\xff" * 511, "_p_int", "<Veltrane Packed at _" + "ff" * 511 + "_p_int>", "_" + "ff" * 511 + "_p_int"),
            (b"\x00" * 512, "_p_int", "<Veltrane Packed _p_int>", "_p_int"),
            (b"\x00" * 4096, "_p_int", "<Veltrane Packed _p_int>", "_p_int"),
        ]
        for value, name, text, short in cases:
            with self.subTest(size=len(value)):
                packed = rt.new_packed(value, name)
                self.assertEqual(repr(packed), text)
                self.assertEqual(str(packed), short)

    def test_type(self):
        packed_type = type(rt.new_packed(b"\x01", "_p_int"))
        self.assertEqual(packed_type.__name__, "VeltranePyPacked")
        self.assertEqual(packed_type.__doc__, "Veltrane python object carries a C/C++ instance pointer")


class ModuleTests(unittest.TestCase):
    def test_method_table_starts_with_class_init(self):
        for module in (core, router, barcode):
            with self.subTest(module.__name__):
                functions = [name for name in vars(module) if not name.startswith("__")]
                self.assertEqual(functions[0], "Class_init")
                self.assertIsNone(module.__doc__)

    def test_shared_capsule(self):
        capsule = sys.modules["runtime_data_veltrane"].type_pointer_capsule
        self.assertTrue(repr(capsule).startswith('<capsule object "runtime_data_veltrane.type_pointer_capsule" at '))
        self.assertEqual(len(rt.ring()), 4)  # the three modules and the probe


if __name__ == "__main__":
    unittest.main()
