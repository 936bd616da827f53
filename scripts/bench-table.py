"""Prints the benchmark table from Google Benchmark JSON files; exits 1 when a figure misses."""

import json
import pathlib
import sys


def times(path):
    """Median real time per benchmark name, in milliseconds."""
    runs = {}
    for run in json.loads(pathlib.Path(path).read_text())["benchmarks"]:
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = run["run_name"].split("/")[0]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
        runs.setdefault(name, []).append(run["real_time"] * scale)
    return {name: sorted(values)[len(values) // 2] for name, values in runs.items()}


def main(folder):
    reading = times(f"{folder}/reading.json")
    refresh = times(f"{folder}/refresh.json")
    rows = [
        ("reading 10,000 outages / bare JSON parse",
         reading["readFilterAndSort"] / reading["bareParse"], 2.5,
         f'{reading["readFilterAndSort"]:.1f} ms / {reading["bareParse"]:.1f} ms'),
        ("one refresh / one request (100 ms service delay)",
         refresh["refresh"] / refresh["singleRequest"], 1.15,
         f'{refresh["refresh"]:.1f} ms / {refresh["singleRequest"]:.1f} ms'),
    ]
    failed = False
    print(f'{"figure":<52} {"value":>7} {"target":>8}  verdict  measured')
    for figure, value, target, measured in rows:
        ok = value <= target
        failed |= not ok
        print(f'{figure:<52} {value:>7.2f} {"<= " + str(target):>8}  {"pass" if ok else "FAIL":<7}  {measured}')
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
