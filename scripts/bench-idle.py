"""The memory and idle figures of the real application, against the floor program.

The floor (korvane-bare-tray) does what any such tray program must: a tray icon, a line of text drawn
once in a window that then closes, and one request a poll interval to the demo services, asked over
https as every real poll is (the loopback demo alone speaks plain http, so the floor's handshake fails
there): a program that polls the service carries a TLS library, which the application's HTTP library
loads at its start and Qt's network access at the first https request. It runs at
the same time as the application, in one desktop: Xvfb with an XEmbed tray (trayer), a session bus of their own
with an unlocked keyring, beside the demo services. The application signs in through the demo's page
with the stand-in browser and its panel is closed again.

Memory is read 30 s and 120 s after the start: the resident set (Rss) and the program's own private
memory, every page it has written (Private_Dirty: heap, stacks, relocated library data) and its own
executable's resident pages. The kernel's USS adds the clean library pages that no other process maps
at that moment, and the proportional set size (Pss) shares pages out among the processes that map
them: both move whenever some other process maps the same libraries, so they are recorded as
information only, with USS by mapping to show where private memory lies.

Then every context switch of every thread of the application, voluntary or not, is counted from the
start of one poll to the start of the poll after the next: two whole polls, the polls included. The
floor's switches over the same span are counted beside them.

Usage: bench-idle.py <release build folder> <JSON file to write>
"""

import collections
import contextlib
import json
import os
import pathlib
import sys
import tempfile
import time

import harness

MEMORY_READ_AT_SECONDS = (30, 120)
# The floor requests as often as the application polls.
POLL_INTERVAL_SECONDS = harness.POLL_INTERVAL_SECONDS
# Watching starts at the first memory reading and ends once three polls have begun, or three pauses
# after that reading.
WATCH_UNTIL_SECONDS = MEMORY_READ_AT_SECONDS[0] + 3 * POLL_INTERVAL_SECONDS
SAMPLE_SECONDS = 0.1
# A sample further than this from the one before starts a new burst of activity.
BURST_GAP_SECONDS = 1.0
# The API's answer-reading thread, by the name Qt gives a pool's threads (15 characters): it wakes
# only for the answers of a poll (the transfers themselves run on the main thread).
POLL_THREAD = "Thread (pooled)"
# The application's windows, and not the floor's ("korvane-bare-tray"): xdotool matches a pattern.
APPLICATION_CLASS = "^korvane-bar$"


def smaps_by_mapping(pid):
    """The kB fields of /proc/<pid>/smaps, summed by what is mapped: the path of a file, or [heap],
    [stack], [anon]."""
    totals = collections.defaultdict(collections.Counter)
    mapped = None
    for line in pathlib.Path(f"/proc/{pid}/smaps").read_text().splitlines():
        name, _, rest = line.partition(":")
        if rest.strip().endswith("kB"):
            totals[mapped][name] += int(rest.split()[0])
        elif not name[0].isupper():
            # A mapping's first line: its address range, ..., and what it maps.
            fields = line.split()
            mapped = "[anon]" if len(fields) < 6 else "[stack]" if fields[5].startswith("[stack") else fields[5]
    return totals


def memory_kib(pid):
    """Resident set (Rss), the process's own private memory (Private: every page it wrote, and its own
    executable's resident pages), and, as information, USS, Pss and USS by mapping."""
    by_mapping = smaps_by_mapping(pid)
    total = sum(by_mapping.values(), collections.Counter())
    executable = os.readlink(f"/proc/{pid}/exe")
    uss = {os.path.basename(mapped): [fields["Private_Clean"], fields["Private_Dirty"]]
           for mapped, fields in by_mapping.items() if fields["Private_Clean"] + fields["Private_Dirty"]}
    return {
        "Rss": total["Rss"],
        "Private": total["Private_Dirty"] + by_mapping[executable]["Private_Clean"],
        "USS": total["Private_Clean"] + total["Private_Dirty"],
        "Pss": total["Pss"],
        "UssByMapping": dict(sorted(uss.items(), key=lambda item: -sum(item[1]))),
    }


