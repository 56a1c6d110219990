"""Captured results, result arrays and their items: items by index and as a
linked list, sub-results, and the reference counts behind them."""

import ctypes
import gc
import os
import threading
import unittest

import veltrane
from veltrane import _VeltraneCore as core_module
from veltrane import _VeltraneOrvellaRouter as router_module
from veltrane import barcode, core, router

BUILD = os.environ.get("VELTRANE_BUILD_DIR", "")
FIXTURES = os.path.join(BUILD, "fixtures")
_testing = ctypes.CDLL(os.path.join(BUILD, "testlib", "libveltrane_sdk_testing.so"))
_testing.veltrane_live_objects.argtypes = [ctypes.c_char_p]
_testing.veltrane_live_objects.restype = ctypes.c_long

COUNTED = ["CCapturedResult", "CCapturedResultArray", "CDecodedBarcodesResult", "COriginalImageResultItem",
           "CBarcodeResultItem", "CImageData", "CCapturedResultItem"]


def live():
    gc.collect()
    return {name: _testing.veltrane_live_objects(name.encode()) for name in COUNTED}


def fixture(name):
    return os.path.join(FIXTURES, name)


class Case(unittest.TestCase):
    def setUp(self):
        self.router = router.COrvellaRouter()
        self.start = live()

    def tearDown(self):
        del self.router
        self.assertEqual(live(), self.start, "every retain has its release")

    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as caught:
            function(*args)
        self.assertEqual(str(caught.exception), text)


class ItemTests(Case):
    def test_items_by_index_and_as_a_list(self):
        result = self.router.capture(fixture("several.png"))
        count = result.get_items_count()
        items = result.get_items()
        self.assertEqual(len(items), count)
        types = [item.get_type() for item in items]
        self.assertEqual(types[0], core.CRIT_ORIGINAL_IMAGE)
        self.assertIsInstance(items[0], core.COriginalImageResultItem)
        for item in items[1:]:
            self.assertIsInstance(item, barcode.CBarcodeResultItem)
        for i in range(count):
            with self.subTest(index=i):
                single = result.get_item(i)
                self.assertEqual(int(single.this), int(items[i].this))
        self.assertIsNone(result.get_item(count))
        self.assertIsNone(result.get_item(-1))

    def test_reference_items_are_the_list_objects(self):
        items = self.router.capture(fixture("qr.png")).get_items()
        original, code = items[0], items[1]
        self.assertIs(code._ref_item, original)
        self.assertIsNone(original._ref_item)

    def test_a_reference_item_outside_the_list_is_its_own_object(self):
        result = self.router.capture(fixture("qr.png"))
        code = result.get_item(1)
        ref = code.get_reference_item()
        self.assertIsInstance(ref, core.COriginalImageResultItem)
        self.assertEqual(ref.get_image_data().get_width(), result.get_item(0).get_image_data().get_width())

    def test_items_outlive_their_result(self):
        items = self.router.capture(fixture("several.png")).get_items()
        gc.collect()
        self.assertEqual(_testing.veltrane_live_objects(b"CCapturedResult"), self.start["CCapturedResult"])
        self.assertGreater(len(items), 1)
        self.assertEqual(items[1].get_type(), core.CRIT_BARCODE)
        image = items[0].get_image_data()
        self.assertGreater(image.get_width(), 0)

    def test_index_texts(self):
        result = self.router.capture(fixture("qr.png"))
        self.assertRaisesText(TypeError, "in method 'CCapturedResult_GetItem', argument 2 of type 'int'",
                              router_module.CCapturedResult_GetItem, result, 1.0)
        self.assertRaisesText(OverflowError, "in method 'CCapturedResult_GetItem', argument 2 of type 'int'",
                              router_module.CCapturedResult_GetItem, result, 2**31)
        self.assertRaisesText(TypeError, "CCapturedResult_GetItem expected 2 arguments, got 1",
                              router_module.CCapturedResult_GetItem, result)
        self.assertRaisesText(TypeError,
                              "in method 'CCapturedResult_GetItems', argument 1 of type 'veltrane::orv::CCapturedResult const *'",
                              router_module.CCapturedResult_GetItems, None)

    def test_an_empty_result(self):
        result = self.router.capture(fixture("blank.png"), router.CPresetTemplate.PT_READ_BARCODES)
        self.assertEqual(result.get_items(), [])

    def test_item_clone_and_retain_are_views(self):
        result = self.router.capture(fixture("qr.png"))
        item = result.get_item(0)
        clone = core_module.CCapturedResultItem_Clone(item)
        self.assertIs(type(clone), core.CCapturedResultItem)
        self.assertFalse(clone.this.own())
        core_module.CCapturedResultItem_Release(clone)
        view = core_module.CCapturedResultItem_Retain(item)
        self.assertFalse(view.this.own())
        core_module.CCapturedResultItem_Release(view)


