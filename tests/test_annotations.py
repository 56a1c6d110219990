"""Type annotations of the package, as editors and type checkers read them:
every public method and attribute is annotated and its annotations resolve;
what real objects return and hold matches them; an argument that takes
several forms takes exactly the forms its annotation names; and mypy, fed a
user's program, finds the types and the faulty calls."""

import inspect
import os
import pathlib
import shutil
import subprocess
import tempfile
import types
import typing
import unittest

import test_barcode_elements as elements
from probe_support import rt
from veltrane import barcode, core, router
from veltrane._construct import Constructor as _Constructor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(os.environ.get("VELTRANE_BUILD_DIR", os.path.join(ROOT, "build")))
FIXTURES = os.path.join(BUILD, "fixtures")
MODULES = (core, router, barcode)

# Methods that read without changing anything, called on every sample object.
GETTER_PREFIXES = ("get_", "is_")
GETTER_NAMES = ("clone", "__len__")

# Fields whose setter takes another type than the getter gives: the byte
# arrays read as bytes but are set from None (or an SDK array, which nothing
# hands out); the annotation tells what is read.
READ_TYPED = {("COneDCodeDetails", name) for name in ("start_chars_bytes", "stop_chars_bytes", "check_digit_bytes")}


def fixture(name):
    return os.path.join(FIXTURES, name)


def public_classes():
    for module in MODULES:
        for name, value in vars(module).items():
            if inspect.isclass(value) and value.__module__ == module.__name__ and not name.startswith("_"):
                yield value


def functions_of(cls):
    """(name, function) of the methods the class defines, properties' accessors
    included; private ones (a leading underscore, not a dunder) left out."""
    for name, value in vars(cls).items():
        if name.startswith("_") and not (name.startswith("__") and name.endswith("__")):
            continue
        if isinstance(value, (staticmethod, classmethod)):
            value = value.__func__
        if isinstance(value, _Constructor):
            value = value.__wrapped__  # the typed signature of a native __init__
        if inspect.isfunction(value):
            yield name, value
        elif isinstance(value, property):
            for accessor in (value.fget, value.fset):
                if inspect.isfunction(accessor) and accessor.__module__ == cls.__module__:
                    yield name, accessor


def field_hints(cls):
    """{name: annotated type or None} of the public properties the class
    defines: the class's annotation of the name, or its getter's return."""
    hints = typing.get_type_hints(cls)
    fields = {}
    for name, value in vars(cls).items():
        if isinstance(value, property) and not name.startswith("_"):
            if inspect.isfunction(value.fget):
                hints.setdefault(name, typing.get_type_hints(value.fget).get("return"))
            fields[name] = hints.get(name)
    return fields


def missing_annotations(function):
    signature = inspect.signature(function)
    missing = [p.name for i, p in enumerate(signature.parameters.values())
               if p.annotation is inspect.Parameter.empty and not (i == 0 and p.name in ("self", "cls"))]
    if signature.return_annotation is inspect.Signature.empty:
        missing.append("return")
    return missing


def conforms(value, hint):
    """Whether value is of the annotated type; int, float and bool are told
    apart, so that an int where a float is annotated counts as a mismatch."""
    origin, args = typing.get_origin(hint), typing.get_args(hint)
    if hint is typing.Any or hint is object:
        return True
    if hint is None or hint is type(None):
        return value is None
    if origin in (typing.Union, types.UnionType):
        return any(conforms(value, arg) for arg in args)
    if origin is list:
        return type(value) is list and all(conforms(v, args[0]) for v in value)
    if origin is tuple:
        return (type(value) is tuple and len(value) == len(args)
                and all(conforms(v, a) for v, a in zip(value, args)))
    if hint in (int, float, bool, str, bytes):
        return type(value) is hint
    return isinstance(value, hint)