def context_switches(pid):
    """Voluntary and involuntary context switches of every thread, and its name, by thread id."""
    counts = {}
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        with contextlib.suppress(FileNotFoundError, ProcessLookupError):
            fields = dict(line.split(":", 1) for line in (task / "status").read_text().splitlines())
            counts[task.name] = (int(fields["voluntary_ctxt_switches"]), int(fields["nonvoluntary_ctxt_switches"]),
                                 fields["Name"].strip())
    return counts


def open_desktop(desktop, build, work):
    """Xvfb with trayer as the XEmbed tray, a session bus of their own, as every desktop has, that
    starts no service by itself, and an unlocked keyring on it, so the application keeps its sign-in
    the way a desktop user's does; no StatusNotifierItem host is on it, so both programs take the
    XEmbed tray. Beside them the demo services, and the stand-in browser for the sign-in."""
    desktop.start_x_server()
    desktop.start_trayer("--widthtype", "request", "--transparent", "false", "--tint", "0x334155")
    desktop.start_session_bus(work)
    desktop.environment["XDG_RUNTIME_DIR"] = work
    desktop.start_keyring("bench")
    desktop.start_demo_services(build)
    desktop.use_demo_browser()
    desktop.environment.update({
        "QT_QPA_PLATFORM": "xcb",
        "KORVANE_BAR_PROGRAM": f"{build}/Sources/KorvaneBar/korvane-bar",
    })


