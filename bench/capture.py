"""Captures per second through the binding, against zxing-cpp alone.

For each fixture (default several.png and qr.png, from $VELTRANE_BUILD_DIR/
fixtures) it times, in captures per second:
  1. _VeltraneOrvellaRouter.COrvellaRouter_Capture(router, image, template)
     with a veltrane.core.CImageData holding the fixture's decoded pixels
     (taken from the original-image item of a first capture), with the
     template PT_READ_BARCODES and with the default "";
  2. the same from the encoded file bytes (adds decoding the PNG);
  3. the floor: bench/zxing_floor (built in $VELTRANE_BUILD_DIR/bench), the
     same zxing-cpp reads the stand-in's engine makes, called directly;
  4. the presets (speed-first, PT_READ_BARCODES, the default, read-rate-
     first) from the CImageData, against the floor's plain read (the
     whole image read as zxing reads it, without the stand-in's own
     searches), with the symbols each reads, and one zxing call with its
     defaults where zxing does not abort in it;
  5. 1, 2, 4 and 8 Python threads capturing from the CImageData at once
     (PT_READ_BARCODES), on one shared router and on a router per thread,
     the same number of processes capturing on one thread each (this script
     run again with --process, each with its own router and image), and the
     floor's C++ threads, with the speed-up over 1 thread; beside them the
     interpreter's own limit: threads calling hashlib.sha256 on a buffer
     sized so that one call, which releases the interpreter lock as a
     capture does, lasts as long as one capture.

Goals: from a CImageData, the binding and the stand-in take at most 5 %
more time per capture than zxing alone (1 thread); 8 threads give at least
6x the 1-thread rate, and at least 0.95 times the rate of 8 processes;
the speed-first preset at most the plain read's time, PT_READ_BARCODES
and the default at most 1.05 times it, each reading at least what the
plain read reads.
Not a test: it prints the figures and exits 0 whatever they are.

Timing: each figure is the best of --repeat runs of --time ms each (after a
warm-up capture); in a thread figure all threads start together and the
total is counted over the run. The garbage collector is off while timing.

Usage: capture.py [--time MS] [--repeat N] [--threads N,N,...] [FIXTURE...]
       capture.py --process FIXTURE --time MS   (one process of a process row)
Imports from $VELTRANE_BUILD_DIR/python (default <repo>/build).
"""

import argparse
import gc
import hashlib
import json
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("VELTRANE_BUILD_DIR") or os.path.join(ROOT, "build")
sys.path[:0] = [os.path.join(BUILD, "python")]

try:
    from veltrane import _VeltraneOrvellaRouter as _router
    from veltrane.core import CImageData
    from veltrane.router import COrvellaRouter, CPresetTemplate
except ImportError as error:
    sys.exit(f"capture.py: {error}\nBuild first: scripts/bench --capture, or scripts/build")

FIXTURES = os.path.join(BUILD, "fixtures")
FLOOR = os.path.join(BUILD, "bench", "zxing_floor")
CAPTURE = _router.COrvellaRouter_Capture
READ = CPresetTemplate.PT_READ_BARCODES
# The presets timed against the floor's plain read, each with the highest
# ratio of its time to the plain read's wanted (None: no goal, the figure
# is shown).
PRESETS = ((CPresetTemplate.PT_READ_BARCODES_SPEED_FIRST, 1.0), (READ, 1.05), ("", 1.05),
           (CPresetTemplate.PT_READ_BARCODES_READ_RATE_FIRST, None))
CRIT_BARCODE = 2  # item type of a barcode item
PEER = "hashlib, as long a call"

OVERHEAD_GOAL = 0.05  # binding + stand-in at most 5 % more time than zxing
SCALING_GOAL = 6.0    # 8 threads at least 6x one thread
PROCESS_GOAL = 0.95   # 8 threads at least 0.95x the rate of 8 processes


def rate(call, ms):
    """Captures per second of call() repeated for about ms milliseconds."""
    call()
    end_ns = ms * 1_000_000
    n = 0
    clock = time.perf_counter_ns
    t0 = clock()
    while True:
        call()
        n += 1
        elapsed = clock() - t0
        if elapsed >= end_ns:
            return n * 1e9 / elapsed


def best_rate(call, ms, repeat):
    return max(rate(call, ms) for _ in range(repeat))


