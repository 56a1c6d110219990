"""The router module's callback classes: captured-result receivers and
filters, capture-state and image-source-state listeners.  Their module
functions and texts, the SDK's own operations that the module functions
run, and what each slot hands to Python when the router calls it: the
method-name table, missing and raising methods, the objects passed and
their references."""

import sys
import threading
import unittest

from capture_support import (CaptureCase, ListSource, Receiver, StateRecorder, barcode, core, fixture, router,
                             router_module, texts_of, wired)

RECEIVER = "veltrane::orv::CCapturedResultReceiver *"
CONST_RECEIVER = "veltrane::orv::CCapturedResultReceiver const *"
FILTER = "veltrane::orv::CCapturedResultFilter *"
CONST_FILTER = "veltrane::orv::CCapturedResultFilter const *"
CAPTURE_LISTENER = "veltrane::orv::CCaptureStateListener *"
SOURCE_LISTENER = "veltrane::orv::CImageSourceStateListener *"
ALL_ITEM_TYPES = (core.CRIT_ORIGINAL_IMAGE | core.CRIT_BARCODE | core.CRIT_TEXT_LINE | core.CRIT_DETECTED_QUAD
                  | core.CRIT_DESKEWED_IMAGE | core.CRIT_PARSED_RESULT | core.CRIT_ENHANCED_IMAGE)

# The forwarding functions and the type of their argument 2.
SUB_RESULTS = [
    ("OnOriginalImageResultReceived", "veltrane::basic_structures::COriginalImageResultItem *"),
    ("OnDecodedBarcodesReceived", "veltrane::vtsl::CDecodedBarcodesResult *"),
    ("OnRecognizedTextLinesReceived", "veltrane::vqln::CRecognizedTextLinesResult *"),
    ("OnProcessedDocumentResultReceived", "veltrane::vfdl::CProcessedDocumentResult *"),
    ("OnParsedResultsReceived", "veltrane::vsnt::CParsedResult *"),
]


class Noting:
    """Methods of the sub-result names that note (method, object) in
    `seen`, on whatever thread the router calls them."""

    def note(self, method, obj):
        with self.lock:
            self.seen.append((method, obj))

    def on_original_image_result_received(self, item):
        self.note("original_image", item)

    def on_decoded_barcodes_received(self, result):
        self.note("decoded_barcodes", result)


class SubResultReceiver(Noting, router.CCapturedResultReceiver):
    def __init__(self):
        super().__init__()
        self.lock = threading.Lock()
        self.seen = []


class WholeAndSubResultReceiver(SubResultReceiver):
    def on_captured_result_received(self, result):
        self.note("captured", result)


class NotingFilter(Noting, router.CCapturedResultFilter):
    def __init__(self):
        super().__init__()
        self.lock = threading.Lock()
        self.seen = []


class Ordered:
    """Notes (who, image hash id) in one list shared by a filter and a
    receiver."""

    def __init__(self, who, log):
        super().__init__()
        self.who, self.log = who, log

    def on_decoded_barcodes_received(self, result):
        self.log.append((self.who, result.get_original_image_hash_id()))

    def on_captured_result_received(self, result):
        self.log.append((self.who, result.get_original_image_hash_id()))


class OrderedFilter(Ordered, router.CCapturedResultFilter):
    pass


class OrderedReceiver(Ordered, router.CCapturedResultReceiver):
    pass


def captured(name="several.png"):
    return router.COrvellaRouter().capture(fixture(name))


def kinds(seen):
    return [method for method, _ in seen]


