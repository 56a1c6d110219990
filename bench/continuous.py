"""Images per second of continuous capturing, against a plain Python loop of
capture calls over the same images.

For each fixture (default qr.png and several.png, from $VELTRANE_BUILD_DIR/
fixtures) it makes --images CImageData objects of the fixture's decoded
pixels, then times:
  1. the plain loop: for each image, COrvellaRouter.capture(image,
     template) and the number of barcodes of its result, on this thread;
  2. continuous capturing with 1, 2, 4 and 8 workers (templates with
     maxParallelTasks set so): a Python image source (a subclass of
     veltrane.core.CImageSourceAdapter) hands the images out one by one from
     get_image, the router captures them on its threads, and a Python
     receiver (a subclass of CCapturedResultReceiver) reads the number of
     barcodes of each result.  Timed from start_capturing(..., True) until
     it returns, the source exhausted.
Both read the barcodes of every format with the balanced template
(ReadBarcodes_Default); the original image is not output.

Goals: with 1 worker, continuous capturing reaches at least 0.9 times the
plain loop's rate; more workers scale with the cores.  Not a test: it
prints the figures and exits 0 whatever they are.

Timing: each figure is the best of --repeat runs (after a warm-up run);
the garbage collector is off while timing.  The images of a run are made
before it is timed.

Usage: continuous.py [--images N] [--repeat N] [--workers N,N,...] [FIXTURE...]
Imports from $VELTRANE_BUILD_DIR/python (default <repo>/build).
"""

import argparse
import gc
import json
import os
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("VELTRANE_BUILD_DIR") or os.path.join(ROOT, "build")
sys.path[:0] = [os.path.join(BUILD, "python")]

try:
    from veltrane.core import CImageData, CImageSourceAdapter, EC_OK
    from veltrane.router import COrvellaRouter, CCapturedResultReceiver, CPresetTemplate
except ImportError as error:
    sys.exit(f"continuous.py: {error}\nBuild first: scripts/build")

FIXTURES = os.path.join(BUILD, "fixtures")
READ = CPresetTemplate.PT_READ_BARCODES
RATIO_GOAL = 0.9


class Images(CImageSourceAdapter):
    """Hands out a list of images, each once (the router takes them over)."""

    def __init__(self, images):
        super().__init__()
        self.images = images
        self.next = 0

    def has_next_image_to_fetch(self):
        return self.next < len(self.images)

    def get_image(self):
        if self.next >= len(self.images):
            return None
        self.next += 1
        return self.images[self.next - 1]


class Counting(CCapturedResultReceiver):
    def __init__(self):
        super().__init__()
        self.results = 0
        self.barcodes = 0
        self.lock = threading.Lock()

    def on_captured_result_received(self, result):
        decoded = result.get_decoded_barcodes_result()
        found = decoded.get_items_count() if decoded is not None else 0
        with self.lock:
            self.results += 1
            self.barcodes += found


def pixels(router, path):
    """The fixture's decoded pixels: (bytes, width, height, stride, format)."""
    result = router.capture(path, CPresetTemplate.PT_DEFAULT)
    if result.get_error_code() != EC_OK:
        raise RuntimeError(f"{path}: {result.get_error_string()}")
    image = result.get_items()[0].get_image_data()
    return (image.get_bytes(), image.get_width(), image.get_height(), image.get_stride(),
            image.get_image_pixel_format())


def plain_loop(router, images):
    """(images/s, barcodes read) of a plain loop of capture calls."""
    barcodes = 0
    t0 = time.perf_counter()
    for image in images:
        decoded = router.capture(image, READ).get_decoded_barcodes_result()
        barcodes += decoded.get_items_count() if decoded is not None else 0
    return len(images) / (time.perf_counter() - t0), barcodes


def continuous(router, template, images):
    """(images/s, barcodes read) of continuous capturing over the images."""
    receiver = Counting()
    router.set_input(Images(images))
    router.add_result_receiver(receiver)
    t0 = time.perf_counter()
    code, message = router.start_capturing(template, True)
    elapsed = time.perf_counter() - t0
    router.remove_result_receiver(receiver)
    router.set_input(None)
    if code != EC_OK:
        raise RuntimeError(message)
    if receiver.results != len(images):
        raise RuntimeError(f"{receiver.results} results for {len(images)} images")
    return len(images) / elapsed, receiver.barcodes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--images", type=int, default=200, help="images a run (default 200)")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each figure, best kept (default 3)")
    parser.add_argument("--workers", default="1,2,4,8", help="worker counts (default 1,2,4,8)")
    parser.add_argument("fixtures", nargs="*", default=["qr.png", "several.png"])
    args = parser.parse_args()
    workers = sorted({int(n) for n in args.workers.split(",")} | {1})
    count, repeat = max(1, args.images), max(1, args.repeat)

    router = COrvellaRouter()
    templates = [{"name": f"bench-{n}", "baseTemplate": READ, "maxParallelTasks": n} for n in workers]
    code, message = router.init_settings(json.dumps({"templates": templates}))
    if code != EC_OK:
        sys.exit(f"continuous.py: {message}")

    print(f"continuous capture benchmark: os.cpu_count() = {os.cpu_count()}, {count} images a run, "
          f"each figure the best of {repeat} run{'s' if repeat > 1 else ''}")
    header = "".join(f"{f'{n} worker' + ('s' if n > 1 else ''):>11}" for n in workers)
    print(f"\n{'images/s':<14}{'plain loop':>11}{header}   1 worker / loop   {max(workers)} workers / 1")
    verdicts = []
    gc_was_on = gc.isenabled()
    gc.disable()
    try:
        for name in args.fixtures:
            path = os.path.join(FIXTURES, name)
            if not os.path.exists(path):
                print(f"{name}: missing (scripts/build makes the fixtures)")
                continue
            data = pixels(router, path)

            def images():
                return [CImageData(*data) for _ in range(count)]

            plain_loop(router, images()[:10])  # warm-up
            loop, loop_found = max(plain_loop(router, images()) for _ in range(repeat))
            rates = {}
            for n in workers:
                continuous(router, f"bench-{n}", images()[:10])  # warm-up
                best, found = max(continuous(router, f"bench-{n}", images()) for _ in range(repeat))
                if found != loop_found:
                    print(f"{name}: note: {n} workers read {found} barcodes, the loop {loop_found}")
                rates[n] = best
            ratio = rates[1] / loop
            scaling = rates[max(workers)] / rates[1]
            cells = "".join(f"{rates[n]:11.1f}" for n in workers)
            print(f"{name:<14}{loop:11.1f}{cells}   {ratio:15.2f}   {scaling:13.1f}x")
            verdicts.append(f"{name}: 1 worker {ratio:.2f}x the plain loop (goal >= {RATIO_GOAL}): "
                            f"{'met' if ratio >= RATIO_GOAL else 'MISSED'}")
    finally:
        if gc_was_on:
            gc.enable()
    print()
    for line in verdicts:
        print(line)


if __name__ == "__main__":
    main()
