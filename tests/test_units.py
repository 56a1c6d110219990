"""The unit base and the unit-type table: each type value's class, clones,
the members every unit has, the units of an intermediate result, what a
wrap that fails leaves behind, and which class a unit comes as for each
order of loading the modules."""

import unittest

from fresh_process import run_report
from unit_support import (CONST_UNIT_TEXT, CORE_UNITS, IDENTITY, OTHER_UNITS, UNIT_TEXT, UnitCase, Unmakeable,
                          UnmakeableReleasing, core, gc, live, new_core_unit, new_unit, receive_task, registered)
from veltrane import _VeltraneCore as core_module

SET_MATRIX = "CIntermediateResultUnit_SetTransformMatrix"


class TypeTableTests(UnitCase):
    def test_each_core_type_resolves_to_its_class(self):
        for bit, name in CORE_UNITS.items():
            with self.subTest(name):
                unit = new_unit(bit)
                self.assertIs(type(unit), core.CIntermediateResultUnit)
                clone = unit.clone()
                self.assertIs(type(clone), getattr(core, name))
                self.assertTrue(clone.this.own())
                self.assertEqual(clone.get_type(), bit)
                self.assertEqual(live("CIntermediateResultUnit"), self.start["CIntermediateResultUnit"] + 2)

    def test_values_that_name_no_class_resolve_to_the_base(self):
        for value in (0, core.IRUT_COLOUR_IMAGE | core.IRUT_BINARY_IMAGE, 0x80000000, 1 << 40, core.IRUT_ALL):
            with self.subTest(value=hex(value)):
                clone = new_unit(value).clone()
                self.assertIs(type(clone), core.CIntermediateResultUnit)
                self.assertTrue(clone.this.own())
                self.assertEqual(clone.get_type(), value)  # above 2**31 as a positive int

    def test_text_line_and_document_units_are_bare_proxies_of_their_records(self):
        for bit, (namespace, name) in OTHER_UNITS.items():
            with self.subTest(name):
                clone = new_unit(bit).clone()
                self.assertEqual(type(clone).__name__, "VeltranePyObject")
                self.assertTrue(clone.own())
                self.assertIn(f"'veltrane::{namespace}::intermediate_results::{name} *'", repr(clone))
                core_module.CIntermediateResultUnit_Release(clone)  # no class gives it back
                clone.disown()

    def test_a_clone_is_independent_of_its_unit(self):
        unit = new_core_unit("CTextureDetectionResultUnit")
        unit.set_x_spacing(7)
        clone = unit.clone()
        unit.set_x_spacing(9)
        self.assertEqual((clone.get_x_spacing(), unit.get_x_spacing()), (7, 9))
        del unit
        gc.collect()
        self.assertEqual(clone.get_x_spacing(), 7)