class TextTests(CaptureCase):
    def test_refused_arguments(self):
        m = router_module
        receiver, filter_ = router.CCapturedResultReceiver(), router.CCapturedResultFilter()
        capture_listener, source_listener = router.CCaptureStateListener(), router.CImageSourceStateListener()
        rect = core.CRect()
        rows = [
            (TypeError, "new_CCapturedResultReceiver expected 1 arguments, got 2", m.new_CCapturedResultReceiver,
             (1, 2)),
            (TypeError, "new_CCapturedResultFilter expected 1 arguments, got 0", m.new_CCapturedResultFilter, ()),
            (TypeError, "new_CCaptureStateListener expected 1 arguments, got 0", m.new_CCaptureStateListener, ()),
            (TypeError, "new_CImageSourceStateListener expected 1 arguments, got 3",
             m.new_CImageSourceStateListener, (1, 2, 3)),
            (TypeError, f"in method 'CCapturedResultReceiver_GetName', argument 1 of type '{CONST_RECEIVER}'",
             m.CCapturedResultReceiver_GetName, (None,)),
            (TypeError, f"in method 'CCapturedResultFilter_GetName', argument 1 of type '{CONST_FILTER}'",
             m.CCapturedResultFilter_GetName, (receiver,)),
            (TypeError, f"in method 'CCapturedResultReceiver_GetObservedResultItemTypes', argument 1 of type "
                        f"'{RECEIVER}'", m.CCapturedResultReceiver_GetObservedResultItemTypes, (filter_,)),
            (TypeError, f"in method 'CCapturedResultFilter_GetFilteredResultItemTypes', argument 1 of type "
                        f"'{FILTER}'", m.CCapturedResultFilter_GetFilteredResultItemTypes, (None,)),
            (TypeError, f"in method 'CCapturedResultFilter_ClearStatus', argument 1 of type '{FILTER}'",
             m.CCapturedResultFilter_ClearStatus, (rect,)),
            (TypeError, "in method 'CCapturedResultReceiver_SetName', argument 2 of type 'char const *'",
             m.CCapturedResultReceiver_SetName, (receiver, 5)),
            (TypeError, "in method 'CCapturedResultFilter_SetName', argument 2 of type 'char const *'",
             m.CCapturedResultFilter_SetName, (filter_, b"name")),
            (TypeError, f"in method 'CCapturedResultReceiver_SetName', argument 1 of type '{RECEIVER}'",
             m.CCapturedResultReceiver_SetName, (None, "name")),
            (TypeError, "CCapturedResultReceiver_SetName expected 2 arguments, got 1",
             m.CCapturedResultReceiver_SetName, (receiver,)),
            (TypeError, "in method 'CCapturedResultReceiver_OnCapturedResultReceived', argument 2 of type "
                        "'veltrane::orv::CCapturedResult *'",
             m.CCapturedResultReceiver_OnCapturedResultReceived, (receiver, rect)),
            (TypeError, f"in method 'CCapturedResultReceiver_OnCapturedResultReceived', argument 1 of type "
                        f"'{RECEIVER}'", m.CCapturedResultReceiver_OnCapturedResultReceived, (None, None)),
            (TypeError, f"in method 'delete_CCapturedResultReceiver', argument 1 of type '{RECEIVER}'",
             m.delete_CCapturedResultReceiver, (filter_,)),
            (TypeError, f"in method 'delete_CCapturedResultFilter', argument 1 of type '{FILTER}'",
             m.delete_CCapturedResultFilter, (receiver,)),
            (TypeError, f"in method 'delete_CCaptureStateListener', argument 1 of type '{CAPTURE_LISTENER}'",
             m.delete_CCaptureStateListener, (source_listener,)),
            (TypeError, f"in method 'delete_CImageSourceStateListener', argument 1 of type '{SOURCE_LISTENER}'",
             m.delete_CImageSourceStateListener, (capture_listener,)),
            (TypeError, f"in method 'CCaptureStateListener_OnCaptureStateChanged', argument 1 of type "
                        f"'{CAPTURE_LISTENER}'", m.CCaptureStateListener_OnCaptureStateChanged, (None, 0)),
            (TypeError, "in method 'CCaptureStateListener_OnCaptureStateChanged', argument 2 of type 'CaptureState'",
             m.CCaptureStateListener_OnCaptureStateChanged, (capture_listener, "0")),
            (OverflowError, "in method 'CCaptureStateListener_OnCaptureStateChanged', argument 2 of type "
                            "'CaptureState'", m.CCaptureStateListener_OnCaptureStateChanged,
             (capture_listener, 2**40)),
            (TypeError, f"in method 'CImageSourceStateListener_OnImageSourceStateReceived', argument 1 of type "
                        f"'{SOURCE_LISTENER}'", m.CImageSourceStateListener_OnImageSourceStateReceived,
             (capture_listener, 0)),
            (OverflowError, "in method 'CImageSourceStateListener_OnImageSourceStateReceived', argument 2 of type "
                            "'ImageSourceState'", m.CImageSourceStateListener_OnImageSourceStateReceived,
             (source_listener, -2**31 - 1)),
            (TypeError, "CImageSourceStateListener_OnImageSourceStateReceived expected 2 arguments, got 1",
             m.CImageSourceStateListener_OnImageSourceStateReceived, (source_listener,)),
        ]
        for cls, self_text, other in [("CCapturedResultReceiver", RECEIVER, filter_),
                                      ("CCapturedResultFilter", FILTER, receiver)]:
            for method, arg_text in SUB_RESULTS:
                name = f"{cls}_{method}"
                rows.append((TypeError, f"in method '{name}', argument 2 of type '{arg_text}'", getattr(m, name),
                             ({"CCapturedResultReceiver": receiver, "CCapturedResultFilter": filter_}[cls], rect)))
                rows.append((TypeError, f"in method '{name}', argument 1 of type '{self_text}'", getattr(m, name),
                             (other, None)))
        for exc, text, function, args in rows:
            with self.subTest(function=function.__name__, args=args):
                self.assertRaisesText(exc, text, function, *args)

    def test_delete_functions(self):
        for cls in ("CCapturedResultReceiver", "CCapturedResultFilter", "CCaptureStateListener",
                    "CImageSourceStateListener"):
            with self.subTest(cls=cls):
                self.assertIsNone(getattr(router_module, "delete_" + cls)(None))
                proxy = getattr(router_module, "new_" + cls)(None)  # any object is taken, None too
                self.assertEqual(proxy.own(), 1)
                getattr(router_module, "delete_" + cls)(proxy)
                self.assertFalse(proxy.own())


