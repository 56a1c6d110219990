"""The capture router: its capture forms, their dispatch and texts, capture
control, presets and the module's constants."""

import os
import threading
import time
import unittest

import veltrane
from veltrane import _VeltraneOrvellaRouter as router_module
from veltrane import core, router

FIXTURES = os.path.join(os.environ.get("VELTRANE_BUILD_DIR", ""), "fixtures")
ROUTER_TEXT = "veltrane::orv::COrvellaRouter *"

CAPTURE_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_Capture'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::Capture(char const *,char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(unsigned char const *,char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(unsigned char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(veltrane::basic_structures::CImageData const *,char const *)\n"
    "    veltrane::orv::COrvellaRouter::Capture(veltrane::basic_structures::CImageData const *)\n")
START_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_StartCapturing'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::StartCapturing(char const *,bool)\n")
STOP_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'COrvellaRouter_StopCapturing'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::orv::COrvellaRouter::StopCapturing(bool,bool)\n")


def fixture(name):
    return os.path.join(FIXTURES, name)


def read(name):
    with open(fixture(name), "rb") as f:
        return f.read()


def decoded(name):
    """The fixture's pixels as a CImageData of our own."""
    item = router.COrvellaRouter().capture(fixture(name)).get_item(0)
    image = item.get_image_data()
    return core.CImageData(image.get_bytes(), image.get_width(), image.get_height(), image.get_stride(),
                           image.get_image_pixel_format())


def available_memory():
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def barcode_items(result):
    return [item for item in result.get_items() if item.get_type() == core.CRIT_BARCODE]


class Case(unittest.TestCase):
    def setUp(self):
        self.router = router.COrvellaRouter()

    def assertRaisesText(self, exc, text, function, *args):
        with self.assertRaises(exc) as caught:
            function(*args)
        self.assertEqual(str(caught.exception), text)


class DispatchTests(Case):
    def test_counts_and_kinds_that_fit_no_form(self):
        r = self.router
        for args in [(), (r,), (r, b"x", "", None), (r, bytearray(b"x")), (r, memoryview(b"x")),
                     (r, [1]), (r, 5), (r, b"x", 5), (object(), "a.png")]:
            with self.subTest(args=args):
                self.assertRaisesText(TypeError, CAPTURE_OVERLOADS, router_module.COrvellaRouter_Capture, *args)
        self.assertRaisesText(
            TypeError,
            "COrvellaRouter_Capture expected at most 4 arguments, got 5\nAdditional information:\n" + CAPTURE_OVERLOADS,
            router_module.COrvellaRouter_Capture, r, "a", "b", "c", "d")

    def test_none_as_router_passes_the_dispatcher_and_is_refused(self):
        self.assertRaisesText(TypeError, f"in method 'COrvellaRouter_Capture', argument 1 of type '{ROUTER_TEXT}'",
                              router_module.COrvellaRouter_Capture, None, "a.png")

    def test_empty_bytes(self):
        text = "in method 'COrvellaRouter_Capture', argument 2 of type 'unsigned char const *'"
        self.assertRaisesText(RuntimeError, text, router_module.COrvellaRouter_Capture, self.router, b"")
        self.assertRaisesText(RuntimeError, text, router_module.COrvellaRouter_Capture, self.router, b"", "")
        text = "in method 'COrvellaRouter_CaptureMultiPagesFromMemory', argument 2 of type 'unsigned char const *'"
        for value in (b"", None, "x.png", bytearray(b"x")):
            with self.subTest(value=value):
                self.assertRaisesText(TypeError, text, router_module.COrvellaRouter_CaptureMultiPagesFromMemory,
                                      self.router, value, "")

    @unittest.skipIf(available_memory() < 6 * 2**30, "needs 6 GiB of free memory")
    def test_bytes_too_long_for_the_sdk(self):
        # The SDK takes a signed 32-bit length: refused before it is called.
        huge = bytes(2**31)
        try:
            for function, args, name in [
                    (router_module.COrvellaRouter_Capture, (self.router, huge), "COrvellaRouter_Capture"),
                    (router_module.COrvellaRouter_CaptureMultiPagesFromMemory, (self.router, huge, ""),
                     "COrvellaRouter_CaptureMultiPagesFromMemory")]:
                with self.subTest(name=name):
                    self.assertRaisesText(OverflowError,
                                          f"in method '{name}', argument 2 of type 'unsigned char const *'",
                                          function, *args)
        finally:
            del huge

    def test_multi_page_texts(self):
        f = router_module.COrvellaRouter_CaptureMultiPages
        self.assertRaisesText(TypeError, "COrvellaRouter_CaptureMultiPages expected 3 arguments, got 2", f,
                              self.router, "a.tif")
        self.assertRaisesText(TypeError, "in method 'COrvellaRouter_CaptureMultiPages', argument 2 of type 'char const *'",
                              f, self.router, b"a", "")
        self.assertRaisesText(TypeError, "in method 'COrvellaRouter_CaptureMultiPages', argument 3 of type 'char const *'",
                              f, self.router, "a.tif", 3)
        g = router_module.COrvellaRouter_CaptureMultiPagesFromMemory
        self.assertRaisesText(TypeError, "COrvellaRouter_CaptureMultiPagesFromMemory expected 3 arguments, got 4", g,
                              self.router, b"a", "", "")
        self.assertRaisesText(TypeError,
                              f"in method 'COrvellaRouter_CaptureMultiPagesFromMemory', argument 1 of type '{ROUTER_TEXT}'",
                              g, None, b"a", "")

    def test_forms_are_chosen_by_kind(self):
        # Each form reaches the SDK: a missing file, garbage bytes and no image
        # each give an error result of their own kind.
        r = self.router
        missing = os.path.join(FIXTURES, "no-such-file.png")
        for args in [(r, missing), (r, missing, ""), (r, b"not an image"), (r, b"not an image", None),
                     (r, None), (r, None, "")]:
            with self.subTest(args=args[1:]):
                result = router_module.COrvellaRouter_Capture(*args)
                self.assertIsInstance(result, router.CCapturedResult)
                self.assertNotEqual(result.get_error_code(), core.EC_OK)
                self.assertTrue(result.get_error_string())
        self.assertEqual(router_module.COrvellaRouter_Capture(r, missing).get_error_code(), core.EC_FILE_NOT_FOUND)