class SubResultTests(Case):
    def test_decoded_barcodes_outlive_the_result(self):
        decoded = self.router.capture(fixture("several.png")).get_decoded_barcodes_result()
        self.assertIsInstance(decoded, barcode.CDecodedBarcodesResult)
        self.assertTrue(decoded.this.own())
        gc.collect()
        self.assertEqual(decoded.get_error_code(), core.EC_OK)

    def test_no_engine_no_sub_result(self):
        result = self.router.capture(fixture("qr.png"))
        self.assertIsNone(result.get_recognized_text_lines_result())
        self.assertIsNone(result.get_processed_document_result())
        self.assertIsNone(result.get_parsed_result())

    def test_result_base(self):
        result = self.router.capture(fixture("qr.png"))
        self.assertEqual(result.get_error_code(), core.EC_OK)
        self.assertIsInstance(result.get_original_image_hash_id(), str)
        matrix = result.get_rotation_transform_matrix()
        self.assertEqual(len(matrix), 9)
        self.assertTrue(all(isinstance(v, float) for v in matrix))
        self.assertRaisesText(TypeError, "CCapturedResultBase_GetRotationTransformMatrix expected 1 arguments, got 0",
                              core_module.CCapturedResultBase_GetRotationTransformMatrix)

    def test_image_tag_of_a_captured_image(self):
        tag = core.CFileImageTag("page.png", 1, 3)
        item = self.router.capture(fixture("qr.png")).get_item(0)  # the item keeps its image
        image = item.get_image_data()
        tagged = core.CImageData(image.get_bytes(), image.get_width(), image.get_height(), image.get_stride(),
                                 image.get_image_pixel_format(), 0, tag)
        result = self.router.capture(tagged)
        got = result.get_original_image_tag()
        self.assertIsInstance(got, core.CFileImageTag)
        self.assertEqual((got.get_file_path(), got.get_page_number()), ("page.png", 1))
        captured = self.router.capture(fixture("qr.png"))  # a tag is a view: keep its result
        from_file = captured.get_original_image_tag()
        self.assertIsInstance(from_file, core.CFileImageTag)
        self.assertEqual(from_file.get_file_path(), fixture("qr.png"))


class ArrayTests(Case):
    def test_pages_outlive_their_array(self):
        pages = self.router.capture_multi_pages(fixture("pages.tiff"))
        results = [pages.get_result(i) for i in range(pages.get_results_count())]
        self.assertIsNone(pages.get_result(len(results)))
        del pages
        gc.collect()
        texts = [len(r.get_items()) for r in results]
        self.assertTrue(all(n >= 1 for n in texts))
        self.assertRaisesText(TypeError, "in method 'CCapturedResultArray_GetResult', argument 2 of type 'int'",
                              router_module.CCapturedResultArray_GetResult, results and
                              self.router.capture_multi_pages(fixture("pages.tiff")), "0")


class ThreadTests(Case):
    def test_many_threads_capture_with_one_router(self):
        with open(fixture("several.png"), "rb") as f:
            data = f.read()
        expected = len(self.router.capture(data).get_items())
        errors = []

        def work():
            try:
                for _ in range(10):
                    if len(self.router.capture(data).get_items()) != expected:
                        errors.append("wrong count")
            except Exception as exc:  # noqa: BLE001 - reported below
                errors.append(repr(exc))

        threads = [threading.Thread(target=work) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(errors, [])


class ExitTests(unittest.TestCase):
    def test_objects_alive_at_exit_are_freed_without_a_leak_message(self):
        # Objects of every module, some in reference cycles, still alive when
        # the interpreter exits: each is destroyed through its class.
        import subprocess
        import sys
        code = f"""
import veltrane
from veltrane import router
r = router.COrvellaRouter()
result = r.capture({fixture("several.png")!r})
items = result.get_decoded_barcodes_result().get_items()
locations = [item.get_location() for item in items]
points = [loc.points for loc in locations]
cycle = [result, items]
cycle.append(cycle)
print("captured", len(items))
"""
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=dict(os.environ),
                              timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, "captured 6\n")


if __name__ == "__main__":
    unittest.main()