class NameAndTypeTests(CaptureCase):
    def test_names(self):
        for obj, prefix in [(router.CCapturedResultReceiver(), "CCapturedResultReceiver"),
                            (router.CCapturedResultFilter(), "CCapturedResultFilter")]:
            get, set_ = getattr(router_module, prefix + "_GetName"), getattr(router_module, prefix + "_SetName")
            with self.subTest(cls=prefix):
                self.assertIsNone(get(obj))
                self.assertIsNone(set_(obj, "Grüße ☺"))
                self.assertEqual(obj.get_name(), "Grüße ☺")
                with self.assertRaises(TypeError):
                    set_(obj, 12)
                self.assertEqual(get(obj), "Grüße ☺", "a refused name changes nothing")
                obj.set_name(None)
                self.assertIsNone(get(obj))

    def test_item_type_masks(self):
        self.assertEqual(router.CCapturedResultReceiver().get_observed_result_item_types(), ALL_ITEM_TYPES)
        self.assertEqual(router.CCapturedResultFilter().get_filtered_result_item_types(), ALL_ITEM_TYPES)


class ModuleFunctionTests(CaptureCase):
    def test_on_captured_result_received_runs_the_receivers_own_dispatch(self):
        # The SDK's own operation calls the sub-result operations through the
        # virtual table: they reach Python on this thread, in a nested scope;
        # the receiver's own on_captured_result_received is not called.
        receiver = WholeAndSubResultReceiver()
        result = captured()
        self.assertIsNone(router_module.CCapturedResultReceiver_OnCapturedResultReceived(receiver, result))
        self.assertEqual(kinds(receiver.seen), ["original_image", "decoded_barcodes"])
        item, decoded = (obj for _, obj in receiver.seen)
        self.assertIsInstance(item, core.COriginalImageResultItem)
        self.assertIsInstance(decoded, barcode.CDecodedBarcodesResult)
        self.assertEqual(sorted(i.get_text() for i in decoded.get_items()), texts_of("several.png")[0])
        self.assertIsNone(router_module.CCapturedResultReceiver_OnCapturedResultReceived(receiver, None))

    def test_sub_result_functions_run_the_sdks_own_which_do_nothing(self):
        result = captured()
        decoded = result.get_decoded_barcodes_result()
        for obj in (SubResultReceiver(), NotingFilter()):
            prefix = type(obj).__mro__[2].__name__
            with self.subTest(cls=prefix):
                for method, _ in SUB_RESULTS:
                    arg = {"OnDecodedBarcodesReceived": decoded,
                           "OnOriginalImageResultReceived": result.get_item(0)}.get(method)
                    self.assertIsNone(getattr(router_module, f"{prefix}_{method}")(obj, arg))
                self.assertEqual(obj.seen, [])

    def test_clear_status_is_the_filters_own(self):
        class Clearing(router.CCapturedResultFilter):
            def clear_status(self):
                raise AssertionError("the module function runs the SDK's own")

        self.assertIsNone(router_module.CCapturedResultFilter_ClearStatus(Clearing()))

    def test_state_functions_reach_the_python_method(self):
        class Noted(router.CCaptureStateListener):
            def __init__(self):
                super().__init__()
                self.states = []

            def on_capture_state_changed(self, state):
                self.states.append((state, threading.get_ident()))

        class Raising(router.CImageSourceStateListener):
            def on_image_source_state_received(self, state):
                raise ValueError(state)

        listener = Noted()
        for state in (router.CS_PAUSED, 7, -2**31):
            router_module.CCaptureStateListener_OnCaptureStateChanged(listener, state)
        self.assertEqual(listener.states, [(router.CS_PAUSED, threading.get_ident()), (7, threading.get_ident()),
                                           (-2**31, threading.get_ident())])
        self.assertIsNone(router_module.CImageSourceStateListener_OnImageSourceStateReceived(Raising(), 1))
        self.assertIsNone(sys.exc_info()[1])
        bare = router_module.new_CCaptureStateListener(object())
        self.assertIsNone(router_module.CCaptureStateListener_OnCaptureStateChanged(bare, 0))
        router_module.delete_CCaptureStateListener(bare)


