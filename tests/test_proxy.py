"""Proxy objects: repr, comparison, ownership and the capsule references it
takes, chains, WrapPointer under each flag, class registration, Class_init,
and what a dying proxy does."""

import functools
import operator
import sys
import types
import unittest

import veltrane
from veltrane import _VeltraneCore as core
from veltrane import _VeltraneOrvellaRouter as router
from veltrane import _VeltraneTessilon as barcode

import _veltrane_runtime_test as rt
from fresh_process import run_python, run_report

INT = "_p_int"
DOUBLE = "_p_double"
SECTION = "_p_SectionType"
POINT = "_p_veltrane__basic_structures__VLPoint_T_int_t"
IMAGE = "_p_veltrane__basic_structures__CImageData"
FILE_TAG = "_p_veltrane__basic_structures__CFileImageTag"
UNIT = "_p_veltrane__intermediate_results__CIntermediateResultUnit"
CONTOURS_UNIT = "_p_veltrane__intermediate_results__CContoursUnit"
# Types that tests bind classes to.  INT, DOUBLE, SECTION and IMAGE stay
# unregistered; POINT is given back its veltrane.CPoint after each change.
RECT = "_p_veltrane__basic_structures__CRect"
EDGE = "_p_veltrane__basic_structures__CEdge"
CORNER = "_p_veltrane__basic_structures__CCorner"
VECTOR = "_p_veltrane__basic_structures__CVector4"

ADDRESS = 0x10000
READ_ONLY_TEXT = "This ImageData instance is read-only and cannot be modified."
CONST_POINT = "veltrane::basic_structures::VLPoint_< int > const *"
IDENTITY = [1, 0, 0, 0, 1, 0, 0, 0, 1]


def proxy_text(proxy, display):
    """One proxy's part of a repr."""
    return f"<Object of type '{display}' at {id(proxy):#x}>"


def leak_text(display):
    return f"python detected a memory leak of type '{display}', no destructor found.\n"


def view(name, address=ADDRESS):
    """A bare, non-owning proxy (no class instance even where one is registered)."""
    return rt.wrap(name, address, 2)


class Recorder:
    """A destroy function that notes what each call was given."""

    def __init__(self):
        self.calls = []

    def __call__(self, proxy):
        self.calls.append((type(proxy).__name__, proxy.own(), int(proxy), id(proxy)))


def bind(name, destroy=None, **body):
    """Registers a new class for the type `name` (with `__destroy__` when given)."""
    if destroy is not None:
        body["__destroy__"] = destroy
    cls = type("Bound", (), body)
    rt.register(name, cls)
    return cls


class catch_unraisable:
    """Collects what sys.unraisablehook is given."""

    def __enter__(self):
        self.seen = []
        self._old = sys.unraisablehook
        sys.unraisablehook = self.seen.append
        return self.seen

    def __exit__(self, *exc):
        sys.unraisablehook = self._old


class Case(unittest.TestCase):
    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as cm:
            function(*args)
        self.assertIs(type(cm.exception), exc)
        self.assertEqual(str(cm.exception), text)

    def restore_point_class(self):
        self.addCleanup(core.CPoint_register, veltrane.CPoint)


class ProxyTypeTests(Case):
    def test_type_object(self):
        proxy_type = type(view(INT))
        self.assertEqual(proxy_type.__name__, "VeltranePyObject")
        self.assertEqual(proxy_type.__doc__, "Veltrane python object carries a C/C++ instance pointer")
        with self.assertRaises(TypeError) as cm:
            type("Derived", (proxy_type,), {})
        self.assertEqual(str(cm.exception), "type 'VeltranePyObject' is not an acceptable base type")

    def test_each_module_has_its_own_proxy_type(self):
        core_type = type(core.new_CPoint())
        self.assertIsNot(core_type, type(view(INT)))
        self.assertEqual(core_type.__name__, "VeltranePyObject")

    def test_method_docs(self):
        docs = {
            "disown": "releases ownership of the pointer",
            "acquire": "acquires ownership of the pointer",
            "own": "returns/sets ownership of the pointer",
            "append": "appends another 'this' object",
            "next": "returns the next 'this' object",
        }
        proxy_type = type(view(INT))
        for name, doc in docs.items():
            with self.subTest(name):
                self.assertEqual(getattr(proxy_type, name).__doc__, doc)


