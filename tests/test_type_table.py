"""The type table shared by all loaded modules: one record per type name in
every import order, lookups by name, the cast lists the modules put together
and their move-to-front."""

import unittest

import veltrane  # noqa: F401  (the core module makes the table in this process)
import _veltrane_runtime_test as rt
from fresh_process import run_report

BASIC = "_p_veltrane__basic_structures__"
IR = "_p_veltrane__intermediate_results__"
VTSL = "_p_veltrane__vtsl__"
VTSL_IR = "_p_veltrane__vtsl__intermediate_results__"
VFDL = "_p_veltrane__vfdl__"
VFDL_IR = "_p_veltrane__vfdl__intermediate_results__"
VQLN = "_p_veltrane__vqln__"
VQLN_IR = "_p_veltrane__vqln__intermediate_results__"

POINT = BASIC + "VLPoint_T_int_t"
FILE_TAG = BASIC + "CFileImageTag"
UNIT = IR + "CIntermediateResultUnit"
ROUTER = "_p_veltrane__orv__COrvellaRouter"

CORE_UNITS = [IR + n for n in (
    "CBinaryImageUnit", "CColourImageUnit", "CContoursUnit", "CEnhancedGrayscaleImageUnit",
    "CGrayscaleImageUnit", "CLineSegmentsUnit", "CPredetectedRegionsUnit", "CScaledColourImageUnit",
    "CShortLinesUnit", "CTextRemovedBinaryImageUnit", "CTextZonesUnit", "CTextureDetectionResultUnit",
    "CTextureRemovedBinaryImageUnit", "CTextureRemovedGrayscaleImageUnit", "CTransformedGrayscaleImageUnit")]
BARCODE_UNITS = [VTSL_IR + n for n in (
    "CCandidateBarcodeZonesUnit", "CComplementedBarcodeImageUnit", "CDecodedBarcodesUnit",
    "CDeformationResistedBarcodeImageUnit", "CLocalizedBarcodesUnit", "CScaledBarcodeImageUnit")]
ROUTER_ONLY_UNITS = [VFDL_IR + n for n in (
    "CCandidateQuadEdgesUnit", "CCornersUnit", "CDetectedQuadsUnit", "CLongLinesUnit", "CEnhancedImageUnit",
    "CLogicLinesUnit", "CDeskewedImageUnit")] + [VQLN_IR + n for n in (
    "CLocalizedTextLinesUnit", "CRawTextLinesUnit", "CRecognizedTextLinesUnit")]

# What each type accepts in its place once all three modules are loaded.
ALL_CASTS = {
    UNIT: [UNIT] + CORE_UNITS + BARCODE_UNITS + ROUTER_ONLY_UNITS,
    BASIC + "CCapturedResultItem": [BASIC + "CCapturedResultItem", BASIC + "COriginalImageResultItem",
                                    VTSL + "CBarcodeResultItem", "_p_veltrane__vsnt__CParsedResultItem",
                                    VFDL + "CDetectedQuadResultItem", VFDL + "CDeskewedImageResultItem",
                                    VQLN + "CTextLineResultItem", VFDL + "CEnhancedImageResultItem"],
    BASIC + "CCapturedResultBase": [BASIC + "CCapturedResultBase", "_p_veltrane__orv__CCapturedResult",
                                    VTSL + "CDecodedBarcodesResult", VQLN + "CRecognizedTextLinesResult",
                                    VFDL + "CProcessedDocumentResult", "_p_veltrane__vsnt__CParsedResult"],
    BASIC + "CImageTag": [BASIC + "CImageTag", FILE_TAG, BASIC + "CVideoFrameTag"],
    IR + "CRegionObjectElement": [IR + "CRegionObjectElement", IR + "CPredetectedRegionElement",
                                  IR + "CAuxiliaryRegionElement", VTSL_IR + "CDecodedBarcodeElement",
                                  VTSL_IR + "CExtendedBarcodeResult", VTSL_IR + "CLocalizedBarcodeElement"],
    IR + "CAbstractIntermediateResultReceiver": [IR + "CAbstractIntermediateResultReceiver",
                                                 "_p_veltrane__orv__CIntermediateResultReceiver"],
    VTSL + "CBarcodeDetails": [VTSL + "CBarcodeDetails"] + [VTSL + n for n in (
        "CAztecDetails", "CDataMatrixDetails", "COneDCodeDetails", "CPDF417Details", "CQRCodeDetails")],
    VTSL_IR + "CDecodedBarcodeElement": [VTSL_IR + "CDecodedBarcodeElement", VTSL_IR + "CExtendedBarcodeResult"],
}

