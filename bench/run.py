"""Call overhead of the binding against hand-written floors.

Each row times one statement of the binding and the same work done by the
floor module (_veltrane_bench_floor, bench/floor.cpp), and prints nanoseconds
per call for both and their ratio.

Timing: the statement is repeated UNROLL times inside a loop of n rounds,
n chosen so that one run takes at least --time milliseconds; the cost of the
empty loop is measured the same way and taken off. Each side is run --repeat
times, binding and floor alternating, after a warm-up; the figure is the best
(lowest) run. The garbage collector is off while timing, as timeit does.

Instructions: with --instructions the script runs itself again under
valgrind --tool=callgrind and prints, in place of nanoseconds, the machine
instructions per statement of each side (the same loops, a fixed number of
rounds after a warm-up, the empty loop's count taken off). The counts do not
swing with the machine's load, so they show a change that the timings are
too noisy to show; they do not weigh cache misses or the allocator's locks.

Usage: run.py [--repeat N] [--time MS] [--instructions [--rounds N]]
Imports from $VELTRANE_BUILD_DIR/python and $VELTRANE_BUILD_DIR/bench
(default <repo>/build).
"""

import argparse
import gc
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("VELTRANE_BUILD_DIR") or os.path.join(ROOT, "build")
sys.path[:0] = [os.path.join(BUILD, "python"), os.path.join(BUILD, "bench")]

try:
    import veltrane
    from veltrane import _VeltraneCore as core
    import _veltrane_bench_floor as floor
except ImportError as error:
    sys.exit(f"run.py: {error}\nBuild first: scripts/bench, or scripts/build and then "
             f"cmake --build {BUILD} --target _veltrane_bench_floor")

UNROLL = 20
# The highest ratio binding / floor wanted of each row, by the row's number.
GOALS = {"1": 1.0, "2": 1.0, "3": 1.3, "4": 1.3}


def verdict(name, ratio):
    """The goal part of a row's line."""
    goal = GOALS.get(name.split()[0])
    if goal is None:
        return ""
    return f"  goal {goal}x: {'met' if ratio <= goal else 'NOT met'}"

_TEMPLATE = """
def run(_n, _clock=_clock, {params}):
    _t0 = _clock()
    for _ in range(_n):
{body}
    return _clock() - _t0
"""


def make_timer(stmt, names):
    """A function run(n) that executes `stmt` n * UNROLL times and returns
    the elapsed nanoseconds. `names` become local variables of it."""
    names = dict(names)
    params = ", ".join(f"{k}={k}" for k in names) or "_unused=None"
    body = "\n".join("        " + stmt for _ in range(UNROLL))
    namespace = {"_clock": time.perf_counter_ns, **names}
    exec(_TEMPLATE.format(params=params, body=body), namespace)
    return namespace["run"]


def calibrate(run, min_ns):
    n = 1
    while True:
        elapsed = run(n)
        if elapsed >= min_ns:
            return n
        n = max(n * 2, int(n * min_ns / max(elapsed, 1) * 1.2))


