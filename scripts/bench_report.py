#!/usr/bin/env python3
"""Prints the benchmark table: one row per goal row of the goals files, then the benchmarks without
a goal, and last "bench: N of M within goal".

Usage: bench_report.py RESULTS_DIR GOALS_FILE...
RESULTS_DIR holds one Google Benchmark JSON file per binary, named <binary>.json.
A goal row: figure | binary | benchmark | measure | goal  (see the goals files for examples).
"""
import json
import operator
import os
import sys

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
COMPARE = {"<=": operator.le, "<": operator.lt, ">=": operator.ge, ">": operator.gt, "==": operator.eq}


class GoalError(Exception):
    pass


def parse_goal_line(path, number, line):
    fields = [f.strip() for f in line.split("|")]
    if len(fields) != 5 or not all(fields):
        raise GoalError(f"{path}:{number}: a goal row needs 5 fields separated by '|', not {line!r}")
    figure, binary, bench, measure, goal = fields
    m = measure.split()
    if m[0] in ("real_time", "cpu_time"):
        if len(m) != 2 or m[1] not in UNITS:
            raise GoalError(f"{path}:{number}: measure {measure!r}: want 'real_time UNIT' with UNIT in ns, us, ms, s")
        label = m[1]
    elif m[0] == "counter":
        if len(m) not in (2, 3):
            raise GoalError(f"{path}:{number}: measure {measure!r}: want 'counter NAME [LABEL]'")
        label = m[2] if len(m) == 3 else ""
    else:
        raise GoalError(f"{path}:{number}: measure {measure!r}: want real_time, cpu_time or counter")
    g = goal.split()
    if len(g) != 2 or g[0] not in COMPARE:
        raise GoalError(f"{path}:{number}: goal {goal!r}: want '<= V', '<', '>=', '>' or '=='")
    try:
        value = float(g[1])
    except ValueError:
        raise GoalError(f"{path}:{number}: goal {goal!r}: {g[1]!r} is not a number")
    return {"figure": figure, "binary": binary, "bench": bench, "measure": m, "label": label,
            "op": g[0], "goal": value, "where": f"{path}:{number}"}


def read_goals(paths):
    rows, errors = [], []
    for path in paths:
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                try:
                    rows.append(parse_goal_line(path, number, line))
                except GoalError as e:
                    errors.append(str(e))
    return rows, errors


def read_results(results_dir):
    """binary -> {run name -> entry}, preferring the median aggregate over single runs."""
    out = {}
    for name in sorted(os.listdir(results_dir)):
        if not name.endswith(".json"):
            continue
        binary = name[:-5]
        runs = {}
        try:
            with open(os.path.join(results_dir, name), encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            out[binary] = {"__error__": f"unreadable output ({e})"}
            continue
        for b in data.get("benchmarks", []):
            run = b.get("run_name", b.get("name", ""))
            kind = b.get("run_type", "iteration")
            if kind == "aggregate":
                if b.get("aggregate_name") != "median":
                    continue
                runs[run] = b
            elif run not in runs:
                runs[run] = b
        out[binary] = runs
    return out


def find_run(runs, bench):
    if bench in runs:
        return runs[bench], None
    matches = [r for r in runs if r.startswith(bench + "/")]
    if len(matches) == 1:
        return runs[matches[0]], None
    if len(matches) > 1:
        return None, "ambiguous: " + ", ".join(sorted(matches))
    return None, "not found"


def value_of(entry, measure):
    if measure[0] == "counter":
        v = entry.get(measure[1])
        if not isinstance(v, (int, float)):
            return None, f"no counter {measure[1]}"
        return float(v), None
    v = entry.get(measure[0])
    if not isinstance(v, (int, float)):
        return None, f"no {measure[0]}"
    unit = entry.get("time_unit", "ns")
    return float(v) * UNITS.get(unit, 1e-9) / UNITS[measure[1]], None


def fmt(v):
    if v == 0:
        return "0"
    a = abs(v)
    if a >= 100:
        return f"{v:.0f}"
    if a >= 10:
        return f"{v:.1f}"
    if a >= 0.01:
        return f"{v:.3g}" if a < 1 else f"{v:.2f}"
    return f"{v:.2e}"


def table(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    lines = ["  ".join(str(c).ljust(widths[i]) for i, c in enumerate(header)).rstrip(),
             "  ".join("-" * w for w in widths)]
    for r in rows:
        lines.append("  ".join(str(c).ljust(widths[i]) for i, c in enumerate(r)).rstrip())
    return "\n".join(lines)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    results = read_results(argv[1]) if os.path.isdir(argv[1]) else {}
    goals, errors = read_goals(argv[2:])
    used = set()
    rows, within = [], 0
    for e in errors:
        print("bench: goal row refused: " + e, file=sys.stderr)
        rows.append([e.split(": ")[0], "-", "row refused (see above)", "", "MISSING"])
    for g in goals:
        goal_text = f"{g['op']} {g['goal']:g} {g['label']}".rstrip()
        runs = results.get(g["binary"])
        status, measured, ratio = "MISSING", "-", ""
        if runs is None:
            measured = "binary not run"
        elif "__error__" in runs:
            measured = runs["__error__"]
        else:
            entry, why = find_run(runs, g["bench"])
            if entry is None:
                measured = f"{g['bench']}: {why}"
            else:
                used.add((g["binary"], entry.get("run_name", entry.get("name"))))
                if entry.get("error_occurred"):
                    measured = "error: " + str(entry.get("error_message", ""))
                else:
                    v, why = value_of(entry, g["measure"])
                    if v is None:
                        measured = why
                    else:
                        measured = f"{fmt(v)} {g['label']}".rstrip()
                        ratio = "" if g["goal"] == 0 else f"{v / g['goal']:.2f}"
                        ok = COMPARE[g["op"]](v, g["goal"])
                        status = "ok" if ok else "OVER"
                        within += ok
        rows.append([g["figure"], goal_text, measured, ratio, status])
    print(table(["figure", "goal", "measured", "ratio", ""], rows))
    extra = []
    for binary, runs in sorted(results.items()):
        if "__error__" in runs:
            extra.append([binary, "-", runs["__error__"]])
            continue
        for run, entry in sorted(runs.items()):
            if (binary, run) in used:
                continue
            if entry.get("error_occurred"):
                extra.append([binary, run, "error: " + str(entry.get("error_message", ""))])
                continue
            unit = entry.get("time_unit", "ns")
            extra.append([binary, run, f"{fmt(float(entry.get('real_time', 0)))} {unit} (median real time)"])
    if extra:
        print()
        print("Benchmarks without a goal row:")
        print(table(["binary", "benchmark", "measured"], extra))
    print()
    print(f"bench: {within} of {len(goals) + len(errors)} within goal")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