class ReprTests(Case):
    def test_display_name(self):
        cases = [
            (INT, "int *"),
            (SECTION, "enum SectionType *"),  # the part after the last '|'
            (POINT, "veltrane::basic_structures::VLPoint_< int > *"),
            ("_p_f_p_q_const__unsigned_char__void", "void (*)(unsigned char const *)"),
            (None, "unknown"),  # a proxy without a record
        ]
        for name, display in cases:
            with self.subTest(name):
                proxy = view(name)
                self.assertEqual(repr(proxy), proxy_text(proxy, display))
                self.assertEqual(proxy.__repr__(), repr(proxy))

    def test_chain_of_three(self):
        first, second, third = view(INT), view(DOUBLE, ADDRESS + 8), view(SECTION)
        first.append(third)
        first.append(second)  # goes directly behind the first
        self.assertEqual(repr(first), proxy_text(first, "int *") + proxy_text(second, "double *")
                         + proxy_text(third, "enum SectionType *"))
        self.assertEqual(repr(second), proxy_text(second, "double *") + proxy_text(third, "enum SectionType *"))


class CompareTests(Case):
    def test_equality_is_by_address_only(self):
        point = core.new_CPoint(1, 2)  # a proxy of the core module's own type object
        cases = [
            ("same address, other type", view(INT), view(DOUBLE), True),
            ("same type, other address", view(INT), view(INT, ADDRESS + 4), False),
            ("proxies of two modules", point, view(INT, int(point)), True),
        ]
        for label, a, b, equal in cases:
            with self.subTest(label):
                self.assertIs(a == b, equal)
                self.assertIs(b == a, equal)
                self.assertIs(a != b, not equal)
                self.assertIs(b != a, not equal)

    def test_non_proxy_gives_not_implemented(self):
        proxy = view(INT)
        for other in [ADDRESS, None, "x", veltrane.CPoint(1, 2), 1.5]:
            with self.subTest(other=other):
                self.assertIs(proxy.__eq__(other), NotImplemented)
                self.assertIs(proxy.__ne__(other), NotImplemented)
                self.assertIs(proxy == other, False)
                self.assertIs(proxy != other, True)

    def test_ordering_is_refused(self):
        a, b = view(INT), view(INT)
        for symbol, op in [("<", operator.lt), ("<=", operator.le), (">", operator.gt), (">=", operator.ge)]:
            with self.subTest(symbol):
                self.assertRaisesText(
                    TypeError,
                    f"'{symbol}' not supported between instances of 'VeltranePyObject' and 'VeltranePyObject'",
                    op, a, b)

    def test_unhashable(self):
        self.assertRaisesText(TypeError, "unhashable type: 'VeltranePyObject'", hash, view(INT))
        self.assertRaisesText(TypeError, "unhashable type: 'VeltranePyObject'", set, [view(INT)])

    def test_int_is_the_unsigned_address(self):
        for address in [1, ADDRESS, 2**32 + 4, 2**63, 2**64 - 8]:
            with self.subTest(address=hex(address)):
                value = int(view(INT, address))
                self.assertIs(type(value), int)
                self.assertEqual(value, address)


