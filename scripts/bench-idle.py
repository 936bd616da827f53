"""The idle figures of the real application, against the bare tray program as the floor.

Both run the same way: under Xvfb with an XEmbed tray (trayer), without a session bus, beside the
demo services. The application signs in through the demo's page with the stand-in browser, its panel
is closed again, and 30 s after its start its proportional set size is read; then its threads'
voluntary context switches are followed until two polls have passed. A proportional set size shares
out the pages that other processes map too, so it reads lower while other Qt programs run; the
resident set size, which they do not change, is recorded beside it.

Usage: bench-idle.py <release build folder> <JSON file to write>
"""

import contextlib
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

SETTLE_SECONDS = 30
WATCH_SECONDS = 130
SAMPLE_SECONDS = 0.1
# A sample further than this from the one before starts a new burst of activity.
BURST_GAP_SECONDS = 1.0
# Polls are the bursts of at least this many switches: two reads, their answers and a token.
POLL_SWITCHES = 10


def wait_for(check, seconds=10.0, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = check()
        if result:
            return result
        time.sleep(step)
    return check()


def memory_kib(pid):
    """Proportional set size, and the resident set size, which other processes do not change."""
    fields = {}
    for line in pathlib.Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
        name, _, rest = line.partition(":")
        if rest.strip().endswith("kB"):
            fields[name] = int(rest.split()[0])
    return fields["Pss"], fields["Rss"]


def voluntary_switches(pid):
    """Voluntary context switches of every thread, by thread id."""
    counts = {}
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        with contextlib.suppress(FileNotFoundError, ProcessLookupError):
            for line in (task / "status").read_text().splitlines():
                if line.startswith("voluntary_ctxt_switches:"):
                    counts[task.name] = int(line.split()[1])
    return counts


def xdotool(*arguments):
    done = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, check=False)
    return done.stdout if done.returncode == 0 else ""


