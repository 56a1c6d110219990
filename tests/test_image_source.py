"""Image sources of the core module: the adapter's module functions and
their texts, its buffer, the four operations answered by Python methods (on
the caller's thread and on the router's fetch thread), which images the SDK
takes over, the buffer's blocking mode with the lock given up, and the
error listener."""

import sys
import threading
import unittest
import weakref

from capture_support import (CaptureCase, Errors, ListSource, Receiver, RUN_SECONDS, SourceStateRecorder,
                             StateRecorder, address, core, core_module, fixture, image_of, router, router_module,
                             texts_of, wired)

import _veltrane_runtime_test as rt

ADAPTER = "veltrane::basic_structures::CImageSourceAdapter *"
CONST_ADAPTER = "veltrane::basic_structures::CImageSourceAdapter const *"
LISTENER = "veltrane::basic_structures::CImageSourceErrorListener *"
IMAGE_TYPE = "_p_veltrane__basic_structures__CImageData"
NEXT_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'CImageSourceAdapter_SetNextImageToReturn'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::basic_structures::CImageSourceAdapter::SetNextImageToReturn(int,bool)\n"
    "    veltrane::basic_structures::CImageSourceAdapter::SetNextImageToReturn(int)\n")


class Answers(core.CImageSourceAdapter):
    """has_next_image_to_fetch answers `answer` (raised when it is an
    exception class); the other methods note their calls."""

    def __init__(self, answer=True):
        super().__init__()
        self.answer = answer
        self.calls = []

    def has_next_image_to_fetch(self):
        self.calls.append("has_next")
        if isinstance(self.answer, type) and issubclass(self.answer, BaseException):
            raise self.answer("from has_next_image_to_fetch")
        return self.answer

    def start_fetching(self):
        self.calls.append("start")

    def stop_fetching(self):
        self.calls.append("stop")

    def get_image(self):
        self.calls.append("get_image")
        return None


def buffered_ids(adapter):
    """Takes every image out of the buffer; their image ids in order."""
    ids = []
    while True:
        image = core_module.CImageSourceAdapter_GetImage(adapter)
        if image is None:
            return ids
        ids.append(image.get_image_tag().get_image_id())


