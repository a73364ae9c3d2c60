#!/usr/bin/env python3
"""The name sort's cost per comparison in whole runs, against the number of rows selected.

On one data file (by default 1,000,000 records of 100 lawyers, skewed, so that the busiest
lawyer holds about 100,000) it asks for the busiest lawyer with minimum sums chosen to select
about each of the --rows asked for, and times each query within its run, from
"Дерево построено" to the end, as medians. A query that selects nothing, on the same lawyer,
is timed the same way and taken off: what is left is the sort and the table of the rows. The
comparisons are counted as the sort makes them: its passes times rows - 1, with the passes
worked out from the rows themselves (a bubble sort that stops after a pass without a swap
makes one pass more than the most names greater than a name that come before it, and at most
as many as there are rows). Each --build is measured in turns, so that the machine's load falls
on all of them alike, and each build's answer is checked against the first's before anything is
timed. Results go to sort_curve.md, sort_curve.json and the plot sort_curve.png in --out.

Usage: bench/sort_curve.py [--build build/bench [--build other/build]] [--runs 5]
                           [--rows 100,1000,3000,10000,20000,40000] [--slow-limit 60]
                           [--records 1000000] [--lawyers 100] [--out build/sort-curve]
"""

import argparse
import json
import shutil
import statistics
import subprocess
import sys
import tempfile
from collections import defaultdict
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from whole_run import RECORD_SIZE, TREE_BUILT, key_bytes, run_marked  # noqa: E402


def busiest_lawyer(data: bytes):
    """The lawyer with the most records, as typed, and those records' (name key, sum) in
    file order."""
    rows_of = defaultdict(list)
    for start in range(0, len(data) - RECORD_SIZE + 1, RECORD_SIZE):
        rows_of[key_bytes(data[start + 42:start + 63])].append(
            (key_bytes(data[start:start + 32]),
             int.from_bytes(data[start + 32:start + 34], "little")))
    # Of several as busy, the one that comes first in the file.
    lawyer, rows = max(rows_of.items(), key=lambda item: len(item[1]))
    return lawyer.decode("cp1251"), rows


def passes_of(keys):
    """The passes of the bubble sort on `keys`: one more than the greatest number of greater
    keys before any key (each pass takes one of them past it), at most len(keys)."""
    ranks = {key: rank for rank, key in enumerate(sorted(set(keys)), start=1)}
    tree = [0] * (len(ranks) + 1)  # counts of the ranks seen so far, as a Fenwick tree
    seen, most = 0, 0
    for key in keys:
        rank, not_greater = ranks[key], 0
        index = rank
        while index > 0:
            not_greater += tree[index]
            index -= index & -index
        most = max(most, seen - not_greater)
        index = rank
        while index < len(tree):
            tree[index] += 1
            index += index & -index
        seen += 1
    return min(len(keys), most + 1) if keys else 0


