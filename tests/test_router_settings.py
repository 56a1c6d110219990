"""The router's settings: settings texts and files in and out, a template's
simplified settings read out and changed (with the settings objects'
attributes brought into the record first), resets, and captures that follow
the changed settings."""

import ctypes
import gc
import json
import os
import shutil
import struct
import tempfile
import unittest

from veltrane import _VeltraneCore as cm
from veltrane import _VeltraneOrvellaRouter as rm
from veltrane import barcode, core, router
from value_support import ValueCase, joined, live, own

FIXTURES = os.path.join(os.environ.get("VELTRANE_BUILD_DIR", ""), "fixtures")
ROUTER_TEXT = "veltrane::orv::COrvellaRouter *"
READ = router.CPresetTemplate.PT_READ_BARCODES


def fixture(name):
    return os.path.join(FIXTURES, name)


def overloads(name, prototype):
    return (f"Wrong number or type of arguments for overloaded function '{name}'.\n"
            "  Possible C/C++ prototypes are:\n"
            f"    veltrane::orv::COrvellaRouter::{prototype}\n")


INIT = overloads("COrvellaRouter_InitSettings", "InitSettings(char const *)")
INIT_FILE = overloads("COrvellaRouter_InitSettingsFromFile", "InitSettingsFromFile(char const *)")
OUTPUT = overloads("COrvellaRouter_OutputSettings", "OutputSettings(char const *, bool)")
UPDATE = overloads("COrvellaRouter_UpdateSettings",
                   "UpdateSettings(char const *,SimplifiedOrvellaSettings const *)")


def record_bytes(settings):
    """The 4696 bytes of a router settings record."""
    return ctypes.string_at(int(settings.this), 4696)


def ints_at(settings, offset, count):
    return list(struct.unpack_from(f"<{count}i", record_bytes(settings), offset))


def found(result):
    """(format name, text) of each barcode of a capture, in order."""
    decoded = result.get_decoded_barcodes_result()
    return [(item.get_format_string(), item.get_text()) for item in decoded.get_items()] if decoded else []


class Case(ValueCase):
    def setUp(self):
        self.router = router.COrvellaRouter()

    def settings(self, name=READ):
        code, message, settings = self.router.get_simplified_settings(name)
        self.assertEqual((code, message), (0, "Successful."))
        return settings

    def update(self, settings, name=READ):
        self.assertEqual(self.router.update_settings(name, settings), (0, "Successful."))


class StatusTupleTests(Case):
    def test_every_function_returns_its_status_tuple(self):
        r = self.router
        self.assertEqual(rm.COrvellaRouter_ResetSettings(r), (0, "Successful."))
        code, text, message = rm.COrvellaRouter_OutputSettings(r, READ, False)
        self.assertEqual((code, message), (0, "Successful."))
        self.assertIsInstance(text, str)
        again = rm.COrvellaRouter_OutputSettings(r, READ, False)[1]
        self.assertEqual(again, text)
        self.assertIsNot(again, text)
        code, message, settings = rm.COrvellaRouter_GetSimplifiedSettings(r, READ)
        self.assertEqual((code, message), (0, "Successful."))
        self.assertIsInstance(settings, router.SimplifiedOrvellaSettings)
        self.assertTrue(own(settings))
        self.assertEqual(rm.COrvellaRouter_UpdateSettings(r, READ, settings), (0, "Successful."))
        self.assertEqual(rm.COrvellaRouter_InitSettings(r, json.dumps({"templates": []})), (0, "Successful."))

    def test_an_unknown_template_still_gives_an_owned_record(self):
        code, message, settings = self.router.get_simplified_settings("NoSuchTemplate")
        self.assertEqual(code, core.EC_TEMPLATE_NAME_INVALID)
        self.assertEqual(message, cm.VC_GetErrorString(code))
        self.assertTrue(own(settings))
        self.assertEqual(record_bytes(settings)[:4], bytes(4))
        self.assertEqual(self.router.output_settings("NoSuchTemplate"),
                         (core.EC_TEMPLATE_NAME_INVALID, None, cm.VC_GetErrorString(core.EC_TEMPLATE_NAME_INVALID)))
        code, message = self.router.update_settings("NoSuchTemplate", settings)
        self.assertEqual(code, core.EC_TEMPLATE_NAME_INVALID)
        self.assertIn("NoSuchTemplate", message)

    def test_none_as_the_settings_passes_a_null_record(self):
        code, message = self.router.update_settings(READ, None)
        self.assertEqual(code, core.EC_NULL_POINTER)
        self.assertTrue(message)

    def test_the_sdk_refusing_the_settings_is_a_code_not_an_exception(self):
        settings = self.settings()
        settings.timeout = -5
        code, message = self.router.update_settings(READ, settings)
        self.assertEqual(code, core.EC_PARAMETER_VALUE_INVALID)
        self.assertIn("timeout", message)
        self.assertEqual(self.settings().timeout, 10000)  # the template is as it was
        settings = self.settings()
        settings.barcode_settings.barcode_text_reg_ex_pattern = "([a-"
        code, message = self.router.update_settings(READ, settings)
        self.assertEqual(code, core.EC_PARAMETER_VALUE_INVALID)
        self.assertIn('barcodeTextRegExPattern "([a-" is not a regular expression', message)

    def test_reset_goes_back_to_the_built_in_templates(self):
        settings = self.settings()
        settings.timeout = 77
        self.update(settings)
        self.assertEqual(self.settings().timeout, 77)
        self.assertEqual(self.router.reset_settings(), (0, "Successful."))
        self.assertEqual(self.settings().timeout, 10000)

    def test_records_are_freed(self):
        def work():
            r = router.COrvellaRouter()  # keeps the templates it is given
            for name in (READ, "NoSuchTemplate"):
                r.get_simplified_settings(name)
            settings = r.get_simplified_settings(READ)[2]
            settings.roi.points[0].x = 1
            self.assertEqual(r.update_settings(READ, settings)[0], 0)
        self.assertCountsRestored(work, "CQuadrilateral")


