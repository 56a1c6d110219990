"""Argument unpacking, error codes, scalar and string conversions and the
overload dispatcher of the binding runtime, reached through the test-only
runtime module."""

import unittest

from probe_support import CPoint, ERR_OVERFLOW, ERR_TYPE, OK, core, rt

CHOOSE_TEXT = (
    "Wrong number or type of arguments for overloaded function 'choose'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    choose(int)\n"
)


class UnpackTests(unittest.TestCase):
    def test_count_errors(self):
        cases = [
            # args, min, max, exception, text
            (..., 1, 1, TypeError, "f expected 1 arguments, got none"),
            (..., 1, 3, TypeError, "f expected at least 1 arguments, got none"),
            (..., 0, 2, TypeError, "f expected at least 0 arguments, got none"),
            ((), 2, 2, TypeError, "f expected 2 arguments, got 0"),
            ((1,), 2, 3, TypeError, "f expected at least 2 arguments, got 1"),
            ((1, 2, 3), 2, 2, TypeError, "f expected 2 arguments, got 3"),
            ((1, 2, 3, 4), 0, 3, TypeError, "f expected at most 3 arguments, got 4"),
            (7, 0, 0, SystemError, "UnpackTuple() argument list is not a tuple"),
            (7, 2, 3, SystemError, "UnpackTuple() argument list is not a tuple"),
            ([1], 2, 2, SystemError, "UnpackTuple() argument list is not a tuple"),
        ]
        for args, lo, hi, exc, text in cases:
            with self.subTest(args=args, min=lo, max=hi):
                with self.assertRaises(exc) as cm:
                    rt.unpack(args, "f", lo, hi)
                self.assertEqual(str(cm.exception), text)

    def test_accepted_arguments(self):
        marker = object()
        cases = [
            (..., 0, 0, ()),
            ((), 0, 2, (..., ...)),
            ((1,), 1, 3, (1, ..., ...)),
            ((1, 2), 2, 2, (1, 2)),
            # a lone object that is not a tuple is the single argument
            (marker, 1, 1, (marker,)),
            (marker, 0, 2, (marker, ...)),
            ([1, 2], 1, 1, ([1, 2],)),
        ]
        for args, lo, hi, expected in cases:
            with self.subTest(args=args, min=lo, max=hi):
                got = rt.unpack(args, "f", lo, hi)
                self.assertEqual(len(got), len(expected))
                for g, e in zip(got, expected):
                    if e is marker or e is ...:
                        self.assertIs(g, e)
                    else:
                        self.assertEqual(g, e)


class FloatSub(float):
    pass


class IntSub(int):
    pass


class ScalarTests(unittest.TestCase):
    # Every call returning at all proves that no conversion leaves an
    # exception behind: the probe raises whatever is still pending.
    def check_table(self, convert, cases):
        for value, status, result in cases:
            with self.subTest(converter=convert.__name__, value=value):
                got_status, got = convert(value)
                self.assertEqual(got_status, status)
                if status == OK:
                    self.assertEqual(got, result)
                    self.assertIs(type(got), type(result))
                else:
                    self.assertIsNone(got)

    def test_as_int(self):
        self.check_table(rt.as_int, [
            (0, OK, 0),
            (True, OK, 1),
            (False, OK, 0),
            (IntSub(5), OK, 5),
            (2**30 - 1, OK, 2**30 - 1),  # the largest int of one digit, then the smallest of two
            (2**30, OK, 2**30),
            (-2**30 + 1, OK, -2**30 + 1),
            (-2**30, OK, -2**30),
            (IntSub(-2**31), OK, -2**31),
            (-2**31, OK, -2**31),
            (2**31 - 1, OK, 2**31 - 1),
            (2**31, ERR_OVERFLOW, None),
            (-2**31 - 1, ERR_OVERFLOW, None),
            (2**64, ERR_OVERFLOW, None),
            (-2**200, ERR_OVERFLOW, None),
            (1.0, ERR_TYPE, None),
            ("1", ERR_TYPE, None),
            (None, ERR_TYPE, None),
        ])

    def test_as_uint8(self):
        self.check_table(rt.as_uint8, [
            (0, OK, 0),
            (255, OK, 255),
            (True, OK, 1),
            (IntSub(7), OK, 7),
            (256, ERR_OVERFLOW, None),
            (-1, ERR_OVERFLOW, None),
            (2**30, ERR_OVERFLOW, None),
            (-2**30, ERR_OVERFLOW, None),
            (2**64, ERR_OVERFLOW, None),
            (1.0, ERR_TYPE, None),
            ("1", ERR_TYPE, None),
        ])

    def test_as_uint64(self):
        self.check_table(rt.as_uint64, [
            (0, OK, 0),
            (2**30 - 1, OK, 2**30 - 1),
            (2**30, OK, 2**30),
            (2**31, OK, 2**31),
            (2**64 - 1, OK, 2**64 - 1),
            (True, OK, 1),
            (-1, ERR_OVERFLOW, None),
            (-2**30 + 1, ERR_OVERFLOW, None),
            (-2**30, ERR_OVERFLOW, None),
            (2**64, ERR_OVERFLOW, None),
            (1.0, ERR_TYPE, None),
        ])

    def test_as_bool(self):
        self.check_table(rt.as_bool, [
            (True, OK, True),
            (False, OK, False),
            (1, ERR_TYPE, None),
            (0, ERR_TYPE, None),
            (None, ERR_TYPE, None),
            (1.0, ERR_TYPE, None),
        ])

    def test_as_double(self):
        self.check_table(rt.as_double, [
            (3, OK, 3.0),
            (-2**30 + 1, OK, float(-2**30 + 1)),
            (2**53 + 1, OK, float(2**53 + 1)),  # rounded as PyLong_AsDouble rounds
            (-2.5, OK, -2.5),
            (FloatSub(1.25), OK, 1.25),
            (True, OK, 1.0),
            (2**64, OK, float(2**64)),
            (10**400, ERR_TYPE, None),  # too large for a double: not an overflow
            (-10**400, ERR_TYPE, None),
            ("3", ERR_TYPE, None),
            (None, ERR_TYPE, None),
        ])


