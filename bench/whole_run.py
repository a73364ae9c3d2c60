#!/usr/bin/env python3
"""Times whole runs of the release depositors against the floor and against sqlite3.

For each data size it writes a BASE3.DAT with depositors-sample and times, as medians of several
runs in the same sitting:
  - the floor: a process that only reads the file (cat BASE3.DAT > /dev/null);
  - depositors from its start to "Дерево построено" (the input ends right after the build);
  - depositors answering one scripted query: no first listing, no lawyer listing, one lawyer
    (the one of the file's first record), one minimum sum, no further query;
  - sqlite3: the same records imported from a CSV made from the file, with an index on the
    lawyer key, and the same query ordered the same way (the trimmed full name in BINARY
    collation, ties in file order).
Peak memory comes from /usr/bin/time -v. The query's rows from both programs are compared, so
the two answers are known to be the same. Results go to a Markdown table, a JSON file and a PNG
plot (gnuplot) in the output folder.

Usage: bench/whole_run.py [--build build/release] [--runs 5] [--out build/whole-run]
                          [--records 4000,100000,1000000,2000000] [--lawyers 30,1000]
"""

import argparse
import csv
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RECORD_SIZE = 64
MINIMUM_SUM = 30000
TREE_BUILT = "Дерево построено"


def recode_dos_cyrillic(data: bytes) -> bytes:
    """The program's conversion from code page 866 to Windows-1251 (Ё and ё stay as bytes)."""
    table = bytearray(range(256))
    for value in range(0x80, 0xB0):
        table[value] = value + 0x40
    for value in range(0xE0, 0xF0):
        table[value] = value + 0x10
    return data.translate(bytes(table))


def key_text(field: bytes) -> str:
    """A field's key as the program forms it: up to the first zero byte, trailing blanks
    dropped (the first byte kept), read as Windows-1251."""
    text = field.split(b"\0", 1)[0] if b"\0" in field else field.rstrip(b" ") or field[:1]
    return recode_dos_cyrillic(text).decode("cp1251", errors="replace")


def read_records(path: Path):
    data = path.read_bytes()
    for start in range(0, len(data) - RECORD_SIZE + 1, RECORD_SIZE):
        record = data[start:start + RECORD_SIZE]
        yield (key_text(record[0:32]), int.from_bytes(record[32:34], "little"),
               record[34:42].decode("latin-1"), key_text(record[42:63]))


def ensure_tools():
    """apt-get installs what is missing, when it can (CI and a fresh machine run as root)."""
    wanted = {"sqlite3": "sqlite3", "/usr/bin/time": "time", "gnuplot": "gnuplot-nox"}
    missing = [package for tool, package in wanted.items() if shutil.which(tool) is None]
    if missing and os.geteuid() == 0 and shutil.which("apt-get"):
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing],
                       check=True, env=env)
    for tool in ("sqlite3", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"whole_run.py: {tool} is needed (apt-get install {wanted[tool]})")


def run_once(command, stdin_bytes, cwd):
    """Wall time of one run in milliseconds; the output goes to /dev/null as with a shell's
    redirection."""
    started = time.perf_counter()
    subprocess.run(command, input=stdin_bytes, cwd=cwd, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - started) * 1000.0


def run_marked(command, stdin_bytes, cwd, marker: str):
    """Wall times in milliseconds of one run: until `marker` appears in its output, and until
    it ends. The program flushes its output before it reads, so the marker arrives when the
    program gets that far."""
    marker_bytes = marker.encode()
    started = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, cwd=cwd)
    process.stdin.write(stdin_bytes)  # a few bytes: the pipe takes them at once
    process.stdin.close()
    seen, marked = b"", None
    while chunk := os.read(process.stdout.fileno(), 1 << 16):
        if marked is None:
            seen += chunk
            if marker_bytes in seen:
                marked = time.perf_counter()
    process.wait()
    ended = time.perf_counter()
    if marked is None:
        raise RuntimeError(f"no '{marker}' in the output of {command}")
    return (marked - started) * 1000.0, (ended - started) * 1000.0


def median_times(measurements, runs):
    """Medians of what each measurement returns (a dict of times). The measurements take turns,
    one run each per round, so that a change in the machine's load falls on all of them alike;
    one untimed round warms up. Quick ones get more rounds: as many as fit in about two
    seconds, up to 41."""
    def one_round():
        values = {}
        for measurement in measurements:
            values.update(measurement())
        return values

    started = time.perf_counter()
    warm_up = one_round()
    round_ms = (time.perf_counter() - started) * 1000.0
    rounds = max(runs, min(41, int(2000.0 / max(round_ms, 1.0))))
    times = {name: [] for name in warm_up}
    for _ in range(rounds):
        for name, value in one_round().items():
            times[name].append(value)
    return {name: statistics.median(values) for name, values in times.items()}, rounds