class ArgumentTests(Case):
    def test_dispatched_functions(self):
        r = self.router
        cases = [
            (rm.COrvellaRouter_InitSettings, (r,), joined(
                "COrvellaRouter_InitSettings expected 2 arguments, got 1", INIT)),
            (rm.COrvellaRouter_InitSettings, (r, 5), INIT),
            (rm.COrvellaRouter_InitSettings, (core.CPoint(), "{}"), INIT),
            (rm.COrvellaRouter_InitSettingsFromFile, (r, b"path"), INIT_FILE),
            (rm.COrvellaRouter_OutputSettings, (r, READ, 1), OUTPUT),
            (rm.COrvellaRouter_OutputSettings, (r, READ), joined(
                "COrvellaRouter_OutputSettings expected 3 arguments, got 2", OUTPUT)),
            (rm.COrvellaRouter_UpdateSettings, (r, READ, core.CRect()), UPDATE),
            (rm.COrvellaRouter_UpdateSettings, (r, READ, barcode.SimplifiedTessilonSettings()), UPDATE),
            (rm.COrvellaRouter_UpdateSettings, (r, READ, None, None), joined(
                "COrvellaRouter_UpdateSettings expected 3 arguments, got 4", UPDATE)),
        ]
        for function, args, text in cases:
            with self.subTest(function=function.__name__, args=args):
                self.assertRaisesText(TypeError, text, function, *args)

    def test_none_as_the_router(self):
        for function, args in [(rm.COrvellaRouter_InitSettings, ("{}",)),
                               (rm.COrvellaRouter_InitSettingsFromFile, ("x",)),
                               (rm.COrvellaRouter_OutputSettings, (READ, True)),
                               (rm.COrvellaRouter_UpdateSettings, (READ, None)),
                               (rm.COrvellaRouter_GetSimplifiedSettings, (READ,)),
                               (rm.COrvellaRouter_OutputSettingsToFile, (READ, "x", True)),
                               (rm.COrvellaRouter_ResetSettings, None)]:
            name = function.__name__
            with self.subTest(name):
                text = f"in method '{name}', argument 1 of type '{ROUTER_TEXT}'"
                if args is None:
                    self.assertRaisesText(TypeError, text, function, None)
                else:
                    self.assertRaisesText(TypeError, text, function, None, *args)

    def test_functions_without_a_dispatcher(self):
        r = self.router
        to_file = "COrvellaRouter_OutputSettingsToFile"
        get = "COrvellaRouter_GetSimplifiedSettings"
        cases = [
            (rm.COrvellaRouter_OutputSettingsToFile, (r, READ, "x"), f"{to_file} expected 4 arguments, got 3"),
            (rm.COrvellaRouter_OutputSettingsToFile, (5, READ, "x", True),
             f"in method '{to_file}', argument 1 of type '{ROUTER_TEXT}'"),
            (rm.COrvellaRouter_OutputSettingsToFile, (r, 5, "x", True),
             f"in method '{to_file}', argument 2 of type 'char const *'"),
            (rm.COrvellaRouter_OutputSettingsToFile, (r, READ, 5, True),
             f"in method '{to_file}', argument 3 of type 'char const *'"),
            (rm.COrvellaRouter_OutputSettingsToFile, (r, READ, "x", 1),
             f"in method '{to_file}', argument 4 of type 'bool'"),
            (rm.COrvellaRouter_GetSimplifiedSettings, (r,), f"{get} expected 2 arguments, got 1"),
            (rm.COrvellaRouter_GetSimplifiedSettings, (r, 5), f"in method '{get}', argument 2 of type 'char const *'"),
            (rm.COrvellaRouter_ResetSettings, (core.CPoint(),),
             f"in method 'COrvellaRouter_ResetSettings', argument 1 of type '{ROUTER_TEXT}'"),
        ]
        for function, args, text in cases:
            with self.subTest(args=args):
                self.assertRaisesText(TypeError, text, function, *args)