def window_sizes(window_class):
    """Visible windows of the class and their geometry: id -> (x, y, width, height)."""
    found = {}
    for window in xdotool("search", "--onlyvisible", "--class", window_class).split():
        shell = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
        if shell:
            found[window] = tuple(int(shell[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
    return found


def find_window(window_class, accept):
    for window, geometry in window_sizes(window_class).items():
        if accept(geometry):
            return window, geometry
    return None


def display_taken(number):
    return any(pathlib.Path(path).exists() for path in (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock"))


def free_display():
    display = 99
    while display_taken(display):
        display += 1
    return f":{display}"


class Desktop:
    """Xvfb, an XEmbed tray and the demo services, and the environment that points at them."""

    def __init__(self):
        self.processes = []
        self.environment = dict(os.environ)

    def open(self, build, work):
        # xdotool and xdpyinfo, run from here, talk to this display too.
        os.environ["DISPLAY"] = self.environment["DISPLAY"] = free_display()
        self.start(["Xvfb", os.environ["DISPLAY"], "-screen", "0", "1024x768x24", "-nolisten", "tcp"])
        answers = lambda: subprocess.run(["xdpyinfo"], capture_output=True, check=False).returncode == 0
        if not wait_for(answers):
            raise RuntimeError("Xvfb did not start")
        self.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                    "--SetDockType", "true", "--transparent", "false", "--tint", "0x334155"])
        if not wait_for(lambda: xdotool("search", "--class", "trayer")):
            raise RuntimeError("trayer did not start")

        services = self.start([f"{build}/Demo/korvane-demo-services"], stdout=subprocess.PIPE)
        for _ in range(3):
            name, value = services.stdout.readline().decode().strip().split("=", 1)
            self.environment[name] = value
        # No session bus (an address where none listens): both programs take the XEmbed tray, and the
        # application keeps its sign-in in memory instead of asking a keyring.
        browser = str(pathlib.Path("scripts/demo-browser").resolve())
        self.environment.update({
            "QT_QPA_PLATFORM": "xcb",
            "XDG_CONFIG_HOME": f"{work}/config",
            "XDG_RUNTIME_DIR": work,
            "DBUS_SESSION_BUS_ADDRESS": f"unix:path={work}/no-bus",
            "BROWSER": browser,
            "DEFAULT_BROWSER": browser,
            "KORVANE_BAR_PROGRAM": f"{build}/Sources/KorvaneBar/korvane-bar",
        })

    def start(self, command, **options):
        process = subprocess.Popen(command, env=self.environment, stderr=subprocess.DEVNULL,
                                   stdout=options.pop("stdout", subprocess.DEVNULL), **options)
        self.processes.append(process)
        return process

    def stop(self, process):
        process.terminate()
        process.wait(timeout=10)
        self.processes.remove(process)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            with contextlib.suppress(subprocess.TimeoutExpired):
                process.wait(timeout=10)


def is_icon(geometry):
    return geometry[2] <= 64 and geometry[3] <= 64


def is_panel(geometry):
    return geometry[2] == 320


def sign_in():
    """Clicks the icon, signs in through the panel and closes the panel again."""
    icon = wait_for(lambda: find_window("korvane", is_icon))
    if not icon:
        raise RuntimeError("no tray icon appeared")
    x, y, width, height = icon[1]
    click = ["mousemove", str(x + width // 2), str(y + height // 2), "click", "1"]
    xdotool(*click)
    panel = wait_for(lambda: find_window("korvane", is_panel))
    if not panel:
        raise RuntimeError("no panel opened")
    xdotool("key", "--window", panel[0], "Return")
    if not wait_for(lambda: find_window("korvane", lambda g: is_panel(g) and g[3] > 200), seconds=20):
        raise RuntimeError("the panel did not show the organization")
    xdotool(*click)
    if not wait_for(lambda: not find_window("korvane", is_panel)):
        raise RuntimeError("the panel did not close")


def watch_switches(pid, seconds):
    """Samples of (time, switches since the sample before), summed over every thread. A thread seen
    for the first time counts in full, and one that has ended counts once: it woke to end."""
    last = voluntary_switches(pid)
    samples = []
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        time.sleep(SAMPLE_SECONDS)
        now = voluntary_switches(pid)
        delta = sum(count - last.get(tid, 0) for tid, count in now.items())
        delta += sum(1 for tid in last if tid not in now)
        samples.append((time.monotonic() - start, delta))
        last = now
    return samples


def bursts(samples):
    """Runs of samples with switches, split where nothing happened for a while: (start, end, switches)."""
    found = []
    for at, delta in samples:
        if not delta:
            continue
        if found and at - found[-1][1] <= BURST_GAP_SECONDS:
            found[-1] = (found[-1][0], at, found[-1][2] + delta)
        else:
            found.append((at, at, delta))
    return found


def between_polls(samples):
    """Switches between the first two polls, the polls' own bursts left out; with the polls' times."""
    found = bursts(samples)
    polls = [burst for burst in found if burst[2] >= POLL_SWITCHES]
    if len(polls) < 2:
        return None, [burst[0] for burst in polls], found
    first, second = polls[0], polls[1]
    quiet = sum(delta for at, delta in samples if first[1] < at < second[0])
    return quiet, [first[0], second[0]], found


def main(build, output):
    build = str(pathlib.Path(build).resolve())
    results = {}
    with tempfile.TemporaryDirectory() as work:
        desktop = Desktop()
        try:
            desktop.open(build, work)
            bare = desktop.start([f"{build}/Benchmarks/korvane-bare-tray"])
            time.sleep(SETTLE_SECONDS)
            results["bareTrayPssKiB"], results["bareTrayRssKiB"] = memory_kib(bare.pid)
            desktop.stop(bare)

            started = time.monotonic()
            application = desktop.start([f"{build}/Sources/KorvaneBar/korvane-bar"])
            sign_in()
            time.sleep(max(0.0, started + SETTLE_SECONDS - time.monotonic()))
            results["applicationPssKiB"], results["applicationRssKiB"] = memory_kib(application.pid)

            samples = watch_switches(application.pid, WATCH_SECONDS)
            quiet, polls, found = between_polls(samples)
            results["switchesBetweenPolls"] = quiet
            results["pollsAt"] = polls
            results["bursts"] = found
        finally:
            desktop.close()
    pathlib.Path(output).write_text(json.dumps(results, indent=1))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
