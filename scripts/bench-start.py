"""Start to icon visible: the real application against the bare tray program, under the same trays.

Two trays, each on Xvfb with a private session bus:
- XEmbed: trayer, and no StatusNotifierWatcher on the bus; the icon is visible once the program's
  tray window is mapped in the tray;
- StatusNotifierItem: no X11 tray, and the stand-in tray (korvane-stand-in-tray-host) on the bus;
  the icon is visible once the tray has read the item's images.
Each program starts RUNS times per tray, alternately; the median counts.

Usage: bench-start.py <release build folder> <JSON file to write>
"""

import contextlib
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 7
POLL_SECONDS = 0.005
BOUND_SECONDS = 15.0


def until(check, what):
    deadline = time.monotonic() + BOUND_SECONDS
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(POLL_SECONDS)
    raise RuntimeError(f"{what} did not happen within {BOUND_SECONDS:.0f} s")


class Session:
    """Xvfb and a private session bus, optionally with trayer or the stand-in tray."""

    def __init__(self, build, work, tray):
        self.processes = []
        self.environment = dict(os.environ)
        # Xvfb takes the first free display and names it.
        server = self.start(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE)
        self.environment.update({
            "DISPLAY": ":" + server.stdout.readline().decode().strip(),
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": work,
        })
        self.environment.pop("WAYLAND_DISPLAY", None)
        until(lambda: subprocess.run(["xdpyinfo"], env=self.environment, capture_output=True).returncode == 0,
              "Xvfb's start")
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address"], stdout=subprocess.PIPE)
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
        self.host = None
        if tray == "xembed":
            self.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                        "--SetDockType", "true", "--transparent", "false", "--tint", "0x334155"])
            until(lambda: self.windows("--class", "trayer"), "trayer's start")
        else:
            self.host = self.start([f"{build}/Demo/korvane-stand-in-tray-host"], stdout=subprocess.PIPE,
                                   stdin=subprocess.PIPE)
            if self.host.stdout.readline().decode().strip() != "ready":
                raise RuntimeError("the stand-in tray did not start")

    def start(self, command, **options):
        process = subprocess.Popen(command, env=self.environment, stderr=subprocess.DEVNULL,
                                   stdout=options.pop("stdout", subprocess.DEVNULL), **options)
        self.processes.append(process)
        return process

    def windows(self, *search):
        done = subprocess.run(["xdotool", "search", "--onlyvisible", *search], env=self.environment,
                              capture_output=True, text=True, check=False)
        return done.stdout.split()

    def time_to_icon(self, command, config):
        """Milliseconds from starting the program to its icon showing in the tray."""
        environment = dict(self.environment, XDG_CONFIG_HOME=config)
        started = time.monotonic()
        program = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if self.host:
                while not self.host.stdout.readline().decode().startswith("shown "):
                    if time.monotonic() - started > BOUND_SECONDS:
                        raise RuntimeError(f"{command[0]}: the tray never showed the icon")
            else:
                until(lambda: self.windows("--pid", str(program.pid)), f"{command[0]}: the icon's embedding")
            return (time.monotonic() - started) * 1000
        finally:
            program.terminate()
            program.wait(timeout=10)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            with contextlib.suppress(subprocess.TimeoutExpired):
                process.wait(timeout=10)


def main(build, output):
    build = str(pathlib.Path(build).resolve())
    programs = {
        "application": [f"{build}/Sources/KorvaneBar/korvane-bar"],
        "bare": [f"{build}/Benchmarks/korvane-bare-tray"],
    }
    results = {}
    for tray in ("xembed", "statusNotifierItem"):
        with tempfile.TemporaryDirectory() as work:
            session = Session(build, work, tray)
            try:
                times = {name: [] for name in programs}
                for run in range(RUNS):
                    for name, command in programs.items():
                        times[name].append(session.time_to_icon(command, f"{work}/config-{name}-{run}"))
                results[tray] = {name: statistics.median(values) for name, values in times.items()}
                results[tray]["runs"] = times
            finally:
                session.close()
    pathlib.Path(output).write_text(json.dumps(results, indent=1))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