class OwnershipTests(Case):
    def test_own_returns_the_old_flag(self):
        proxy = rt.wrap(INT, ADDRESS, 1)
        self.addCleanup(proxy.disown)
        # (method, arguments, result, flag afterwards)
        steps = [
            (proxy.own, (), True, True),
            (proxy.own, (1,), True, True),
            (proxy.own, (0,), True, False),
            (proxy.own, (0,), False, False),
            (proxy.own, ("",), False, False),
            (proxy.own, ([0],), False, True),  # any true object
            (proxy.own, (None,), True, False),
            (proxy.disown, (), None, False),
            (proxy.acquire, (), None, True),
            (proxy.acquire, (), None, True),
            (proxy.disown, (), None, False),
            (proxy.disown, (), None, False),
        ]
        for number, (method, args, result, flag) in enumerate(steps):
            with self.subTest(step=number, method=method.__name__, args=args):
                self.assertIs(method(*args), result)
                self.assertIs(proxy.own(), flag)

    def test_own_argument_errors(self):
        proxy = rt.wrap(INT, ADDRESS, 1)
        self.addCleanup(proxy.disown)
        self.assertRaisesText(TypeError, "own expected at most 1 arguments, got 2", proxy.own, 1, 2)

        class NoTruth:
            def __bool__(self):
                raise ValueError("no truth value")

        self.assertRaisesText(ValueError, "no truth value", proxy.own, NoTruth())
        self.assertIs(proxy.own(), True)

    def test_capsule_references_follow_the_flag(self):
        # Only proxies of the module that made the capsule hold references, so
        # the probe is imported first here.
        seen, _ = run_report(f'''
            rt = load("probe")
            import veltrane
            from veltrane import _VeltraneCore as core
            capsule = sys.modules["runtime_data_veltrane"].type_pointer_capsule
            base = sys.getrefcount(capsule)
            seen = {{"probe made the capsule": rt.owns_capsule()}}
            def note(label):
                seen[label] = sys.getrefcount(capsule) - base

            v = rt.wrap("{INT}", 16, 0); note("view")
            p = rt.wrap("{INT}", 16, 1); note("owning")
            p.own(); p.own(1); p.acquire(); note("owning, set again")
            p.own(0); note("own(0)")
            p.own(0); p.disown(); note("cleared again")
            p.own(1); note("own(1)")
            p.disown(); note("disown")
            p.acquire(); note("acquire")
            del p; note("owning proxy died")
            b = rt.wrap("{INT}", 16, 3); r = rt.wrap("{IMAGE}", 16, 11); note("bare and read-only owners")
            b.disown(); r.disown(); del b, r

            c = core.new_CPoint(1, 2); note("owning proxy of the core module")
            c.disown(); c.acquire(); note("core proxy, flag changed")
            del c; note("core proxy died")

            class Keep:
                __destroy__ = staticmethod(lambda proxy: None)
            rt.register("{RECT}", Keep)
            o = rt.wrap("{RECT}", 16, 1); note("owning instance")
            del o; note("owning instance died")

            native = core.new_CPoint(5, 6); address = int(native); native.disown()
            w = rt.wrap("{POINT}", address, 3); note("owning point")
            del w; note("owning point freed by delete_CPoint")

            u = rt.wrap("{INT}", 16, 1)
            rt.unwrap(u, None, 1); seen["unwrap with disown clears the flag"] = u.own()
            note("unwrap with disown")
            del u; note("disowned by unwrap, died")
            report(seen)
        ''')
        expected = {
            "probe made the capsule": True,
            "view": 0,
            "owning": 1,
            "owning, set again": 1,
            "own(0)": 0,
            "cleared again": 0,
            "own(1)": 1,
            "disown": 0,
            "acquire": 1,
            "owning proxy died": 0,
            "bare and read-only owners": 2,
            # Every module's owning proxies hold one, not only the probe's.
            "owning proxy of the core module": 1,
            "core proxy, flag changed": 1,
            "core proxy died": 0,
            "owning instance": 1,
            "owning instance died": 0,
            "owning point": 1,
            "owning point freed by delete_CPoint": 0,
            "unwrap with disown clears the flag": False,
            # The disowning unwrap of a delete_ function leaves the reference
            # alone; only the dying proxy's own release gives it back.
            "unwrap with disown": 1,
            "disowned by unwrap, died": 1,
        }
        for label, value in expected.items():
            with self.subTest(label):
                self.assertEqual(seen[label], value)