class MemberTests(UnitCase):
    def test_texts_in_and_out(self):
        unit = new_unit(core.IRUT_GRAYSCALE_IMAGE)
        for setter, getter in ((unit.set_hash_id, unit.get_hash_id),
                               (unit.set_original_image_hash_id, unit.get_original_image_hash_id)):
            with self.subTest(setter.__name__):
                self.assertIsNone(getter())
                setter("Größe 1")
                self.assertEqual(getter(), "Größe 1")
                setter(None)
                self.assertIsNone(getter())

    def test_original_image_tag_is_a_copy_handed_out_as_its_class(self):
        unit = new_unit(core.IRUT_GRAYSCALE_IMAGE)
        tag = core.CFileImageTag("page.tiff", 2, 5)
        unit.set_original_image_tag(tag)
        del tag
        gc.collect()
        kept = unit.get_original_image_tag()
        self.assertIs(type(kept), core.CFileImageTag)
        self.assertEqual((kept.get_file_path(), kept.get_page_number(), kept.get_total_pages()), ("page.tiff", 2, 5))
        self.assertFalse(kept.this.own())
        del kept
        unit.set_original_image_tag(None)
        self.assertIsNone(unit.get_original_image_tag())

    def test_transform_matrices(self):
        unit = new_unit(core.IRUT_BINARY_IMAGE)
        self.assertEqual(unit.get_transform_matrix(core.TMT_LOCAL_TO_ORIGINAL_IMAGE), IDENTITY)
        unit.set_transform_matrix(core.TMT_LOCAL_TO_ORIGINAL_IMAGE, [2, 0, 10, 0, 2, 20, 0, 0, 1])
        matrix = unit.get_transform_matrix(core.TMT_LOCAL_TO_ORIGINAL_IMAGE)
        self.assertEqual(matrix, [2.0, 0.0, 10.0, 0.0, 2.0, 20.0, 0.0, 0.0, 1.0])
        self.assertTrue(all(type(value) is float for value in matrix))
        self.assertEqual(unit.get_transform_matrix(core.TMT_ORIGINAL_TO_LOCAL_IMAGE),
                         [0.5, 0.0, -5.0, 0.0, 0.5, -10.0, 0.0, 0.0, 1.0])
        self.assertEqual(unit.get_transform_matrix(99), [0.0] * 9)  # a type the SDK does not fill

    def test_refused_matrices_change_nothing(self):
        unit = new_unit(core.IRUT_BINARY_IMAGE)
        text = f"in method '{SET_MATRIX}', argument 3 of type 'double const [9]'"
        for matrix in ([1] * 8, [1] * 10, tuple(IDENTITY), IDENTITY[:8] + ["1"], [2 ** 2000] + IDENTITY[1:], None):
            with self.subTest(matrix=matrix):
                self.assertRaisesText(RuntimeError, text, unit.set_transform_matrix,
                                      core.TMT_LOCAL_TO_ORIGINAL_IMAGE, matrix)
        self.assertEqual(unit.get_transform_matrix(core.TMT_LOCAL_TO_ORIGINAL_IMAGE), IDENTITY)

    def test_refused_matrix_types(self):
        unit = new_unit(core.IRUT_BINARY_IMAGE)
        for function, name in ((unit.get_transform_matrix, "CIntermediateResultUnit_GetTransformMatrix"),
                               (lambda t: unit.set_transform_matrix(t, IDENTITY), SET_MATRIX)):
            for value, exc in (("0", TypeError), (1.0, TypeError), (2 ** 31, OverflowError)):
                with self.subTest(name, value=value):
                    self.assertRaisesText(exc, f"in method '{name}', argument 2 of type 'TransformMatrixType'",
                                          function, value)

    def test_retain_hands_out_a_view_of_the_base_class(self):
        unit = new_core_unit("CContoursUnit")
        view = core_module.CIntermediateResultUnit_Retain(unit)
        self.assertIs(type(view), core.CIntermediateResultUnit)
        self.assertFalse(view.this.own())
        self.assertEqual(int(view.this), int(unit.this))
        core_module.CIntermediateResultUnit_Release(view)  # balances the Retain
        del view

    def test_replace(self):
        unit = new_core_unit("CTextureDetectionResultUnit")
        other = new_core_unit("CTextureDetectionResultUnit")
        other.set_y_spacing(12)
        other.set_hash_id("other")
        self.assertEqual(unit.replace(other), core.EC_OK)
        self.assertEqual((unit.get_y_spacing(), unit.get_hash_id()), (12, "other"))
        self.assertEqual(unit.replace(None), core.EC_NULL_POINTER)
        self.assertEqual(unit.replace(new_unit(core.IRUT_CONTOURS)), core.EC_RESULT_TYPE_MISMATCH_IRREPLACEABLE)

    def test_usage_count_of_any_unit_class(self):
        unit = new_core_unit("CShortLinesUnit")
        self.assertEqual(unit.get_usage_count(), 0)
        unit.set_usage_count(3)
        self.assertEqual(unit.get_usage_count(), 3)
        self.assertRaisesText(OverflowError, "in method 'CIntermediateResultUnit_SetUsageCount', argument 2 of type "
                              "'int'", unit.set_usage_count, 2 ** 31)

    def test_refused_objects(self):
        point = core.CPoint(1, 2)
        cases = [("CIntermediateResultUnit_SetUsageCount", (point, 1), UNIT_TEXT),
                 ("CIntermediateResultUnit_SetUsageCount", (None, 1), UNIT_TEXT),
                 ("CIntermediateResultUnit_GetType", (point,), CONST_UNIT_TEXT),
                 ("CIntermediateResultUnit_Clone", (None,), CONST_UNIT_TEXT),
                 ("CIntermediateResultUnit_Release", (point,), UNIT_TEXT),
                 ("CIntermediateResultUnit_GetHashId", (core.CTextZone(),), CONST_UNIT_TEXT)]
        for name, args, text in cases:
            with self.subTest(name, args=args):
                self.assertRaisesText(TypeError, f"in method '{name}', argument 1 of type '{text}'",
                                      getattr(core_module, name), *args)
        unit = new_unit(core.IRUT_CONTOURS)
        for name, value, text in (("CIntermediateResultUnit_SetHashId", 5, "char const *"),
                                  ("CIntermediateResultUnit_SetOriginalImageTag", point,
                                   "veltrane::basic_structures::CImageTag const *"),
                                  ("CIntermediateResultUnit_Replace", point, UNIT_TEXT)):
            with self.subTest(name):
                self.assertRaisesText(TypeError, f"in method '{name}', argument 2 of type '{text}'",
                                      getattr(core_module, name), unit, value)


