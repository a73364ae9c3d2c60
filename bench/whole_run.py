#!/usr/bin/env python3
"""Times whole runs of the release depositors against the floor, sqlite3 and a Python script.

For each data size it writes a BASE3.DAT with depositors-sample (with the --spread asked for)
and times, as medians of several runs in the same sitting:
  - the floor: a process that only reads the file (cat BASE3.DAT > /dev/null);
  - depositors from its start to "Дерево построено" (the input ends right after the build);
  - sqlite3 importing the same records from a CSV made from the file, with an index on the
    lawyer key; the CSV keeps the records' Windows-1251 bytes, so that sqlite3's BINARY
    collation orders the names as the program does (in UTF-8, ё would order after я);
and, for each of two queries, the first (the lawyer of the file's first record, minimum sum
30000) and the big one (the lawyer with the most records, minimum 0, so all of them):
  - depositors answering it as one scripted run: no first listing, no lawyer listing, the
    lawyer, the minimum, no further query; timed to its end and, within the same run, from
    "Дерево построено" to its end;
  - sqlite3 answering it from the imported database, ordered the same way (the trimmed full
    name in BINARY collation, ties in file order);
  - the peer, bench/peer_query.py: the plain Python script a user might write instead, which
    reads the file, groups it by lawyer and answers, in a run of its own.
Before anything is timed, each query's rows from all three are compared, so the answers are
known to be the same. The big query runs only as often as --big-runs asks (it can take seconds
a run), and not at all when it would select more than --big-limit rows. Peak memory comes from
/usr/bin/time -v. Results go to Markdown tables, a JSON file and a PNG plot (gnuplot) in the
output folder.

Usage: bench/whole_run.py [--build build/bench] [--runs 5] [--big-runs 3] [--big-limit 50000]
                          [--out build/whole-run] [--records 4000,100000,1000000,2000000]
                          [--lawyers 30,1000] [--spread even|skewed]
                          [--sample path/to/depositors-sample] [--peer-python /usr/bin/python3]
"""

import argparse
import collections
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
BIG_MINIMUM_SUM = 0
TREE_BUILT = "Дерево построено"
CONTINUE = "Продолжить?"
PEER = Path(__file__).resolve().parent / "peer_query.py"
# sqlite3 keeps the bytes it is given: the program's own, so that its order is the program's.
SQLITE_ENCODING = "cp1251"
# The distribution's own interpreter, as a user would run the peer; a Python built by hand may
# start much more slowly.
SYSTEM_PYTHON = "/usr/bin/python3"


def recode_dos_cyrillic(data: bytes) -> bytes:
    """The program's conversion from code page 866 to Windows-1251 (the last row to the same
    characters, 0xF9, 0xFB and 0xFE as they are)."""
    table = bytearray(range(256))
    for value in range(0x80, 0xB0):
        table[value] = value + 0x40
    for value in range(0xE0, 0xF0):
        table[value] = value + 0x10
    table[0xF0:0x100] = bytes.fromhex("A8B8AABAAFBFA1A2B0F9B7FBB9A4FEA0")
    return data.translate(bytes(table))


def key_bytes(field: bytes) -> bytes:
    """A text field's key as the program compares it: up to the first zero byte, trailing
    blanks dropped (the first byte kept), in Windows-1251 bytes."""
    text = field.split(b"\0", 1)[0] if b"\0" in field else field.rstrip(b" ") or field[:1]
    return recode_dos_cyrillic(text)


def key_text(field: bytes) -> str:
    """A field's key read as Windows-1251 text."""
    return key_bytes(field).decode("cp1251", errors="replace")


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


def median_times(measurements, runs, warm_up=True):
    """Medians of what each measurement returns (a dict of times). The measurements take turns,
    one run each per round, so that a change in the machine's load falls on all of them alike;
    one untimed round warms up, unless the caller has just run the same commands. Quick ones
    get more rounds: as many as fit in about two seconds, up to 41."""
    def one_round():
        values = {}
        for measurement in measurements:
            values.update(measurement())
        return values

    started = time.perf_counter()
    first = one_round()
    round_ms = (time.perf_counter() - started) * 1000.0
    rounds = max(runs, min(41, int(2000.0 / max(round_ms, 1.0))))
    times = {name: [] if warm_up else [value] for name, value in first.items()}
    for _ in range(rounds if warm_up else rounds - 1):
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