class SlotTests(CaptureCase):
    """What the router hands to Python while it captures."""

    NAMES = ["several.png", "qr.png", "blank.png", "code128.png"]

    def run_with(self, *callbacks, names=NAMES, template=""):
        states = StateRecorder()
        r = wired(ListSource(names), *callbacks, states)
        self.assertEqual(r.start_capturing(template, False)[0], core.EC_OK)
        self.wait(states.stopped)
        r.stop_capturing(True, True)
        self.assertEqual(states.states, [router.CS_STARTED, router.CS_STOPPED])

    def test_a_whole_result_method_alone_sees_the_results(self):
        receiver = WholeAndSubResultReceiver()
        self.run_with(receiver)
        self.assertEqual(kinds(receiver.seen), ["captured"] * 4)
        results = [obj for _, obj in receiver.seen]
        self.assertTrue(all(type(r) is router.CCapturedResult for r in results))
        texts = sorted(sorted(i.get_text() for i in r.get_decoded_barcodes_result().get_items()) for r in results)
        self.assertEqual(texts, sorted(texts_of(n)[0] for n in self.NAMES))

    def test_without_it_the_sub_result_methods_are_called(self):
        # Each result's original image, and its decoded barcodes when there
        # are any (blank.png has none), on the thread that captured it.
        receiver = SubResultReceiver()
        self.run_with(receiver)
        self.assertEqual(kinds(receiver.seen).count("original_image"), 4)
        decoded = [obj for method, obj in receiver.seen if method == "decoded_barcodes"]
        self.assertEqual(sorted(sorted(i.get_text() for i in d.get_items()) for d in decoded),
                         sorted(texts_of(n)[0] for n in self.NAMES if texts_of(n)[0]))
        self.assertTrue(all(type(d) is barcode.CDecodedBarcodesResult for d in decoded))

    def test_filters_see_the_sub_results_before_the_receivers(self):
        seen_by_filter = NotingFilter()
        log = []
        self.run_with(seen_by_filter, OrderedFilter("filter", log), OrderedReceiver("receiver", log))
        self.assertEqual(kinds(seen_by_filter.seen).count("original_image"), 4)
        self.assertEqual(kinds(seen_by_filter.seen).count("decoded_barcodes"), 3)
        receiver_ids = [hash_id for who, hash_id in log if who == "receiver"]
        filter_ids = [hash_id for who, hash_id in log if who == "filter"]
        self.assertEqual(len(receiver_ids), 4)
        self.assertEqual(len(set(filter_ids)), 3, "the blank image has no barcodes to show")
        for hash_id in filter_ids:
            self.assertLess(log.index(("filter", hash_id)), log.index(("receiver", hash_id)))

    def test_missing_and_raising_methods_leave_capturing_going(self):
        class Raising(router.CCapturedResultReceiver):
            calls = 0

            def on_captured_result_received(self, result):
                Raising.calls += 1
                raise RuntimeError("from on_captured_result_received")

        class RaisingListener(router.CCaptureStateListener):
            def on_capture_state_changed(self, state):
                raise RuntimeError(state)

        # Plain objects of no method at all, registered by their bare
        # callback objects.
        plain = type("Plain", (), {})()
        bare = [router_module.new_CCapturedResultReceiver(plain), router_module.new_CCapturedResultFilter(plain),
                router_module.new_CCaptureStateListener(plain), router_module.new_CImageSourceStateListener(plain)]
        receiver = Receiver()
        raising = Raising()
        states = StateRecorder()
        r = wired(ListSource(self.NAMES), raising, RaisingListener(), receiver, states)
        for add, obj in zip([router_module.COrvellaRouter_AddResultReceiver, router_module.COrvellaRouter_AddResultFilter,
                             router_module.COrvellaRouter_AddCaptureStateListener,
                             router_module.COrvellaRouter_AddImageSourceStateListener], bare):
            self.assertEqual(add(r, obj)[0], core.EC_OK)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        self.assertEqual(Raising.calls, 4)
        self.assertEqual(len(receiver.by_id()), 4, "the receiver after the raising one gets every result")
        self.assertEqual(states.states, [router.CS_STARTED, router.CS_STOPPED])
        self.assertIsNone(sys.exc_info()[1])
        del r
        for proxy, kind in zip(bare, ["CCapturedResultReceiver", "CCapturedResultFilter", "CCaptureStateListener",
                                      "CImageSourceStateListener"]):
            getattr(router_module, "delete_" + kind)(proxy)

    def test_objects_kept_by_python_outlive_the_call(self):
        receiver = WholeAndSubResultReceiver()
        self.run_with(receiver, names=["pdf417.png", "aztec.png"])
        self.router = None
        results = [obj for _, obj in receiver.seen]
        self.assertEqual(sorted(r.get_decoded_barcodes_result().get_items()[0].get_text() for r in results),
                         sorted(texts_of("pdf417.png")[0] + texts_of("aztec.png")[0]))
        images = [r.get_items()[0].get_image_data() for r in results]
        again = [captured(n) for n in ["pdf417.png", "aztec.png"]]
        self.assertEqual(sorted(i.get_width() for i in images),
                         sorted(r.get_item(0).get_image_data().get_width() for r in again))


if __name__ == "__main__":
    unittest.main()