# Records some modules make without display names: (modules that have the
# type, modules whose record has none, the display names).  The probe is
# built like the core module.
DISPLAY_NAMES = {
    FILE_TAG: ({"core", "probe", "router", "barcode"}, {"router", "barcode"},
               "veltrane::basic_structures::CFileImageTag *"),
    BASIC + "COriginalImageResultItem": ({"core", "probe", "router", "barcode"}, {"barcode"},
                                         "veltrane::basic_structures::COriginalImageResultItem *"),
    IR + "CBinaryImageUnit": ({"core", "probe", "router", "barcode"}, {"barcode"},
                              "veltrane::intermediate_results::CBinaryImageUnit *"),
    IR + "CPredetectedRegionElement": ({"core", "probe", "barcode"}, {"barcode"},
                                       "veltrane::intermediate_results::CPredetectedRegionElement *"),
    VTSL + "CBarcodeResultItem": ({"router", "barcode"}, {"router"}, "veltrane::vtsl::CBarcodeResultItem *"),
    VQLN + "CTextLineResultItem": ({"router"}, {"router"}, None),
}

ORDERS = {
    "core first": ("core", "router", "barcode", "probe"),
    "router first": ("router", "core", "barcode", "probe"),
    "barcode first": ("barcode", "core", "router", "probe"),
    "core last": ("router", "barcode", "core", "probe"),
    "probe first": ("probe", "core", "router", "barcode"),
}

ORDER_CHILD = '''
load(*{order!r})
import _veltrane_runtime_test as rt
ring = rt.ring()
names = sorted(set().union(*ring))
casts = {{target: rt.cast_sources(target) for target in {targets!r}}}
unwrapped = {{unit: rt.unwrap(rt.wrap(unit, 4096, 2), {unit!r})[:2] for unit in {units!r}}}
tag = rt.wrap({tag!r}, 4096, 2)
report({{"ring": ring, "query": {{name: rt.query_type(name) for name in names}}, "casts": casts,
        "unwrapped": unwrapped, "tag": [repr(tag), id(tag)], "owns": rt.owns_capsule()}})
'''


def first_to_load(order, modules):
    return next(m for m in order if m in modules)


class ImportOrderTests(unittest.TestCase):
    """Each import order in a fresh interpreter; the probe joins as a fourth module."""

    @classmethod
    def setUpClass(cls):
        cls.results = {}
        for label, order in ORDERS.items():
            cls.results[label], _ = run_report(ORDER_CHILD.format(
                order=order, targets=list(ALL_CASTS), unit=UNIT, units=BARCODE_UNITS + ROUTER_ONLY_UNITS,
                tag=FILE_TAG))

    def test_one_table_per_module(self):
        for label, order in ORDERS.items():
            result = self.results[label]
            with self.subTest(label):
                self.assertEqual(sorted(len(table) for table in result["ring"]), [68, 68, 75, 103])
                self.assertIs(result["owns"], order[0] == "probe")

    def test_one_record_per_name(self):
        for label, order in ORDERS.items():
            result = self.results[label]
            with self.subTest(label):
                records = {}
                for table in result["ring"]:
                    for name, address in table.items():
                        records.setdefault(name, set()).add(address)
                split = {name: addresses for name, addresses in records.items() if len(addresses) > 1}
                self.assertEqual(split, {})
                self.assertEqual(len(records), 136)
                # a lookup by mangled name finds that one record
                for name, addresses in records.items():
                    self.assertEqual(result["query"][name][:2], [name, *addresses], name)

    def test_display_names_of_the_first_module_that_has_the_type(self):
        for label, order in ORDERS.items():
            result = self.results[label]
            with self.subTest(label):
                for name, (having, without, display) in DISPLAY_NAMES.items():
                    expected = None if first_to_load(order, having) in without else display
                    self.assertEqual(result["query"][name][2], expected, name)

    def test_repr_of_a_file_image_tag(self):
        for label, order in ORDERS.items():
            result = self.results[label]
            with self.subTest(label):
                having, without, display = DISPLAY_NAMES[FILE_TAG]
                shown = FILE_TAG if first_to_load(order, having) in without else display  # the mangled name
                text, address = result["tag"]
                self.assertEqual(text, f"<Object of type '{shown}' at {address:#x}>")

    def test_cast_lists_hold_every_module_entry_once(self):
        for label, order in ORDERS.items():
            result = self.results[label]
            with self.subTest(label):
                for target, sources in ALL_CASTS.items():
                    got = result["casts"][target]
                    self.assertEqual(len(got), len(set(got)), f"{target} has duplicates: {got}")
                    self.assertEqual(set(got), set(sources), target)

    def test_units_of_other_modules_convert_to_the_unit_base(self):
        for label, order in ORDERS.items():
            result = self.results[label]
            with self.subTest(label):
                for unit, (status, address) in result["unwrapped"].items():
                    self.assertEqual((status, address), (0, 4096), unit)