def our_table(output: str):
    """The table as the program printed it, header row included: from its first bar to the
    continue question. Through a pipe the prompts before it run together on one line."""
    start, end = output.find("|"), output.rfind(CONTINUE)
    return output[start:end] if 0 <= start < end else ""


def query_inputs(lawyer: str, minimum: int):
    """One query as each contender is asked it: the program's dialogue, sqlite3's script and
    the peer's two lines."""
    quoted_lawyer = lawyer.replace("'", "''")
    return {
        "ours": f"nn{lawyer}\n{minimum}\nn".encode(),
        "sqlite": (".mode list\n"
                   f"SELECT name, sum, date, lawyer FROM deposit WHERE lawyer = '{quoted_lawyer}' "
                   f"AND sum >= {minimum} ORDER BY name COLLATE BINARY, rowid;\n").encode(
                       SQLITE_ENCODING),
        "peer": f"{lawyer}\n{minimum}\n".encode(),
    }


def measure(build: Path, sample: Path, records: int, lawyers: int, spread: str, runs: int,
            big_runs: int, big_limit: int, peer_python: str, work: Path):
    folder = work / f"{records}-{lawyers}"
    folder.mkdir(parents=True, exist_ok=True)
    data_file = folder / "BASE3.DAT"
    subprocess.run([str(sample), "--records", str(records), "--lawyers",
                    str(lawyers), "--spread", spread, "--force", "--output", str(data_file)],
                   check=True)
    rows = list(read_records(data_file))
    records_of_lawyer = collections.Counter(row[3] for row in rows)
    # The busiest lawyer; of several as busy, the one that comes first in the file.
    big_lawyer, big_count = records_of_lawyer.most_common(1)[0] if rows else ("", 0)
    program = [str(build / "depositors")]
    peer = [peer_python, str(PEER)]
    to_tree_input = b"n"  # no first listing; the input then ends at the first question

    # The CSV a user would make, one line a record, in file order, in the bytes the program
    # compares: BINARY collation then orders Ё and ё before А as the program does.
    csv_file = folder / "deposits.csv"
    with csv_file.open("w", newline="", encoding=SQLITE_ENCODING) as out:
        csv.writer(out).writerows(rows)
    database = folder / "deposits.db"
    import_script = (
        "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n"
        "CREATE TABLE deposit(name TEXT, sum INTEGER, date TEXT, lawyer TEXT);\n"
        f".import --csv {csv_file} deposit\n"
        "CREATE INDEX deposit_lawyer ON deposit(lawyer);\n").encode()
    sqlite = ["sqlite3", str(database)]

    def fresh_database():
        database.unlink(missing_ok=True)

    def output_of(command, stdin_bytes, encoding="utf-8"):
        return subprocess.run(command, input=stdin_bytes, cwd=folder, capture_output=True,
                              check=True).stdout.decode(encoding)

    tree_output = output_of(program, to_tree_input)
    if TREE_BUILT not in tree_output:
        raise RuntimeError(f"{records} records: no '{TREE_BUILT}' in the output")
    fresh_database()
    subprocess.run(sqlite, input=import_script, cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)

    def checked_answer(name, inputs):
        """The number of rows of the query, once all three have given the same ones in the same
        order: sqlite3 the same names and sums, the peer the same table to the byte."""
        ours_output = output_of(program, inputs["ours"])
        ours = our_rows(ours_output)
        theirs = [(line.split("|")[0], int(line.split("|")[1]))
                  for line in output_of(sqlite, inputs["sqlite"], SQLITE_ENCODING).splitlines()]
        if ours != theirs:
            raise RuntimeError(f"{records} records, {name} query: sqlite3's answer differs "
                               f"({len(ours)} rows against {len(theirs)})")
        peer_table = output_of(peer, inputs["peer"])
        if peer_table != our_table(ours_output):
            raise RuntimeError(f"{records} records, {name} query: the peer's table differs "
                               f"({len(ours)} rows against {peer_table.count(chr(10))} lines)")
        return len(ours)

    def timed(name, command, stdin_bytes, before=None):
        def measurement():
            if before:
                before()
            return {name: run_once(command, stdin_bytes, folder)}
        return measurement

    # Our query is timed within its own run: from the marker to the exit.
    def query_run(prefix, stdin_bytes):
        def measurement():
            to_tree, whole = run_marked(program, stdin_bytes, folder, TREE_BUILT)
            return {f"{prefix}tree_in_query_run_ms": to_tree, f"{prefix}whole_run_ms": whole,
                    f"{prefix}query_ms": whole - to_tree}
        return measurement

    first_lawyer = rows[0][3] if rows else ""
    first = query_inputs(first_lawyer, MINIMUM_SUM)
    selected = checked_answer("first", first)
    medians, rounds = median_times([
        timed("floor_ms", ["cat", "BASE3.DAT"], None),
        timed("to_tree_ms", program, to_tree_input),
        query_run("", first["ours"]),
        timed("sqlite_import_ms", sqlite, import_script, fresh_database),
        timed("sqlite_query_ms", sqlite, first["sqlite"]),
        timed("peer_query_ms", peer, first["peer"]),
    ], runs)

    def query_figures(name, lawyer, minimum, lawyer_records, selected_rows, times, query_rounds,
                      prefix):
        return {
            "query": name, "lawyer": lawyer, "minimum": minimum,
            "lawyer_records": lawyer_records, "selected": selected_rows, "rounds": query_rounds,
            "ours_whole_run_ms": times[f"{prefix}whole_run_ms"],
            "ours_query_ms": times[f"{prefix}query_ms"],
            "peer_ms": times[f"{prefix}peer_query_ms"],
            "sqlite_query_ms": times[f"{prefix}sqlite_query_ms"],
            "ours_run_per_peer":
                times[f"{prefix}whole_run_ms"] / times[f"{prefix}peer_query_ms"],
            "ours_run_per_sqlite_query":
                times[f"{prefix}whole_run_ms"] / times[f"{prefix}sqlite_query_ms"],
            "ours_query_per_sqlite_query":
                times[f"{prefix}query_ms"] / times[f"{prefix}sqlite_query_ms"],
        }

    queries = [query_figures("first", first_lawyer, MINIMUM_SUM, records_of_lawyer[first_lawyer],
                             selected, medians, rounds, "")]
    if big_count > big_limit > 0:
        queries.append({"query": "big", "lawyer": big_lawyer, "minimum": BIG_MINIMUM_SUM,
                        "lawyer_records": big_count, "selected": big_count,
                        "skipped": f"more rows than --big-limit {big_limit}"})
    else:
        big = query_inputs(big_lawyer, BIG_MINIMUM_SUM)
        big_selected = checked_answer("big", big)
        # The check has just run all three once: that is the warm-up.
        big_medians, big_rounds = median_times([
            query_run("big_", big["ours"]),
            timed("big_sqlite_query_ms", sqlite, big["sqlite"]),
            timed("big_peer_query_ms", peer, big["peer"]),
        ], big_runs, warm_up=False)
        queries.append(query_figures("big", big_lawyer, BIG_MINIMUM_SUM, big_count, big_selected,
                                     big_medians, big_rounds, "big_"))
        # The sort's scratch array grows with the rows selected: the big query's peak counts.
        queries[-1]["ours_peak_kib"] = peak_memory_kib(program, big["ours"], folder)

    result = {
        "records": records, "lawyers": lawyers, "spread": spread,
        "file_bytes": data_file.stat().st_size, "selected": selected, "rounds": rounds,
        **medians,
        "floor_peak_kib": peak_memory_kib(["cat", "BASE3.DAT"], None, folder),
        "to_tree_peak_kib": peak_memory_kib(program, to_tree_input, folder),
        "whole_run_peak_kib": peak_memory_kib(program, first["ours"], folder),
        "peer_query_peak_kib": peak_memory_kib(peer, first["peer"], folder),
        "sqlite_query_peak_kib": peak_memory_kib(sqlite, first["sqlite"], folder),
        "sqlite_import_peak_kib": peak_memory_kib(sqlite, import_script, folder,
                                                  fresh_database),
        "queries": queries,
    }
    shutil.rmtree(folder)
    return result