def minimum_for(rows, wanted: int):
    """The minimum sum that selects the `wanted` largest sums of `rows`, or as near as equal
    sums allow."""
    sums = sorted((total for _, total in rows), reverse=True)
    return sums[min(wanted, len(sums)) - 1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", action="append", type=Path,
                        help="build tree holding depositors (and, for the first, "
                             "depositors-sample); give it again to compare builds")
    parser.add_argument("--label", action="append",
                        help="a build's name in the table and the plot, one for each --build in "
                             "order (default: the build's folder)")
    parser.add_argument("--runs", default=5, type=int, help="timed runs of each query")
    parser.add_argument("--rows", default="100,1000,3000,10000,20000,40000")
    parser.add_argument("--slow-limit", default=60.0, type=float,
                        help="seconds a single run may take; a build's larger queries are "
                             "left out once one takes longer")
    parser.add_argument("--records", default=1_000_000, type=int)
    parser.add_argument("--lawyers", default=100, type=int)
    parser.add_argument("--out", default="build/sort-curve", type=Path)
    args = parser.parse_args()
    builds = [build.resolve() for build in (args.build or [Path("build/bench")])]
    for build in builds:
        if not (build / "depositors").exists():
            sys.exit(f"sort_curve.py: no {build / 'depositors'}; build it first")
    labels = args.label or []
    labels += [f"{build.parent.name}/{build.name}" for build in builds[len(labels):]]
    label_of = dict(zip(builds, labels))
    args.out.mkdir(parents=True, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="depositors-sort-curve-") as work:
        folder = Path(work)
        data_file = folder / "BASE3.DAT"
        subprocess.run([str(builds[0] / "depositors-sample"), "--records", str(args.records),
                        "--lawyers", str(args.lawyers), "--spread", "skewed", "--output",
                        str(data_file)], check=True)
        lawyer, rows = busiest_lawyer(data_file.read_bytes())
        print(f"busiest lawyer: {len(rows):,} of {args.records:,} records", flush=True)

        def dialogue(minimum):
            return f"nn{lawyer}\n{minimum}\nn".encode()

        def query_ms(build, minimum):
            to_tree, whole = run_marked([str(build / "depositors")], dialogue(minimum), folder,
                                        TREE_BUILT)
            return whole - to_tree

        queries = []
        for wanted in (int(n) for n in args.rows.split(",")):
            minimum = minimum_for(rows, wanted)
            keys = [key for key, total in rows if total >= minimum]
            passes = passes_of(keys)
            queries.append({"minimum": minimum, "rows": len(keys), "passes": passes,
                            "comparisons": passes * (len(keys) - 1)})
        answers = {}
        for query in queries:
            for build in builds:
                output = subprocess.run([str(build / "depositors")], input=dialogue(
                    query["minimum"]), cwd=folder, capture_output=True, check=True).stdout
                answers.setdefault(query["minimum"], output)
                if output != answers[query["minimum"]]:
                    sys.exit(f"sort_curve.py: {build} answers the {query['rows']}-row query "
                             "differently")

        empty = 65536  # above every sum: the query selects nothing
        results = []
        slow = set()
        for query in [{"minimum": empty, "rows": 0, "passes": 0, "comparisons": 0}, *queries]:
            times = {build: [] for build in builds if build not in slow}
            for _ in range(args.runs):
                for build in times:
                    times[build].append(query_ms(build, query["minimum"]))
            for build, values in times.items():
                median = statistics.median(values)
                results.append({**query, "build": label_of[build], "query_ms": median})
                if median > args.slow_limit * 1000.0:
                    slow.add(build)
            print(f"{query['rows']:>7,} rows, {query['passes']:>7,} passes: " + ", ".join(
                f"{statistics.median(v):,.1f} ms" for v in times.values()), flush=True)

    baseline = {r["build"]: r["query_ms"] for r in results if r["rows"] == 0}
    for r in results:
        r["sort_ms"] = r["query_ms"] - baseline[r["build"]]
        # Under a millisecond the difference is within the noise of starting a process.
        r["ns_per_comparison"] = (r["sort_ms"] * 1e6 / r["comparisons"]
                                  if r["comparisons"] and r["sort_ms"] >= 1.0 else None)
    lines = ["| build | rows | passes | comparisons | query ms | less empty query, ms "
             "| ns a comparison |", "|---|---:|---:|---:|---:|---:|---:|"]
    for r in results:
        cost = (f"{r['ns_per_comparison']:.3g}" if r["ns_per_comparison"] is not None
                else "below the noise" if r["comparisons"] else "")
        lines.append(f"| {r['build']} | {r['rows']:,} | {r['passes']:,} | {r['comparisons']:,} "
                     f"| {r['query_ms']:,.1f} | {r['sort_ms']:,.1f} | {cost} |")
    table = "\n".join(lines) + "\n"
    (args.out / "sort_curve.md").write_text(
        f"{args.records:,} records, {args.lawyers} lawyers (skewed); the busiest lawyer's "
        f"{len(rows):,} records; medians of {args.runs} runs.\n\n" + table)
    (args.out / "sort_curve.json").write_text(json.dumps(results, indent=1) + "\n")
    plot(results, labels, args.out)
    print()
    print(table)


def plot(results, labels, out: Path):
    if shutil.which("gnuplot") is None:
        print("sort_curve.py: no gnuplot, so no plot (apt-get install gnuplot-nox)")
        return
    data = out / "sort_curve.dat"
    with data.open("w") as table:
        for label in labels:
            table.write(f"# {label}\n")
            for r in results:
                if r["build"] == label and r["ns_per_comparison"] is not None:
                    table.write(f"{r['rows']} {r['ns_per_comparison']}\n")
            table.write("\n\n")
    series = [f"'{data}' index {index} using 1:2 with linespoints title '{label}'"
              for index, label in enumerate(labels)]
    script = "\n".join([
        "set terminal pngcairo size 900,560 font 'sans,10' noenhanced",
        f"set output '{out / 'sort_curve.png'}'",
        "set logscale xy", "set grid", "set key top left",
        "set xlabel 'rows selected and sorted'", "set ylabel 'ns a comparison (median)'",
        "set title 'The name sort in whole runs: time a comparison against rows selected'",
        "plot " + ", \\\n     ".join(series), ""])
    subprocess.run(["gnuplot"], input=script.encode(), check=True)


if __name__ == "__main__":
    main()