class TextTests(CaptureCase):
    def test_refused_arguments(self):
        m = core_module
        a = Answers()
        rect = core.CRect()
        rows = [
            (TypeError, f"in method 'CImageSourceAdapter_HasNextImageToFetch', argument 1 of type '{CONST_ADAPTER}'",
             m.CImageSourceAdapter_HasNextImageToFetch, (None,)),
            (TypeError, f"in method 'CImageSourceAdapter_StartFetching', argument 1 of type '{ADAPTER}'",
             m.CImageSourceAdapter_StartFetching, (rect,)),
            (TypeError, f"in method 'CImageSourceAdapter_StopFetching', argument 1 of type '{ADAPTER}'",
             m.CImageSourceAdapter_StopFetching, (None,)),
            (TypeError, f"in method 'CImageSourceAdapter_GetImage', argument 1 of type '{ADAPTER}'",
             m.CImageSourceAdapter_GetImage, (None,)),
            (TypeError, f"in method 'CImageSourceAdapter_GetMaxImageCount', argument 1 of type '{CONST_ADAPTER}'",
             m.CImageSourceAdapter_GetMaxImageCount, (rect,)),
            (TypeError, f"in method 'CImageSourceAdapter_IsBufferEmpty', argument 1 of type '{CONST_ADAPTER}'",
             m.CImageSourceAdapter_IsBufferEmpty, (None,)),
            (TypeError, f"in method 'CImageSourceAdapter_ClearBuffer', argument 1 of type '{ADAPTER}'",
             m.CImageSourceAdapter_ClearBuffer, (None,)),
            (TypeError, "CImageSourceAdapter_AddImageToBuffer expected 2 arguments, got 1",
             m.CImageSourceAdapter_AddImageToBuffer, (a,)),
            (TypeError, f"in method 'CImageSourceAdapter_AddImageToBuffer', argument 1 of type '{CONST_ADAPTER}'",
             m.CImageSourceAdapter_AddImageToBuffer, (None, None)),
            (TypeError, "in method 'CImageSourceAdapter_AddImageToBuffer', argument 2 of type "
                        "'veltrane::basic_structures::CImageData const *'",
             m.CImageSourceAdapter_AddImageToBuffer, (a, rect)),
            (TypeError, "in method 'CImageSourceAdapter_SetMaxImageCount', argument 2 of type 'int'",
             m.CImageSourceAdapter_SetMaxImageCount, (a, "3")),
            (OverflowError, "in method 'CImageSourceAdapter_SetMaxImageCount', argument 2 of type 'int'",
             m.CImageSourceAdapter_SetMaxImageCount, (a, 2**31)),
            (TypeError, "in method 'CImageSourceAdapter_SetBufferOverflowProtectionMode', argument 2 of type "
                        "'BufferOverflowProtectionMode'",
             m.CImageSourceAdapter_SetBufferOverflowProtectionMode, (a, 1.0)),
            (OverflowError, "in method 'CImageSourceAdapter_SetColourChannelUsageType', argument 2 of type "
                            "'ColourChannelUsageType'",
             m.CImageSourceAdapter_SetColourChannelUsageType, (a, -2**40)),
            (TypeError, f"in method 'CImageSourceAdapter_HasImage', argument 1 of type '{CONST_ADAPTER}'",
             m.CImageSourceAdapter_HasImage, (None, 1)),
            (TypeError, "in method 'CImageSourceAdapter_HasImage', argument 2 of type 'int'",
             m.CImageSourceAdapter_HasImage, (a, None)),
            (TypeError, f"in method 'CImageSourceAdapter_SetErrorListener', argument 2 of type '{LISTENER}'",
             m.CImageSourceAdapter_SetErrorListener, (a, Answers())),
            (TypeError, NEXT_OVERLOADS, m.CImageSourceAdapter_SetNextImageToReturn, (a,)),
            (TypeError, NEXT_OVERLOADS, m.CImageSourceAdapter_SetNextImageToReturn, (a, 3, 1)),
            (TypeError, NEXT_OVERLOADS, m.CImageSourceAdapter_SetNextImageToReturn, (a, 2**31)),
            (TypeError, NEXT_OVERLOADS, m.CImageSourceAdapter_SetNextImageToReturn, (rect, 3)),
            (TypeError, "CImageSourceAdapter_SetNextImageToReturn expected at most 3 arguments, got 4\n"
                        "Additional information:\n" + NEXT_OVERLOADS,
             m.CImageSourceAdapter_SetNextImageToReturn, (a, 3, True, True)),
            (TypeError, f"in method 'CImageSourceAdapter_SetNextImageToReturn', argument 1 of type '{ADAPTER}'",
             m.CImageSourceAdapter_SetNextImageToReturn, (None, 3)),
            (TypeError, "new_CImageSourceAdapter expected 1 arguments, got 0", m.new_CImageSourceAdapter, ()),
            (TypeError, "new_CImageSourceErrorListener expected 1 arguments, got 2",
             m.new_CImageSourceErrorListener, (1, 2)),
            (TypeError, f"in method 'delete_CImageSourceAdapter', argument 1 of type '{ADAPTER}'",
             m.delete_CImageSourceAdapter, (rect,)),
            (TypeError, f"in method 'delete_CImageSourceErrorListener', argument 1 of type '{LISTENER}'",
             m.delete_CImageSourceErrorListener, (a,)),
        ]
        for exc, text, function, args in rows:
            with self.subTest(function=function.__name__, args=args):
                self.assertRaisesText(exc, text, function, *args)

    def test_delete(self):
        self.assertIsNone(core_module.delete_CImageSourceAdapter(None))
        self.assertIsNone(core_module.delete_CImageSourceErrorListener(None))
        for new, delete in [(core_module.new_CImageSourceAdapter, core_module.delete_CImageSourceAdapter),
                            (core_module.new_CImageSourceErrorListener,
                             core_module.delete_CImageSourceErrorListener)]:
            with self.subTest(new=new.__name__):
                proxy = new(object())
                self.assertEqual(proxy.own(), 1)
                self.assertIsNone(delete(proxy))
                self.assertFalse(proxy.own())


