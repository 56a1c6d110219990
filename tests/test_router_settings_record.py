"""The router's simplified settings record: its fields, the region of
interest, the embedded settings records (snapshots in, views out) and the
reserved text."""

import gc
import unittest

import veltrane
from value_support import quadrilateral as quad
from veltrane import _VeltraneOrvellaRouter as rm
from veltrane import _VeltraneTessilon as bm
from veltrane import barcode, core, router

RECORD = "tagSimplifiedOrvellaSettings *"
INT_FIELDS = ["outputOriginalImage", "roiMeasuredInPercentage", "maxParallelTasks", "timeout",
              "minImageCaptureInterval"]


def get(record, field):
    return getattr(rm, f"SimplifiedOrvellaSettings_{field}_get")(record)


def put(record, field, value):
    return getattr(rm, f"SimplifiedOrvellaSettings_{field}_set")(record, value)


class Case(unittest.TestCase):
    def setUp(self):
        self.record = router.SimplifiedOrvellaSettings()

    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as caught:
            function(*args)
        self.assertEqual(str(caught.exception), text)


class FieldTests(Case):
    def test_a_new_record_is_zero(self):
        for field in INT_FIELDS:
            with self.subTest(field=field):
                self.assertEqual(get(self.record, field), 0)
        self.assertEqual(get(self.record, "reserved"), "")
        bare = rm.new_SimplifiedOrvellaSettings()
        self.assertEqual(type(bare).__name__, "VeltranePyObject")
        self.assertTrue(bare.own())

    def test_ints(self):
        for field in INT_FIELDS:
            with self.subTest(field=field):
                put(self.record, field, -1)
                self.assertEqual(get(self.record, field), -1)
                put(self.record, field, 2**31 - 1)
                self.assertEqual(get(self.record, field), 2**31 - 1)
                text = f"in method 'SimplifiedOrvellaSettings_{field}_set', argument 2 of type 'int'"
                self.assertRaisesText(OverflowError, text, put, self.record, field, 2**31)
                self.assertRaisesText(TypeError, text, put, self.record, field, "1")
                self.assertEqual(get(self.record, field), 2**31 - 1)

    def test_none_as_the_record(self):
        self.assertIsNone(put(None, "timeout", 5))
        self.assertIsNone(put(None, "roi", quad((0, 0), (1, 0), (1, 1), (0, 1))))
        self.assertIsNone(put(None, "barcodeSettings", barcode.SimplifiedTessilonSettings()))
        self.assertRaisesText(OverflowError, "in method 'SimplifiedOrvellaSettings_timeout_set', argument 2 of type 'int'",
                              put, None, "timeout", 2**31)
        for field in ["timeout", "roi", "barcodeSettings", "reserved"]:
            with self.subTest(field=field):
                self.assertRaisesText(TypeError,
                                      f"in method 'SimplifiedOrvellaSettings_{field}_get', argument 1 of type '{RECORD}'",
                                      get, None, field)
        self.assertRaisesText(TypeError,
                              f"in method 'SimplifiedOrvellaSettings_reserved_set', argument 1 of type '{RECORD}'",
                              put, None, "reserved", "x")
        self.assertIsNone(rm.delete_SimplifiedOrvellaSettings(None))
        self.assertRaisesText(TypeError, f"in method 'delete_SimplifiedOrvellaSettings', argument 1 of type '{RECORD}'",
                              rm.delete_SimplifiedOrvellaSettings, core.CRect())
        self.assertRaisesText(TypeError, "SimplifiedOrvellaSettings_timeout_set expected 2 arguments, got 1",
                              rm.SimplifiedOrvellaSettings_timeout_set, self.record)

    def test_reserved_text(self):
        put(self.record, "reserved", "r" * 1439)
        self.assertEqual(get(self.record, "reserved"), "r" * 1439)
        self.assertRaisesText(TypeError, "in method 'SimplifiedOrvellaSettings_reserved_set', argument 2 of type 'char [1440]'",
                              put, self.record, "reserved", "x" * 1440)
        self.assertRaisesText(TypeError, "in method 'SimplifiedOrvellaSettings_reserved_set', argument 2 of type 'char [1440]'",
                              put, self.record, "reserved", b"bytes")
        self.assertEqual(get(self.record, "reserved"), "r" * 1439)
        put(self.record, "reserved", None)
        self.assertEqual(get(self.record, "reserved"), "")


