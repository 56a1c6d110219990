"""Intermediate-result receivers given to a router through its manager:
the units of single captures on the calling thread, those of continuous
capturing on the router's threads, observation, removal, the references the
router keeps, the manager's argument errors and the original images it
keeps."""

import gc
import threading
import unittest
import weakref

from capture_support import (TESTING, CaptureCase, ListSource, Receiver, core, fixture, router, router_module,
                             texts_of, wired)
from unit_support import ALL_UNITS_SETTINGS, ALL_UNITS_TEMPLATE

TASK_METHODS = ("on_task_results_received", "on_target_roi_results_received")
# The receiver's method of each unit class.
UNIT_METHODS = sorted(name for name in vars(router.CIntermediateResultReceiver)
                      if name.startswith("on_") and name.endswith("_received") and name not in TASK_METHODS)


def units_alive():
    gc.collect()
    return TESTING.veltrane_live_objects(b"CIntermediateResultUnit")


class Units(router.CIntermediateResultReceiver):
    """Notes (method, thread) of every unit it is handed and keeps none (the
    base methods give back the bare ones)."""

    def __init__(self):
        super().__init__()
        self.lock = threading.Lock()
        self.calls = []

    def __getattribute__(self, name):
        method = object.__getattribute__(self, name)
        if name not in UNIT_METHODS:
            return method

        def note(unit, info):
            with self.lock:
                self.calls.append((name, threading.get_ident()))
            method(unit, info)

        return note

    def methods(self):
        with self.lock:
            return sorted({name for name, _ in self.calls})

    def threads(self):
        with self.lock:
            return {thread for _, thread in self.calls}


def all_units_router():
    r = router.COrvellaRouter()
    code, message = r.init_settings(ALL_UNITS_SETTINGS)
    assert code == core.EC_OK, message
    return r


class ManagerCase(CaptureCase):
    def setUp(self):
        super().setUp()
        self._units_start = units_alive()

    def tearDown(self):
        super().tearDown()
        self.assertEqual(units_alive(), self._units_start, "every unit is given back")


class DeliveryTests(ManagerCase):
    def test_a_single_capture_calls_every_unit_method_on_the_calling_thread(self):
        r = all_units_router()
        units = Units()
        self.assertEqual(r.get_intermediate_result_manager().add_result_receiver(units), core.EC_OK)
        result = r.capture(fixture("several.png"), ALL_UNITS_TEMPLATE)
        self.assertEqual(result.get_error_code(), core.EC_OK)
        self.assertEqual(units.methods(), UNIT_METHODS)
        self.assertEqual(units.threads(), {threading.get_ident()})
        # From another thread: that thread's.
        units.calls.clear()
        other = threading.Thread(target=r.capture, args=(fixture("several.png"), ALL_UNITS_TEMPLATE))
        other.start()
        other.join()
        self.assertEqual(units.methods(), UNIT_METHODS)
        self.assertEqual(units.threads(), {other.ident})

    def test_continuous_capturing_calls_them_on_the_routers_threads(self):
        results = Receiver()
        r = wired(ListSource(["qr.png", "ean13.png", "several.png"]), results)
        self.assertEqual(r.init_settings(ALL_UNITS_SETTINGS)[0], core.EC_OK)
        units = Units()
        self.assertEqual(r.get_intermediate_result_manager().add_result_receiver(units), core.EC_OK)
        self.assertEqual(r.start_capturing(ALL_UNITS_TEMPLATE, True)[0], core.EC_OK)
        self.assertEqual(results.by_id(), {0: texts_of("qr.png")[0], 1: texts_of("ean13.png")[0],
                                           2: texts_of("several.png")[0]})
        self.assertEqual(units.methods(), UNIT_METHODS)
        self.assertNotIn(threading.get_ident(), units.threads())
        self.assertLessEqual(units.threads(), results.threads(), "the threads that capture")
        decoded = [name for name, _ in units.calls if name == "on_decoded_barcodes_received"]
        self.assertEqual(len(decoded), 3, "one decoded-barcodes unit per image")

    def test_a_receiver_observing_one_type_and_removed(self):
        r = router.COrvellaRouter()
        manager = r.get_intermediate_result_manager()
        units = Units()
        units.get_observation_parameters().set_observed_result_unit_types(core.IRUT_DECODED_BARCODES)
        self.assertEqual(manager.add_result_receiver(units), core.EC_OK)
        self.assertEqual(manager.add_result_receiver(units), core.EC_OK)  # once only
        r.capture(fixture("several.png"))
        self.assertEqual([name for name, _ in units.calls], ["on_decoded_barcodes_received"])
        self.assertEqual(manager.remove_result_receiver(units), core.EC_OK)
        r.capture(fixture("several.png"))
        self.assertEqual(len(units.calls), 1, "no unit after the receiver is removed")