class CaptureTests(Case):
    def test_each_fixture_in_each_form(self):
        import json
        with open(fixture("fixtures.json")) as f:
            files = json.load(f)["files"]
        for name, entry in files.items():
            if entry["pages"] != 1:
                continue
            expected = len(entry["symbols"][0])
            data = read(name)
            for form, source in [("file", fixture(name)), ("bytes", data), ("image", decoded(name))]:
                with self.subTest(fixture=name, form=form):
                    result = self.router.capture(source)
                    self.assertEqual(result.get_error_code(), core.EC_OK, result.get_error_string())
                    self.assertEqual(len(barcode_items(result)), expected)

    def test_capture_from_an_image(self):
        result = self.router.capture(fixture("qr.png"))
        original = [item for item in result.get_items() if item.get_type() == core.CRIT_ORIGINAL_IMAGE]
        self.assertEqual(len(original), 1)
        image = original[0].get_image_data()
        self.assertIs(image, original[0].get_image_data())
        copy = core.CImageData(image.get_bytes(), image.get_width(), image.get_height(), image.get_stride(),
                               image.get_image_pixel_format())
        again = self.router.capture(copy)
        self.assertEqual(again.get_error_code(), core.EC_OK)
        self.assertEqual(len(barcode_items(again)), 1)
        with self.assertRaises(RuntimeError):
            image.set_image_tag(None)

    def test_multi_pages(self):
        pages = self.router.capture_multi_pages(fixture("pages.tiff"))
        self.assertIsInstance(pages, router.CCapturedResultArray)
        self.assertGreaterEqual(len(pages), 2)
        for i in range(len(pages)):
            with self.subTest(page=i):
                self.assertEqual(len(barcode_items(pages[i])), 1)
        from_bytes = self.router.capture_multi_pages(read("pages.tiff"))
        self.assertEqual(len(from_bytes), len(pages))

    def test_abort_prone_linear_fixtures_capture(self):
        self.assertEqual(len(barcode_items(self.router.capture(fixture("two_code128.png")))), 2)
        self.assertGreaterEqual(len(barcode_items(self.router.capture(fixture("big_code128.png")))), 1)

    def test_templates_without_an_engine_say_so(self):
        result = self.router.capture(fixture("qr.png"), router.CPresetTemplate.PT_RECOGNIZE_TEXT_LINES)
        self.assertNotEqual(result.get_error_code(), core.EC_OK)
        self.assertTrue(result.get_error_string())
        unknown = self.router.capture(fixture("qr.png"), "no such template")
        self.assertEqual(unknown.get_error_code(), core.EC_TEMPLATE_NAME_INVALID)

    def test_other_threads_run_while_capturing(self):
        data = read("several.png")
        ticks = []
        stop = threading.Event()

        def tick():
            while not stop.is_set():
                ticks.append(time.perf_counter())
                time.sleep(0)

        thread = threading.Thread(target=tick)
        thread.start()
        try:
            time.sleep(0.01)
            before = len(ticks)
            for _ in range(5):
                self.router.capture(data)
            during = len(ticks) - before
        finally:
            stop.set()
            thread.join()
        self.assertGreater(during, 0)