def peak_memory_kib(command, stdin_bytes, cwd, before=None):
    if before:
        before()
    result = subprocess.run(["/usr/bin/time", "-v", *command], input=stdin_bytes, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    for line in result.stderr.decode(errors="replace").splitlines():
        if "Maximum resident set size" in line:
            return int(line.rsplit(":", 1)[1])
    raise RuntimeError("no peak memory from /usr/bin/time: " + result.stderr.decode()[-300:])


def our_rows(output: str):
    """(name, sum) of each table row after the header, as the program printed them."""
    rows = []
    for line in output.splitlines():
        cells = line.split("|")
        if len(cells) == 6 and cells[2].strip().isdigit():
            rows.append((cells[1].rstrip(" ") or cells[1][:1], int(cells[2])))
    return rows


def measure(build: Path, records: int, lawyers: int, runs: int, work: Path):
    folder = work / f"{records}-{lawyers}"
    folder.mkdir(parents=True, exist_ok=True)
    data_file = folder / "BASE3.DAT"
    subprocess.run([str(build / "depositors-sample"), "--records", str(records), "--lawyers",
                    str(lawyers), "--force", "--output", str(data_file)], check=True)
    rows = list(read_records(data_file))
    lawyer = rows[0][3]
    program = [str(build / "depositors")]
    to_tree_input = b"n"  # no first listing; the input then ends at the first question
    query_input = f"nn{lawyer}\n{MINIMUM_SUM}\nn".encode()

    # The CSV a user would make: UTF-8, one line a record, in file order.
    csv_file = folder / "deposits.csv"
    with csv_file.open("w", newline="", encoding="utf-8") as out:
        csv.writer(out).writerows(rows)
    database = folder / "deposits.db"
    import_script = (
        "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n"
        "CREATE TABLE deposit(name TEXT, sum INTEGER, date TEXT, lawyer TEXT);\n"
        f".import --csv {csv_file} deposit\n"
        "CREATE INDEX deposit_lawyer ON deposit(lawyer);\n").encode()
    quoted_lawyer = lawyer.replace("'", "''")
    query_script = (
        ".mode list\n"
        f"SELECT name, sum, date, lawyer FROM deposit WHERE lawyer = '{quoted_lawyer}' "
        f"AND sum >= {MINIMUM_SUM} ORDER BY name COLLATE BINARY, rowid;\n").encode()
    sqlite = ["sqlite3", str(database)]

    def fresh_database():
        database.unlink(missing_ok=True)

    # The answers first: both programs must give the same rows in the same order.
    tree_output = subprocess.run(program, input=to_tree_input, cwd=folder, capture_output=True,
                                 check=True).stdout.decode()
    if TREE_BUILT not in tree_output:
        raise RuntimeError(f"{records} records: no '{TREE_BUILT}' in the output")
    ours = our_rows(subprocess.run(program, input=query_input, cwd=folder, capture_output=True,
                                   check=True).stdout.decode())
    fresh_database()
    subprocess.run(sqlite, input=import_script, cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    theirs = [(line.split("|")[0], int(line.split("|")[1])) for line in subprocess.run(
        sqlite, input=query_script, cwd=folder, capture_output=True,
        check=True).stdout.decode().splitlines()]
    if ours != theirs:
        raise RuntimeError(f"{records} records: the query answers differ "
                           f"({len(ours)} rows against {len(theirs)})")

    def timed(name, command, stdin_bytes, before=None):
        def measurement():
            if before:
                before()
            return {name: run_once(command, stdin_bytes, folder)}
        return measurement

    # The query is timed within its own run: from the marker to the exit.
    def query_run():
        to_tree, whole = run_marked(program, query_input, folder, TREE_BUILT)
        return {"tree_in_query_run_ms": to_tree, "whole_run_ms": whole,
                "query_ms": whole - to_tree}

    medians, rounds = median_times([
        timed("floor_ms", ["cat", "BASE3.DAT"], None),
        timed("to_tree_ms", program, to_tree_input),
        query_run,
        timed("sqlite_import_ms", sqlite, import_script, fresh_database),
        timed("sqlite_query_ms", sqlite, query_script),
    ], runs)
    result = {
        "records": records, "lawyers": lawyers, "file_bytes": data_file.stat().st_size,
        "selected": len(ours), "rounds": rounds, **medians,
        "floor_peak_kib": peak_memory_kib(["cat", "BASE3.DAT"], None, folder),
        "to_tree_peak_kib": peak_memory_kib(program, to_tree_input, folder),
        "whole_run_peak_kib": peak_memory_kib(program, query_input, folder),
        "sqlite_query_peak_kib": peak_memory_kib(sqlite, query_script, folder),
        "sqlite_import_peak_kib": peak_memory_kib(sqlite, import_script, folder,
                                                  fresh_database),
    }
    shutil.rmtree(folder)
    return result


def markdown_table(results):
    lines = [
        "| records | lawyers | selected | runs | floor ms | ours to tree ms | ours whole run ms "
        "| ours query ms | sqlite import ms | sqlite query ms | tree / floor | run / floor "
        "| sqlite import / ours to tree | ours run / sqlite query | ours query / sqlite query "
        "| ours peak MiB | limit MiB | sqlite import peak MiB |",
        "|" + "---:|" * 18,
    ]
    for r in results:
        limit_kib = (1.2 * r["file_bytes"] + 8 * 1024 * 1024) / 1024
        cells = [
            f"{r['records']:,}", f"{r['lawyers']:,}", f"{r['selected']:,}", f"{r['rounds']}",
            f"{r['floor_ms']:.1f}", f"{r['to_tree_ms']:.1f}", f"{r['whole_run_ms']:.1f}",
            f"{r['query_ms']:.1f}", f"{r['sqlite_import_ms']:.0f}", f"{r['sqlite_query_ms']:.1f}",
            f"{r['to_tree_ms'] / r['floor_ms']:.1f}", f"{r['whole_run_ms'] / r['floor_ms']:.1f}",
            f"{r['sqlite_import_ms'] / r['to_tree_ms']:.1f}",
            f"{r['whole_run_ms'] / r['sqlite_query_ms']:.1f}",
            f"{r['query_ms'] / r['sqlite_query_ms']:.2f}",
            f"{max(r['to_tree_peak_kib'], r['whole_run_peak_kib']) / 1024:.1f}",
            f"{limit_kib / 1024:.1f}", f"{r['sqlite_import_peak_kib'] / 1024:.1f}",
        ]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n"


def plot(results, out: Path):
    if shutil.which("gnuplot") is None:
        print("whole_run.py: no gnuplot, so no plot (apt-get install gnuplot-nox)")
        return
    data = out / "whole_run.dat"
    with data.open("w") as table:
        for lawyers in sorted({r["lawyers"] for r in results}):
            table.write(f"# lawyers {lawyers}\n")
            for r in (r for r in results if r["lawyers"] == lawyers):
                table.write(f"{r['records']} {r['floor_ms']} {r['to_tree_ms']} {r['query_ms']} "
                            f"{r['sqlite_import_ms']} {r['sqlite_query_ms']}\n")
            table.write("\n\n")
    blocks = sorted({r["lawyers"] for r in results})
    series = []
    for index, lawyers in enumerate(blocks):
        series += [
            f"'{data}' index {index} using 1:3 with linespoints title 'ours: start to tree built, "
            f"{lawyers} lawyers'",
            f"'{data}' index {index} using 1:4 with linespoints title 'ours: one query, "
            f"{lawyers} lawyers'",
            f"'{data}' index {index} using 1:5 with linespoints dashtype 2 title 'sqlite3: "
            f"import, {lawyers} lawyers'",
            f"'{data}' index {index} using 1:6 with linespoints dashtype 2 title 'sqlite3: "
            f"query, {lawyers} lawyers'",
        ]
    series.append(f"'{data}' index 0 using 1:2 with linespoints dashtype 3 lw 2 "
                  "title 'floor: cat of the file'")
    script = "\n".join([
        "set terminal pngcairo size 1000,650 font 'sans,10'",
        f"set output '{out / 'whole_run.png'}'",
        "set logscale xy", "set grid", "set key top left",
        "set xlabel 'records in BASE3.DAT'", "set ylabel 'wall time, ms (median)'",
        "set format x '%.0s%c'",
        "set title 'Whole runs of depositors against the floor and sqlite3'",
        "plot " + ", \\\n     ".join(series), ""])
    subprocess.run(["gnuplot"], input=script.encode(), check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/release", type=Path,
                        help="build tree holding depositors and depositors-sample")
    parser.add_argument("--runs", default=5, type=int,
                        help="timed runs of each measurement, at the least")
    parser.add_argument("--out", default="build/whole-run", type=Path)
    parser.add_argument("--records", default="4000,100000,1000000,2000000")
    parser.add_argument("--lawyers", default="30,1000")
    args = parser.parse_args()
    for tool in ("depositors", "depositors-sample"):
        if not (args.build / tool).exists():
            sys.exit(f"whole_run.py: no {args.build / tool}; build it first, e.g. "
                     "cmake --preset release && cmake --build build/release")
    ensure_tools()
    args.out.mkdir(parents=True, exist_ok=True)
    results = []
    with tempfile.TemporaryDirectory(prefix="depositors-whole-run-") as work:
        for records in (int(n) for n in args.records.split(",")):
            for lawyers in (int(n) for n in args.lawyers.split(",")):
                result = measure(args.build.resolve(), records, lawyers, args.runs, Path(work))
                print(f"{records:>9,} records, {lawyers:>5,} lawyers: floor "
                      f"{result['floor_ms']:.1f} ms, to tree {result['to_tree_ms']:.1f} ms, "
                      f"whole run {result['whole_run_ms']:.1f} ms (query "
                      f"{result['query_ms']:.1f} ms), sqlite3 import "
                      f"{result['sqlite_import_ms']:.1f} ms, query "
                      f"{result['sqlite_query_ms']:.1f} ms", flush=True)
                results.append(result)
    load = os.getloadavg()[0]
    table = markdown_table(results)
    (args.out / "whole_run.md").write_text(
        f"Medians of at least {args.runs} runs; load average at the end {load:.1f}; "
        f"minimum sum {MINIMUM_SUM}.\n\n" + table)
    (args.out / "whole_run.json").write_text(json.dumps(results, indent=1) + "\n")
    plot(results, args.out)
    print()
    print(table)


if __name__ == "__main__":
    main()
