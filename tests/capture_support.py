"""Shared helpers of the continuous-capture tests: the fixtures and the
barcodes they hold, the stand-in SDK's live-object counters, recording
receivers and listeners, image sources that hand out images made from the
fixtures, and a time bound for every run.

The router calls back on threads of its own; the recorders note what they
get under a lock and set an event when the run has stopped, so a test waits
for an end with a timeout instead of hanging.
"""

import ctypes
import faulthandler
import gc
import json
import os
import threading

from value_support import TESTING, ValueCase
import veltrane
from veltrane import _VeltraneCore as core_module
from veltrane import _VeltraneOrvellaRouter as router_module
from veltrane import barcode, core, router

BUILD = os.environ.get("VELTRANE_BUILD_DIR", "")
FIXTURES = os.path.join(BUILD, "fixtures")
with open(os.path.join(FIXTURES, "fixtures.json")) as _f:
    FIXTURE_INFO = json.load(_f)["files"]

# Sanitizer builds run several times slower.
SLOW = "LD_PRELOAD" in os.environ
RUN_SECONDS = 120 if SLOW else 30

TESTING.veltrane_router_capture_state.argtypes = [ctypes.c_void_p]
TESTING.veltrane_router_capture_state.restype = ctypes.c_int

COUNTED = ("COrvellaRouter", "CImageSourceAdapter", "CCapturedResultReceiver", "CCapturedResultFilter",
           "CCaptureStateListener", "CImageSourceStateListener", "CaptureThread", "CImageData",
           "CCapturedResult", "CDecodedBarcodesResult", "CCapturedResultItem")


def fixture(name):
    return os.path.join(FIXTURES, name)


def texts_of(name):
    """The barcode texts of each page of a fixture, sorted page by page."""
    return [sorted(symbol["text"] for symbol in page) for page in FIXTURE_INFO[name]["symbols"]]


def live():
    """The SDK's live objects of the counted classes, after a collection."""
    gc.collect()
    counts = {name: TESTING.veltrane_live_objects(name.encode()) for name in COUNTED}
    missing = [name for name, count in counts.items() if count < 0]
    if missing:
        raise AssertionError(f"the SDK does not count {missing}")
    return counts


def settle(start, seconds=10):
    """live() once it equals `start`, or after `seconds`: a detached thread
    of an ended run may still be on its way out."""
    import time
    deadline = time.monotonic() + seconds
    while True:
        counts = live()
        if counts == start or time.monotonic() > deadline:
            return counts
        time.sleep(0.01)


def address(obj):
    return int(obj.this)


_images = {}


def pixels(name):
    """(bytes, width, height, stride, format) of a fixture's first page, as
    the router reads it."""
    if name not in _images:
        item = router.COrvellaRouter().capture(fixture(name)).get_item(0)
        image = item.get_image_data()
        _images[name] = (image.get_bytes(), image.get_width(), image.get_height(), image.get_stride(),
                         image.get_image_pixel_format())
    return _images[name]


def image_of(name, image_id=None):
    """A new CImageData of a fixture's pixels; with a file tag whose image id
    is `image_id` when one is given."""
    data, width, height, stride, pixel_format = pixels(name)
    if image_id is None:
        return core.CImageData(data, width, height, stride, pixel_format)
    tag = core.CFileImageTag(name, 0, 1)
    tag.set_image_id(image_id)
    return core.CImageData(data, width, height, stride, pixel_format, 0, tag)


class ListSource(core.CImageSourceAdapter):
    """Hands out new images of the named fixtures in order, each tagged with
    its index as image id; notes the thread of each call."""

    def __init__(self, names):
        super().__init__()
        self.names = list(names)
        self.given = 0
        self.threads = set()
        self.calls = []
        self.lock = threading.Lock()

    def has_next_image_to_fetch(self):
        with self.lock:
            self.threads.add(threading.get_ident())
            return self.given < len(self.names)

    def start_fetching(self):
        with self.lock:
            self.calls.append("start")

    def stop_fetching(self):
        with self.lock:
            self.calls.append("stop")

    def get_image(self):
        with self.lock:
            if self.given >= len(self.names):
                return None
            self.given += 1
            return image_of(self.names[self.given - 1], self.given - 1)


class Receiver(router.CCapturedResultReceiver):
    """Notes (image id, sorted barcode texts, thread) of every result."""

    def __init__(self):
        super().__init__()
        self.lock = threading.Lock()
        self.results = []

    def on_captured_result_received(self, result):
        tag = result.get_original_image_tag()
        decoded = result.get_decoded_barcodes_result()
        texts = sorted(item.get_text() for item in decoded.get_items()) if decoded else []
        with self.lock:
            self.results.append((tag.get_image_id() if tag else None, texts, threading.get_ident()))

    def by_id(self):
        with self.lock:
            return {image_id: texts for image_id, texts, _ in self.results}

    def threads(self):
        with self.lock:
            return {thread for _, _, thread in self.results}


class StateRecorder(router.CCaptureStateListener):
    """Notes every capture state; `stopped` is set at CS_STOPPED."""

    def __init__(self):
        super().__init__()
        self.states = []
        self.lock = threading.Lock()
        self.stopped = threading.Event()

    def on_capture_state_changed(self, state):
        with self.lock:
            self.states.append(state)
        if state == router.CS_STOPPED:
            self.stopped.set()


class SourceStateRecorder(router.CImageSourceStateListener):
    def __init__(self):
        super().__init__()
        self.states = []

    def on_image_source_state_received(self, state):
        self.states.append(state)


class Errors(core.CImageSourceErrorListener):
    """Notes (code, message, thread) of every error; raises after noting
    when told to."""

    def __init__(self, raises=False):
        super().__init__()
        self.errors = []
        self.raises = raises

    def on_error_received(self, code, message):
        self.errors.append((code, message, threading.get_ident()))
        if self.raises:
            raise RuntimeError("from on_error_received")


class CaptureCase(ValueCase):
    """Each test ends by itself within a bound, or the process dumps every
    thread's stack and exits; the live objects are back to where they were."""

    def setUp(self):
        faulthandler.dump_traceback_later(RUN_SECONDS * 4, exit=True)
        self.start = live()

    def tearDown(self):
        faulthandler.cancel_dump_traceback_later()
        for name in [n for n, v in vars(self).items() if n != "start" and not n.startswith("_")]:
            delattr(self, name)
        self.assertEqual(settle(self.start), self.start, "every object of the test is gone")

    def wait(self, event, what="the run to stop"):
        self.assertTrue(event.wait(RUN_SECONDS), f"timed out waiting for {what}")


def wired(source, *callbacks):
    """A router with `source` as input and each callback added by its kind."""
    r = router.COrvellaRouter()
    if source is not None:
        assert r.set_input(source)[0] == core.EC_OK
    add = {router.CCapturedResultReceiver: r.add_result_receiver,
           router.CCapturedResultFilter: r.add_result_filter,
           router.CCaptureStateListener: r.add_capture_state_listener,
           router.CImageSourceStateListener: r.add_image_source_state_listener}
    for callback in callbacks:
        kind = next(k for k in add if isinstance(callback, k))
        assert add[kind](callback)[0] == core.EC_OK
    return r


__all__ = ["veltrane", "core", "router", "barcode", "core_module", "router_module", "TESTING", "FIXTURES",
           "FIXTURE_INFO", "RUN_SECONDS", "SLOW", "fixture", "texts_of", "live", "settle", "address", "pixels",
           "image_of", "Errors", "ListSource", "Receiver", "StateRecorder", "SourceStateRecorder", "CaptureCase", "wired"]