class LaterModuleTests(unittest.TestCase):
    def test_router_types_appear_when_the_router_is_loaded(self):
        seen, _ = run_report(f'''
            rt = load("core", "probe")
            seen = {{"before": [rt.query_type({ROUTER!r}), rt.cast_sources({UNIT!r})]}}
            load("router")
            units = {[BARCODE_UNITS[2], ROUTER_ONLY_UNITS[-2]]!r}
            seen["after"] = [rt.query_type({ROUTER!r}), rt.cast_sources({UNIT!r}),
                             [rt.unwrap(rt.wrap(u, 4096, 2), {UNIT!r})[:2] for u in units],
                             {{n: a for table in rt.ring() for n, a in table.items()}}.get({ROUTER!r})]
            report(seen)
        ''')
        query, casts = seen["before"]
        self.assertIsNone(query)  # a miss is not kept: the later lookup finds the record
        self.assertEqual(sorted(casts), sorted([UNIT] + CORE_UNITS))

        query, casts, unwrapped, address = seen["after"]
        self.assertEqual(query, [ROUTER, address, "veltrane::orv::COrvellaRouter *"])
        self.assertEqual(sorted(casts), sorted([UNIT] + CORE_UNITS + BARCODE_UNITS + ROUTER_ONLY_UNITS))
        self.assertEqual(unwrapped, [[0, 4096], [0, 4096]])


class QueryTypeTests(unittest.TestCase):
    def test_lookup_by_display_name(self):
        point = rt.query_type(POINT)
        cases = [
            ("veltrane::basic_structures::CPoint *", POINT),
            ("veltrane::basic_structures::CPoint*", POINT),
            ("  veltrane :: basic_structures :: CPoint  * ", POINT),
            ("veltrane::basic_structures::VLPoint_<int>*", POINT),  # the second display name
            ("int*", "_p_int"),
            ("enumSectionType*", "_p_SectionType"),
            ("veltrane::basic_structures::CPoint", None),
            ("veltrane::basic_structures::CPoint *|veltrane::basic_structures::VLPoint_< int > *", None),
            ("_p_int ", None),  # mangled names are compared exactly
            ("_p_nothing", None),
            ("", None),
        ]
        for name, mangled in cases:
            with self.subTest(name=name):
                found = rt.query_type(name)
                if mangled is None:
                    self.assertIsNone(found)
                else:
                    self.assertEqual(found, rt.query_type(mangled))
        self.assertEqual(point[2], "veltrane::basic_structures::CPoint *|veltrane::basic_structures::VLPoint_< int > *")


class CheckCastTests(unittest.TestCase):
    def test_hit_moves_to_the_front(self):
        current = rt.cast_sources(UNIT)
        # positions in the list as it is at each step: middle, last, the new
        # last, second, first, and once more from the middle and near the end
        for position in [5, -1, -1, 1, 0, 16, -2]:
            source = current[position]
            with self.subTest(source=source, position=position):
                self.assertIs(rt.check_cast(source, UNIT), True)
                current = [source] + [s for s in current if s != source]
                self.assertEqual(rt.cast_sources(UNIT), current)

    def test_miss_changes_nothing(self):
        before = rt.cast_sources(UNIT)
        for source in [POINT, CORE_UNITS[3] + "X", CORE_UNITS[3][:-1], CORE_UNITS[3].upper(), ""]:
            with self.subTest(source=source):
                self.assertIs(rt.check_cast(source, UNIT), False)
                self.assertEqual(rt.cast_sources(UNIT), before)

    def test_unwrapping_through_a_cast_moves_it_too(self):
        source = rt.cast_sources(UNIT)[3]
        self.assertEqual(rt.unwrap(rt.wrap(source, 4096, 2), UNIT)[:2], (0, 4096))
        self.assertEqual(rt.cast_sources(UNIT)[0], source)

    def test_reinitialising_changes_nothing(self):
        def state():
            return rt.ring(), {target: rt.cast_sources(target) for target in ALL_CASTS}, rt.owns_capsule()

        before = state()
        rt.reinit_type_table()
        self.assertEqual(state(), before)


if __name__ == "__main__":
    unittest.main()