class SyncTests(Case):
    """What update_settings brings into the record from the settings
    object's attributes before the SDK reads it."""

    def test_a_bare_record_is_passed_as_it_is(self):
        bare = rm.new_SimplifiedOrvellaSettings()
        settings = self.settings()
        ctypes.memmove(int(bare), int(settings.this), 4696)
        rm.SimplifiedOrvellaSettings_timeout_set(bare, 1234)
        self.assertEqual(rm.COrvellaRouter_UpdateSettings(self.router, READ, bare), (0, "Successful."))
        self.assertEqual(self.settings().timeout, 1234)

    def test_mode_lists_are_written_into_the_barcode_settings(self):
        settings = self.settings()
        b = settings.barcode_settings
        b.grayscale_transformation_modes[:] = [core.GTM_INVERTED, core.GTM_ORIGINAL] + [0] * 6
        b.grayscale_enhancement_modes[1] = core.GEM_GRAY_SMOOTH
        b.localization_modes[:] = [barcode.LM_LINES] + [0] * 7
        b.deblur_modes[:] = [barcode.DM_SMOOTHING] * 8  # eight, not ten: skipped
        deblur_before = ints_at(settings, 52 + 108, 10)
        self.update(settings)
        self.assertEqual(ints_at(settings, 52 + 12, 8), [1, 2, 0, 0, 0, 0, 0, 0])
        self.assertEqual(ints_at(settings, 52 + 44, 2), [2, 8])
        self.assertEqual(ints_at(settings, 52 + 76, 8), [8, 0, 0, 0, 0, 0, 0, 0])
        self.assertEqual(ints_at(settings, 52 + 108, 10), deblur_before)
        stored = self.settings().barcode_settings
        self.assertEqual(stored.grayscale_transformation_modes, [1, 2, 0, 0, 0, 0, 0, 0])
        self.assertEqual(stored.localization_modes[0], barcode.LM_LINES)
        self.assertEqual(stored.deblur_modes, deblur_before)

    def test_a_separate_barcode_settings_object_changes_in_place_and_is_copied(self):
        settings = self.settings()
        source = barcode.SimplifiedTessilonSettings()
        source.barcode_format_ids = barcode.BF_QR_CODE
        source._grayscale_transformation_modes = [core.GTM_ORIGINAL] * 8
        settings._barcode_settings = source
        self.update(settings)
        native = barcode._barcode.SimplifiedTessilonSettings_grayscaleTransformationModes_get(source)
        self.assertEqual(native, [2] * 8)  # the caller's record changed in place
        stored = self.settings().barcode_settings
        self.assertEqual(stored.barcode_format_ids, barcode.BF_QR_CODE)
        self.assertEqual(stored.grayscale_transformation_modes, [2] * 8)

    def test_refused_lists_are_skipped_without_an_error(self):
        for bad in [tuple([2] * 8), [2] * 7 + [2**31], [2] * 9, [2] * 7 + ["2"], None]:
            with self.subTest(bad=bad):
                settings = self.settings()
                b = settings.barcode_settings
                before = ints_at(settings, 52 + 12, 8)
                b._grayscale_transformation_modes = bad
                b.expected_barcodes_count = 3
                self.update(settings)
                self.assertEqual(ints_at(settings, 52 + 12, 8), before)
                self.assertEqual(self.settings().barcode_settings.expected_barcodes_count, 3)

    def test_nested_attributes_of_the_wrong_kind_leave_the_record(self):
        for value in [None, "text", core.CRect(), 5]:
            with self.subTest(value=value):
                settings = self.settings()
                label = ints_at(settings, 980, 16)
                settings._label_settings = value
                settings._document_settings = value
                settings._barcode_settings = value
                settings._roi = value
                settings.timeout = 4321
                self.update(settings)
                self.assertEqual(ints_at(settings, 980, 16), label)
                stored = self.settings()
                self.assertEqual(stored.timeout, 4321)
                self.assertEqual([(p.x, p.y) for p in stored.roi.points], [(0, 0), (100, 0), (100, 100), (0, 100)])

    def test_label_and_document_views_are_synced_in_place(self):
        settings = self.settings()
        label = settings.label_settings  # bare views: no lists to read, the bytes copy onto themselves
        document = settings.document_settings
        self.assertIs(settings._label_settings, label)
        self.assertIs(settings._document_settings, document)
        before = record_bytes(settings)
        self.update(settings)
        self.assertEqual(record_bytes(settings), before)
        self.assertEqual(record_bytes(self.settings()), before)

    def test_label_settings_of_another_record_bring_their_lists(self):
        class Label:
            pass
        other = router.SimplifiedOrvellaSettings()
        holder = Label()
        holder.this = other.label_settings
        holder._grayscale_transformation_modes = [core.GTM_INVERTED] * 8
        holder._grayscale_enhancement_modes = [core.GEM_GRAY_EQUALIZE] * 8
        settings = self.settings()
        settings._label_settings = holder
        settings._document_settings = holder  # a label record is not a document record: skipped
        document = ints_at(settings, 2652, 16)
        self.update(settings)
        self.assertEqual(ints_at(other, 980, 16), [1] * 8 + [4] * 8)
        self.assertEqual(ints_at(settings, 980, 16), [1] * 8 + [4] * 8)
        self.assertEqual(ints_at(settings, 2652, 16), document)
        self.assertEqual(ints_at(self.settings(), 980, 16), [1] * 8 + [4] * 8)

    def test_the_region_of_interest_and_its_point_list(self):
        settings = self.settings()
        quad = core.CQuadrilateral()
        quad.points = [core.CPoint(x, y) for x, y in [(0, 0), (5, 0), (5, 5), (0, 5)]]
        quad._point_list = [core.CPoint(x, y) for x, y in [(10, 20), (60, 20), (60, 70), (10, 70)]]
        settings._roi = quad
        self.update(settings)
        corners = [(10, 20), (60, 20), (60, 70), (10, 70)]
        self.assertEqual([(p.x, p.y) for p in cm.CQuadrilateral_points_get(quad)], corners)
        self.assertEqual(ints_at(settings, 4, 8), [c for p in corners for c in p])
        self.assertEqual([(p.x, p.y) for p in self.settings().roi.points], corners)

    def test_views_into_the_record_itself(self):
        # Every attribute names the record's own bytes: the copies are of
        # bytes onto themselves, which must leave them as they are.
        settings = self.settings()
        settings.roi.points[1].x = 90
        settings.barcode_settings.expected_barcodes_count = 2
        settings.barcode_settings.grayscale_enhancement_modes[0] = core.GEM_AUTO
        settings.label_settings
        settings.document_settings
        self.update(settings)
        stored = self.settings()
        self.assertEqual(stored.roi.points[1].x, 90)
        self.assertEqual(stored.barcode_settings.expected_barcodes_count, 2)
        self.assertEqual(stored.barcode_settings.grayscale_enhancement_modes[0], core.GEM_AUTO)
        self.assertEqual(record_bytes(stored), record_bytes(settings))

    def test_assigning_barcode_settings_forgets_the_old_views_lists(self):
        settings = self.settings()
        settings.barcode_settings.grayscale_transformation_modes  # a list kept by the view
        source = barcode.SimplifiedTessilonSettings()
        source.grayscale_transformation_modes = [core.GTM_INVERTED] + [0] * 7
        source.barcode_format_ids = barcode.BF_CODE_128
        settings.barcode_settings = source  # a snapshot
        self.update(settings)
        stored = self.settings().barcode_settings
        self.assertEqual(stored.grayscale_transformation_modes, [1] + [0] * 7)
        self.assertEqual(stored.barcode_format_ids, barcode.BF_CODE_128)

    def test_fields_of_the_embedded_views_land_at_their_bytes(self):
        settings = self.settings()
        settings.barcode_settings.expected_barcodes_count = 0x01020304
        settings.barcode_settings.barcode_format_ids = 2**64 - 1
        settings.barcode_settings.min_result_confidence = 77
        data = record_bytes(settings)
        self.assertEqual(data[52:60], b"\xff" * 8)
        self.assertEqual(struct.unpack_from("<i", data, 52 + 8)[0], 0x01020304)
        self.assertEqual(struct.unpack_from("<i", data, 52 + 148)[0], 77)
        source = barcode.SimplifiedTessilonSettings()  # through the barcode module's own record
        source.scale_down_threshold = 0x0A0B0C0D
        source.barcode_text_reg_ex_pattern = "ab"
        settings.barcode_settings = source
        data = record_bytes(settings)
        self.assertEqual(struct.unpack_from("<i", data, 52 + 416)[0], 0x0A0B0C0D)
        self.assertEqual(data[52 + 156:52 + 159], b"ab\0")
        self.assertEqual(data[52:60], bytes(8))