def ours_peak_kib(result):
    """Our highest peak of the file's runs: to the tree, the first query, the big one."""
    return max([result["to_tree_peak_kib"], result["whole_run_peak_kib"],
                *(query.get("ours_peak_kib", 0) for query in result["queries"])])


def markdown_tables(results):
    """Two tables: the start of each file's runs (load, tree, import, memory), and each query."""
    lines = [
        "| records | lawyers | spread | runs | floor ms | ours to tree ms | sqlite import ms "
        "| tree / floor | sqlite import / ours to tree | ours peak MiB | limit MiB "
        "| peer peak MiB | sqlite import peak MiB |",
        "|" + "---:|" * 13,
    ]
    for r in results:
        limit_kib = (1.2 * r["file_bytes"] + 8 * 1024 * 1024) / 1024
        cells = [
            f"{r['records']:,}", f"{r['lawyers']:,}", r["spread"], f"{r['rounds']}",
            f"{r['floor_ms']:,.1f}", f"{r['to_tree_ms']:,.1f}", f"{r['sqlite_import_ms']:,.0f}",
            f"{r['to_tree_ms'] / r['floor_ms']:.1f}",
            f"{r['sqlite_import_ms'] / r['to_tree_ms']:.1f}",
            f"{ours_peak_kib(r) / 1024:.1f}",
            f"{limit_kib / 1024:.1f}", f"{r['peer_query_peak_kib'] / 1024:.1f}",
            f"{r['sqlite_import_peak_kib'] / 1024:.1f}",
        ]
        lines.append("| " + " | ".join(cells) + " |")
    lines += [
        "",
        "| records | lawyers | query | minimum | lawyer's records | selected | runs "
        "| ours whole run ms | ours query ms | peer ms | sqlite query ms | run / floor "
        "| ours run / peer | ours run / sqlite query | ours query / sqlite query "
        "| sqlite import and query / ours run |",
        "|" + "---:|" * 16,
    ]
    for r in results:
        for q in r["queries"]:
            cells = [f"{r['records']:,}", f"{r['lawyers']:,}", q["query"], f"{q['minimum']}",
                     f"{q['lawyer_records']:,}", f"{q['selected']:,}"]
            if "skipped" in q:
                cells += [f"skipped: {q['skipped']}"] + [""] * 9
            else:
                cells += [
                    f"{q['rounds']}", f"{q['ours_whole_run_ms']:,.1f}", f"{q['ours_query_ms']:,.1f}",
                    f"{q['peer_ms']:,.1f}", f"{q['sqlite_query_ms']:,.1f}",
                    f"{q['ours_whole_run_ms'] / r['floor_ms']:,.1f}",
                    f"{q['ours_run_per_peer']:,.2f}", f"{q['ours_run_per_sqlite_query']:,.1f}",
                    f"{q['ours_query_per_sqlite_query']:,.2f}",
                    f"{(r['sqlite_import_ms'] + q['sqlite_query_ms']) / q['ours_whole_run_ms']:,.1f}",
                ]
            lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n"