class ControlTests(Case):
    def test_start_without_an_input(self):
        code, message = self.router.start_capturing("", False)
        self.assertNotEqual(code, core.EC_OK)
        self.assertIsInstance(message, str)
        self.assertTrue(message)

    def test_flags_are_only_bools(self):
        r = self.router
        self.assertRaisesText(TypeError, START_OVERLOADS, router_module.COrvellaRouter_StartCapturing, r, "", 1)
        self.assertRaisesText(TypeError, "COrvellaRouter_StartCapturing expected 3 arguments, got 2\n"
                              "Additional information:\n" + START_OVERLOADS,
                              router_module.COrvellaRouter_StartCapturing, r, "")
        for flags in [(1, True), (True, 0), (None, False)]:
            with self.subTest(flags=flags):
                self.assertRaisesText(TypeError, STOP_OVERLOADS, router_module.COrvellaRouter_StopCapturing, r, *flags)
        self.assertIsNone(router_module.COrvellaRouter_StopCapturing(r, True, False))
        self.assertIsNone(router_module.COrvellaRouter_StopCapturing(r, False, True))
        self.assertIsNone(router_module.COrvellaRouter_PauseCapturing(r))
        self.assertIsNone(router_module.COrvellaRouter_ResumeCapturing(r))

    def test_router_argument_texts(self):
        for name in ("COrvellaRouter_PauseCapturing", "COrvellaRouter_ResumeCapturing"):
            with self.subTest(name=name):
                self.assertRaisesText(TypeError, f"in method '{name}', argument 1 of type '{ROUTER_TEXT}'",
                                      getattr(router_module, name), None)
        self.assertRaisesText(TypeError, f"in method 'COrvellaRouter_StartCapturing', argument 1 of type '{ROUTER_TEXT}'",
                              router_module.COrvellaRouter_StartCapturing, None, "", False)
        self.assertRaisesText(TypeError, f"in method 'delete_COrvellaRouter', argument 1 of type '{ROUTER_TEXT}'",
                              router_module.delete_COrvellaRouter, core.CRect())

    def test_delete(self):
        self.assertIsNone(router_module.delete_COrvellaRouter(None))
        proxy = router_module.new_COrvellaRouter()
        router_module.delete_COrvellaRouter(proxy)
        self.assertFalse(proxy.own())

class PresetAndConstantTests(unittest.TestCase):
    def test_presets(self):
        names = ["DEFAULT", "READ_BARCODES", "RECOGNIZE_TEXT_LINES", "DETECT_DOCUMENT_BOUNDARIES",
                 "DETECT_AND_NORMALIZE_DOCUMENT", "NORMALIZE_DOCUMENT", "READ_BARCODES_SPEED_FIRST",
                 "READ_BARCODES_READ_RATE_FIRST", "READ_SINGLE_BARCODE", "RECOGNIZE_NUMBERS", "RECOGNIZE_LETTERS",
                 "RECOGNIZE_NUMBERS_AND_LETTERS", "RECOGNIZE_NUMBERS_AND_UPPERCASE_LETTERS",
                 "RECOGNIZE_UPPERCASE_LETTERS"]
        texts = [getattr(router_module, "getPT_" + n)() for n in names]
        for name, text in zip(names, texts):
            with self.subTest(name=name):
                self.assertIsInstance(text, str)
                self.assertEqual(getattr(router.CPresetTemplate, "PT_" + name), text)
        self.assertEqual(len(set(texts)), len(texts))
        with self.assertRaises(TypeError):
            router_module.getPT_DEFAULT(1)

    def test_constants_and_version(self):
        self.assertEqual((router_module.CS_STARTED, router_module.CS_STOPPED, router_module.CS_PAUSED,
                          router_module.CS_RESUMED), (0, 1, 2, 3))
        self.assertEqual((router_module.ISS_BUFFER_EMPTY, router_module.ISS_EXHAUSTED), (0, 1))
        self.assertFalse(hasattr(router_module, "cvar"))
        self.assertIsInstance(router.COrvellaRouterModule.get_version(), str)
        self.assertEqual(list(router_module.__dict__).index("Class_init") >= 0, True)


if __name__ == "__main__":
    unittest.main()