class SettingsTextTests(Case):
    def setUp(self):
        super().setUp()
        self.directory = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.directory)

    def test_text_in_out_and_in_again_gives_the_same_record(self):
        settings = self.settings()
        settings.timeout = 2500
        settings.barcode_settings.barcode_format_ids = barcode.BF_QR_CODE | barcode.BF_EAN_13
        settings.barcode_settings.deblur_modes[:] = [barcode.DM_SMOOTHING] * 10
        settings.barcode_settings.barcode_text_reg_ex_pattern = "[A-Z]+"
        settings.reserved = "kept"
        self.update(settings)
        for include_defaults in (False, True):
            with self.subTest(include_defaults=include_defaults):
                code, text, message = self.router.output_settings(READ, include_defaults)
                self.assertEqual((code, message), (0, "Successful."))
                fresh = router.COrvellaRouter()
                self.assertEqual(fresh.init_settings(text), (0, "Successful."))
                self.assertEqual(record_bytes(fresh.get_simplified_settings(READ)[2]), record_bytes(self.settings()))
                self.assertEqual(fresh.output_settings(READ, include_defaults)[1], text)

    def test_a_file_round_trip(self):
        path = os.path.join(self.directory, "settings.json")
        self.assertEqual(self.router.output_settings_to_file("*", path, True), (0, "Successful."))
        fresh = router.COrvellaRouter()
        self.assertEqual(fresh.init_settings_from_file(path), (0, "Successful."))
        self.assertEqual(record_bytes(fresh.get_simplified_settings(READ)[2]), record_bytes(self.settings()))

    def test_a_new_template_from_a_text(self):
        text = json.dumps({"templates": [{"name": "QROnly", "baseTemplate": READ,
                                          "barcodeSettings": {"barcodeFormatIds": ["BF_QR_CODE"]}}]})
        self.assertEqual(self.router.init_settings(text), (0, "Successful."))
        self.assertEqual(found(self.router.capture(fixture("several.png"), "QROnly")), [("QR_CODE", "Several: QR")])

    def test_refused_texts_and_files(self):
        os.mkdir(os.path.join(self.directory, "folder"))
        missing = os.path.join(self.directory, "missing.json")
        cases = [
            ("init_settings", '{"templates": [', core.EC_JSON_PARSE_FAILED, "line 1"),
            ("init_settings", "not json", core.EC_JSON_PARSE_FAILED, "line 1, column 2"),
            ("init_settings", json.dumps({"templates": [{"name": "X", "baseTemplate": "NoSuchTemplate"}]}),
             core.EC_JSON_NAME_REFERENCE_INVALID, "NoSuchTemplate"),
            ("init_settings", json.dumps({"templates": [{"name": "X", "timeot": 5}]}),
             core.EC_JSON_KEY_INVALID, "timeot"),
            ("init_settings", json.dumps({"templates": [{"name": "X", "timeout": "5"}]}),
             core.EC_JSON_TYPE_INVALID, "timeout"),
            ("init_settings_from_file", missing, core.EC_FILE_NOT_FOUND, "missing.json"),
            ("init_settings_from_file", os.path.join(self.directory, "folder"), None, "directory"),
        ]
        for method, argument, code, fragment in cases:
            with self.subTest(argument=argument):
                got_code, message = getattr(self.router, method)(argument)
                self.assertNotEqual(got_code, 0)
                if code is not None:
                    self.assertEqual(got_code, code)
                self.assertIn(fragment, message)
        self.assertEqual(self.router.get_simplified_settings("X")[0], core.EC_TEMPLATE_NAME_INVALID)
        code, message = self.router.output_settings_to_file(READ, os.path.join(self.directory, "folder"), False)
        self.assertEqual(code, core.EC_FILE_SAVE_FAILED)