def call_forms(name, function):
    """How the value tests call a method: [()] for a reader without
    arguments, [(0,), (1000,)] for a reader of an item by index, [] for the
    others (methods that change something or need more arguments)."""
    parameters = list(inspect.signature(function).parameters.values())
    if parameters and parameters[0].name == "self":
        parameters = parameters[1:]
    required = [p for p in parameters if p.default is inspect.Parameter.empty]
    if [p.name for p in required] == ["index"]:
        return [(0,), (1000,)]
    if not required and (name.startswith(GETTER_PREFIXES) or name in GETTER_NAMES):
        return [()]
    return []


def is_static(function):
    parameters = list(inspect.signature(function).parameters)
    return not parameters or parameters[0] != "self"


class UnitKeeper(router.CIntermediateResultReceiver):
    """Keeps every unit that it is handed through a method of its class."""

    def __init__(self):
        super().__init__()
        self.units = []

    def __getattribute__(self, name):
        if name.startswith("on_") and name.endswith("_received") and "results" not in name:
            return lambda unit, info: self.units.append(unit)
        return object.__getattribute__(self, name)


def sample_roots():
    """Objects to start from: real capture results, settings, elements made
    by the SDK, tags, and every class that can be made without arguments."""
    r = router.COrvellaRouter()
    roots = [r.capture(fixture("several.png")), r.capture(fixture("no-such-image.png")),
             r.capture_multi_pages(fixture("pages.tiff")), r.get_simplified_settings("Default")[2],
             core.CFileImageTag("a.png", 1, 3), core.CVideoFrameTag(1, True, core.CRect(), 640, 480),
             core.CVideoFrameTag(0, False, None, 640, 480), core.CImageTag()]
    image = core.CImageData(bytes(16), 4, 4, 4, core.IPF_GRAYSCALED, 0, core.CFileImageTag("b.png", 0, 1))
    element = elements.made(image=image, reference=elements.made(localized=True))
    elements.add_extended(element, barcode.EBRT_STANDARD_RESULT, 3, 4, image)
    roots += [image, element, router.FileImageSource([fixture("qr.png")])]
    # The units of a capture, kept past it by a receiver that the router's
    # manager was given.
    keeper = UnitKeeper()
    manager = r.get_intermediate_result_manager()
    manager.add_result_receiver(keeper)
    units_of = r.capture(fixture("several.png"))
    manager.remove_result_receiver(keeper)
    # First in the list, so looked at last: their many elements do not crowd
    # out the elements made above. The result lends units that the list keeps.
    roots[:0] = [units_of, manager, keeper, keeper.get_observation_parameters(),
                 rt.intermediate_result(keeper.units)] + keeper.units
    for cls in public_classes():
        try:
            obj = cls()
        except TypeError:
            continue  # made only with arguments, or by the SDK
        if hasattr(obj, "this"):  # else a class whose objects only the SDK makes
            roots.append(obj)
    return roots


def check_type_hints(cls):
    """Resolved annotations of the class and of each of its methods; any
    unresolvable name raises."""
    hints = {name: typing.get_type_hints(function) for name, function in functions_of(cls)}
    hints[None] = typing.get_type_hints(cls)
    return hints