class ChainTests(Case):
    def test_append_links_directly_behind(self):
        first, second, third = view(INT), view(DOUBLE), view(SECTION)
        self.assertIsNone(first.next())
        self.assertIsNone(first.append(second))
        self.assertIs(first.next(), second)
        first.append(third)
        self.assertIs(first.next(), third)
        self.assertIs(third.next(), second)
        self.assertIsNone(second.next())

    def test_append_refuses_non_proxies(self):
        first = view(INT)
        # A class instance carries a proxy but is not one.
        for other in [None, ADDRESS, "proxy", veltrane.CPoint(1, 2)]:
            with self.subTest(other=other):
                self.assertRaisesText(TypeError, "Attempt to append a non VeltranePyObject", first.append, other)
                self.assertIsNone(first.next())

    def test_append_takes_proxies_of_other_modules(self):
        first, point = view(INT), core.new_CPoint(3, 4)
        first.append(point)
        self.assertIs(first.next(), point)
        self.assertEqual(core.CPoint_Getx(first), 3)  # found behind the first proxy

    def test_next_returns_a_new_reference(self):
        first, second = view(INT), view(DOUBLE)
        first.append(second)
        count = sys.getrefcount(second)
        for _ in range(1000):
            first.next()
        self.assertEqual(sys.getrefcount(second), count)


class WrapTests(Case):
    def test_null_pointer_gives_none(self):
        bind(RECT, Recorder())
        for name in [INT, RECT, None]:
            for flags in [0, 1, 2, 3, 8, 9]:
                with self.subTest(name=name, flags=flags):
                    self.assertIsNone(rt.wrap(name, 0, flags))

    def test_unregistered_type_gives_the_bare_proxy(self):
        for flags in [0, 1, 3, 8, 9]:
            with self.subTest(flags=flags):
                proxy = rt.wrap(INT, ADDRESS, flags)
                self.assertEqual(type(proxy).__name__, "VeltranePyObject")
                self.assertEqual(int(proxy), ADDRESS)
                self.assertIs(proxy.own(), bool(flags & 1))
                self.assertIsNone(proxy.next())
                proxy.disown()

    def test_registered_class_gives_an_instance_without_init(self):
        destroy = Recorder()

        def init(self, *args):
            raise AssertionError("__init__ must not run")

        cls = bind(RECT, destroy, __init__=init)
        for flags in [0, 1, 8, 9]:
            with self.subTest(flags=flags):
                instance = rt.wrap(RECT, ADDRESS, flags)
                self.assertIs(type(instance), cls)
                self.assertEqual(list(vars(instance)), ["this"])
                self.assertEqual(type(instance.this).__name__, "VeltranePyObject")
                self.assertEqual(int(instance.this), ADDRESS)
                self.assertIs(instance.this.own(), bool(flags & 1))
                self.assertEqual(repr(instance.this), proxy_text(instance.this, "veltrane::basic_structures::CRect *"))

    def test_bare_flag_wins_over_a_registered_class(self):
        bind(RECT, Recorder())
        for flags in [2, 3]:
            with self.subTest(flags=flags):
                proxy = rt.wrap(RECT, ADDRESS, flags)
                self.assertEqual(type(proxy).__name__, "VeltranePyObject")
                self.assertIs(proxy.own(), bool(flags & 1))
                proxy.disown()

    def test_registered_object_that_is_not_a_class(self):
        # Its __new__ is called with the object itself.
        made = []

        def new(owner):
            made.append(owner)
            return types.SimpleNamespace()

        maker = types.SimpleNamespace(__new__=new)
        rt.register(RECT, maker)
        instance = rt.wrap(RECT, ADDRESS, 0)
        self.assertEqual(made, [maker])
        self.assertEqual(int(instance.this), ADDRESS)

    def test_read_only_flag(self):
        cases = [(0, None), (1, None), (8, READ_ONLY_TEXT), (9, READ_ONLY_TEXT)]
        for flags, refusal in cases:
            with self.subTest(flags=flags):
                image = rt.wrap(IMAGE, ADDRESS, flags | 2)  # bare: no class may free it
                self.addCleanup(image.disown)
                if refusal:
                    self.assertRaisesText(RuntimeError, refusal, rt.guarded_set, image, 5)
                else:
                    self.assertEqual(rt.guarded_set(image, 5), ADDRESS)

    def test_read_only_mark_of_the_matched_proxy_counts(self):
        for flags, refused in [(8, True), (0, False)]:
            with self.subTest(flags=flags):
                holder = types.SimpleNamespace(this=view(INT))
                holder.this.append(rt.wrap(IMAGE, ADDRESS, flags | 2))
                if refused:
                    self.assertRaisesText(RuntimeError, READ_ONLY_TEXT, rt.guarded_set, holder, 5)
                else:
                    self.assertEqual(rt.guarded_set(holder, 5), ADDRESS)