def sign_in(desktop):
    """Clicks the icon, signs in through the panel and closes the panel again."""
    icon = harness.wait_for(lambda: desktop.find_window(APPLICATION_CLASS, harness.is_icon))
    if not icon:
        raise RuntimeError("no tray icon appeared")
    x, y, width, height = icon[1]
    desktop.click(x + width // 2, y + height // 2)
    panel = harness.wait_for(lambda: desktop.find_window(APPLICATION_CLASS, harness.is_panel))
    if not panel:
        raise RuntimeError("no panel opened")
    desktop.xdotool("key", "--window", panel[0], "Return")
    if not harness.wait_for(lambda: not desktop.find_window(APPLICATION_CLASS, harness.is_panel)):
        raise RuntimeError("the panel stayed open over the sign-in page")
    # A click that lands while the closed panel still goes away can be lost: click until it opens.
    if not harness.wait_for(lambda: desktop.click(x + width // 2, y + height // 2) or harness.wait_for(
            lambda: desktop.find_window(APPLICATION_CLASS, harness.is_panel), seconds=2), seconds=20):
        raise RuntimeError("no panel opened after the sign-in")
    organization = lambda: desktop.find_window(APPLICATION_CLASS, lambda g: harness.is_panel(g) and g[3] > 200)
    if not harness.wait_for(organization, seconds=20):
        raise RuntimeError("the panel did not show the organization")
    desktop.click(x + width // 2, y + height // 2)
    if not harness.wait_for(lambda: not desktop.find_window(APPLICATION_CLASS, harness.is_panel)):
        raise RuntimeError("the panel did not close")


class MemoryReadings:
    """Reads both programs' memory once each reading time since the application's start has come."""

    def __init__(self, application, floor, started):
        self.application, self.floor, self.started = application, floor, started
        self.results = {}

    def read_due(self):
        for seconds in MEMORY_READ_AT_SECONDS:
            if f"applicationAt{seconds}s" not in self.results and time.monotonic() - self.started >= seconds:
                self.results[f"applicationAt{seconds}s"] = memory_kib(self.application.pid)
                self.results[f"floorAt{seconds}s"] = memory_kib(self.floor.pid)

    def done(self):
        return len(self.results) == 2 * len(MEMORY_READ_AT_SECONDS)


class Switches:
    """Context switches of one process since the last look, summed over every thread: in all, the
    involuntary ones, and those of the answer-reading thread, which wakes only for a poll's answers. A thread seen for
    the first time counts in full, and one that has ended counts once: it woke to end."""

    def __init__(self, pid):
        self.pid = pid
        self.last = context_switches(pid)

    def since_last(self):
        now = context_switches(self.pid)
        voluntary = involuntary = network = 0
        for tid, (new_voluntary, new_involuntary, name) in now.items():
            old_voluntary, old_involuntary, _ = self.last.get(tid, (0, 0, name))
            voluntary += new_voluntary - old_voluntary
            involuntary += new_involuntary - old_involuntary
            if name == POLL_THREAD:
                network += new_voluntary - old_voluntary + new_involuntary - old_involuntary
        voluntary += sum(1 for tid in self.last if tid not in now)
        self.last = now
        return voluntary + involuntary, involuntary, network


def watch(application, floor, started, memory):
    """Samples of (seconds since the application's start, its switches, the floor's switches, the
    application's involuntary switches and its answer-reading thread's) since the sample before, from the
    first memory reading on until three polls have begun; memory is read on the way."""
    memory.read_due()
    switches = Switches(application.pid), Switches(floor.pid)
    samples = []
    while time.monotonic() - started < WATCH_UNTIL_SECONDS:
        time.sleep(SAMPLE_SECONDS)
        (application_switches, involuntary, network), (floor_switches, *_) = (each.since_last() for each in switches)
        samples.append((time.monotonic() - started, application_switches, floor_switches, involuntary, network))
        memory.read_due()
        polls = poll_bursts(samples)
        if memory.done() and len(polls) >= 3 and samples[-1][0] - polls[2][1] > BURST_GAP_SECONDS:
            break
    return samples


def bursts(samples):
    """Runs of samples with switches, split where nothing happened for a while: (start, end, switches,
    switches of the answer-reading thread)."""
    found = []
    for at, delta, _, _, network in samples:
        if not delta:
            continue
        if found and at - found[-1][1] <= BURST_GAP_SECONDS:
            found[-1] = (found[-1][0], at, found[-1][2] + delta, found[-1][3] + network)
        else:
            found.append((at, at, delta, network))
    return found


def poll_bursts(samples):
    """The bursts of polls: the answer-reading thread woke in them."""
    return [burst for burst in bursts(samples) if burst[3]]


def two_polls(samples):
    """Over the span from the start of the first poll seen to the start of the third: the
    application's switches, the two polls' own bursts, the polls' start times, the floor's switches
    and the application's involuntary ones."""
    polls = poll_bursts(samples)
    if len(polls) < 3:
        return None, [burst[2] for burst in polls], [burst[0] for burst in polls], None, None
    span = [sample for sample in samples if polls[0][0] <= sample[0] < polls[2][0]]
    application, floor, involuntary = (sum(sample[column] for sample in span) for column in (1, 2, 3))
    return application, [polls[0][2], polls[1][2]], [burst[0] for burst in polls[:3]], floor, involuntary


def floor_address(desktop):
    """The demo's summary address over https, the scheme of every real poll."""
    plain = desktop.environment["KORVANE_API_URL"] + "/v1/organization/summary"
    return "https://" + plain.removeprefix("http://")


def main(build, output):
    build = str(pathlib.Path(build).resolve())
    results = {}
    with tempfile.TemporaryDirectory() as work, harness.Desktop() as desktop:
        open_desktop(desktop, build, work)
        floor = desktop.start([f"{build}/Benchmarks/korvane-bare-tray", floor_address(desktop)])
        started = time.monotonic()
        application = desktop.start([f"{build}/Sources/KorvaneBar/korvane-bar"])
        sign_in(desktop)
        time.sleep(max(0.0, started + MEMORY_READ_AT_SECONDS[0] - time.monotonic()))

        memory = MemoryReadings(application, floor, started)
        samples = watch(application, floor, started, memory)
        results.update(memory.results)
        total, polls, polls_at, floor_total, involuntary = two_polls(samples)
        results["switchesOverTwoPolls"] = total
        results["floorSwitchesOverTwoPolls"] = floor_total
        results["involuntarySwitchesOverTwoPolls"] = involuntary
        results["switchesPerPoll"] = polls
        results["pollsAt"] = polls_at
        results["bursts"] = bursts(samples)
    pathlib.Path(output).write_text(json.dumps(results, indent=1))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
