"""Prints the benchmark table from the benchmark programs' JSON files; exits 1 when a figure misses.

Its folder holds reading.json, refresh.json and panel.json (Google Benchmark) and idle.json
(scripts/bench-idle.py) and start.json (scripts/bench-start.py)."""

import json
import pathlib
import sys


def runs(path):
    return json.loads(pathlib.Path(path).read_text())["benchmarks"]


def name_of(run):
    """The benchmark's name with its arguments, such as "openPanel/3000"."""
    return "/".join(part for part in run["run_name"].split("/")
                    if ":" not in part and part != "manual_time")


def times(path):
    """Median real time per benchmark name (with its arguments), in milliseconds."""
    found = {}
    for run in runs(path):
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
            continue
        name = name_of(run)
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
        found.setdefault(name, []).append(run["real_time"] * scale)
    return {name: sorted(values)[len(values) // 2] for name, values in found.items()}


def counters(path, name):
    """The counters of the named benchmark's run."""
    return next(run for run in runs(path) if name_of(run) == name)


def rows(folder):
    """Each figure: name, value, target (at most), how the value shows, what was measured."""
    reading = times(f"{folder}/reading.json")
    refresh = times(f"{folder}/refresh.json")
    panel = times(f"{folder}/panel.json")
    unchanged = counters(f"{folder}/panel.json", "unchangedRefresh")
    idle = json.loads(pathlib.Path(f"{folder}/idle.json").read_text())
    ratio, count, milliseconds = "{:.2f}", "{:.0f}", "{:.1f} ms"
    polls = idle["pollsAt"]
    between = idle["switchesBetweenPolls"]
    return [
        ("reading 10,000 outages / bare JSON parse",
         reading["readFilterAndSort"] / reading["bareParse"], 2.5, ratio,
         f'{reading["readFilterAndSort"]:.1f} ms / {reading["bareParse"]:.1f} ms'),
        ("one refresh / one request (100 ms service delay)",
         refresh["refresh"] / refresh["singleRequest"], 1.15, ratio,
         f'{refresh["refresh"]:.1f} ms / {refresh["singleRequest"]:.1f} ms'),
        ("Pss 30 s after start, Xvfb + trayer: korvane-bar signed in to the demo services / bare tray",
         idle["applicationPssKiB"] / idle["bareTrayPssKiB"], 1.15, ratio,
         f'{idle["applicationPssKiB"] / 1024:.1f} MiB / {idle["bareTrayPssKiB"] / 1024:.1f} MiB; Rss '
         f'{idle["applicationRssKiB"] / 1024:.1f} MiB / {idle["bareTrayRssKiB"] / 1024:.1f} MiB'),
        ("idle korvane-bar, panel closed: voluntary context switches between two polls",
         float("inf") if between is None else between, 5, count,
         f"polls {polls[1] - polls[0]:.0f} s apart" if len(polls) == 2 else f"{len(polls)} polls seen"),
        ("opening the panel over 100 outages, laid out and painted (median of 20)",
         panel["openPanel/100"], 50, milliseconds, f'100 plain label rows: {panel["openPlainList"]:.1f} ms'),
        *[(f"opening the panel over {count:,} outages, laid out and painted (median of 20)",
           panel[f"openPanel/{count}"], 100, milliseconds, "") for count in (3000, 20000)],
        *[(f"{count:,} outages arriving while the panel is open, laid out and painted (median of 10)",
           panel[f"outagesArrive/{count}"], 100, milliseconds, "") for count in (3000, 20000)],
        ("an unchanged refresh, panel open: view rebuilds and widgets made",
         unchanged["rebuilds"], 0, count, "10 refreshes"),
        ("an unchanged refresh: tray icon redraws",
         unchanged["iconRedraws"], 0, count, "10 refreshes"),
    ]


def start_rows(folder):
    """Start to icon visible against the bare tray program, under each kind of tray."""
    start = json.loads(pathlib.Path(f"{folder}/start.json").read_text())
    trays = {"xembed": "Xvfb + trayer (XEmbed)", "statusNotifierItem": "a StatusNotifierItem tray (stand-in)"}
    return [(f"start to icon visible, {shown}: korvane-bar / bare tray (median of {len(start[tray]['runs']['bare'])})",
             start[tray]["application"] / start[tray]["bare"], 2, "{:.2f}",
             f'{start[tray]["application"]:.0f} ms / {start[tray]["bare"]:.0f} ms') for tray, shown in trays.items()]


def main(folder):
    table = rows(folder) + start_rows(folder)
    width = max(len(figure) for figure, *_ in table)
    failed = False
    print(f'{"figure":<{width}} {"value":>9} {"target":>9}  verdict  measured')
    for figure, value, target, shown, measured in table:
        ok = value <= target
        failed |= not ok
        print(f'{figure:<{width}} {shown.format(value):>9} {"<= " + str(target):>9}  '
              f'{"pass" if ok else "FAIL":<7}  {measured}')
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