class CaptureTests(Case):
    """A change through the settings objects shows in the next capture."""

    def capture(self, name="several.png", template=READ):
        result = self.router.capture(fixture(name), template)
        self.assertEqual(result.get_error_code(), 0, result.get_error_string())
        return result

    def test_the_format_mask(self):
        everything = found(self.capture())
        self.assertEqual(len(everything), 6)
        for mask, expected in [(barcode.BF_QR_CODE, [("QR_CODE", "Several: QR")]),
                               (barcode.BF_CODE_128 | barcode.BF_EAN_13,
                                [("CODE_128", "SEVERAL-128"), ("EAN_13", "8712345123451")]),
                               (barcode.BF_NULL, [])]:
            with self.subTest(mask=hex(mask)):
                settings = self.settings()
                settings.barcode_settings.barcode_format_ids = mask
                self.update(settings)
                self.assertEqual(found(self.capture()), expected)

    def test_the_expected_count(self):
        for count in (1, 3):
            with self.subTest(count=count):
                settings = self.settings()
                settings.barcode_settings.expected_barcodes_count = count
                self.update(settings)
                self.assertEqual(len(found(self.capture())), count)

    def test_the_region_of_interest(self):
        with open(os.path.join(FIXTURES, "fixtures.json")) as f:
            qr = json.load(f)["files"]["several.png"]["symbols"][0][0]
        self.assertEqual(qr["format"], "QR_CODE")
        left, top, right, bottom = qr["left"] - 20, qr["top"] - 20, qr["left"] + qr["width"] + 20, \
            qr["top"] + qr["height"] + 20
        full = self.capture().get_decoded_barcodes_result().get_item(0).get_location()
        settings = self.settings()
        settings.roi_measured_in_percentage = 0
        for point, (x, y) in zip(settings.roi.points, [(left, top), (right, top), (right, bottom), (left, bottom)]):
            point.x, point.y = x, y
        self.update(settings)
        result = self.capture().get_decoded_barcodes_result()
        self.assertEqual([item.get_text() for item in result.get_items()], ["Several: QR"])
        location = result.get_item(0).get_location()
        self.assertEqual([(p.x, p.y) for p in location.points], [(p.x, p.y) for p in full.points])

        settings = self.settings()
        settings.roi_measured_in_percentage = 1
        quad = core.CQuadrilateral()
        quad.points = [core.CPoint(x, y) for x, y in [(50, 0), (100, 0), (100, 100), (50, 100)]]
        settings.roi = quad
        self.update(settings)
        self.assertEqual(sorted(text for _, text in found(self.capture())),
                         ["8712345123451", "Several: DataMatrix", "Several: PDF417"])

    def test_the_original_image(self):
        for output in (0, 1):
            with self.subTest(output=output):
                settings = self.settings()
                settings.output_original_image = output
                self.update(settings)
                items = self.capture("qr.png").get_items()
                kinds = [item.get_type() for item in items]
                self.assertEqual(kinds.count(core.CRIT_ORIGINAL_IMAGE), output)

    def test_a_text_defined_template_with_a_pattern(self):
        text = json.dumps({"templates": [{"name": "Numbers", "baseTemplate": READ,
                                          "barcodeSettings": {"barcodeTextRegExPattern": "[0-9]+",
                                                              "expectedBarcodesCount": 1}}]})
        self.assertEqual(self.router.init_settings(text), (0, "Successful."))
        self.assertEqual(found(self.capture(template="Numbers")), [("EAN_13", "8712345123451")])


if __name__ == "__main__":
    unittest.main()