class RegistrationTests(Case):
    def test_count_messages(self):
        self.restore_point_class()
        registers = [("core", core.CPoint_register), ("probe", functools.partial(rt.register, POINT))]
        for module, register in registers:
            for argument, count in [((int, float), 2), ((), 0), ((int, float, str), 3)]:
                with self.subTest(module=module, count=count):
                    self.assertRaisesText(TypeError, f"veltraneregister expected 1 arguments, got {count}",
                                          register, argument)
        point = veltrane.CPoint(1, 2)
        self.assertIs(type(rt.wrap(POINT, int(point.this), 0)), veltrane.CPoint)  # binding kept

    def test_one_tuple_registers_its_item(self):
        self.restore_point_class()
        point = veltrane.CPoint(1, 2)
        other = type("OtherPoint", (), {"__destroy__": core.delete_CPoint})
        core.CPoint_register((other,))
        self.assertIs(type(rt.wrap(POINT, int(point.this), 0)), other)

    def test_registration_binds_the_class_for_every_module(self):
        self.restore_point_class()
        point = veltrane.CPoint(7, 8)

        found = rt.wrap(POINT, int(point.this), 0)  # registered by the package through core
        self.assertIs(type(found), veltrane.CPoint)
        self.assertEqual((found.x, found.y), (7, 8))

        through_probe = type("ProbePoint", (), {"__destroy__": core.delete_CPoint})
        rt.register(POINT, through_probe)
        moved = core.CPoint_TransformCoordinates(point, IDENTITY)
        self.assertIs(type(moved), through_probe)
        self.assertEqual(core.CPoint_Getx(moved), 7)
        self.assertIs(moved.this.own(), True)


class ClassInitTests(Case):
    MODULES = [("core", core), ("router", router), ("barcode", barcode), ("probe", rt)]

    def test_count_messages(self):
        holder = types.SimpleNamespace()
        for name, module in self.MODULES:
            for args in [(), (holder,), (holder, view(INT), view(INT))]:
                with self.subTest(module=name, count=len(args)):
                    self.assertRaisesText(TypeError, f"initinstance expected 2 arguments, got {len(args)}",
                                          module.Class_init, *args)

    def test_chain_on_one_object(self):
        for name, module in self.MODULES:
            with self.subTest(module=name):
                holder = types.SimpleNamespace()
                first, second, third = view(INT), view(DOUBLE), view(SECTION)
                self.assertIsNone(module.Class_init(holder, first))
                self.assertIs(holder.this, first)
                module.Class_init(holder, second)
                module.Class_init(holder, third)
                self.assertIs(holder.this, first)
                self.assertIs(first.next(), third)
                self.assertIs(third.next(), second)
                self.assertIsNone(second.next())

    def test_unwrap_finds_the_proxy_of_the_wanted_type(self):
        holder = types.SimpleNamespace()
        proxies = {INT: view(INT, 0x1000), DOUBLE: view(DOUBLE, 0x2000), CONTOURS_UNIT: view(CONTOURS_UNIT, 0x3000)}
        for proxy in proxies.values():
            core.Class_init(holder, proxy)
        cases = [
            (INT, (0, 0x1000, proxies[INT])),
            (DOUBLE, (0, 0x2000, proxies[DOUBLE])),
            (UNIT, (0, 0x3000, proxies[CONTOURS_UNIT])),  # through the unit's cast entry
            (None, (0, 0x1000, proxies[INT])),  # any type: the first proxy
            (RECT, (-1, 0, None)),
        ]
        for wanted, expected in cases:
            with self.subTest(wanted=wanted):
                status, address, matched = rt.unwrap(holder, wanted)
                self.assertEqual((status, address), expected[:2])
                self.assertIs(matched, expected[2])

    def test_second_proxy_must_be_a_proxy(self):
        holder = types.SimpleNamespace(this=view(INT))
        self.assertRaisesText(TypeError, "Attempt to append a non VeltranePyObject",
                              core.Class_init, holder, "not a proxy")
        self.assertIsNone(holder.this.next())


