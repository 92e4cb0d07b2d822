"""Compares the per-call cost of two builds of the module in one process, on
the cheapest calls, where the fixed cost of entering the module shows most:
`len` of an array, a `Sign` product and a `RealVec` item read, each on the
main thread and on a worker thread.

    python bench/bench_entry_cost.py OLD_DIR NEW_DIR [ROUNDS]

Each directory holds a built `_tolvane*.so`. Both are loaded side by side
(each under its own module object, neither in sys.modules); the rounds
alternate between them so that the machine's drift falls on both alike, and
each figure is the best round, in nanoseconds per call.
"""
import glob
import importlib.machinery
import importlib.util
import sys
import threading
import timeit

import numpy as np


def load(directory):
    path = glob.glob(f"{directory}/_tolvane*.so")[0]
    loader = importlib.machinery.ExtensionFileLoader("_tolvane", path)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("_tolvane", loader))
    loader.exec_module(module)
    return module


def cases(tv):
    arr = tv.QubitPauliArray(tv.Qubits.from_count(8))
    arr.resize(4)
    minus, plus = tv.Sign(True), tv.Sign(False)
    vec = tv.RealVec.from_array(np.arange(4.0))
    return {
        "len(array)": lambda: len(arr),
        "Sign product": lambda: minus * plus,
        "RealVec item": lambda: vec[2],
    }


def best_ns(call, number):
    return min(timeit.repeat(call, number=number, repeat=3)) / number * 1e9


def on_worker(f):
    out = []
    t = threading.Thread(target=lambda: out.append(f()))
    t.start()
    t.join()
    return out[0]


def main():
    old, new = load(sys.argv[1]), load(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    number = 200_000
    builds = {"old": cases(old), "new": cases(new)}
    best = {}
    for _ in range(rounds):
        for where in ("main", "worker"):
            for build, calls in builds.items():
                for name, call in calls.items():
                    run = lambda: best_ns(call, number)
                    ns = run() if where == "main" else on_worker(run)
                    key = (name, where, build)
                    best[key] = min(best.get(key, ns), ns)
    print(f"{'call':<14} {'thread':<7} {'old ns':>7} {'new ns':>7} {'diff':>6}")
    for name in builds["old"]:
        for where in ("main", "worker"):
            o, n = best[(name, where, "old")], best[(name, where, "new")]
            print(f"{name:<14} {where:<7} {o:7.1f} {n:7.1f} {n - o:+6.1f}")


if __name__ == "__main__":
    main()
