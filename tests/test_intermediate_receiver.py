"""The router's intermediate-result receiver: captures of fixtures that hand
a Python receiver every unit the stand-in makes, each through its method
as its most specific class, with the content of the capture (images,
contours, regions); what the observation parameters select; units kept past
their callback; and the receiver's forwarding functions and their texts."""

import threading
import unittest

from fresh_process import run_python
from unit_support import (CORE_UNITS, FIXTURE_INFO, INFO_READ_ONLY, OTHER_UNITS, UnitCase, Unmakeable, capture_with, core,
                          core_module, gc, live, new_core_unit, new_router, new_unit, receive_task, receive_unit,
                          registered, router)
from veltrane import _VeltraneOrvellaRouter as router_module

RECEIVER = "veltrane::orv::CIntermediateResultReceiver *"
RESULT = "veltrane::intermediate_results::CIntermediateResult *"
INFO = "IntermediateResultExtraInfo const *"
TASK_METHODS = ("on_task_results_received", "on_target_roi_results_received")

# Each unit operation: its forwarding function's name, the class of its
# unit (namespace and class) and its Python method, as the router has them.
OPERATIONS = [
    ("OnPredetectedRegionsReceived", "intermediate_results", "CPredetectedRegionsUnit",
     "on_predetected_regions_received"),
    ("OnLocalizedBarcodesReceived", "vtsl::intermediate_results", "CLocalizedBarcodesUnit",
     "on_localized_barcodes_received"),
    ("OnDecodedBarcodesReceived", "vtsl::intermediate_results", "CDecodedBarcodesUnit", "on_decoded_barcodes_received"),
    ("OnLocalizedTextLinesReceived", "vqln::intermediate_results", "CLocalizedTextLinesUnit",
     "on_localized_text_lines_received"),
    ("OnRecognizedTextLinesReceived", "vqln::intermediate_results", "CRecognizedTextLinesUnit",
     "on_recognized_text_lines_received"),
    ("OnDetectedQuadsReceived", "vfdl::intermediate_results", "CDetectedQuadsUnit", "on_detected_quads_received"),
    ("OnDeskewedImageReceived", "vfdl::intermediate_results", "CDeskewedImageUnit", "on_deskewed_image_received"),
    ("OnColourImageUnitReceived", "intermediate_results", "CColourImageUnit", "on_colour_image_unit_received"),
    ("OnScaledColourImageUnitReceived", "intermediate_results", "CScaledColourImageUnit",
     "on_scaled_colour_image_unit_received"),
    ("OnGrayscaleImageUnitReceived", "intermediate_results", "CGrayscaleImageUnit",
     "on_grayscale_image_unit_received"),
    ("OnTransformedGrayscaleImageUnitReceived", "intermediate_results", "CTransformedGrayscaleImageUnit",
     "on_transformed_grayscale_image_unit_received"),
    ("OnEnhancedGrayscaleImageUnitReceived", "intermediate_results", "CEnhancedGrayscaleImageUnit",
     "on_enhanced_grayscale_image_unit_received"),
    ("OnBinaryImageUnitReceived", "intermediate_results", "CBinaryImageUnit", "on_binary_image_unit_received"),
    ("OnTextureDetectionResultUnitReceived", "intermediate_results", "CTextureDetectionResultUnit",
     "on_texture_detection_result_unit_received"),
    ("OnTextureRemovedGrayscaleImageUnitReceived", "intermediate_results", "CTextureRemovedGrayscaleImageUnit",
     "on_texture_removed_grayscale_image_unit_received"),
    ("OnTextureRemovedBinaryImageUnitReceived", "intermediate_results", "CTextureRemovedBinaryImageUnit",
     "on_texture_removed_binary_image_unit_received"),
    ("OnContoursUnitReceived", "intermediate_results", "CContoursUnit", "on_contours_unit_received"),
    ("OnShortLinesUnitReceived", "intermediate_results", "CShortLinesUnit", "on_short_lines_unit_received"),
    ("OnLineSegmentsUnitReceived", "intermediate_results", "CLineSegmentsUnit", "on_line_segments_unit_received"),
    ("OnTextZonesUnitReceived", "intermediate_results", "CTextZonesUnit", "on_text_zones_unit_received"),
    ("OnTextRemovedBinaryImageUnitReceived", "intermediate_results", "CTextRemovedBinaryImageUnit",
     "on_text_removed_binary_image_unit_received"),
    ("OnLongLinesUnitReceived", "vfdl::intermediate_results", "CLongLinesUnit", "on_long_lines_unit_received"),
    ("OnCornersUnitReceived", "vfdl::intermediate_results", "CCornersUnit", "on_corners_unit_received"),
    ("OnCandidateQuadEdgesUnitReceived", "vfdl::intermediate_results", "CCandidateQuadEdgesUnit",
     "on_candidate_quad_edges_unit_received"),
    ("OnCandidateBarcodeZonesUnitReceived", "vtsl::intermediate_results", "CCandidateBarcodeZonesUnit",
     "on_candidate_barcode_zones_unit_received"),
    ("OnScaledBarcodeImageUnitReceived", "vtsl::intermediate_results", "CScaledBarcodeImageUnit",
     "on_scaled_barcode_image_unit_received"),
    ("OnDeformationResistedBarcodeImageUnitReceived", "vtsl::intermediate_results",
     "CDeformationResistedBarcodeImageUnit", "on_deformation_resisted_barcode_image_unit_received"),
    ("OnComplementedBarcodeImageUnitReceived", "vtsl::intermediate_results", "CComplementedBarcodeImageUnit",
     "on_complemented_barcode_image_unit_received"),
    ("OnRawTextLinesUnitReceived", "vqln::intermediate_results", "CRawTextLinesUnit",
     "on_raw_text_lines_unit_received"),
    ("OnLogicLinesUnitReceived", "vfdl::intermediate_results", "CLogicLinesUnit", "on_logic_lines_unit_received"),
    ("OnEnhancedImageReceived", "vfdl::intermediate_results", "CEnhancedImageUnit", "on_enhanced_image_received"),
]
METHOD_OF = {cls: method for _, _, cls, method in OPERATIONS}
# The units the stand-in makes: the core library's and the text-line and
# document units (its barcode reader makes no units of the barcode library).
# The barcode units of the one QR code of qr.png (its modules are too large
# for a scaled image).
QR_BARCODE_UNITS = ["CCandidateBarcodeZonesUnit", "CLocalizedBarcodesUnit", "CDeformationResistedBarcodeImageUnit",
                    "CComplementedBarcodeImageUnit", "CDecodedBarcodesUnit"]