class DestroyTests(Case):
    def test_callable_destroy_gets_a_temporary_view(self):
        recorder = Recorder()

        class Holder:
            def record(self, proxy):
                recorder(proxy)

        destroys = [
            ("function", lambda proxy: recorder(proxy)),
            ("bound method", Holder().record),
            ("callable object", recorder),
            ("partial", functools.partial(recorder)),
        ]
        for label, destroy in destroys:
            with self.subTest(label):
                recorder.calls.clear()
                bind(EDGE, destroy)
                instance = rt.wrap(EDGE, ADDRESS, 1)
                dying = id(instance.this)
                del instance
                self.assertEqual(len(recorder.calls), 1)
                kind, own, address, temporary = recorder.calls[0]
                self.assertEqual((kind, own, address), ("VeltranePyObject", False, ADDRESS))
                self.assertNotEqual(temporary, dying)

    def test_builtin_one_object_destroy_gets_the_dying_proxy(self):
        kept = []
        bind(EDGE, kept.append)
        instance = rt.wrap(EDGE, ADDRESS, 1)
        dying = id(instance.this)
        del instance
        self.assertEqual(len(kept), 1)
        self.assertEqual(id(kept[0]), dying)  # the proxy itself, kept alive by the list
        self.assertEqual(int(kept[0]), ADDRESS)
        kept[0].disown()
        kept.clear()

    def test_builtin_destroy_that_takes_an_argument_tuple(self):
        # A VARARGS built-in is called through the temporary proxy.
        self.restore_point_class()
        cases = [
            ("point", core.CPoint_Getx, None),
            ("point", core.CPoint_Setx, "CPoint_Setx expected 2 arguments, got 1"),
            ("rect", core.CPoint_Getx, f"in method 'CPoint_Getx', argument 1 of type '{CONST_POINT}'"),
        ]
        for kind, destroy, message in cases:
            with self.subTest(kind=kind, destroy=destroy.__name__):
                if kind == "point":
                    core.CPoint_register(type("Leaky", (), {"__destroy__": destroy}))
                    dying = core.new_CPoint(3, 4)  # its point is never freed
                else:
                    bind(RECT, destroy)
                    dying = rt.wrap(RECT, ADDRESS, 1)
                with catch_unraisable() as seen:
                    del dying
                if message is None:
                    self.assertEqual(seen, [])
                else:
                    self.assertEqual([(u.exc_type, str(u.exc_value), u.object) for u in seen],
                                     [(TypeError, message, destroy)])

    def test_delete_function_frees_the_point(self):
        with catch_unraisable() as seen:
            for _ in range(3):
                veltrane.CPoint(1, 2)
                core.new_CPoint(3, 4)
        self.assertEqual(seen, [])

    def test_failing_destroy_is_reported_not_raised(self):
        def destroy(proxy):
            raise KeyError("gone")

        bind(EDGE, destroy)
        instance = rt.wrap(EDGE, ADDRESS, 1)
        with catch_unraisable() as seen:
            del instance
            after = "reached"
        self.assertEqual(after, "reached")
        self.assertEqual([(u.exc_type, str(u.exc_value), u.object) for u in seen], [(KeyError, "'gone'", destroy)])

    def test_pending_exception_survives_the_destroy(self):
        def refuse_this(self, value):
            del value  # the runtime's reference to the new proxy is the last one
            raise StopIteration("kept")

        def failing(proxy):
            raise KeyError("destroy failed")

        raisers = [
            # setting `this` fails while WrapPointer makes the instance
            ("StopIteration", StopIteration, "kept", CORNER, {"this": property(None, refuse_this)},
             lambda: rt.wrap(CORNER, ADDRESS, 1)),
            # the call fails while its temporary argument holds the last reference
            ("ValueError", ValueError, None, VECTOR, {}, lambda: [].index(rt.wrap(VECTOR, ADDRESS, 1))),
            ("TypeError", TypeError, f"in method 'CPoint_Getx', argument 1 of type '{CONST_POINT}'", VECTOR, {},
             lambda: core.CPoint_Getx(rt.wrap(VECTOR, ADDRESS, 1))),
        ]
        for label, exc, text, name, body, action in raisers:
            for destroy_fails in (False, True):
                with self.subTest(label, destroy_fails=destroy_fails):
                    recorder = Recorder()
                    destroy = failing if destroy_fails else recorder
                    bind(name, destroy, **body)
                    with catch_unraisable() as seen, self.assertRaises(exc) as cm:
                        action()
                    self.assertIs(type(cm.exception), exc)
                    if text is not None:
                        self.assertEqual(str(cm.exception), text)
                    if exc is StopIteration:
                        self.assertEqual(cm.exception.value, "kept")
                    if destroy_fails:
                        self.assertEqual([(u.exc_type, u.object) for u in seen], [(KeyError, failing)])
                    else:
                        self.assertEqual(len(recorder.calls), 1)
                        self.assertEqual(seen, [])