def peer_call(seconds):
    """A standard-library call that releases the interpreter lock for about
    `seconds`: sha256 of a buffer sized to take that long."""
    probe = bytes(1 << 20)
    took = min(timed(lambda: hashlib.sha256(probe).digest()) for _ in range(5))
    data = bytes(max(4096, int(len(probe) * seconds / took)))
    return lambda: hashlib.sha256(data).digest()


def timed(call):
    t0 = time.perf_counter()
    call()
    return time.perf_counter() - t0


def threaded_rate(threads, make_call, ms):
    """Total captures per second of `threads` Python threads capturing at
    once for about ms milliseconds; make_call(i) gives thread i its call."""
    calls = [make_call(i) for i in range(threads)]
    counts = [0] * threads
    barrier = threading.Barrier(threads + 1)
    clock = time.perf_counter
    stop = [0.0]

    def work(i):
        call = calls[i]
        call()  # warm-up
        barrier.wait()
        barrier.wait()  # the main thread has set the stop time
        deadline = stop[0]
        n = 0
        while True:
            call()
            n += 1
            if clock() >= deadline:
                break
        counts[i] = n

    pool = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
    for t in pool:
        t.start()
    barrier.wait()
    t0 = clock()
    stop[0] = t0 + ms / 1000
    barrier.wait()
    for t in pool:
        t.join()
    return sum(counts) / (clock() - t0)


def process_main(path, ms):
    """One process of a process row: sets up its router and image, says
    "ready", waits for a line on standard input, then captures for about ms
    milliseconds and prints the count and the seconds it took."""
    with open(path, "rb") as f:
        data = f.read()
    router = COrvellaRouter()
    image, _ = fixture_image(router, data)
    CAPTURE(router, image, READ)  # warm-up
    gc.disable()
    print("ready", flush=True)
    sys.stdin.readline()
    clock = time.perf_counter
    t0 = clock()
    deadline = t0 + ms / 1000
    n = 0
    while True:
        CAPTURE(router, image, READ)
        n += 1
        if clock() >= deadline:
            break
    print(n, clock() - t0, flush=True)


def process_rate(processes, path, ms):
    """Total captures per second of `processes` processes capturing at once
    for about ms milliseconds, one thread and one router each."""
    command = [sys.executable, os.path.abspath(__file__), "--process", path, "--time", str(ms)]
    env = dict(os.environ, VELTRANE_BUILD_DIR=BUILD)
    pool = [subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, env=env)
            for _ in range(processes)]
    try:
        for p in pool:
            if p.stdout.readline().strip() != "ready":
                raise RuntimeError("a capture process did not start")
        for p in pool:  # all set up: start them together
            p.stdin.write("go\n")
            p.stdin.flush()
        total = 0.0
        for p in pool:
            count, seconds = p.stdout.readline().split()
            total += int(count) / float(seconds)
        return total
    finally:
        for p in pool:
            p.stdin.close()
            p.wait()


def run_floor(files, ms, repeat, thread_counts):
    """{file name: floor record} from zxing_floor --json, or a reason."""
    if not os.access(FLOOR, os.X_OK):
        return None, (f"{FLOOR} not built (cmake --build {BUILD} --target zxing_floor)")
    command = [FLOOR, "--json", "--time", str(ms), "--repeat", str(repeat),
               "--threads", ",".join(map(str, thread_counts))] + files
    try:
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        return None, f"zxing_floor failed: {error}"
    records = {}
    for line in out.splitlines():
        if line.strip():
            record = json.loads(line)
            records[record["file"]] = record
    return records, None


def barcodes_of(result):
    """The number of barcode items of a capture's result."""
    return sum(1 for item in result.get_items() if item.get_type() == CRIT_BARCODE)