MADE = sorted(list(CORE_UNITS.values()) + [name for _, name in OTHER_UNITS.values()] + QR_BARCODE_UNITS)


class Keeping(router.CIntermediateResultReceiver):
    """Keeps every unit and records each call: the method, the class of its
    first argument, its type text, whether it owns its object, the thread
    and the extra information."""

    def __init__(self):
        super().__init__()
        self.calls, self.units = [], []

    def __getattribute__(self, name):
        method = object.__getattribute__(self, name)
        if not name.startswith("on_"):
            return method

        def record(first, info):
            proxy = first.this if hasattr(first, "this") else first
            self.calls.append((name, type(first), repr(proxy).split("'")[1], proxy.own(), threading.get_ident(),
                               (info.task_name, info.target_roi_def_name)))
            if name in TASK_METHODS:
                self.units.extend(first.get_intermediate_result_unit(i) for i in range(first.get_count()))
            else:
                self.units.append(first)

        return record

    def methods(self):
        return [call[0] for call in self.calls]

    def unit_calls(self):
        return [call for call in self.calls if call[0] not in TASK_METHODS]

    def give_back(self):
        """Releases the bare units kept (no class of the package gives them back)."""
        for unit in self.units:
            if type(unit).__name__ == "VeltranePyObject":
                core_module.CIntermediateResultUnit_Release(unit)
                unit.disown()
        self.units.clear()