class ReferenceTests(ManagerCase):
    def test_the_router_keeps_a_receiver_until_it_is_removed_and_its_threads_end(self):
        r = router.COrvellaRouter()
        manager = r.get_intermediate_result_manager()
        units = Units()
        gone = weakref.ref(units)
        manager.add_result_receiver(units)
        del units
        gc.collect()
        self.assertIsNotNone(gone(), "kept while added")
        r.capture(fixture("qr.png"))
        self.assertIn("on_decoded_barcodes_received", gone().methods())
        manager.remove_result_receiver(gone())
        gc.collect()
        self.assertIsNotNone(gone(), "a thread of the router might still call it")
        r.stop_capturing(True, True)  # no thread of the router runs: released
        gc.collect()
        self.assertIsNone(gone())

    def test_the_router_keeps_a_receiver_until_it_is_gone(self):
        r = router.COrvellaRouter()
        units = Units()
        gone = weakref.ref(units)
        r.get_intermediate_result_manager().add_result_receiver(units)
        del units
        gc.collect()
        self.assertIsNotNone(gone())
        del r
        gc.collect()
        self.assertIsNone(gone())

    def test_a_refused_receiver_is_not_kept(self):
        r = router.COrvellaRouter()
        manager = r.get_intermediate_result_manager()
        self.assertEqual(manager.add_result_receiver(None), core.EC_NULL_POINTER)
        self.assertEqual(manager.remove_result_receiver(None), core.EC_NULL_POINTER)
        self.assertEqual(r._callbacks["intermediate_receivers"], {})


class ManagerFunctionTests(ManagerCase):
    def test_argument_errors(self):
        r = router.COrvellaRouter()
        manager = r.get_intermediate_result_manager()
        captured = Receiver()
        for name in ("CIntermediateResultManager_AddResultReceiver", "CIntermediateResultManager_RemoveResultReceiver"):
            function = getattr(router_module, name)
            with self.subTest(name):
                self.assertRaisesText(TypeError, f"{name} expected 2 arguments, got 1", function, manager)
                self.assertRaisesText(TypeError, f"{name} expected 2 arguments, got 3", function, manager, None, None)
                self.assertRaisesText(TypeError, f"in method '{name}', argument 1 of type "
                                      "'veltrane::orv::CIntermediateResultManager *'", function, None, None)
                self.assertRaisesText(TypeError, f"in method '{name}', argument 2 of type "
                                      "'veltrane::orv::CIntermediateResultReceiver *'", function, manager, captured)
                self.assertEqual(function(manager, None), core.EC_NULL_POINTER)

    def test_single_captures_keep_their_original_images(self):
        r = router.COrvellaRouter()
        manager = r.get_intermediate_result_manager()
        for source in (fixture("qr.png"), open(fixture("ean13.png"), "rb").read()):
            with self.subTest(type(source).__name__):
                result = r.capture(source)
                original = result.get_item(0).get_image_data()
                kept = manager.get_original_image(result.get_original_image_hash_id())
                self.assertIsNotNone(kept)
                self.assertEqual((kept.get_width(), kept.get_height(), kept.get_bytes()),
                                 (original.get_width(), original.get_height(), original.get_bytes()))
        image = result.get_item(0).get_image_data()
        again = r.capture(image)
        self.assertEqual(manager.get_original_image(again.get_original_image_hash_id()).get_bytes(), image.get_bytes())

    def test_an_original_image_outlives_the_cache(self):
        # The router lets an image go after 16 newer ones; what Python was
        # given stays readable.
        r = router.COrvellaRouter()
        manager = r.get_intermediate_result_manager()
        result = r.capture(fixture("qr.png"))
        kept = manager.get_original_image(result.get_original_image_hash_id())
        expected = result.get_item(0).get_image_data().get_bytes()
        original = result.get_item(0).get_image_data()
        for i in range(20):  # twenty other images: another first pixel each
            pixels = bytes([i]) + expected[1:]
            r.capture(core.CImageData(pixels, original.get_width(), original.get_height(), original.get_stride(),
                                      original.get_image_pixel_format()))
        self.assertIsNone(manager.get_original_image(result.get_original_image_hash_id()))
        self.assertEqual(kept.get_bytes(), expected)
        self.assertIsNotNone(kept.get_image_tag())


if __name__ == "__main__":
    unittest.main()