def fixture_image(router, data):
    """A CImageData of the decoded pixels, from a first capture's
    original-image item, and the number of barcodes that capture found."""
    result = CAPTURE(router, data, "")
    if result.get_error_code() != 0:
        raise RuntimeError(f"first capture failed: {result.get_error_string()}")
    items = result.get_items()
    original = items[0].get_image_data()
    image = CImageData(bytes(original.get_bytes()), original.get_width(), original.get_height(),
                       original.get_stride(), original.get_image_pixel_format())
    barcodes = sum(1 for item in items if item.get_type() == CRIT_BARCODE)
    return image, barcodes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--time", type=int, default=300, help="ms per run (default 300)")
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs of each figure, best kept (default 3)")
    parser.add_argument("--threads", default="1,2,4,8", help="thread counts (default 1,2,4,8)")
    parser.add_argument("--process", metavar="FIXTURE", help=argparse.SUPPRESS)
    parser.add_argument("fixtures", nargs="*", default=["several.png", "qr.png"])
    args = parser.parse_args()
    if args.process:
        process_main(args.process, max(1, args.time))
        return
    thread_counts = sorted({int(n) for n in args.threads.split(",")} | {1})
    ms, repeat = max(1, args.time), max(1, args.repeat)

    cpus = os.cpu_count()
    print(f"capture benchmark: os.cpu_count() = {cpus}, {ms} ms a run, "
          f"each figure the best of {repeat} run{'s' if repeat > 1 else ''}")
    files = [os.path.join(FIXTURES, name) for name in args.fixtures]
    missing = [f for f in files if not os.path.exists(f)]
    if missing:
        print(f"missing fixtures: {', '.join(missing)} (scripts/build makes them)")
        return

    floors, floor_reason = run_floor(files, ms, repeat, thread_counts)
    if floor_reason:
        print(f"zxing floor skipped: {floor_reason}")
        floors = {}

    gc_was_on = gc.isenabled()
    gc.disable()
    try:
        single = {}   # name -> {(source, template): rate}
        threaded = {}  # name -> {mode: {threads: rate}}
        found = {}
        presets = {}  # name -> {template: (rate, barcodes read)}
        for name, path in zip(args.fixtures, files):
            with open(path, "rb") as f:
                data = f.read()
            router = COrvellaRouter()
            image, found[name] = fixture_image(router, data)
            rows = {}
            for source, src in (("image", image), ("bytes", data)):
                for template in (READ, ""):
                    rows[(source, template)] = best_rate(
                        lambda: CAPTURE(router, src, template), ms, repeat)
            single[name] = rows
            presets[name] = {template: (best_rate(lambda: CAPTURE(router, image, template), ms, repeat),
                                        barcodes_of(CAPTURE(router, image, template)))
                             for template, _ in PRESETS}
            modes = {"shared router": {}, "router per thread": {}, "processes": {}, PEER: {}}
            peer = peer_call(1 / single[name][("image", READ)])
            routers = [router] + [COrvellaRouter() for _ in range(max(thread_counts) - 1)]
            for n in thread_counts:
                shared, own, processes, hashing = [], [], [], []
                for _ in range(repeat):  # the modes alternate
                    shared.append(threaded_rate(
                        n, lambda i: (lambda: CAPTURE(router, image, READ)), ms))
                    own.append(threaded_rate(
                        n, lambda i: (lambda r=routers[i]: CAPTURE(r, image, READ)), ms))
                    processes.append(process_rate(n, path, ms))
                    hashing.append(threaded_rate(n, lambda i: peer, ms))
                modes[PEER][n] = max(hashing)
                modes["shared router"][n] = max(shared)
                modes["router per thread"][n] = max(own)
                modes["processes"][n] = max(processes)
            threaded[name] = modes
    finally:
        if gc_was_on:
            gc.enable()

    # --- 1 thread --------------------------------------------------------
    print()
    print(f"{'1 thread':<13} {'from':<5} {'template':<22} {'captures/s':>10} {'ms/capture':>11}"
          f"  {'time vs floor':>13}")
    verdicts = []
    for name in args.fixtures:
        floor = floors.get(name)
        floor_rate = floor["rates"]["1"] if floor else None
        for (source, template), r in single[name].items():
            vs = f"{(floor_rate / r - 1) * 100:+11.0f} %" if floor_rate else ""
            print(f"{name:<13} {source:<5} {template or chr(34) * 2:<22} {r:10.1f} {1000 / r:11.2f}"
                  f"  {vs}")
        if floor:
            calls, symbols = floor["calls"], len(floor["found"])
            what = f"zxing: {calls} calls, {symbols} read"
            print(f"{name:<13} {'floor':<5} {what:<22} {floor_rate:10.1f} {1000 / floor_rate:11.2f}")
            if symbols != found[name]:
                print(f"{'':13} note: the floor read {symbols} symbols, the capture "
                      f"{found[name]}: not the same work")
            overhead = floor_rate / single[name][("image", READ)] - 1
            verdicts.append(
                f"{name}: from a CImageData (PT_READ_BARCODES) {overhead * 100:+.0f} % time vs "
                f"zxing alone (goal <= +{OVERHEAD_GOAL * 100:.0f} %): "
                f"{'met' if overhead <= OVERHEAD_GOAL else 'MISSED'}")

    # --- presets against the plain read -------------------------------------
    print()
    print(f"{'presets':<13} {'template':<28} {'captures/s':>10} {'ms/capture':>11} {'read':>5}"
          f"  {'time / plain':>12}")
    for name in args.fixtures:
        plain = floors.get(name, {}).get("plain")
        for template, goal in PRESETS:
            r, read = presets[name][template]
            ratio = plain["rate"] / r if plain else None
            print(f"{name:<13} {template or chr(34) * 2:<28} {r:10.1f} {1000 / r:11.2f} {read:5d}"
                  f"  {f'{ratio:11.2f}x' if ratio else ''}")
            if ratio and goal:
                verdicts.append(
                    f"{name}: {template or chr(34) * 2} {ratio:.2f}x the plain read's time "
                    f"(goal <= {goal:.2f}x), {read} read: "
                    f"{'met' if ratio <= goal and read >= plain['found'] else 'MISSED'}")
        if plain:
            what = f"plain zxing: {plain['calls']} calls"
            print(f"{name:<13} {what:<28} {plain['rate']:10.1f} {1000 / plain['rate']:11.2f}"
                  f" {plain['found']:5d}")
            one = floors[name].get("one_call", 0)
            what = "zxing, one call, defaults"
            if one > 0:
                print(f"{name:<13} {what:<28} {one:10.1f} {1000 / one:11.2f} {'':5}"
                      f"  {plain['rate'] / one:11.2f}x")
                speed = presets[name][PRESETS[0][0]][0]
                verdicts.append(f"{name}: {PRESETS[0][0]} {one / speed:.2f}x the time of one zxing call "
                                f"with its defaults")
            elif one < 0:
                print(f"{name:<13} {what:<28} {'zxing aborts':>22}")

    # --- threads -----------------------------------------------------------
    print()
    header = "".join(f"{n:>9}" for n in thread_counts)
    top = max(thread_counts)
    print(f"{'threads':<13} {'total captures/s, at once':<28}{header}  speed-up at {top}")
    for name in args.fixtures:
        rows = dict(threaded[name])
        floor = floors.get(name)
        if floor:
            rows["zxing floor (C++)"] = {n: floor["rates"].get(str(n)) for n in thread_counts}
        for mode, rates in rows.items():
            cells = "".join(f"{rates[n]:9.1f}" if rates.get(n) else f"{'-':>9}"
                            for n in thread_counts)
            speedup = rates[top] / rates[1] if rates.get(top) and rates.get(1) else None
            tail = f"{speedup:8.1f}x" if speedup else ""
            print(f"{name:<13} {mode:<28}{cells}  {tail}")
            if top >= 8 and mode in ("shared router", "router per thread") and speedup:
                verdicts.append(
                    f"{name}: {top} threads, {mode}: {speedup:.1f}x 1 thread (goal >= "
                    f"{SCALING_GOAL:.0f}x): {'met' if speedup >= SCALING_GOAL else 'MISSED'}"
                    + (f" (only {cpus} cores)" if cpus and cpus < top else ""))
                against = rows["processes"].get(top)
                peer = rows[PEER]
                limit = peer[top] / peer[1] if peer.get(top) and peer.get(1) else None
                if against:
                    share = rates[top] / against
                    verdicts.append(
                        f"{name}: {top} threads, {mode}: {share:.2f}x {top} processes (goal >= "
                        f"{PROCESS_GOAL}x): {'met' if share >= PROCESS_GOAL else 'MISSED'}"
                        + (f"; the interpreter's own limit for calls this long: {limit:.1f}x 1 thread"
                           if limit else ""))

    print()
    for line in verdicts:
        print(line)


if __name__ == "__main__":
    main()