def kept(receiver, class_name):
    return [u for u in receiver.units if type(u).__name__ == class_name]


def dark_components(image):
    """The 8-connected groups of dark (0) pixels of a one-byte-per-pixel image."""
    width, height, stride, data = image.get_width(), image.get_height(), image.get_stride(), image.get_bytes()
    seen = bytearray(width * height)
    groups = 0
    for start in range(width * height):
        x0, y0 = start % width, start // width
        if seen[start] or data[y0 * stride + x0] != 0:
            continue
        groups += 1
        seen[start] = 1
        stack = [start]
        while stack:
            at = stack.pop()
            x, y = at % width, at // width
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < width and 0 <= ny < height:
                        n = ny * width + nx
                        if not seen[n] and data[ny * stride + nx] == 0:
                            seen[n] = 1
                            stack.append(n)
    return groups


class CaptureTests(UnitCase):
    # A router of each test's own: it keeps the original images of its
    # latest captures, and the receivers given to it, until it is gone.
    def setUp(self):
        super().setUp()
        self.capturer = new_router()
        self.receivers = []

    def tearDown(self):
        del self.capturer
        for receiver in self.receivers:
            receiver.give_back()
        del self.receivers
        super().tearDown()

    def keeping(self):
        """A new Keeping receiver, whose bare units are given back after the test."""
        receiver = Keeping()
        self.receivers.append(receiver)
        return receiver

    def capture(self, receiver, name="qr.png"):
        result = capture_with(self.capturer, receiver, name)
        self.assertEqual(result.get_error_code(), core.EC_OK, result.get_error_string())
        return result

    def test_every_unit_through_its_method_as_its_class(self):
        receiver = self.keeping()
        self.capture(receiver)
        calls = {name: (cls, text) for name, cls, text, *_ in receiver.unit_calls()}
        self.assertEqual(sorted(calls), sorted(METHOD_OF[name] for name in MADE))
        for name in CORE_UNITS.values():
            with self.subTest(name):
                self.assertEqual(calls[METHOD_OF[name]], (getattr(core, name), f"veltrane::intermediate_results::{name} *"))
        for namespace, name in OTHER_UNITS.values():  # no class registered: bare proxies of their own records
            with self.subTest(name):
                self.assertEqual(calls[METHOD_OF[name]][1], f"veltrane::{namespace}::intermediate_results::{name} *")
                self.assertEqual(calls[METHOD_OF[name]][0].__name__, "VeltranePyObject")
        main = threading.get_ident()
        self.assertEqual({(owned, thread) for *_, owned, thread, _ in receiver.unit_calls()}, {(True, main)})
        self.assertEqual([m for m in receiver.methods() if m in TASK_METHODS], list(TASK_METHODS))

    def test_observing_one_type(self):
        for unit_type, name in ((core.IRUT_BINARY_IMAGE, "CBinaryImageUnit"), (core.IRUT_CONTOURS, "CContoursUnit")):
            with self.subTest(name):
                receiver = self.keeping()
                receiver.get_observation_parameters().set_observed_result_unit_types(unit_type)
                self.capture(receiver)
                self.assertEqual([m for m in receiver.methods() if m not in TASK_METHODS], [METHOD_OF[name]])
                self.assertEqual({type(u).__name__ for u in receiver.units}, {name})  # the results hold that type alone

    def test_observing_nothing_and_other_tasks(self):
        nothing = self.keeping()
        nothing.get_observation_parameters().set_observed_result_unit_types(core.IRUT_NULL)
        self.capture(nothing)
        other_task = self.keeping()
        other_task.get_observation_parameters().add_observed_task("no-such-task")
        self.capture(other_task)
        self.assertEqual((nothing.calls, other_task.calls), ([], []))
        named = self.keeping()
        named.get_observation_parameters().add_observed_task("task-read-barcodes")
        self.capture(named)
        self.assertEqual({call[-1] for call in named.calls}, {("task-read-barcodes", "roi-read-barcodes")})

    def test_images_have_the_capture_size_and_format(self):
        receiver = self.keeping()
        result = self.capture(receiver)
        original = result.get_item(0).get_image_data()
        size = (original.get_width(), original.get_height())
        images = {type(u).__name__: u.get_image_data() for u in receiver.units if hasattr(u, "get_image_data")}
        self.assertEqual(images["CColourImageUnit"].get_bytes(), original.get_bytes())
        self.assertEqual(images["CColourImageUnit"].get_image_pixel_format(), original.get_image_pixel_format())
        gray = images["CGrayscaleImageUnit"]
        for name, pixel_format in (("CGrayscaleImageUnit", core.IPF_GRAYSCALED),
                                   ("CTransformedGrayscaleImageUnit", core.IPF_GRAYSCALED),
                                   ("CEnhancedGrayscaleImageUnit", core.IPF_GRAYSCALED),
                                   ("CTextureRemovedGrayscaleImageUnit", core.IPF_GRAYSCALED),
                                   ("CBinaryImageUnit", core.IPF_BINARY_8),
                                   ("CTextureRemovedBinaryImageUnit", core.IPF_BINARY_8),
                                   ("CTextRemovedBinaryImageUnit", core.IPF_BINARY_8)):
            with self.subTest(name):
                image = images[name]
                self.assertEqual((image.get_width(), image.get_height(), image.get_image_pixel_format()),
                                 size + (pixel_format,))
        # The transformed image is the grayscale one inverted; the binary one holds only 0 and 255.
        self.assertEqual(images["CTransformedGrayscaleImageUnit"].get_bytes(),
                         bytes(255 - value for value in gray.get_bytes()))
        self.assertEqual(set(images["CBinaryImageUnit"].get_bytes()), {0, 255})

    def test_contours_are_those_of_the_binary_image(self):
        receiver = self.keeping()
        self.capture(receiver)
        [binary] = kept(receiver, "CBinaryImageUnit")[:1]
        [contours_unit] = kept(receiver, "CContoursUnit")[:1]
        image = binary.get_image_data()
        stride, data = image.get_stride(), image.get_bytes()
        code, contours, tree = contours_unit.get_contours()
        self.assertEqual(code, core.EC_OK)
        self.assertEqual(len(contours), len(tree))
        self.assertGreater(len(contours), 10)
        for contour in contours:
            self.assertTrue(all(data[p.y * stride + p.x] == 0 for p in contour.get_points()))
        entries = [v.value for v in tree]
        for index, (following, previous, child, parent) in enumerate(entries):
            self.assertTrue(all(-1 <= i < len(entries) for i in (following, previous, child, parent)))
            if parent >= 0:
                self.assertNotEqual(parent, index)
            if child >= 0:
                self.assertEqual(entries[child][3], index)

        def depth(index):
            return 0 if entries[index][3] < 0 else 1 + depth(entries[index][3])

        # Every dark part has one outer contour; holes lie one level below.
        outer = sum(1 for i in range(len(entries)) if depth(i) % 2 == 0)
        self.assertEqual(outer, dark_components(image))

    def test_predetected_regions_hold_the_decoded_symbols(self):
        for name in ("qr.png", "several.png", "two_code128.png", "ean13.png"):
            with self.subTest(name):
                receiver = self.keeping()
                result = self.capture(receiver, name)
                items = result.get_decoded_barcodes_result().get_items()
                self.assertEqual(len(items), len(FIXTURE_INFO[name]["symbols"][0]))
                [unit] = kept(receiver, "CPredetectedRegionsUnit")[:1]
                regions = [unit.get_predetected_region(i).get_location() for i in range(unit.get_count())]
                for item in items:
                    corners = item.get_location().points
                    self.assertTrue(any(all(r.contains(p) for p in corners) for r in regions),
                                    f"{item.get_text()} lies in no region whole")

    def test_units_kept_past_the_capture(self):
        receiver = self.keeping()
        self.capture(receiver)
        gc.collect()
        self.assertGreater(live("CIntermediateResultUnit"), self.start["CIntermediateResultUnit"])
        by_class = {type(u).__name__: u for u in receiver.units}
        self.assertEqual(by_class["CGrayscaleImageUnit"].get_type(), core.IRUT_GRAYSCALE_IMAGE)
        self.assertEqual(by_class["CGrayscaleImageUnit"].get_image_data().get_width(), 286)
        self.assertGreater(len(by_class["CContoursUnit"].get_contours()[1]), 0)
        self.assertGreater(by_class["CPredetectedRegionsUnit"].get_count(), 0)
        del by_class, receiver
        # tearDown: every unit is given back once Python drops them

    def test_a_receiver_without_overrides_gives_every_unit_back(self):
        out = run_python('''
import veltrane, ctypes, json, os
from veltrane import router, core
import unit_support as s
before = s.live("CIntermediateResultUnit")
capturer = s.new_router()
s.capture_with(capturer, router.CIntermediateResultReceiver(), "qr.png")
import gc; gc.collect()
print("units", s.live("CIntermediateResultUnit") - before)
''')
        self.assertNotIn("memory leak", out)
        self.assertIn("units 0", out)