class ErrorTests(unittest.TestCase):
    def test_exception_for_code(self):
        cases = [
            (0, RuntimeError), (-1, RuntimeError), (-2, OSError), (-3, RuntimeError),
            (-4, IndexError), (-5, TypeError), (-6, ZeroDivisionError), (-7, OverflowError),
            (-8, SyntaxError), (-9, ValueError), (-10, SystemError), (-11, AttributeError),
            (-12, MemoryError), (-13, RuntimeError), (1, RuntimeError),
        ]
        for code, exc in cases:
            with self.subTest(code=code):
                self.assertIs(rt.exception_for_code(code), exc)

    def test_argument_error(self):
        cases = [
            (-1, TypeError),  # a failed conversion is a type error
            (-5, TypeError),
            (-7, OverflowError),
            (-4, IndexError),
            (0, RuntimeError),  # the list conversions report with 0
        ]
        for code, exc in cases:
            with self.subTest(code=code):
                with self.assertRaises(exc) as cm:
                    rt.argument_error(code, "f", 3, "int")
                self.assertIs(type(cm.exception), exc)
                self.assertEqual(str(cm.exception), "in method 'f', argument 3 of type 'int'")


class CStringTests(unittest.TestCase):
    def test_as_cstring(self):
        proxy = rt.char_proxy(b"abc\xff")
        cases = [
            # value, (status, bytes, copied)
            ("h\u00e9", (OK, b"h\xc3\xa9", True)),
            ("", (OK, b"", True)),
            (None, (OK, None, False)),
            (proxy, (OK, b"abc\xff", False)),
            (b"abc", (ERR_TYPE, None, False)),
            ("a\ud800b", (ERR_TYPE, None, False)),
            (5, (ERR_TYPE, None, False)),
            (core.new_CPoint(), (ERR_TYPE, None, False)),  # a proxy of another type
        ]
        for value, expected in cases:
            with self.subTest(value=value):
                self.assertEqual(rt.as_cstring(value), expected)

    def test_from_cstring(self):
        text = rt.from_cstring(b"caf\xc3\xa9 \xff\xfe end")
        self.assertEqual(text, "caf\u00e9 \udcff\udcfe end")
        self.assertEqual(text.encode("utf-8", "surrogateescape"), b"caf\xc3\xa9 \xff\xfe end")
        self.assertEqual(rt.from_cstring(b""), "")
        self.assertIsNone(rt.from_cstring(None))

    def test_from_char_array(self):
        cases = [
            (b"ab\0cd", "ab"),
            (b"abcd", "abcd"),  # no NUL: every byte
            (b"\0abc", ""),
            (b"", ""),
            (b"x\xff\0\xfe", "x\udcff"),
        ]
        for raw, expected in cases:
            with self.subTest(raw=raw):
                self.assertEqual(rt.from_char_array(raw), expected)

    def test_fixed_array_fits_up_to_size_minus_one(self):
        for size in (8, 256, 508, 1440):
            old = (bytes(range(1, 256)) * 6)[:size]  # no NUL anywhere
            fitting = [
                ("a" * (size - 1), b"a" * (size - 1)),
                # size - 1 bytes of two-byte characters and one ASCII letter
                ("\u00e9" * ((size - 2) // 2) + "z", "\u00e9".encode() * ((size - 2) // 2) + b"z"),
                ("ab", b"ab"),
                (rt.char_proxy(b"p" * (size - 1)), b"p" * (size - 1)),
                (rt.char_proxy(b""), b""),
            ]
            for value, text in fitting:
                with self.subTest(size=size, value=value):
                    status, array = rt.fixed_cstring(value, old)
                    self.assertEqual(status, OK)
                    self.assertEqual(array, text + bytes(size - len(text)))
            with self.subTest(size=size, value=None):
                self.assertEqual(rt.fixed_cstring(None, old), (OK, bytes(size)))
            refused = [
                "a" * size,
                "\u00e9" * (size // 2),  # size bytes, half as many characters
                rt.char_proxy(b"p" * size),
                "a\ud800",
                b"ab",
                5,
            ]
            for value in refused:
                with self.subTest(size=size, refused=value):
                    self.assertEqual(rt.fixed_cstring(value, old), (ERR_TYPE, old))


class OverloadTests(unittest.TestCase):
    def test_overload_error(self):
        class Broken(TypeError):
            def __str__(self):
                raise ValueError("no text")

        cases = [
            (TypeError("old"), TypeError, "old\nAdditional information:\ntext"),
            (type("SubTypeError", (TypeError,), {})("old"), TypeError,
             "old\nAdditional information:\ntext"),
            (ValueError("old"), TypeError, "text"),
            (SystemError("UnpackTuple() argument list is not a tuple"), TypeError, "text"),
            (None, TypeError, "text"),
        ]
        for pending, exc, text in cases:
            with self.subTest(pending=repr(pending)):
                with self.assertRaises(exc) as cm:
                    rt.overload_error(pending, "text")
                self.assertEqual(str(cm.exception), text)
        # When the joined text cannot be made the old exception stays.
        old = Broken()
        with self.assertRaises(Broken) as cm:
            rt.overload_error(old, "text")
        self.assertIs(cm.exception, old)

    def test_choose_picks_the_first_fitting_form(self):
        point = CPoint(1, 2)
        cases = [
            ((1,), "int"),
            ((True,), "int"),
            ((-2**31,), "int"),
            ((1.0, 2), "double,double"),
            ((1, 2), "double,double"),
            (("x",), "text"),
            ((None,), "text"),  # None is a null text
            ((rt.char_proxy(b"t"),), "text"),
            ((point, True), "point,bool"),
            ((point.this, False), "point,bool"),
            ((None, True), "point,bool"),  # None is a null pointer
            ((point, 1), "pointref,uint64"),  # 1 is no bool
            ((point, 2**64 - 1), "pointref,uint64"),
            ((1, 2, 3), "uint8,uint8,uint8"),
            ((255, 0, True), "uint8,uint8,uint8"),
        ]
        for args, form in cases:
            with self.subTest(args=args):
                self.assertEqual(rt.choose(*args), form)

    def test_choose_without_a_fitting_form(self):
        point = CPoint(1, 2)
        cases = [
            (),
            (2**31,),  # does not fit int
            (b"x",),
            (1.5,),
            (10**400, 1),
            (None, 1),  # None is no reference
            (point, -1),
            (point, 2**64),
            ("a", True),
            (1, 2, 256),
            (1, -1, 2),
            (1.0, 2, 3),
        ]
        for args in cases:
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as cm:
                    rt.choose(*args)
                self.assertEqual(str(cm.exception), CHOOSE_TEXT)

    def test_choose_with_too_many_arguments(self):
        with self.assertRaises(TypeError) as cm:
            rt.choose(1, 2, 3, 4)
        self.assertEqual(
            str(cm.exception),
            "choose expected at most 3 arguments, got 4\nAdditional information:\n" + CHOOSE_TEXT)


if __name__ == "__main__":
    unittest.main()
