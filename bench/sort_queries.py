#!/usr/bin/env python3
"""Whole runs of the queries whose cost is the name sort, for several builds and the Python peer.

For each query it writes a data file with the first build's depositors-sample, asks for the
busiest lawyer with the minimum sum that selects about the rows wanted, and times whole scripted
runs (no first listing, no lawyer listing, the lawyer, the minimum, no further query) of every
build and of the peer (bench/peer_query.py), round after round, in an order that rotates every
round, so that the machine's load falls on all of them alike. Each build's run is also timed
from "Дерево построено" to its end: the query alone. Before anything is timed, every build's
output is checked against the first's, byte for byte, and the peer's table against it. It
prints the best and the median of the rounds, each against the first build's and the peer's,
and each one's peak memory (/usr/bin/time -v). Pin it to one core with taskset: the runs it
starts stay there.

The queries (--queries, comma-separated):
  big       1,000,000 records, 100 lawyers, skewed: all 102,446 records of the busiest
  60k       60,000 records, 2 lawyers, skewed: about 40,205 of the busier one's 57,341
  nearly    the same million records, but the busiest lawyer's in name order except for 1 % of
            them, each moved up to 16 places earlier or later: about 10,000, 40,000 and all
            102,446 rows
  short     the million records: about 100 and 1,000 rows of the busiest lawyer

Usage: bench/sort_queries.py --build build/release [--build other/build] [--label name]...
                             [--rounds 5] [--queries big,60k,nearly,short] [--no-peer]
e.g.   taskset -c 13 bench/sort_queries.py --build ../base/build/release --build build/release
"""

import argparse
import random
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from sort_curve import busiest_lawyer, minimum_for, passes_of  # noqa: E402
from whole_run import (PEER, RECORD_SIZE, SYSTEM_PYTHON, TREE_BUILT, key_bytes,  # noqa: E402
                       our_table, peak_memory_kib, run_marked, run_once)

# (query, records, lawyers, rows wanted of the busiest lawyer, nearly in name order)
QUERIES = {
    "big": [("big", 1_000_000, 100, None, False)],
    "60k": [("60k", 60_000, 2, 40_205, False)],
    "nearly": [(f"nearly {rows or 'all'}", 1_000_000, 100, rows, True)
               for rows in (10_000, 40_000, None)],
    "short": [(f"short {rows}", 1_000_000, 100, rows, False) for rows in (100, 1_000)],
}


def nearly_in_name_order(data: bytes, lawyer_key: bytes) -> bytes:
    """The file with the lawyer's records put back into their own slots in name order (equal
    names in file order), then 1 % of them each moved up to 16 places earlier or later."""
    slots = [start for start in range(0, len(data) - RECORD_SIZE + 1, RECORD_SIZE)
             if key_bytes(data[start + 42:start + 63]) == lawyer_key]
    records = sorted((data[start:start + RECORD_SIZE] for start in slots),
                     key=lambda record: key_bytes(record[:32]))
    chance = random.Random(5)
    for _ in range(len(records) // 100):
        source, places = chance.randrange(len(records)), chance.randint(1, 16)
        target = (max(0, source - places) if chance.random() < 0.5
                  else min(len(records) - 1, source + places))
        records.insert(target, records.pop(source))
    out = bytearray(data)
    for start, record in zip(slots, records):
        out[start:start + RECORD_SIZE] = record
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", action="append", type=Path, required=True)
    parser.add_argument("--label", action="append",
                        help="a build's name in the table, one for each --build in order")
    parser.add_argument("--rounds", default=5, type=int)
    parser.add_argument("--queries", default="big,60k,nearly,short")
    parser.add_argument("--no-peer", action="store_true", help="time the builds only")
    parser.add_argument("--peer-python",
                        default=SYSTEM_PYTHON if Path(SYSTEM_PYTHON).exists() else sys.executable)
    args = parser.parse_args()
    builds = [build.resolve() for build in args.build]
    labels = (args.label or []) + [str(build) for build in builds[len(args.label or []):]]
    lines = ["| query | rows | passes | contender | best ms | median ms | query best ms "
             "| best / first build | best / peer | peak KiB |", "|---|---:|---:|---|" + "---:|" * 6]
    with tempfile.TemporaryDirectory(prefix="depositors-sort-queries-") as work:
        folder = Path(work)
        data_file = folder / "BASE3.DAT"
        for name, records, lawyers, wanted, nearly in (
                query for group in args.queries.split(",") for query in QUERIES[group]):
            subprocess.run([str(builds[0] / "depositors-sample"), "--records", str(records),
                            "--lawyers", str(lawyers), "--spread", "skewed", "--force",
                            "--output", str(data_file)], check=True, stdout=subprocess.DEVNULL)
            lawyer, rows = busiest_lawyer(data_file.read_bytes())
            if nearly:
                data_file.write_bytes(
                    nearly_in_name_order(data_file.read_bytes(), lawyer.encode("cp1251")))
                lawyer, rows = busiest_lawyer(data_file.read_bytes())
            minimum = minimum_for(rows, wanted) if wanted else 0
            keys = [key for key, total in rows if total >= minimum]
            dialogue = f"nn{lawyer}\n{minimum}\nn".encode()
            peer_input = f"{lawyer}\n{minimum}\n".encode()
            peer = [args.peer_python, str(PEER)]

            expected = subprocess.run([str(builds[0] / "depositors")], input=dialogue,
                                      cwd=folder, capture_output=True, check=True).stdout
            for build in builds[1:]:
                output = subprocess.run([str(build / "depositors")], input=dialogue, cwd=folder,
                                        capture_output=True, check=True).stdout
                if output != expected:
                    sys.exit(f"sort_queries.py: {build} answers the {name} query differently")
            if not args.no_peer:
                table = subprocess.run(peer, input=peer_input, cwd=folder, capture_output=True,
                                       check=True).stdout.decode()
                if table != our_table(expected.decode()):
                    sys.exit(f"sort_queries.py: the peer answers the {name} query differently")

            contenders = [(label, build) for label, build in zip(labels, builds)]
            if not args.no_peer:
                contenders.append(("peer", None))
            whole = {label: [] for label, _ in contenders}
            query = {label: [] for label, _ in contenders}
            for round_number in range(args.rounds):
                shift = round_number % len(contenders)
                for label, build in contenders[shift:] + contenders[:shift]:
                    if build is None:
                        whole[label].append(run_once(peer, peer_input, folder))
                    else:
                        to_tree, ended = run_marked([str(build / "depositors")], dialogue, folder,
                                                    TREE_BUILT)
                        whole[label].append(ended)
                        query[label].append(ended - to_tree)
            peaks = {label: peak_memory_kib(peer if build is None else [str(build / "depositors")],
                                            peer_input if build is None else dialogue, folder)
                     for label, build in contenders}
            first, passes = min(whole[labels[0]]), passes_of(keys)
            peer_best = None if args.no_peer else min(whole["peer"])
            for label, _ in contenders:
                best = min(whole[label])
                lines.append(
                    f"| {name} | {len(keys):,} | {passes:,} | {label} | {best:,.1f} "
                    f"| {statistics.median(whole[label]):,.1f} "
                    f"| {min(query[label]) if query[label] else float('nan'):,.1f} "
                    f"| {best / first:.3f} | "
                    f"{'' if peer_best is None else f'{best / peer_best:.3f}'} "
                    f"| {peaks[label]:,} |")
            print("\n".join(lines[-len(contenders):]), flush=True)
    print()
    print("\n".join(lines))


if __name__ == "__main__":
    main()