class TaskReceiver(core.CAbstractIntermediateResultReceiver):
    """Takes what it is told to from each result it is given."""

    def __init__(self, take):
        super().__init__()
        self.take, self.kept, self.errors = take, [], []

    def on_task_results_received(self, result, info):
        try:
            self.kept.append(self.take(result))
        except Exception as error:  # noqa: BLE001 (recorded for the test)
            self.errors.append(error)


class IntermediateResultTests(UnitCase):
    def test_units_of_a_result_are_retained_and_outlive_the_call(self):
        unit = new_core_unit("CTextureDetectionResultUnit")
        unit.set_x_spacing(5)
        receiver = TaskReceiver(lambda r: (r.get_count(), r.get_intermediate_result_unit(0),
                                           r.get_intermediate_result_unit(1), r.get_intermediate_result_unit(-1)))
        receive_task(receiver, unit)
        del unit
        gc.collect()
        [(count, kept, past_end, before)] = receiver.kept
        self.assertEqual((count, past_end, before), (1, None, None))
        self.assertIs(type(kept), core.CTextureDetectionResultUnit)
        self.assertTrue(kept.this.own())
        self.assertEqual(kept.get_x_spacing(), 5)
        self.assertEqual(live("CIntermediateResultUnit"), self.start["CIntermediateResultUnit"] + 1)

    def test_an_empty_result(self):
        receiver = TaskReceiver(lambda r: (r.get_count(), r.get_intermediate_result_unit(0)))
        receive_task(receiver, None)
        self.assertEqual(receiver.kept, [(0, None)])

    def test_refused_arguments(self):
        receiver = TaskReceiver(lambda r: r.get_intermediate_result_unit("0"))
        receive_task(receiver, new_unit(core.IRUT_CONTOURS))
        [error] = receiver.errors
        self.assertIs(type(error), TypeError)
        self.assertEqual(str(error), "in method 'CIntermediateResult_GetIntermediateResultUnit', argument 2 of type "
                                     "'int'")
        self.assertRaisesText(TypeError, "in method 'CIntermediateResult_GetCount', argument 1 of type "
                              "'veltrane::intermediate_results::CIntermediateResult const *'",
                              core_module.CIntermediateResult_GetCount, new_unit(0))


