"""Continuous capturing end to end: Python image sources feeding the
fixtures (and a multi-page file's pages) to the router's threads, Python
receivers getting every result with its barcodes from several worker
threads, the order of the capture states, pause and resume, the template
switched while capturing, and start, pause, resume and stop called from
inside callbacks, on the caller's thread and on the router's threads."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from capture_support import (FIXTURE_INFO, RUN_SECONDS, CaptureCase, Errors, ListSource, Receiver,
                             SourceStateRecorder, StateRecorder, TESTING, core, fixture, image_of, router, texts_of,
                             wired)

# Fixtures marked with "formats" are read only when those formats are asked for.
SINGLE_PAGE = sorted(name for name, info in FIXTURE_INFO.items() if info["pages"] == 1 and "formats" not in info)
STARTED, STOPPED, PAUSED, RESUMED = router.CS_STARTED, router.CS_STOPPED, router.CS_PAUSED, router.CS_RESUMED


def expected_by_id(names):
    return {i: texts_of(name)[0] for i, name in enumerate(names)}


class Metered(ListSource):
    """A ListSource that hands out no more than `allowed` images: past
    them it says more is to come and gives none for now."""

    def __init__(self, names, allowed):
        super().__init__(names)
        self.allowed = allowed

    def get_image(self):
        with self.lock:
            if self.given >= self.allowed:
                return None
        return super().get_image()


class Endless(core.CImageSourceAdapter):
    """New images of one fixture for as long as it is asked."""

    def __init__(self, name="qr.png"):
        super().__init__()
        self.name = name
        self.given = 0

    def has_next_image_to_fetch(self):
        return True

    def get_image(self):
        self.given += 1
        return image_of(self.name, self.given - 1)


class PipelineTests(CaptureCase):
    def test_every_fixture_through_a_python_source(self):
        names = SINGLE_PAGE * 3
        receiver, states, source_states = Receiver(), StateRecorder(), SourceStateRecorder()
        source = ListSource(names)
        r = wired(source, receiver, states, source_states)
        code, message = r.start_capturing("", False)
        self.assertEqual((code, message), (core.EC_OK, "Successful."))
        self.wait(states.stopped)
        r.stop_capturing(True, True)
        self.assertEqual(receiver.by_id(), expected_by_id(names))
        self.assertEqual(len(receiver.results), len(names), "one result per image")
        self.assertGreater(len(receiver.threads()), 1, "results from several worker threads")
        self.assertNotIn(threading.get_ident(), receiver.threads())
        self.assertEqual(states.states, [STARTED, STOPPED])
        self.assertEqual(source_states.states[-1], router.ISS_EXHAUSTED)
        self.assertEqual(source.calls, ["start", "stop"])

    def test_the_pages_of_multi_page_files_from_a_file_source(self):
        names = ["pages.tiff", "qr.png", "frames.gif"]
        receiver = Receiver()
        paths = {}

        class Where(Receiver):
            def on_captured_result_received(self, result):
                tag = result.get_original_image_tag()
                with self.lock:
                    paths[tag.get_image_id()] = (tag.get_file_path(), tag.get_page_number(), tag.get_total_pages())
                super().on_captured_result_received(result)

        receiver = Where()
        r = wired(router.FileImageSource([fixture(n) for n in names]), receiver)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        pages = [(name, page) for name in names for page in range(FIXTURE_INFO[name]["pages"])]
        self.assertEqual(receiver.by_id(), {i: texts_of(name)[page] for i, (name, page) in enumerate(pages)})
        self.assertEqual(paths, {i: (fixture(name), page, FIXTURE_INFO[name]["pages"])
                                 for i, (name, page) in enumerate(pages)})

    def test_a_directory_source_goes_past_files_it_cannot_read(self):
        with tempfile.TemporaryDirectory() as directory:
            for name in ("qr.png", "ean13.png"):
                shutil.copy(fixture(name), os.path.join(directory, name))
            with open(os.path.join(directory, "broken.png"), "wb") as f:
                f.write(b"\x89PNG not really")
            with open(os.path.join(directory, "notes.txt"), "w") as f:
                f.write("not an image")
            source = router.FileImageSource.from_directory(directory)
            listener = Errors()
            source.set_error_listener(listener)
            receiver = Receiver()
            r = wired(source, receiver)
            self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
            del r
        self.assertEqual(receiver.by_id(), {0: texts_of("ean13.png")[0], 1: texts_of("qr.png")[0]})
        self.assertEqual(len(listener.errors), 1)
        code, message, _ = listener.errors[0]
        self.assertNotEqual(code, core.EC_OK)
        self.assertIn("broken.png", message)

    def test_stopping_with_the_remaining_tasks_captures_every_image_taken(self):
        states = StateRecorder()
        receiver = Receiver()
        source = Endless("code128.png")
        r = wired(source, receiver, states)
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        while len(receiver.by_id()) < 5:
            time.sleep(0.001)
        r.stop_capturing(True, True)
        self.assertTrue(states.stopped.is_set())
        self.assertEqual(sorted(receiver.by_id()), list(range(source.given)))
        self.assertEqual(TESTING.veltrane_live_objects(b"CaptureThread"), 0)

    def test_a_second_run_after_the_first(self):
        receiver, states = Receiver(), StateRecorder()
        source = ListSource(["qr.png", "aztec.png"])
        r = wired(source, receiver, states)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK, "an exhausted source: an empty run")
        source.names.append("pdf417.png")
        self.assertEqual(r.start_capturing("", True)[0], core.EC_OK)
        self.assertEqual(receiver.by_id(), expected_by_id(["qr.png", "aztec.png", "pdf417.png"]))
        self.assertEqual(states.states, [STARTED, STOPPED] * 3)

    def test_start_refused_while_capturing(self):
        r = wired(Endless())
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        code, message = r.start_capturing("", False)
        self.assertEqual(code, core.EC_CALL_REJECTED_WHEN_CAPTURING)
        self.assertTrue(message)
        r.stop_capturing(False, True)
        code, message = r.start_capturing("no such template", False)
        self.assertEqual(code, core.EC_TEMPLATE_NAME_INVALID)

    def test_switching_the_template_while_capturing(self):
        # From the next image on, only QR codes are read.
        r = self.router = router.COrvellaRouter()
        self.assertEqual(r.init_settings(
            '{"templates": [{"name": "QR", "baseTemplate": "ReadBarcodes_Default",'
            ' "barcodeSettings": {"barcodeFormatIds": ["BF_QR_CODE"]}}]}')[0], core.EC_OK)
        source = Metered(["several.png"] * 4, 2)
        receiver, states = Receiver(), StateRecorder()
        for add, obj in [(r.set_input, source), (r.add_result_receiver, receiver),
                         (r.add_capture_state_listener, states)]:
            add(obj)
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        while len(receiver.by_id()) < 2:
            time.sleep(0.001)
        self.assertEqual(r.switch_capturing_template("QR"), (core.EC_OK, "Successful."))
        source.allowed = 4
        self.wait(states.stopped)
        r.stop_capturing(True, True)
        self.assertEqual(receiver.by_id(), {0: texts_of("several.png")[0], 1: texts_of("several.png")[0],
                                            2: ["Several: QR"], 3: ["Several: QR"]})


class PauseTests(CaptureCase):
    def test_pause_parks_the_threads_and_resume_lets_them_go(self):
        receiver, states = Receiver(), StateRecorder()
        source = Endless("ean13.png")
        r = wired(source, receiver, states)
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        while len(receiver.by_id()) < 3:
            time.sleep(0.001)
        r.pause_capturing()
        self.assertEqual(TESTING.veltrane_router_capture_state(int(r.this)), PAUSED)
        counted = len(receiver.results)
        time.sleep(0.1)
        self.assertEqual(len(receiver.results), counted, "nothing is captured while paused")
        r.pause_capturing()  # already paused: nothing happens
        r.resume_capturing()
        while len(receiver.results) < counted + 3:
            time.sleep(0.001)
        r.stop_capturing(True, True)
        self.assertEqual(states.states, [STARTED, PAUSED, RESUMED, STOPPED])
        self.assertEqual(sorted(receiver.by_id()), list(range(source.given)))

    def test_stop_while_paused(self):
        states = StateRecorder()
        r = wired(Endless(), states)
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        r.pause_capturing()
        r.stop_capturing(False, True)
        self.assertEqual(states.states, [STARTED, PAUSED, STOPPED])


# The callbacks that call the router from inside: on the caller's thread (a
# capture-state listener told CS_STARTED on the starting thread) and on a
# router thread (a receiver of a worker, an image-source listener of the
# fetch thread).

class Acting:
    """Calls act(router) once, from the first call of its callback."""

    def __init__(self, act):
        super().__init__()
        self.act = act
        self.router = None
        self.threads = []
        self.lock = threading.Lock()

    def fire(self):
        with self.lock:
            first = not self.threads
            self.threads.append(threading.get_ident())
        if first:
            self.act(self.router)


class ActingOnStart(Acting, router.CCaptureStateListener):
    def on_capture_state_changed(self, state):
        if state == STARTED:
            self.fire()


class ActingReceiver(Acting, router.CCapturedResultReceiver):
    def on_captured_result_received(self, result):
        self.fire()


def pause_resume(r):
    r.pause_capturing()
    r.resume_capturing()


class ScopeTests(CaptureCase):
    ACTIONS = {
        "stop and wait": lambda r: r.stop_capturing(True, True),
        "stop, drop the rest, wait": lambda r: r.stop_capturing(False, True),
        "stop without waiting": lambda r: r.stop_capturing(True, False),
        "pause then resume": pause_resume,
        "resume": lambda r: r.resume_capturing(),
        "capture": lambda r: r.capture(fixture("qr.png")).get_error_code(),
    }

    def run_acting(self, acting, names):
        receiver, states = Receiver(), StateRecorder()
        source = ListSource(names)
        r = wired(source, states, acting, receiver)  # states first: told before the acting one acts
        acting.router = r
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        self.wait(states.stopped)
        r.stop_capturing(True, True)
        acting.router = None
        return receiver, states, source

    def test_control_from_the_callers_thread(self):
        # Told CS_STARTED before the router's threads are made: a stop ends
        # the run before any image is taken; a pause waits for no thread.
        for label, act in self.ACTIONS.items():
            with self.subTest(action=label):
                acting = ActingOnStart(act)
                receiver, states, source = self.run_acting(acting, ["qr.png"] * 6)
                self.assertEqual(acting.threads, [threading.get_ident()])
                paused = label.startswith("pause")
                self.assertEqual(states.states,
                                 [STARTED, PAUSED, RESUMED, STOPPED] if paused else [STARTED, STOPPED])
                self.assertEqual(len(receiver.results), 0 if label.startswith("stop") else 6)

    def test_control_from_a_worker_thread(self):
        for label, act in self.ACTIONS.items():
            with self.subTest(action=label):
                acting = ActingReceiver(act)
                receiver, states, source = self.run_acting(acting, ["ean13.png"] * 12)
                self.assertNotIn(threading.get_ident(), acting.threads)
                if label == "pause then resume":
                    self.assertEqual(states.states, [STARTED, PAUSED, RESUMED, STOPPED])
                else:
                    self.assertEqual(states.states, [STARTED, STOPPED])
                # Every image taken was captured, or dropped by the stop that
                # said so; the images taken are counted by the source.
                if label == "stop, drop the rest, wait":
                    self.assertLessEqual(len(receiver.results), source.given)
                else:
                    self.assertEqual(len(receiver.results), source.given)

    def test_restart_from_the_stopped_callback(self):
        # CS_STOPPED is the run's last call, on the thread that ended it (a
        # router thread here); a start from it begins the next run.
        class Restarting(router.CCaptureStateListener):
            def __init__(self):
                super().__init__()
                self.router = None
                self.codes = []
                self.done = threading.Event()

            def on_capture_state_changed(self, state):
                if state != STOPPED:
                    return
                if not self.codes:
                    source.names.extend(["aztec.png", "pdf417.png"])
                    self.codes.append(self.router.start_capturing("", False)[0])
                else:
                    self.done.set()

        source = ListSource(["qr.png"])
        restarting, receiver, states = Restarting(), Receiver(), StateRecorder()
        r = wired(source, states, restarting, receiver)
        restarting.router = r
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        self.wait(restarting.done, "the second run")
        r.stop_capturing(True, True)
        restarting.router = None
        self.assertEqual(restarting.codes, [core.EC_OK])
        self.assertEqual(states.states, [STARTED, STOPPED, STARTED, STOPPED])
        self.assertEqual(receiver.by_id(), expected_by_id(["qr.png", "aztec.png", "pdf417.png"]))

    def test_pause_on_a_worker_and_resume_from_another_thread(self):
        paused = threading.Event()

        class Pausing(ActingReceiver):
            pass

        def pause(r):
            r.pause_capturing()
            paused.set()

        acting = Pausing(pause)
        receiver, states = Receiver(), StateRecorder()
        r = wired(ListSource(["qr.png"] * 8), acting, receiver, states)
        acting.router = r
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        self.wait(paused, "the pause")
        counted = len(receiver.results)
        time.sleep(0.05)
        self.assertLessEqual(len(receiver.results), counted + 1, "only the pausing worker's own result goes on")
        threading.Thread(target=r.resume_capturing).start()
        self.wait(states.stopped)
        r.stop_capturing(True, True)
        acting.router = None
        self.assertEqual(states.states, [STARTED, PAUSED, RESUMED, STOPPED])
        self.assertEqual(len(receiver.results), 8)

    def test_the_fetch_threads_listener_stops(self):
        class StopWhenEmpty(router.CImageSourceStateListener):
            router = None

            def on_image_source_state_received(self, state):
                if state == router.ISS_BUFFER_EMPTY:
                    self.router.stop_capturing(True, True)

        source = Metered(["qr.png", "ean13.png"], 0)
        listener, receiver, states = StopWhenEmpty(), Receiver(), StateRecorder()
        r = wired(source, listener, receiver, states)
        listener.router = r
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        self.wait(states.stopped)
        r.stop_capturing(True, True)
        listener.router = None
        self.assertEqual(states.states, [STARTED, STOPPED])
        self.assertEqual(receiver.results, [])


class LifetimeTests(CaptureCase):
    def test_references_dropped_while_capturing(self):
        results = []

        class Counting(router.CCapturedResultReceiver):
            def on_captured_result_received(self, result):
                results.append(result.get_original_image_hash_id())

        done = threading.Event()

        class Done(router.CCaptureStateListener):
            def on_capture_state_changed(self, state):
                if state == STOPPED:
                    done.set()

        r = wired(ListSource(["qr.png", "aztec.png"] * 5), Counting(), Done(), router.CCapturedResultFilter(),
                  router.CImageSourceStateListener())
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        import gc
        gc.collect()
        self.wait(done)
        self.assertEqual(len(results), 10)
        del r

    def test_router_deleted_while_capturing(self):
        receiver = Receiver()
        r = wired(Endless(), receiver)
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        while not receiver.results:
            time.sleep(0.001)
        del r  # stops, and waits for the router's threads
        self.assertEqual(TESTING.veltrane_live_objects(b"CaptureThread"), 0)
        self.assertEqual(TESTING.veltrane_live_objects(b"COrvellaRouter"), self.start["COrvellaRouter"])

    def test_router_dropped_by_its_own_receiver(self):
        # The receiver holds the last reference to the router and lets go of
        # it from a worker thread: the router ends on that thread.
        gone = threading.Event()

        class Holding(router.CCapturedResultReceiver):
            def __init__(self):
                super().__init__()
                self.router = None

            def on_captured_result_received(self, result):
                if self.router is not None:
                    self.router = None
                    gone.set()

        holding = Holding()
        holding.router = wired(Endless(), holding)
        self.assertEqual(holding.router.start_capturing("", False)[0], core.EC_OK)
        self.wait(gone, "the router to be dropped")
        deadline = time.monotonic() + RUN_SECONDS
        while TESTING.veltrane_live_objects(b"CaptureThread") and time.monotonic() < deadline:
            time.sleep(0.001)
        self.assertEqual(TESTING.veltrane_live_objects(b"CaptureThread"), 0)

    def test_interpreter_exit_while_capturing(self):
        # Routers still capturing, one of them paused, when the interpreter
        # exits: they are stopped first, and the process ends normally.
        code = (
            "import sys\n"
            "sys.path.insert(0, %r)\n"
            "from test_continuous_capture import Endless\n"
            "from capture_support import Receiver, core, router\n"
            "routers = []\n"
            "for paused in (False, True):\n"
            "    receiver = Receiver()\n"
            "    r = router.COrvellaRouter()\n"
            "    r.set_input(Endless())\n"
            "    r.add_result_receiver(receiver)\n"
            "    assert r.start_capturing('', False)[0] == core.EC_OK\n"
            "    while not receiver.results:\n"
            "        pass\n"
            "    if paused:\n"
            "        r.pause_capturing()\n"
            "    routers.append(r)\n"
            "print('capturing')\n" % os.path.dirname(os.path.abspath(__file__)))
        child = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=dict(os.environ),
                               timeout=RUN_SECONDS * 2)
        self.assertEqual((child.returncode, child.stdout), (0, "capturing\n"), child.stderr)
        self.assertEqual(child.stderr, "")


if __name__ == "__main__":
    unittest.main()