class BufferTests(CaptureCase):
    def test_the_buffer_gives_copies_oldest_first(self):
        a = core.CImageSourceAdapter()
        self.assertEqual((a.get_max_image_count(), a.get_buffer_overflow_protection_mode()), (100, core.BOPM_BLOCK))
        self.assertTrue(a.is_buffer_empty())
        images = [image_of("qr.png", i) for i in range(4)]
        for image in images:
            a.add_image_to_buffer(image)
        self.assertTrue(all(image.this.own() for image in images), "the caller keeps its images")
        self.assertEqual(a.get_image_count(), 4)
        self.assertEqual([a.has_image(i) for i in (0, 3, 4)], [True, True, False])
        first = core_module.CImageSourceAdapter_GetImage(a)
        self.assertIsInstance(first, core.CImageData)
        self.assertEqual(first.this.own(), 1)
        self.assertNotEqual(address(first), address(images[0]), "a copy")
        self.assertEqual(first.get_bytes(), images[0].get_bytes())
        self.assertEqual(buffered_ids(a), [1, 2, 3])

    def test_next_image_to_return(self):
        a = core.CImageSourceAdapter()
        for i in range(3):
            a.add_image_to_buffer(image_of("qr.png", i))
        f = core_module.CImageSourceAdapter_SetNextImageToReturn
        self.assertIs(f(a, 7), False)
        self.assertIs(f(a, 2), True)  # two arguments: kept in the buffer
        self.assertEqual(core_module.CImageSourceAdapter_GetImage(a).get_image_tag().get_image_id(), 2)
        self.assertEqual(a.get_image_count(), 3)
        self.assertIs(f(a, 1, False), True)
        self.assertEqual(core_module.CImageSourceAdapter_GetImage(a).get_image_tag().get_image_id(), 1)
        self.assertEqual(buffered_ids(a), [0, 2])

    def test_update_mode_drops_the_oldest(self):
        a = core.CImageSourceAdapter()
        a.set_max_image_count(3)
        a.set_buffer_overflow_protection_mode(core.BOPM_UPDATE)
        for i in range(5):
            a.add_image_to_buffer(image_of("qr.png", i))
        self.assertEqual(buffered_ids(a), [2, 3, 4])
        a.set_colour_channel_usage_type(core.CCUT_RGB_G_CHANNEL_ONLY)
        self.assertEqual(a.get_colour_channel_usage_type(), core.CCUT_RGB_G_CHANNEL_ONLY)
        a.add_image_to_buffer(image_of("qr.png"))
        a.clear_buffer()
        self.assertTrue(a.is_buffer_empty())

    def test_a_full_blocking_buffer_waits_without_the_lock(self):
        # The adding thread waits in the SDK for room; this thread still runs
        # Python code meanwhile and makes the room.
        a = core.CImageSourceAdapter()
        a.set_max_image_count(1)
        a.add_image_to_buffer(image_of("qr.png", 0))
        added = threading.Event()
        adder = threading.Thread(target=lambda: (a.add_image_to_buffer(image_of("qr.png", 1)), added.set()))
        adder.start()
        self.assertFalse(added.wait(0.2), "the buffer is full: the add waits")
        self.assertEqual(core_module.CImageSourceAdapter_GetImage(a).get_image_tag().get_image_id(), 0)
        self.assertTrue(added.wait(RUN_SECONDS))
        adder.join()
        self.assertEqual(buffered_ids(a), [1])

    def test_adding_to_a_full_blocking_buffer_while_the_router_takes_images(self):
        # The fetch thread asks Python for the buffered images: it needs the
        # lock that the adding thread would otherwise hold while it waits.
        class Fed(core.CImageSourceAdapter):
            done = False

            def has_next_image_to_fetch(self):
                return not self.done or not self.is_buffer_empty()

        a = Fed()
        a.set_max_image_count(1)
        states = StateRecorder()
        receiver = Receiver()
        self.router = wired(a, receiver, states)

        def feed():
            for i in range(12):
                a.add_image_to_buffer(image_of("code128.png", i))
            a.done = True

        self.assertEqual(self.router.start_capturing("", False)[0], core.EC_OK)
        feeder = threading.Thread(target=feed)
        feeder.start()
        self.wait(states.stopped)
        feeder.join()
        self.assertEqual(sorted(receiver.by_id()), list(range(12)))
        self.assertEqual({tuple(texts) for texts in receiver.by_id().values()}, {tuple(texts_of("code128.png")[0])})