class CompletenessTests(unittest.TestCase):
    def test_every_public_method_and_field_is_annotated(self):
        missing = []
        for cls in public_classes():
            check_type_hints(cls)
            for name, function in functions_of(cls):
                forms = typing.get_overloads(function) or [function]
                for form in forms:
                    missing += [f"{cls.__name__}.{name}: {p}" for p in missing_annotations(form)]
            missing += [f"{cls.__name__}.{name}" for name, hint in field_hints(cls).items() if hint is None]
        for module in MODULES:
            for name, value in vars(module).items():
                if inspect.isfunction(value) and value.__module__ == module.__name__ and not name.startswith("_"):
                    typing.get_type_hints(value)
                    missing += [f"{module.__name__}.{name}: {p}" for p in missing_annotations(value)]
        self.assertEqual(missing, [])

    def test_constructors_of_several_forms_list_each_form(self):
        cases = [
            (core.CPoint, [[], ["x", "y"], ["other"]]),
            (core.CLineSegment, [[], ["start", "end", "id"]]),
            (core.CVector4, [[], ["v0", "v1", "v2", "v3"], ["other"]]),
            (core.CImageData, [[], ["data", "width", "height", "stride", "pixel_format", "orientation", "tag"]]),
            (barcode.COneDCodeDetails, [[], ["other"]]),
        ]
        for cls, forms in cases:
            with self.subTest(cls=cls.__name__):
                overloads = typing.get_overloads(cls.__init__)
                self.assertEqual([list(inspect.signature(f).parameters)[1:] for f in overloads], forms)
                # The implementation takes its arguments by position only,
                # so a form must not offer them by keyword.
                for f in overloads:
                    kinds = {p.kind for p in list(inspect.signature(f).parameters.values())[1:]}
                    self.assertLessEqual(kinds, {inspect.Parameter.POSITIONAL_ONLY})

    def test_arguments_of_several_forms(self):
        cases = [
            (router.COrvellaRouter.capture, "source", str | bytes | core.CImageData),
            (router.COrvellaRouter.capture_multi_pages, "source", str | bytes),
            (core.CImageData.set_image_tag, "tag", core.CImageTag | None),
            (core.CVideoFrameTag.__init__, "crop_region", core.CRect | None),
            (barcode.CDecodedBarcodeElement.set_text, "text", str | None),
            (core.CQuadrilateral.points.fset, "points", typing.Iterable[core.CPoint]),
            (core.CContour.set_points, "points", list[core.CPoint]),
        ]
        for function, parameter, hint in cases:
            with self.subTest(function=function.__qualname__):
                self.assertEqual(typing.get_type_hints(function)[parameter], hint)

    def test_constants_are_ints_for_type_checkers(self):
        # The constants are copied from the native modules at import, where
        # a type checker cannot see them; each module tells it they are ints.
        for module in MODULES:
            with self.subTest(module=module.__name__):
                constants = {n: v for n, v in vars(module).items() if n.isupper() and not n.startswith("_")}
                self.assertTrue(constants)
                self.assertEqual({type(v) for v in constants.values()}, {int})


class ValueTests(unittest.TestCase):
    """Every reading method and field, on real objects, against its annotation."""

    def test_results_and_fields_match_their_annotations(self):
        package = {m.__name__ for m in MODULES}
        wrong, tried = [], set()

        def check(what, value, hint):
            if not conforms(value, hint):
                wrong.append(f"{what} is {value!r}, annotated {hint}")
            return value

        queue, seen = sample_roots(), {}
        kept = []  # views do not keep their parents alive: every object stays until the end
        while queue:
            obj = queue.pop()
            kept.append(obj)
            cls = type(obj)
            seen[cls] = seen.get(cls, 0) + 1
            if seen[cls] > 12:
                continue
            values = []
            for klass in [k for k in cls.__mro__ if k.__module__ in package]:
                for name, function in functions_of(klass):
                    if inspect.getattr_static(cls, name) is not vars(klass)[name]:
                        continue  # overridden further down
                    hint = typing.get_type_hints(function).get("return")
                    for args in call_forms(name, function):
                        tried.add((klass, name))
                        try:
                            value = function(*args) if is_static(function) else function(obj, *args)
                        except IndexError:
                            if name == "__getitem__" and args != (0,):
                                continue
                            raise
                        values.append(check(f"{cls.__name__}.{name}{args}", value, hint))
                for name, hint in field_hints(klass).items():
                    tried.add((klass, name))
                    value = check(f"{cls.__name__}.{name}", getattr(obj, name), hint)
                    values.append(value)
                    if (klass.__name__, name) in READ_TYPED:
                        continue
                    try:
                        setattr(obj, name, value)  # a value of the type read is one the setter takes
                    except TypeError as exc:
                        wrong.append(f"{cls.__name__}.{name} = its own value: {exc!r}")
                    except (RuntimeError, ValueError):
                        pass  # a value of the right type that the setter refuses (an empty array)
            for value in values:
                queue += [item for item in (value if isinstance(value, (list, tuple)) else [value])
                          if type(item).__module__ in package]
        self.assertEqual(sorted(set(wrong)), [])
        # Every reading method and field was tried on at least one object.
        untried = [f"{cls.__name__}.{name}" for cls in public_classes()
                   for name, function in functions_of(cls) if call_forms(name, function)
                   and (cls, name) not in tried]
        untried += [f"{cls.__name__}.{name}" for cls in public_classes() for name in field_hints(cls)
                    if (cls, name) not in tried]
        self.assertEqual(untried, [], "add an object of these classes to sample_roots")