def plot(results, out: Path):
    if shutil.which("gnuplot") is None:
        print("whole_run.py: no gnuplot, so no plot (apt-get install gnuplot-nox)")
        return

    def big(r, name):
        query = r["queries"][-1]
        return "?" if "skipped" in query else query[name]

    data = out / "whole_run.dat"
    with data.open("w") as table:
        for lawyers in sorted({r["lawyers"] for r in results}):
            table.write(f"# lawyers {lawyers}\n")
            for r in (r for r in results if r["lawyers"] == lawyers):
                table.write(f"{r['records']} {r['floor_ms']} {r['to_tree_ms']} {r['query_ms']} "
                            f"{r['sqlite_import_ms']} {r['sqlite_query_ms']} "
                            f"{r['peer_query_ms']} {big(r, 'ours_whole_run_ms')} "
                            f"{big(r, 'peer_ms')}\n")
            table.write("\n\n")
    blocks = sorted({r["lawyers"] for r in results})
    series = []
    for index, lawyers in enumerate(blocks):
        series += [
            f"'{data}' index {index} using 1:3 with linespoints title 'ours: start to tree built, "
            f"{lawyers} lawyers'",
            f"'{data}' index {index} using 1:4 with linespoints title 'ours: one query, "
            f"{lawyers} lawyers'",
            f"'{data}' index {index} using 1:8 with linespoints title 'ours: whole run of the big "
            f"query, {lawyers} lawyers'",
            f"'{data}' index {index} using 1:5 with linespoints dashtype 2 title 'sqlite3: "
            f"import, {lawyers} lawyers'",
            f"'{data}' index {index} using 1:6 with linespoints dashtype 2 title 'sqlite3: "
            f"query, {lawyers} lawyers'",
            f"'{data}' index {index} using 1:7 with linespoints dashtype 4 title 'peer: whole run "
            f"of one query, {lawyers} lawyers'",
            f"'{data}' index {index} using 1:9 with linespoints dashtype 4 title 'peer: whole run "
            f"of the big query, {lawyers} lawyers'",
        ]
    series.append(f"'{data}' index 0 using 1:2 with linespoints dashtype 3 lw 2 "
                  "title 'floor: cat of the file'")
    spreads = ", ".join(sorted({r["spread"] for r in results}))
    script = "\n".join([
        "set terminal pngcairo size 1300,700 font 'sans,10'",
        f"set output '{out / 'whole_run.png'}'",
        "set logscale xy", "set grid", "set key outside right top", "set datafile missing '?'",
        "set xlabel 'records in BASE3.DAT'", "set ylabel 'wall time, ms (median)'",
        "set format x '%.0s%c'",
        f"set title 'Whole runs of depositors against the floor, sqlite3 and the Python peer "
        f"({spreads} spread)'",
        "plot " + ", \\\n     ".join(series), ""])
    subprocess.run(["gnuplot"], input=script.encode(), check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench", type=Path,
                        help="build tree holding depositors and depositors-sample")
    parser.add_argument("--runs", default=5, type=int,
                        help="timed runs of each measurement, at the least")
    parser.add_argument("--big-runs", default=3, type=int,
                        help="timed runs of each contender on the big query, at the least")
    parser.add_argument("--big-limit", default=50000, type=int,
                        help="skip the big query where it selects more rows (0: never skip)")
    parser.add_argument("--out", default="build/whole-run", type=Path)
    parser.add_argument("--records", default="4000,100000,1000000,2000000")
    parser.add_argument("--lawyers", default="30,1000")
    parser.add_argument("--spread", default="even", choices=["even", "skewed"],
                        help="how depositors-sample shares the records out among the lawyers")
    parser.add_argument("--sample", type=Path,
                        help="the depositors-sample that writes the files (default: the one of "
                             "--build), so that an older build can be timed on the same data")
    parser.add_argument("--peer-python",
                        default=SYSTEM_PYTHON if Path(SYSTEM_PYTHON).exists() else sys.executable,
                        help="the Python that runs bench/peer_query.py")
    args = parser.parse_args()
    sample = (args.sample or args.build / "depositors-sample").resolve()
    for tool in (args.build / "depositors", sample):
        if not tool.exists():
            sys.exit(f"whole_run.py: no {tool}; build it first, e.g. "
                     "cmake --preset bench && cmake --build --preset bench")
    ensure_tools()
    peer_version = subprocess.run([args.peer_python, "--version"], capture_output=True,
                                  text=True, check=True).stdout.strip()
    args.out.mkdir(parents=True, exist_ok=True)
    results = []
    with tempfile.TemporaryDirectory(prefix="depositors-whole-run-") as work:
        for records in (int(n) for n in args.records.split(",")):
            for lawyers in (int(n) for n in args.lawyers.split(",")):
                result = measure(args.build.resolve(), sample, records, lawyers, args.spread,
                                 args.runs, args.big_runs, args.big_limit, args.peer_python,
                                 Path(work))
                result["peer_python"] = f"{args.peer_python} ({peer_version})"
                print(f"{records:>9,} records, {lawyers:>5,} lawyers, {args.spread}: floor "
                      f"{result['floor_ms']:.1f} ms, to tree {result['to_tree_ms']:.1f} ms, "
                      f"sqlite3 import {result['sqlite_import_ms']:.1f} ms", flush=True)
                for q in result["queries"]:
                    print(f"    {q['query']} query ({q['selected']:,} rows): " + (
                        f"skipped, {q['skipped']}" if "skipped" in q else
                        f"ours whole run {q['ours_whole_run_ms']:.1f} ms (query "
                        f"{q['ours_query_ms']:.1f} ms), peer {q['peer_ms']:.1f} ms, sqlite3 "
                        f"query {q['sqlite_query_ms']:.1f} ms"), flush=True)
                results.append(result)
    load = os.getloadavg()[0]
    tables = markdown_tables(results)
    (args.out / "whole_run.md").write_text(
        f"Medians of at least {args.runs} runs ({args.big_runs} for the big query); "
        f"{args.spread} spread; the peer run by {args.peer_python} ({peer_version}); "
        f"load average at the end {load:.1f}; the first query asks for "
        f"the lawyer of the first record with minimum {MINIMUM_SUM}, the big one for the "
        f"lawyer with the most records with minimum {BIG_MINIMUM_SUM}.\n\n" + tables,
        encoding="utf-8")
    (args.out / "whole_run.json").write_text(
        json.dumps(results, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
    plot(results, args.out)
    print()
    print(tables)


if __name__ == "__main__":
    main()