class OperationTests(CaptureCase):
    def test_has_next_image_to_fetch_is_true_only_for_true(self):
        for answer, expected in [(True, True), (False, False), (1, False), ("yes", False), (None, False),
                                 (ValueError, False)]:
            with self.subTest(answer=answer):
                a = Answers(answer)
                self.assertIs(core_module.CImageSourceAdapter_HasNextImageToFetch(a), expected)
                self.assertEqual(a.calls, ["has_next"])
                self.assertIsNone(sys.exc_info()[1])

    def test_the_module_runs_the_sdk_operations_not_the_python_methods(self):
        a = Answers()
        a.add_image_to_buffer(image_of("qr.png", 5))
        self.assertIsNone(core_module.CImageSourceAdapter_StartFetching(a))
        self.assertIsNone(core_module.CImageSourceAdapter_StopFetching(a))
        self.assertEqual(core_module.CImageSourceAdapter_GetImage(a).get_image_tag().get_image_id(), 5)
        self.assertEqual(a.calls, [])

    def test_a_source_with_no_methods_is_exhausted_at_once(self):
        # A bare callback object for an object without any of the methods:
        # each operation does nothing, and the run ends by itself.
        plain = type("Plain", (), {})()
        adapter = core_module.new_CImageSourceAdapter(plain)
        states, source_states = StateRecorder(), SourceStateRecorder()
        r = wired(None, states, source_states)
        self.assertEqual(router_module.COrvellaRouter_SetInput(r, adapter)[0], core.EC_OK)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        self.assertEqual(states.states, [router.CS_STARTED, router.CS_STOPPED])
        self.assertEqual(source_states.states, [router.ISS_EXHAUSTED])
        del r
        core_module.delete_CImageSourceAdapter(adapter)

    def test_raising_methods_are_discarded_and_capturing_goes_on(self):
        class Raising(ListSource):
            def start_fetching(self):
                raise RuntimeError("start")

            def stop_fetching(self):
                raise RuntimeError("stop")

            def get_image(self):
                image = super().get_image()
                if self.given == 2:
                    raise RuntimeError("the second image is lost")
                return image

        source = Raising(["qr.png", "ean13.png", "aztec.png"])
        receiver = Receiver()
        r = wired(source, receiver)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        self.assertEqual(sorted(receiver.by_id()), [0, 2])
        self.assertEqual(receiver.by_id()[2], texts_of("aztec.png")[0])
        self.assertNotIn(threading.get_ident(), source.threads, "asked on the router's fetch thread")
        del r

    def test_which_images_the_router_takes_over(self):
        # Only an image that its Python object owns, and owns writable, is
        # handed over; the others stay with their owners, untouched.
        kept = image_of("datamatrix.png", 0)
        view = rt.wrap(IMAGE_TYPE, address(kept), 0)
        captured = router.COrvellaRouter().capture(fixture("pdf417.png"))
        read_only = captured.get_item(0).get_image_data()
        given = image_of("qr.png", 1)
        later = image_of("ean13.png", 2)
        answers = [view, read_only, given, given, "not an image", core.CRect(), later]

        class Returning(core.CImageSourceAdapter):
            def has_next_image_to_fetch(self):
                return bool(answers)

            def get_image(self):
                return answers.pop(0)

        receiver = Receiver()
        r = wired(Returning(), receiver)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        del r
        self.assertEqual(receiver.by_id(), {1: texts_of("qr.png")[0], 2: texts_of("ean13.png")[0]})
        self.assertEqual((given.this.own(), later.this.own()), (0, 0))
        self.assertEqual(kept.this.own(), 1)
        self.assertEqual(kept.get_width(), image_of("datamatrix.png").get_width())
        self.assertEqual(read_only.get_width(), image_of("pdf417.png").get_width())
        del given, later  # their proxies no longer own the images that the SDK freed


class ErrorListenerTests(CaptureCase):
    def test_a_null_image_is_reported(self):
        a = core.CImageSourceAdapter()
        listener = Errors()
        a.set_error_listener(listener)
        a.add_image_to_buffer(None)
        self.assertEqual(len(listener.errors), 1)
        code, message, thread = listener.errors[0]
        self.assertEqual(code, core.EC_NULL_POINTER)
        self.assertIsInstance(message, str)
        self.assertTrue(message)
        self.assertTrue(a.is_buffer_empty())
        a.set_error_listener(None)
        a.add_image_to_buffer(None)
        self.assertEqual(len(listener.errors), 1, "removed: no longer told")

    def test_a_raising_listener_leaves_no_exception(self):
        a = core.CImageSourceAdapter()
        a.set_error_listener(Errors(raises=True))
        self.assertIsNone(a.add_image_to_buffer(None))
        self.assertIsNone(sys.exc_info()[1])

    def test_an_image_the_router_cannot_read_is_reported_and_capturing_goes_on(self):
        class WithBadImage(ListSource):
            def get_image(self):
                image = super().get_image()
                if self.given == 2:  # more pixels than bytes
                    return core.CImageData(b"\x00" * 16, 400, 400, 400, core.IPF_GRAYSCALED)
                return image

        source = WithBadImage(["qr.png", "ean13.png", "aztec.png"])
        listener = Errors()
        source.set_error_listener(listener)
        receiver = Receiver()
        r = wired(source, receiver)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        del r
        self.assertEqual(sorted(receiver.by_id()), [0, 2])
        self.assertEqual(len(listener.errors), 1)
        code, message, thread = listener.errors[0]
        self.assertNotEqual(code, core.EC_OK)
        self.assertTrue(message)
        self.assertNotEqual(thread, threading.get_ident())

    def test_the_source_keeps_its_listener(self):
        a = core.CImageSourceAdapter()
        listener = Errors()
        watch = weakref.ref(listener)
        a.set_error_listener(listener)
        del listener
        self.assertIsNotNone(watch())
        a.add_image_to_buffer(None)
        self.assertEqual(len(watch().errors), 1)
        a.set_error_listener(None)
        self.assertIsNone(watch())


if __name__ == "__main__":
    unittest.main()