class FormTests(unittest.TestCase):
    """An argument of several forms accepts each form its annotation names
    and refuses the plausible ones it does not name."""

    def test_each_named_form_and_no_other(self):
        with open(fixture("qr.png"), "rb") as f:
            png = f.read()
        candidates = [fixture("qr.png"), png, core.CImageData(bytes(16), 4, 4, 4, core.IPF_GRAYSCALED),
                      bytearray(png), memoryview(png), pathlib.Path(fixture("qr.png")), 5, None,
                      core.CFileImageTag("c.png", 0, 1), core.CRect(), [core.CPoint()] * 4, (core.CPoint(),) * 4]
        r = router.COrvellaRouter()
        image = core.CImageData(bytes(4), 2, 2, 2, core.IPF_GRAYSCALED)
        decoded = barcode.CDecodedBarcodeElement()
        auxiliary = core.CAuxiliaryRegionElement()
        cases = [
            (router.COrvellaRouter.capture, "source", r.capture),
            (router.COrvellaRouter.capture_multi_pages, "source", r.capture_multi_pages),
            (core.CImageData.set_image_tag, "tag", image.set_image_tag),
            (core.CVideoFrameTag.__init__, "crop_region", lambda v: core.CVideoFrameTag(0, True, v, 8, 8)),
            (barcode.CDecodedBarcodeElement.set_text, "text", decoded.set_text),
            (barcode.CDecodedBarcodeElement.set_bytes, "data", decoded.set_bytes),
            (core.CAuxiliaryRegionElement.set_name, "name", auxiliary.set_name),
            (core.CContour.set_points, "points", core.CContour().set_points),
            (core.CPoint.transform_coordinates, "matrix",
             lambda v: core.CPoint.transform_coordinates(core.CPoint(), v)),
        ]
        matrices = [[1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0], (1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0)]
        for function, parameter, call in cases:
            hint = typing.get_type_hints(function)[parameter]
            for value in candidates + (matrices if parameter == "matrix" else []):
                named = conforms(value, hint)
                if value is None and not named:
                    continue  # a null pointer some calls answer with an error result
                with self.subTest(function=function.__qualname__, value=type(value).__name__):
                    try:
                        call(value)
                        accepted = True
                    except (TypeError, RuntimeError, ValueError):
                        accepted = False
                    self.assertEqual(accepted, named, f"annotated {hint}")

    def test_points_setter_takes_any_iterable_of_four(self):
        quad = core.CQuadrilateral()
        quad.points = (core.CPoint(i, i) for i in range(4))
        self.assertEqual([(p.x, p.y) for p in quad.points], [(0, 0), (1, 1), (2, 2), (3, 3)])