class FailedWrapTests(UnitCase):
    """A unit that cannot be wrapped takes no reference and gives none back
    twice: the class's instance fails after its proxy exists, with or
    without a destroy function."""

    def test_unit_of_a_result(self):
        for cls in (Unmakeable, UnmakeableReleasing):
            with self.subTest(cls.__name__):
                unit = new_core_unit("CContoursUnit")
                receiver = TaskReceiver(lambda r: r.get_intermediate_result_unit(0))
                with registered(core_module.CContoursUnit_register, cls, core.CContoursUnit):
                    receive_task(receiver, unit)
                self.assertEqual([type(e) for e in receiver.errors], [MemoryError])
                self.assertEqual(unit.get_type(), core.IRUT_CONTOURS)  # the unit's own reference is intact
                del unit, receiver
                gc.collect()
                self.assertEqual(live("CIntermediateResultUnit"), self.start["CIntermediateResultUnit"])

    def test_clone(self):
        for cls in (Unmakeable, UnmakeableReleasing):
            with self.subTest(cls.__name__):
                unit = new_unit(core.IRUT_SHORT_LINES)
                with registered(core_module.CShortLinesUnit_register, cls, core.CShortLinesUnit):
                    self.assertRaises(MemoryError, unit.clone)
                self.assertEqual(live("CIntermediateResultUnit"), self.start["CIntermediateResultUnit"] + 1)


UNIT_OF_EACH_KIND = '''
import ctypes, os
core = load("core")
rt = load("probe")
lib = ctypes.CDLL(os.path.join(os.environ["VELTRANE_BUILD_DIR"], "testlib", "libveltrane_sdk_testing.so"))
lib.veltrane_new_unit.argtypes = [ctypes.c_ulonglong]
lib.veltrane_new_unit.restype = ctypes.c_void_p

def kinds():
    """The class and type text of the clone of a unit of each kind."""
    found = []
    for bit in (0x8000, 0x100000, 0x1000000, 0x20):
        unit = rt.wrap("_p_veltrane__intermediate_results__CIntermediateResultUnit", lib.veltrane_new_unit(bit), 0)
        clone = core.CIntermediateResultUnit_Clone(unit)
        found.append([type(clone).__name__, repr(clone).split("'")[1]])
        core.CIntermediateResultUnit_Release(clone)
        clone.disown()
        core.CIntermediateResultUnit_Release(unit)
    return found

seen = [kinds()]
for name in LATER:
    load(name)
    seen.append(kinds())
report(seen)
'''

BASE = ["VeltranePyObject", "veltrane::intermediate_results::CIntermediateResultUnit *"]
LOCALIZED = ["VeltranePyObject", "veltrane::vtsl::intermediate_results::CLocalizedBarcodesUnit *"]
LONG_LINES = ["VeltranePyObject", "veltrane::vfdl::intermediate_results::CLongLinesUnit *"]
TEXT_LINES = ["VeltranePyObject", "veltrane::vqln::intermediate_results::CLocalizedTextLinesUnit *"]
REGIONS = ["VeltranePyObject", "veltrane::intermediate_results::CPredetectedRegionsUnit *"]


class LoadOrderTests(unittest.TestCase):
    """A barcode unit, a document unit, a text-line unit and a core unit,
    cloned in a fresh interpreter as the modules are loaded one by one."""

    def test_each_order(self):
        core_only = [BASE, BASE, BASE, REGIONS]
        with_barcode = [LOCALIZED, BASE, BASE, REGIONS]
        with_router = [LOCALIZED, LONG_LINES, TEXT_LINES, REGIONS]
        for later, expected in ((["barcode", "router"], [core_only, with_barcode, with_router]),
                                (["router", "barcode"], [core_only, with_router, with_router])):
            with self.subTest(later=later):
                seen, _ = run_report(f"LATER = {later!r}\n" + UNIT_OF_EACH_KIND)
                self.assertEqual(seen, expected)


if __name__ == "__main__":
    unittest.main()
