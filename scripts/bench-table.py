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


# Two whole polls. One poll sends two requests, and a third for a token when it is due; the floor's
# one request costs it 6 to 8 switches. Preemption adds involuntary ones on a loaded machine.
IDLE_SWITCHES_TARGET = 60


def mebibytes(kib):
    return f"{kib / 1024:.1f} MiB"


def memory_rows(idle):
    """Own private memory of the application against the floor, which ran beside it, at each reading:
    the target. The resident set only as information: what the application has resident beyond the
    floor is libsecret's and GLib's pages, which any desktop has resident already. The kernel's USS and
    Pss only as information too, since both move with whatever else maps the same libraries."""
    found = []
    for seconds in (30, 120):
        application, floor = idle[f"applicationAt{seconds}s"], idle[f"floorAt{seconds}s"]
        found.append((f"private memory (written pages, executable) {seconds} s after start, signed in / the floor",
                      application["Private"] / floor["Private"], 1.5, "{:.2f}",
                      f'{mebibytes(application["Private"])} / {mebibytes(floor["Private"])}'))
        found.append((f"Rss {seconds} s after start, signed in / the floor (information only)",
                      application["Rss"] / floor["Rss"], None, "{:.2f}",
                      f'{mebibytes(application["Rss"])} / {mebibytes(floor["Rss"])}; the difference is libsecret '
                      "and GLib, resident on any desktop already"))
    application, floor = idle["applicationAt120s"], idle["floorAt120s"]
    for measure in ("USS", "Pss"):
        found.append((f"{measure} 120 s after start / the floor (information only)",
                      application[measure] / floor[measure], None, "{:.2f}",
                      f"{mebibytes(application[measure])} / {mebibytes(floor[measure])}"))
    return found


def where_private_memory_lies(idle, shown=12):
    """The application's USS at 120 s by mapping, clean and written, with the floor's beside it."""
    application = idle["applicationAt120s"]["UssByMapping"]
    floor = idle["floorAt120s"]["UssByMapping"]
    print(f"\nUSS 120 s after start by mapping, KiB clean + written: korvane-bar | the floor")
    for mapped, (clean, dirty) in list(application.items())[:shown]:
        other = floor.get(mapped, [0, 0])
        print(f"  {mapped:<28} {clean:>6} + {dirty:>6} | {other[0]:>6} + {other[1]:>6}")


def idle_row(idle):
    """Every context switch of every thread of the idle application over two whole polls, the polls
    included; the measured column gives what one poll costs."""
    total, polls, at = idle["switchesOverTwoPolls"], idle["switchesPerPoll"], idle["pollsAt"]
    if total is None:
        return ("idle korvane-bar, panel closed: context switches over two whole polls", float("inf"),
                IDLE_SWITCHES_TARGET, "{:.0f}", f"{len(polls)} of 3 polls seen")
    return ("idle korvane-bar, panel closed: context switches over two whole polls", total,
            IDLE_SWITCHES_TARGET, "{:.0f}",
            f"one poll {polls[0]} and {polls[1]}, between them {total - sum(polls)}, involuntary "
            f'{idle["involuntarySwitchesOverTwoPolls"]}; polls {at[1] - at[0]:.0f} s and {at[2] - at[1]:.0f} s '
            f'apart; the floor over the same span {idle["floorSwitchesOverTwoPolls"]}')


def rows(folder):
    """Each figure: name, value, target (at most), how the value shows, what was measured."""
    reading = times(f"{folder}/reading.json")
    refresh = times(f"{folder}/refresh.json")
    panel = times(f"{folder}/panel.json")
    unchanged = counters(f"{folder}/panel.json", "unchangedRefresh")
    idle = json.loads(pathlib.Path(f"{folder}/idle.json").read_text())
    ratio, count, milliseconds = "{:.2f}", "{:.0f}", "{:.1f} ms"
    return [
        ("reading 10,000 outages / bare JSON parse",
         reading["readFilterAndSort"] / reading["bareParse"], 2.5, ratio,
         f'{reading["readFilterAndSort"]:.1f} ms / {reading["bareParse"]:.1f} ms'),
        ("one refresh / one request (100 ms service delay)",
         refresh["refresh"] / refresh["singleRequest"], 1.15, ratio,
         f'{refresh["refresh"]:.1f} ms / {refresh["singleRequest"]:.1f} ms'),
        *memory_rows(idle),
        idle_row(idle),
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
        ok = target is None or value <= target
        failed |= not ok
        verdict = "info" if target is None else "pass" if ok else "FAIL"
        print(f'{figure:<{width}} {shown.format(value):>9} {"" if target is None else "<= " + str(target):>9}  '
              f'{verdict:<7}  {measured}')
    where_private_memory_lies(json.loads(pathlib.Path(f"{folder}/idle.json").read_text()))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
