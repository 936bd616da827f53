"""Start to icon visible: the real application against the bare tray program, under the same trays.

Two trays, each on Xvfb with a private session bus:
- XEmbed: trayer, and no StatusNotifierWatcher on the bus; the icon is visible once the program's
  tray window is mapped in the tray;
- StatusNotifierItem: no X11 tray, and the stand-in tray (korvane-stand-in-tray-host) on the bus;
  the icon is visible once the tray has read the item's images.
Each program starts RUNS times per tray, alternately; the median counts.

Usage: bench-start.py <release build folder> <JSON file to write>
"""

import json
import pathlib
import statistics
import sys
import tempfile
import time

import harness

RUNS = 7
POLL_SECONDS = 0.005
BOUND_SECONDS = 15.0


def until(check, what):
    if not harness.wait_for(check, BOUND_SECONDS, POLL_SECONDS):
        raise RuntimeError(f"{what} did not happen within {BOUND_SECONDS:.0f} s")


def open_desktop(desktop, build, work, tray):
    """Xvfb and a private session bus, with trayer or the stand-in tray; the stand-in tray, or None."""
    desktop.start_x_server()
    desktop.environment.update({"QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": work})
    desktop.start_session_bus(activating=True)
    if tray == "xembed":
        desktop.start_trayer("--widthtype", "request", "--transparent", "false", "--tint", "0x334155")
        return None
    return desktop.start_stand_in_tray(build)


def time_to_icon(desktop, host, command, config):
    """Milliseconds from starting the program to its icon showing in the tray."""
    started = time.monotonic()
    program = desktop.start(command, {"XDG_CONFIG_HOME": config})
    try:
        if host:
            if not host.next_line("shown ", BOUND_SECONDS):
                raise RuntimeError(f"{command[0]}: the tray never showed the icon")
        else:
            until(lambda: desktop.windows("--pid", str(program.pid)), f"{command[0]}: the icon's embedding")
        return (time.monotonic() - started) * 1000
    finally:
        program.terminate()
        program.wait(timeout=10)


def main(build, output):
    build = str(pathlib.Path(build).resolve())
    programs = {
        "application": [f"{build}/Sources/KorvaneBar/korvane-bar"],
        "bare": [f"{build}/Benchmarks/korvane-bare-tray"],
    }
    results = {}
    for tray in ("xembed", "statusNotifierItem"):
        with tempfile.TemporaryDirectory() as work, harness.Desktop() as desktop:
            host = open_desktop(desktop, build, work, tray)
            times = {name: [] for name in programs}
            for run in range(RUNS):
                for name, command in programs.items():
                    times[name].append(time_to_icon(desktop, host, command, f"{work}/config-{name}-{run}"))
            results[tray] = {name: statistics.median(values) for name, values in times.items()}
            results[tray]["runs"] = times
    pathlib.Path(output).write_text(json.dumps(results, indent=1))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
