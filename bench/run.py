"""Call overhead of the binding against hand-written floors.

Each row times one statement of the binding and the same work done by the
floor module (_veltrane_bench_floor, bench/floor.cpp), and prints nanoseconds
per call for both and their ratio.

Timing: the statement is repeated UNROLL times inside a loop of n rounds,
n chosen so that one run takes at least --time milliseconds; the cost of the
empty loop is measured the same way and taken off. Each side is run --repeat
times, binding and floor alternating, after a warm-up; the figure is the best
(lowest) run. The garbage collector is off while timing, as timeit does.

Usage: run.py [--repeat N] [--time MS]
Imports from $VELTRANE_BUILD_DIR/python and $VELTRANE_BUILD_DIR/bench
(default <repo>/build).
"""

import argparse
import gc
import os
import sys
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
GETTER_GOAL = 1.2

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
    options = parser.parse_args()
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
        line = f"{name:<62} {binding_ns:>10.1f} {floor_ns:>9.1f} {ratio:>6.2f}x"
        if name.startswith("1 "):
            line += f"  goal {GETTER_GOAL}x: {'met' if ratio <= GETTER_GOAL else 'NOT met'}"
        print(line, flush=True)
    print(f"({time.perf_counter() - started:.1f} s)")


if __name__ == "__main__":
    main()