class Recording(router.CIntermediateResultReceiver):
    """Records the methods called and what they were given."""

    def __init__(self):
        super().__init__()
        self.calls = []

    def __getattribute__(self, name):
        method = object.__getattribute__(self, name)
        if not name.startswith("on_"):
            return method
        return lambda first, info: self.calls.append((name, first, info))


class ReceiverTests(UnitCase):
    def test_a_unit_on_another_thread_comes_as_the_operations_class(self):
        receiver = Recording()
        for name in ("CContoursUnit", "CShortLinesUnit"):
            receive_unit(receiver, new_core_unit(name))
        receive_unit(receiver, new_unit(core.IRUT_CORNERS))
        (m1, contours, _), (m2, short, _), (m3, corners, _) = receiver.calls
        self.assertEqual((m1, m2, m3), ("on_contours_unit_received", "on_short_lines_unit_received",
                                        "on_corners_unit_received"))
        self.assertIs(type(contours), core.CContoursUnit)
        self.assertTrue(contours.this.own())
        self.assertEqual(contours.get_contours(), (core.EC_OK, [], []))  # usable once the call is over
        self.assertIs(type(short), core.CShortLinesUnit)
        self.assertIn("veltrane::vfdl::intermediate_results::CCornersUnit *", repr(corners))
        core_module.CIntermediateResultUnit_Release(corners)
        corners.disown()

    def test_the_extra_information_is_read_only(self):
        tried = []

        class Writing(router.CIntermediateResultReceiver):
            def on_task_results_received(self, result, info):
                try:
                    info.task_name = "changed"
                except RuntimeError as error:
                    tried.append((str(error), info.task_name))

        receive_task(Writing(), new_unit(core.IRUT_CONTOURS), b"task-kept")
        self.assertEqual(tried, [(INFO_READ_ONLY, "task-kept")])

    def test_missing_and_raising_methods(self):
        target = object()  # none of the methods; it must outlive its receiver
        plain = router_module.new_CIntermediateResultReceiver(target)
        receive_unit(plain, new_core_unit("CContoursUnit"))
        receive_task(plain, new_core_unit("CContoursUnit"))
        router_module.delete_CIntermediateResultReceiver(plain)
        raised = []

        class Raising(router.CIntermediateResultReceiver):
            def on_binary_image_unit_received(self, unit, info):
                raised.append(unit.get_type())
                raise KeyError("dropped")

        receiver = Raising()
        for _ in range(2):
            receive_unit(receiver, new_core_unit("CBinaryImageUnit"))
        self.assertEqual(raised, [core.IRUT_BINARY_IMAGE] * 2)

    def test_a_unit_that_cannot_be_wrapped_is_not_handed_out(self):
        receiver = Recording()
        unit = new_core_unit("CTextZonesUnit")
        with registered(core_module.CTextZonesUnit_register, Unmakeable, core.CTextZonesUnit):
            receive_unit(receiver, unit)
        self.assertEqual(receiver.calls, [])
        del unit
        # tearDown: no reference was taken for the unit that was not made

    def test_observation_parameters_through_either_module(self):
        receiver = Recording()
        mine = receiver.get_observation_parameters()
        other = core_module.CAbstractIntermediateResultReceiver_GetObservationParameters(receiver)
        self.assertEqual(int(mine.this), int(other.this))
        mine.set_observed_result_unit_types(core.IRUT_CONTOURS)
        receive_unit(receiver, new_core_unit("CContoursUnit"))
        self.assertEqual(other.get_observed_result_unit_types(), core.IRUT_CONTOURS)

    def test_forwarding_runs_the_sdks_own_operations(self):
        receiver = Recording()
        unit = new_core_unit("CContoursUnit")
        info = core.IntermediateResultExtraInfo()
        for operation, *_ in OPERATIONS + [("OnTaskResultsReceived",), ("OnTargetROIResultsReceived",)]:
            with self.subTest(operation):
                self.assertIsNone(getattr(router_module, "CIntermediateResultReceiver_" + operation)(
                    receiver, None, info))
        self.assertIsNone(router_module.CIntermediateResultReceiver_OnContoursUnitReceived(receiver, unit, None))
        self.assertEqual(receiver.calls, [])  # never the Python methods

    def test_forwarding_texts(self):
        receiver, point = Recording(), core.CPoint()
        forms = [(op, f"veltrane::{ns}::{cls} *") for op, ns, cls, _ in OPERATIONS]
        forms += [("OnTaskResultsReceived", RESULT), ("OnTargetROIResultsReceived", RESULT)]
        for operation, unit_text in forms:
            name = "CIntermediateResultReceiver_" + operation
            function = getattr(router_module, name)
            with self.subTest(operation):
                self.assertRaisesText(TypeError, f"in method '{name}', argument 1 of type '{RECEIVER}'", function,
                                      None, None, None)
                self.assertRaisesText(TypeError, f"in method '{name}', argument 2 of type '{unit_text}'", function,
                                      receiver, point, None)
                self.assertRaisesText(TypeError, f"in method '{name}', argument 3 of type '{INFO}'", function,
                                      receiver, None, point)
                self.assertRaisesText(TypeError, f"{name} expected 3 arguments, got 2", function, receiver, None)
        self.assertRaisesText(TypeError, "in method 'CIntermediateResultReceiver_OnColourImageUnitReceived', argument 2 "
                              "of type 'veltrane::intermediate_results::CColourImageUnit *'",
                              router_module.CIntermediateResultReceiver_OnColourImageUnitReceived, receiver,
                              new_unit(core.IRUT_COLOUR_IMAGE), None)  # a base-class proxy of a colour unit

    def test_making_and_deleting(self):
        proxy = router_module.new_CIntermediateResultReceiver(self)
        self.assertEqual(type(proxy).__name__, "VeltranePyObject")
        self.assertTrue(proxy.own())
        self.assertIn(RECEIVER, repr(proxy))
        router_module.delete_CIntermediateResultReceiver(proxy)
        self.assertFalse(proxy.own())
        self.assertIsNone(router_module.delete_CIntermediateResultReceiver(None))
        self.assertRaisesText(TypeError, "new_CIntermediateResultReceiver expected 1 arguments, got 2",
                              router_module.new_CIntermediateResultReceiver, self, self)
        self.assertRaisesText(TypeError, f"in method 'delete_CIntermediateResultReceiver', argument 1 of type "
                              f"'{RECEIVER}'", router_module.delete_CIntermediateResultReceiver,
                              core.CAbstractIntermediateResultReceiver())
        self.assertRaisesText(TypeError, f"in method 'CIntermediateResultReceiver_GetObservationParameters', argument 1 "
                              f"of type '{RECEIVER}'", router_module.CIntermediateResultReceiver_GetObservationParameters,
                              None)


if __name__ == "__main__":
    unittest.main()
