#!/usr/bin/env python3
"""Start to "Дерево построено" of several builds side by side, against cat of the same file.

Writes one data file with the first build's depositors-sample, then runs, round after round,
`cat BASE3.DAT` and each build's depositors with the input "n" (no first listing; the input
ends at the next question, so the run ends right after the tree is built), in an order that
rotates every round, so that the machine's load falls on all of them alike. Prints the medians
and minimums (the best of the rounds), each build's against cat's and against the first
build's, and each one's peak memory (/usr/bin/time -v). Pin it to one core with taskset: the
runs it starts stay there.

Usage: bench/to_tree.py --build build/bench [--build other/build] [--rounds 31]
                        [--records 1000000] [--lawyers 1000] [--spread even|skewed]
e.g.   taskset -c 2 bench/to_tree.py --build /path/to/before --build build/release --rounds 5
"""

import argparse
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from whole_run import peak_memory_kib, run_once  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", action="append", type=Path, required=True)
    parser.add_argument("--rounds", default=31, type=int)
    parser.add_argument("--records", default=1_000_000, type=int)
    parser.add_argument("--lawyers", default=1000, type=int)
    parser.add_argument("--spread", default="even", choices=["even", "skewed"])
    args = parser.parse_args()
    builds = [build.resolve() for build in args.build]
    with tempfile.TemporaryDirectory(prefix="depositors-to-tree-") as work:
        subprocess.run([str(builds[0] / "depositors-sample"), "--records", str(args.records),
                        "--lawyers", str(args.lawyers), "--spread", args.spread, "--output",
                        str(Path(work) / "BASE3.DAT")], check=True)
        commands = [("cat", ["cat", "BASE3.DAT"], None)]
        commands += [(str(build), [str(build / "depositors")], b"n") for build in builds]
        times = {name: [] for name, _, _ in commands}
        for name, command, stdin in commands:  # one untimed round warms the cache up
            run_once(command, stdin, work)
        for turn in range(args.rounds):
            shift = turn % len(commands)
            for name, command, stdin in commands[shift:] + commands[:shift]:
                times[name].append(run_once(command, stdin, work))
        peaks = {name: peak_memory_kib(command, stdin, work) for name, command, stdin in commands}
    floor = statistics.median(times["cat"])
    best_floor = min(times["cat"])
    first_best = min(times[str(builds[0])])
    print(f"{args.records:,} records, {args.lawyers:,} lawyers ({args.spread}), "
          f"{args.rounds} rounds; ms")
    for name, values in times.items():
        median = statistics.median(values)
        print(f"{name:>40}: median {median:8.1f}, min {min(values):8.1f}, "
              f"{median / floor:5.1f} x cat (min {min(values) / best_floor:5.1f}), "
              f"min {min(values) / first_best:5.2f} x first build, peak {peaks[name]:,} KiB")


if __name__ == "__main__":
    main()