class RegionTests(Case):
    def test_point_list_is_synced_first(self):
        q = quad((0, 0), (10, 0), (10, 10), (0, 10))
        q._point_list = [core.CPoint(1, 2), core.CPoint(3, 4), core.CPoint(5, 6), core.CPoint(7, 8)]
        put(self.record, "roi", q)
        roi = get(self.record, "roi")
        self.assertEqual([(p.x, p.y) for p in roi.points], [(1, 2), (3, 4), (5, 6), (7, 8)])
        self.assertEqual([(p.x, p.y) for p in core._core.CQuadrilateral_points_get(q)],
                         [(1, 2), (3, 4), (5, 6), (7, 8)], "the caller's quadrilateral changed too")

    def test_three_points_keep_the_native_corners(self):
        q = quad((0, 0), (10, 0), (10, 10), (0, 10))
        q._point_list = [core.CPoint(1, 2), core.CPoint(3, 4), core.CPoint(5, 6)]
        put(self.record, "roi", q)
        roi = get(self.record, "roi")
        self.assertEqual([(p.x, p.y) for p in roi.points], [(0, 0), (10, 0), (10, 10), (0, 10)])

    def test_none_leaves_the_region(self):
        put(self.record, "roi", quad((0, 0), (5, 0), (5, 5), (0, 5)))
        self.assertIsNone(put(self.record, "roi", None))
        self.assertEqual(core._core.CQuadrilateral_GetArea(get(self.record, "roi")), 25)
        self.assertRaisesText(TypeError, "in method 'SimplifiedOrvellaSettings_roi_set', argument 2 of type "
                              "'veltrane::basic_structures::CQuadrilateral *'", put, self.record, "roi", core.CRect())

    def test_the_view_writes_through(self):
        view = get(self.record, "roi")
        core._core.CPoint_Setx(core._core.CQuadrilateral_points_get(view)[2], 42)
        again = get(self.record, "roi")
        self.assertEqual(core._core.CQuadrilateral_points_get(again)[2].x, 42)
        self.assertFalse(view.this.own())


class EmbeddedTests(Case):
    def test_barcode_settings_are_a_snapshot_in_and_a_view_out(self):
        source = barcode.SimplifiedTessilonSettings()
        source.expected_barcodes_count = 9
        put(self.record, "barcodeSettings", source)
        source.expected_barcodes_count = 1
        view = get(self.record, "barcodeSettings")
        self.assertIsInstance(view, barcode.SimplifiedTessilonSettings)
        self.assertEqual(view.expected_barcodes_count, 9)
        view.expected_barcodes_count = 4
        self.assertEqual(get(self.record, "barcodeSettings").expected_barcodes_count, 4)

    def test_a_view_of_the_record_itself_copies_safely(self):
        view = get(self.record, "barcodeSettings")
        view.expected_barcodes_count = 6
        self.assertIsNone(put(self.record, "barcodeSettings", view))
        self.assertEqual(view.expected_barcodes_count, 6)

    def test_label_and_document_settings(self):
        for field, size, cls in [("labelSettings", 1668, "tagSimplifiedQuillonSettings *"),
                                 ("documentSettings", 604, "SimplifiedFendralSettings *")]:
            with self.subTest(field=field):
                view = get(self.record, field)
                self.assertEqual(type(view).__name__, "VeltranePyObject")
                self.assertIn(cls, repr(view))
                other = router.SimplifiedOrvellaSettings()
                self.assertIsNone(put(other, field, view))
                self.assertIsNone(put(other, field, None))
                text = cls.replace("tag", "", 1) if cls.startswith("tag") else cls
                self.assertRaisesText(TypeError, f"in method 'SimplifiedOrvellaSettings_{field}_set', argument 2 of "
                                      f"type '{text}'", put, other, field, core.CRect())
        self.assertEqual(int(get(self.record, "labelSettings")) - int(get(self.record, "barcodeSettings").this), 928)
        self.assertEqual(int(get(self.record, "documentSettings")) - int(get(self.record, "labelSettings")), 1672)

    def test_the_python_class(self):
        s = router.SimplifiedOrvellaSettings()
        s.timeout = 500
        s.max_parallel_tasks = 4
        self.assertEqual((s.timeout, s.max_parallel_tasks), (500, 4))
        settings = s.barcode_settings
        self.assertIs(s.barcode_settings, settings)
        del s
        gc.collect()
        settings.expected_barcodes_count = 2  # the view keeps its record alive
        self.assertEqual(settings.expected_barcodes_count, 2)


if __name__ == "__main__":
    unittest.main()
