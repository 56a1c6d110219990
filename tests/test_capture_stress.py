"""Many short continuous-capture runs, each bounded in time: receivers and
filters that raise, pause, resume and stop from inside callbacks and from
another thread, receivers removed while capturing, routers deleted while
capturing, and references dropped while capturing.  Every image the source
gives is accounted for (captured, or dropped by a run told to drop), and
the live objects are back where they started."""

import random
import threading
import time
import unittest

from capture_support import (SLOW, CaptureCase, ListSource, Receiver, StateRecorder, TESTING, core, router, texts_of,
                             wired)

QUICK = ["qr.png", "ean13.png", "code128.png", "blank.png", "aztec.png", "datamatrix.png"]
ROUNDS = 1 if SLOW else 4


class Raising(router.CCapturedResultReceiver):
    """Raises from every other result."""

    def __init__(self):
        super().__init__()
        self.calls = 0

    def on_captured_result_received(self, result):
        self.calls += 1
        if self.calls % 2:
            raise RuntimeError("a receiver that raises")


class RaisingFilter(router.CCapturedResultFilter):
    def on_decoded_barcodes_received(self, result):
        raise ValueError("a filter that raises")

    def on_original_image_result_received(self, item):
        item.get_image_data().get_width()


class Acting(router.CCapturedResultReceiver):
    """Calls act(router, self) at its `at`-th result, on that worker."""

    def __init__(self, act, at):
        super().__init__()
        self.act, self.at = act, at
        self.router = None
        self.count = 0
        self.lock = threading.Lock()

    def on_captured_result_received(self, result):
        with self.lock:
            self.count += 1
            now = self.count == self.at
        if now and self.router is not None:
            self.act(self.router, self)


class Run:
    """One run: a router over a source of random quick fixtures, with a
    counting receiver, a raising receiver and filter, and the extra
    callbacks of the scenario."""

    def __init__(self, case, seed, *extra):
        rng = random.Random(seed)
        self.case = case
        self.names = [rng.choice(QUICK) for _ in range(rng.randint(4, 10))]
        self.source = ListSource(self.names)
        self.receiver = Receiver()
        self.states = StateRecorder()
        self.router = wired(self.source, self.states, RaisingFilter(), Raising(), *extra, self.receiver)
        for callback in extra:
            callback.router = self.router

    def start(self):
        self.case.assertEqual(self.router.start_capturing("", False)[0], core.EC_OK)

    def wait_stopped(self):
        self.case.wait(self.states.stopped)

    def finish(self, everything=True):
        """Stops and checks what was captured; `everything`: every image
        the source gave has its result."""
        self.router.stop_capturing(True, True)
        self.check(everything)

    def check(self, everything):
        got = self.receiver.by_id()
        given = self.source.given
        if everything:
            self.case.assertEqual(sorted(got), list(range(given)), "every image given is captured")
        else:
            self.case.assertLessEqual(set(got), set(range(given)))
        for image_id, texts in got.items():
            self.case.assertEqual(texts, texts_of(self.names[image_id])[0])
        self.case.assertEqual(self.states.states[-1], router.CS_STOPPED)
        self.case.assertEqual(self.states.states.count(router.CS_STOPPED), 1)


def stop_wait(r, acting):
    r.stop_capturing(True, True)


def stop_drop(r, acting):
    r.stop_capturing(False, True)


def pause_resume(r, acting):
    r.pause_capturing()
    r.resume_capturing()


def remove_self(r, acting):
    r.remove_result_receiver(acting)


class StressTests(CaptureCase):
    def run_exhausted(self, seed):
        run = Run(self, seed)
        run.start()
        run.wait_stopped()
        run.finish()

    def run_acting(self, seed, act, everything=True):
        acting = Acting(act, 2)
        run = Run(self, seed, acting)
        run.start()
        run.wait_stopped()
        run.finish(everything)
        acting.router = None

    def run_controlled_from_another_thread(self, seed):
        run = Run(self, seed)
        stop = threading.Event()

        def control():
            while not stop.is_set():
                run.router.pause_capturing()
                run.router.resume_capturing()
                time.sleep(0.001)

        controller = threading.Thread(target=control)
        controller.start()
        run.start()
        try:
            run.wait_stopped()
        finally:
            stop.set()
            controller.join()
        run.finish()

    def run_stopped_from_another_thread(self, seed):
        run = Run(self, seed)
        run.start()
        while not run.receiver.results and not run.states.stopped.is_set():
            time.sleep(0.0005)
        stopper = threading.Thread(target=run.router.stop_capturing, args=(True, True))
        stopper.start()
        stopper.join()
        run.check(True)
        run.finish()

    def run_deleted_while_capturing(self, seed):
        run = Run(self, seed)
        run.start()
        while not run.receiver.results and not run.states.stopped.is_set():
            time.sleep(0.0005)
        run.router = None  # deleted: stopped, and the router's threads joined
        self.assertEqual(TESTING.veltrane_live_objects(b"CaptureThread"), 0)
        run.check(False)

    def run_with_references_dropped(self, seed):
        run = Run(self, seed)
        receiver, stopped = run.receiver, run.states.stopped
        r = run.router
        run.router = run.source = run.states = None
        self.assertEqual(r.start_capturing("", False)[0], core.EC_OK)
        self.assertTrue(stopped.wait(30 if not SLOW else 120))
        r.stop_capturing(True, True)
        self.assertEqual(len(receiver.by_id()), len(run.names))

    def test_many_short_runs(self):
        scenarios = [
            ("exhausted", self.run_exhausted),
            ("stopped from a callback", lambda seed: self.run_acting(seed, stop_wait)),
            ("stopped from a callback, the rest dropped", lambda seed: self.run_acting(seed, stop_drop, False)),
            ("paused and resumed from a callback", lambda seed: self.run_acting(seed, pause_resume)),
            ("a receiver removing itself", lambda seed: self.run_acting(seed, remove_self)),
            ("paused and resumed from another thread", self.run_controlled_from_another_thread),
            ("stopped from another thread", self.run_stopped_from_another_thread),
            ("deleted while capturing", self.run_deleted_while_capturing),
            ("references dropped", self.run_with_references_dropped),
        ]
        seed = 0
        for _ in range(ROUNDS):
            for label, scenario in scenarios:
                seed += 1
                with self.subTest(scenario=label, seed=seed):
                    scenario(seed)
        self.assertEqual(TESTING.veltrane_live_objects(b"CaptureThread"), 0)


if __name__ == "__main__":
    unittest.main()