class LeakMessageTests(Case):
    """An owning proxy whose class has no __destroy__ prints one line when it dies."""

    def test_leak_message(self):
        cases = [
            ("bare owning proxy", "", f'p = rt.wrap("{INT}", 16, 1)', leak_text("int *")),
            ("class without __destroy__", f'rt.register("{RECT}", type("NoDestroy", (), {{}}))',
             f'p = rt.wrap("{RECT}", 16, 1)', leak_text("veltrane::basic_structures::CRect *")),
            ("several display names", "", f'p = rt.wrap("{SECTION}", 16, 1)', leak_text("enum SectionType *")),
            ("no record", "", "p = rt.wrap(None, 16, 1)", leak_text("unknown")),
            ("owner in a chain", "", f'p = rt.wrap("{INT}", 16, 0); p.append(rt.wrap("{DOUBLE}", 32, 1)); '
             f'p.append(rt.wrap("{INT}", 48, 0))', leak_text("double *")),
        ]
        for label, setup, make, expected in cases:
            with self.subTest(label):
                out = run_python(f'''
                    rt = load("core", "probe")
                    {setup}
                    {make}
                    del p
                ''')
                self.assertEqual(out, expected)

    def test_record_without_display_names_gives_the_mangled_name(self):
        # Loaded first, the router module's record of the file image tag wins,
        # and that record has no display names.
        out = run_python(f'''
            rt = load("router", "core", "probe")
            p = rt.wrap("{FILE_TAG}", 16, 1)
            del p
        ''')
        self.assertEqual(out, leak_text(FILE_TAG))

    def test_silent_deaths(self):
        out = run_python(f'''
            rt = load("probe")
            import veltrane
            views = [rt.wrap("{INT}", 16, 0), rt.wrap("{INT}", 16, 2), rt.wrap("{IMAGE}", 16, 8)]
            del views
            p = rt.wrap("{INT}", 16, 1); p.disown(); del p
            p = rt.wrap("{INT}", 16, 1); p.own(0); del p
            rt.register("{RECT}", type("Freed", (), {{"__destroy__": lambda proxy: None}}))
            p = rt.wrap("{RECT}", 16, 1); del p
            points = [veltrane.CPoint(1, 2), veltrane._VeltraneCore.new_CPoint(3, 4)]
            del points
            m = veltrane._VeltraneCore.cvar.IDENTITY_MATRIX; del m
        ''')
        self.assertEqual(out, "")


if __name__ == "__main__":
    unittest.main()