CLIENT = '''\
from veltrane.barcode import BF_QR_CODE, CQRCodeDetails
from veltrane.core import IPF_GRAYSCALED, CImageData, CPoint
from veltrane.router import CS_STOPPED, COrvellaRouter

router = COrvellaRouter()
result = router.capture(b"png")
reveal_type(result)
reveal_type(router.capture_multi_pages("pages.tiff")[0])
decoded = result.get_decoded_barcodes_result()
reveal_type(decoded)
if decoded is not None:
    for item in decoded.get_items():
        reveal_type(item.get_text())
        reveal_type(item.get_location().points)
        reveal_type(item.get_details())
reveal_type(router.output_settings("Default"))
code, message, settings = router.get_simplified_settings("Default")
settings.barcode_settings.barcode_format_ids = BF_QR_CODE
reveal_type(settings.barcode_settings.localization_modes)
reveal_type(CPoint(1, 2).x)
reveal_type(CS_STOPPED | BF_QR_CODE | IPF_GRAYSCALED)
router.capture(CImageData(bytes(4), 2, 2, 2, IPF_GRAYSCALED))
router.capture("image.png", "ReadBarcodes_Default")
router.capture(5)
router.capture_multi_pages(CImageData())
CPoint(1.5, 2)
CPoint(x=1, y=2)
CQRCodeDetails(1, "2")
settings.timeout = "10"
'''

CLIENT_OUTPUT = '''\
client.py:7: note: Revealed type is "veltrane.router.CCapturedResult"
client.py:8: note: Revealed type is "veltrane.router.CCapturedResult"
client.py:10: note: Revealed type is "Union[veltrane.barcode.CDecodedBarcodesResult, None]"
client.py:13: note: Revealed type is "builtins.str"
client.py:14: note: Revealed type is "builtins.list[veltrane.core.CPoint]"
client.py:15: note: Revealed type is "Union[veltrane.barcode.CBarcodeDetails, None]"
client.py:16: note: Revealed type is "Tuple[builtins.int, Union[builtins.str, None], builtins.str]"
client.py:19: note: Revealed type is "builtins.list[builtins.int]"
client.py:20: note: Revealed type is "builtins.int"
client.py:21: note: Revealed type is "builtins.int"
client.py:24: error: Argument 1 to "capture" of "COrvellaRouter" has incompatible type "int"; expected "Union[str, bytes, CImageData]"  [arg-type]
client.py:25: error: Argument 1 to "capture_multi_pages" of "COrvellaRouter" has incompatible type "CImageData"; expected "Union[str, bytes]"  [arg-type]
client.py:26: error: No overload variant of "CPoint" matches argument types "float", "int"  [call-overload]
client.py:26: note: Possible overload variants:
client.py:26: note:     def __init__(self) -> CPoint
client.py:26: note:     def __init__(self, int, int, /) -> CPoint
client.py:26: note:     def __init__(self, CPoint, /) -> CPoint
client.py:27: error: No overload variant of "CPoint" matches argument types "int", "int"  [call-overload]
client.py:27: note: Possible overload variants:
client.py:27: note:     def __init__(self) -> CPoint
client.py:27: note:     def __init__(self, int, int, /) -> CPoint
client.py:27: note:     def __init__(self, CPoint, /) -> CPoint
client.py:28: error: Argument 2 to "CQRCodeDetails" has incompatible type "str"; expected "int"  [arg-type]
client.py:29: error: Incompatible types in assignment (expression has type "str", variable has type "int")  [assignment]
'''


@unittest.skipIf(shutil.which("mypy") is None, "mypy is not installed (scripts/setup installs it)")
class MypyTests(unittest.TestCase):
    def test_a_program_using_the_package(self):
        with tempfile.TemporaryDirectory() as temp:
            with open(os.path.join(temp, "client.py"), "w") as f:
                f.write(CLIENT)
            env = {k: v for k, v in os.environ.items()
                   if k not in ("PYTHONPATH", "LD_PRELOAD", "PYTHONMALLOC", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
            env["MYPYPATH"] = os.path.join(BUILD, "python")
            # The package is read as an installed one is: its own errors are
            # not the program's.
            done = subprocess.run(["mypy", "--no-incremental", "--follow-imports=silent", "--no-error-summary",
                                   "--show-error-codes", "client.py"],
                                  cwd=temp, env=env, capture_output=True, text=True, timeout=300)
        self.assertEqual(done.stderr, "")
        self.assertEqual(done.stdout, CLIENT_OUTPUT)


if __name__ == "__main__":
    unittest.main()