def measure(sides, repeat, min_ns):
    """Best ns per statement of each timer in `sides`, less the loop's own cost."""
    empty = make_timer("pass", {})
    gc_was_on = gc.isenabled()
    gc.disable()
    try:
        counts = []
        for run in sides:
            run(max(1, calibrate(run, min_ns // 10)))  # warm-up
            counts.append(calibrate(run, min_ns))
        loop = min(empty(counts[0]) for _ in range(repeat)) / (counts[0] * UNROLL)
        best = [float("inf")] * len(sides)
        for _ in range(repeat):
            for i, run in enumerate(sides):
                best[i] = min(best[i], run(counts[i]) / (counts[i] * UNROLL))
    finally:
        if gc_was_on:
            gc.enable()
    return [b - loop for b in best]


COUNT_RUNS = 3  # runs counted of each side; the lowest count is kept


def count_instructions(sides, rounds, label):
    """Under callgrind: dumps the counts of `rounds` rounds of each timer in
    `sides`, and of the empty loop, COUNT_RUNS times each, as profiles named
    label/0/run, label/1/run ... and label/empty/run."""
    empty = make_timer("pass", {})
    gc_was_on = gc.isenabled()
    gc.disable()
    try:
        for i, run in enumerate(list(sides) + [empty]):
            run(rounds)  # warm-up: the interpreter specialises the loop's code
            for n in range(COUNT_RUNS):
                floor.zero_counts()
                run(rounds)
                floor.dump_counts(f"{label}/{'empty' if run is empty else i}/{n}")
    finally:
        if gc_was_on:
            gc.enable()


_TRIGGER = "desc: Trigger: Client Request: "


def read_counts(prefix):
    """{side: instructions} from the dump files of a callgrind run, the
    lowest of the side's runs (a run may pay for something done once, such
    as a first allocation of a new arena)."""
    counts = {}  # the lowest count of each side
    for path in glob.glob(prefix + "*"):
        label = total = None
        with open(path) as f:
            for line in f:
                if line.startswith(_TRIGGER):
                    label = line[len(_TRIGGER):].strip()
                elif line.startswith(("totals:", "summary:")):
                    total = int(line.split()[1])
        if label and total is not None:
            side = label.rsplit("/", 1)[0]
            counts[side] = min(total, counts.get(side, total))
    return counts


def run_instructions(options):
    """Runs this script under callgrind and prints instructions per statement."""
    if not shutil.which("valgrind"):
        sys.exit("run.py: --instructions needs valgrind")
    folder = tempfile.mkdtemp(prefix="veltrane-bench-")
    prefix = os.path.join(folder, "callgrind.out")
    command = ["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={prefix}",
               sys.executable, os.path.abspath(__file__), "--rounds", str(options.rounds),
               "--inside-callgrind"]
    try:
        subprocess.run(command, check=True, env=dict(os.environ, VELTRANE_BUILD_DIR=BUILD))
        counts = read_counts(prefix)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    statements = options.rounds * UNROLL
    print(f"Python {sys.version.split()[0]}, build {BUILD}")
    print(f"instructions per statement under callgrind, the lowest of {COUNT_RUNS} runs of "
          f"{options.rounds} rounds of {UNROLL} after a warm-up, the empty loop taken off")
    print(f"{'row':<62} {'binding':>10} {'floor':>9} {'ratio':>7}")
    for index, row in enumerate(rows()):
        name = row[0]
        if row[1] is None:
            print(f"{name:<62} {'skipped':>10}  ({row[2]})")
            continue
        label = f"row{index}"
        try:
            empty = counts[f"{label}/empty"]
            binding, floor_count = ((counts[f"{label}/{i}"] - empty) / statements for i in (0, 1))
        except KeyError:
            print(f"{name:<62} {'no counts':>10}")
            continue
        ratio = binding / floor_count if floor_count > 0 else float("inf")
        print(f"{name:<62} {binding:>10.0f} {floor_count:>9.0f} {ratio:>6.2f}x{verdict(name, ratio)}",
              flush=True)


# ---------------------------------------------------------------------------
# The floor's Python classes, shaped like the package's.

class FloorPointView:
    """A class carrying a binding proxy in `this`, with x over the floor getter."""

    x = property(floor.getx, doc="The x coordinate.")


class FloorPoint:
    """Like veltrane.CPoint: __init__ stores the new object in self.this."""

    def __init__(self, *args):
        self.this = floor.new_point(*args)


if getattr(floor, "HAS_IMAGE", 0):
    class FloorImage:
        """Like veltrane.core.CImageData, over the floor's capsule."""

        def __init__(self, *args):
            self.this = floor.new_image(*args)


def rows():
    """(name, binding stmt, binding names, floor stmt, floor names) or
    (name, None, note) for a row that cannot run."""
    p = veltrane.CPoint(3, 4)
    floor.prime(core.new_CPoint(0, 0))
    view = FloorPointView()
    view.this = core.new_CPoint(3, 4)
    assert core.CPoint_Getx(p) == floor.getx(p) == p.x == view.x == 3

    yield ("1 flat getter  CPoint_Getx(p)",
           "f(p)", {"f": core.CPoint_Getx, "p": p},
           "f(p)", {"f": floor.getx, "p": p})
    yield ("2 property     p.x",
           "p.x", {"p": p},
           "p.x", {"p": view})
    yield ("3 construct    CPoint(1, 2)",
           "C(1, 2)", {"C": veltrane.CPoint},
           "C(1, 2)", {"C": FloorPoint})
    yield ("3 flat pair    new_CPoint(1, 2)",
           "f(1, 2)", {"f": core.new_CPoint},
           "f(1, 2)", {"f": floor.new_point})

    data = bytes(range(256)) * 16
    assert len(data) == 4096
    fmt = getattr(getattr(veltrane, "core", None), "IPF_GRAYSCALED",
                  getattr(core, "IPF_GRAYSCALED", 2))
    args = {"d": data, "g": fmt}
    image_class = getattr(getattr(veltrane, "core", None), "CImageData", None)
    if not getattr(floor, "HAS_IMAGE", 0):
        note = "floor built without CImageData (the SDK header lacked it at configure time)"
        yield ("4 construct    CImageData(data, 64, 64, 64, IPF_GRAYSCALED)", None, note)
        yield ("4 flat pair    new_CImageData(data, 64, 64, 64, 2)", None, note)
        return
    if image_class is None:
        yield ("4 construct    CImageData(data, 64, 64, 64, IPF_GRAYSCALED)", None,
               "veltrane.core has no CImageData yet")
    else:
        yield ("4 construct    CImageData(data, 64, 64, 64, IPF_GRAYSCALED)",
               "C(d, 64, 64, 64, g)", {"C": image_class, **args},
               "C(d, 64, 64, 64, g)", {"C": FloorImage, **args})
    if not hasattr(core, "new_CImageData"):
        yield ("4 flat pair    new_CImageData(data, 64, 64, 64, 2)", None,
               "_VeltraneCore has no new_CImageData yet")
    else:
        yield ("4 flat pair    new_CImageData(data, 64, 64, 64, 2)",
               "f(d, 64, 64, 64, g)", {"f": core.new_CImageData, **args},
               "f(d, 64, 64, 64, g)", {"f": floor.new_image, **args})


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeat", type=int, default=7, help="runs per side (default 7)")
    parser.add_argument("--time", type=float, default=40.0,
                        help="milliseconds per run at least (default 40)")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions under callgrind in place of timing")
    parser.add_argument("--rounds", type=int, default=200,
                        help="rounds of the loop with --instructions (default 200)")
    parser.add_argument("--inside-callgrind", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.inside_callgrind:
        if not floor.on_valgrind():
            sys.exit("run.py: --inside-callgrind outside valgrind")
        for index, row in enumerate(rows()):
            if row[1] is not None:
                _, stmt, names, floor_stmt, floor_names = row
                count_instructions([make_timer(stmt, names), make_timer(floor_stmt, floor_names)],
                                   options.rounds, f"row{index}")
        return
    if options.instructions:
        run_instructions(options)
        return
    min_ns = int(options.time * 1e6)

    print(f"Python {sys.version.split()[0]}, build {BUILD}")
    print(f"best of {options.repeat} runs of >= {options.time:g} ms each, "
          f"loop overhead taken off, gc off")
    print(f"{'row':<62} {'binding ns':>10} {'floor ns':>9} {'ratio':>7}")
    started = time.perf_counter()
    for row in rows():
        name = row[0]
        if row[1] is None:
            print(f"{name:<62} {'skipped':>10}  ({row[2]})")
            continue
        _, stmt, names, floor_stmt, floor_names = row
        binding_ns, floor_ns = measure(
            [make_timer(stmt, names), make_timer(floor_stmt, floor_names)],
            options.repeat, min_ns)
        ratio = binding_ns / floor_ns if floor_ns > 0 else float("inf")
        print(f"{name:<62} {binding_ns:>10.1f} {floor_ns:>9.1f} {ratio:>6.2f}x{verdict(name, ratio)}",
              flush=True)
    print(f"({time.perf_counter() - started:.1f} s)")


if __name__ == "__main__":
    main()
