"""The desktop in which the smoke tests and the benchmarks run the real programs, and the X tools that
find, click and photograph their windows.

A Desktop starts Xvfb, a tray (trayer, an XEmbed tray; or korvane-stand-in-tray-host, a
StatusNotifierItem tray), a session bus of its own, gnome-keyring, the demo services and the stand-in
browser, keeps the environment that points a program at them, and ends everything it started
together. Its programs get configuration and data folders of its own, so neither the user's settings
nor the browser the machine has registered reach them. Used by scripts/tray-smoke,
scripts/placement-smoke, scripts/bench-idle.py and scripts/bench-start.py.
"""

import contextlib
import os
import pathlib
import re
import select
import subprocess
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Nothing is activated on demand and anybody may own any name; the tests' PrivateBus uses it too.
PRIVATE_BUS_CONFIGURATION = ROOT / "Tests/Support/private-bus.conf"
DEMO_BROWSER = ROOT / "scripts/demo-browser"
# The numbers the scripts share with the application, each on a line of its own there.
SHARED_CONSTANTS = ROOT / "Sources/KorvaneBar/SharedConstants.h"
# The desktop entry of the stand-in browser, in the desktop's own data folder.
DEMO_BROWSER_ENTRY = "korvane-demo-browser.desktop"
# What xdg-open reads to tell which desktop it runs on, and then hands the page to that desktop's own
# opener (exo-open, kde-open, gio) instead of reading the associations itself.
HOST_DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                          "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID")


class HarnessError(RuntimeError):
    """Something the desktop needs did not start or did not happen in time."""


def shared_constant(name):
    """A whole number of the application's shared constants (seconds, pixels: its type says which)."""
    found = re.search(rf"^inline constexpr [\w:<>]+ {name}\{{(\d+)\}};$", SHARED_CONSTANTS.read_text(), re.MULTILINE)
    if not found:
        raise HarnessError(f"{SHARED_CONSTANTS} has no line `inline constexpr <type> {name}{{<digits>}};`")
    return int(found.group(1))


# The pause between two polls, in seconds.
POLL_INTERVAL_SECONDS = shared_constant("pollInterval")
PANEL_WIDTH = shared_constant("panelWidth")


def wait_for(check, seconds=10.0, step=0.1):
    """Calls check until it returns something true, for at most the given time; its last result."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = check()
        if result:
            return result
        time.sleep(step)
    return check()


def is_icon(geometry):
    """A tray icon's window: at most 64 pixels each way."""
    return geometry[2] <= 64 and geometry[3] <= 64


def is_panel(geometry):
    """The panel's window, by its width."""
    return geometry[2] == PANEL_WIDTH


class Desktop:
    """Programs started for one run, ended together, and the environment that points at them."""

    def __init__(self):
        self.processes = []
        self.environment = {name: value for name, value in os.environ.items() if name not in HOST_DESKTOP_VARIABLES}
        self.display = None  # the X server's, once it has started
        self._home = tempfile.TemporaryDirectory(prefix="korvane-desktop-")
        self.config_home = pathlib.Path(self._home.name) / "config"
        self.data_home = pathlib.Path(self._home.name) / "data"
        self.environment.update({"XDG_CONFIG_HOME": str(self.config_home), "XDG_DATA_HOME": str(self.data_home)})

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def start(self, command, environment=None, **options):
        """Starts a program in the desktop's environment, with the given variables on top. Its output
        and error output are dropped unless the options say where they go."""
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(command, env=dict(self.environment, **(environment or {})), **options)
        self.processes.append(process)
        return process

    def run(self, command):
        """Runs a tool in the desktop's environment to its end; its output as text."""
        return subprocess.run(command, env=self.environment, capture_output=True, text=True, check=False)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            with contextlib.suppress(subprocess.TimeoutExpired):
                process.wait(timeout=10)
        self.processes = []
        self._home.cleanup()

    def start_x_server(self, *options, width=1024, height=768):
        """Xvfb on the first free display, which becomes the desktop's DISPLAY."""
        server = self.start(["Xvfb", "-displayfd", "1", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                             *options], stdout=subprocess.PIPE)
        self.environment["DISPLAY"] = ":" + server.stdout.readline().decode().strip()
        self.environment.pop("WAYLAND_DISPLAY", None)
        if not wait_for(lambda: self.run(["xdpyinfo"]).returncode == 0):
            raise HarnessError("Xvfb did not start")
        self.display = self.environment["DISPLAY"]

    def start_trayer(self, *options):
        """trayer, an XEmbed tray, 32 pixels high at the top right of the screen; the options say
        how wide and in which colour."""
        self.start(["trayer", "--edge", "top", "--align", "right", "--height", "32", "--SetDockType", "true",
                    *options])
        if not wait_for(lambda: self.xdotool("search", "--class", "trayer")):
            raise HarnessError("trayer did not start")

    def start_session_bus(self, folder=None, activating=False):
        """A session bus of the desktop's own, its socket in the folder when one is given. It starts
        no service on demand (Debian's session bus would start an accessibility bus and a keyring
        prompt of its own accord) unless activating, which takes the system's session bus
        configuration."""
        command = ["dbus-daemon", "--session" if activating else f"--config-file={PRIVATE_BUS_CONFIGURATION}",
                   "--nofork", "--print-address"]
        if folder:
            command.append(f"--address=unix:dir={folder}")
        bus = self.start(command, stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise HarnessError("the session bus did not start")
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_keyring(self, password, log=subprocess.DEVNULL, environment=None):
        """gnome-keyring's Secret Service on the session bus, its login keyring (under
        XDG_DATA_HOME) created and unlocked with the password."""
        keyring = self.start(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                             environment, stdin=subprocess.PIPE, stdout=log, stderr=log)
        keyring.stdin.write(password.encode())
        keyring.stdin.close()
        owned = lambda: "true" in self.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"]).stdout
        if not wait_for(owned):
            raise HarnessError("the keyring did not start")

    def start_demo_services(self, build):
        """The demo's fakes of both services; the settings they print point korvane-bar at them."""
        services = self.start([f"{build}/Demo/korvane-demo-services"], stdout=subprocess.PIPE)
        for _ in range(3):
            name, value = services.stdout.readline().decode().strip().split("=", 1)
            self.environment[name] = value

    def use_demo_browser(self, pages_log=None):
        """Web pages open in the stand-in browser (scripts/demo-browser), which signs in as the demo's
        user: its desktop entry is the http and https handler in the desktop's own mimeapps.list, which
        xdg-open, GIO and the desktops' openers read before any browser the machine has registered.
        BROWSER names it too, for an xdg-open that finds no handler. With a log, each page opened is
        written to it first."""
        browser = self.data_home / "korvane-harness/browser"
        browser.parent.mkdir(parents=True, exist_ok=True)
        log = f'printf \'%s\\n\' "$1" >>"{pages_log}"\n' if pages_log else ""
        browser.write_text(f'#!/usr/bin/env bash\n{log}exec "{DEMO_BROWSER}" "$@"\n')
        browser.chmod(0o755)
        if re.search(r"[^\w/.+,:@=-]", str(browser)):
            # Generic xdg-open takes Exec's words as they stand, quotes included.
            raise HarnessError(f"the temporary folder's path needs quoting in a desktop entry: {browser}")
        schemes = ("x-scheme-handler/http", "x-scheme-handler/https")
        applications = self.data_home / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / DEMO_BROWSER_ENTRY).write_text(
            "[Desktop Entry]\nType=Application\nName=Korvane demo browser\n"
            f"Exec={browser} %u\nMimeType={';'.join(schemes)};\nNoDisplay=true\nTerminal=false\n")
        self.set_default_applications({scheme: DEMO_BROWSER_ENTRY for scheme in schemes})
        self.environment.update({"BROWSER": str(browser), "DEFAULT_BROWSER": str(browser)})

    def set_default_applications(self, defaults):
        """Makes each desktop entry the default of its MIME type in the desktop's mimeapps.list,
        keeping the defaults already there (such as a URL scheme registered with xdg-mime)."""
        mimeapps = self.config_home / "mimeapps.list"
        lines = mimeapps.read_text().splitlines() if mimeapps.exists() else []
        lines = [line for line in lines if line.partition("=")[0] not in defaults]
        if "[Default Applications]" not in lines:
            lines.append("[Default Applications]")
        section = lines.index("[Default Applications]")
        lines[section + 1:section + 1] = [f"{mime}={entry}" for mime, entry in defaults.items()]
        self.config_home.mkdir(parents=True, exist_ok=True)
        mimeapps.write_text("\n".join(lines) + "\n")

    def start_stand_in_tray(self, build):
        """korvane-stand-in-tray-host on the session bus, once it is ready."""
        tray = StandInTray(self.start([f"{build}/Demo/korvane-stand-in-tray-host"], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE))
        if not tray.next_line("ready"):
            raise HarnessError("the stand-in tray did not start")
        return tray

    def xdotool(self, *arguments):
        """xdotool's output, empty when it failed."""
        done = self.run(["xdotool", *arguments])
        return done.stdout if done.returncode == 0 else ""

    def windows(self, *criteria):
        """The visible windows that xdotool's search finds with the criteria."""
        return self.xdotool("search", "--onlyvisible", *criteria).split()

    def geometry(self, window):
        """A window's (x, y, width, height), or None when it has gone."""
        shell = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return tuple(int(shell[key]) for key in ("X", "Y", "WIDTH", "HEIGHT")) if shell else None

    def settled_geometry(self, window, seconds=10.0):
        """A window's geometry once it has held for a tenth of a second: a window that has just
        appeared may still be laid out and placed again."""
        last = self.geometry(window)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.geometry(window)
            if now == last:
                break
            last = now
        return last

    def find_window(self, window_class, accept):
        """The first visible window of the class whose geometry accept takes: (id, geometry), or None."""
        for window in self.windows("--class", window_class):
            geometry = self.geometry(window)
            if geometry and accept(geometry):
                return window, geometry
        return None

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def screenshot(self, path):
        """The whole screen as an image file."""
        return self.run(["import", "-display", self.display, "-window", "root", str(path)])


class StandInTray:
    """korvane-stand-in-tray-host, driven through its standard input and read line by line: it says
    "ready", "registered", "shown" with the images' sizes, and "answered" after each click."""

    def __init__(self, process):
        self.process = process
        self.said = []
        self._pending = b""

    def next_line(self, prefix, seconds=10.0):
        """Reads what the tray says until a line starts with the prefix; that line, or None when none
        came in time."""
        deadline = time.monotonic() + seconds
        while True:
            while b"\n" in self._pending:
                line, self._pending = self._pending.split(b"\n", 1)
                self.said.append(line.decode())
                if self.said[-1].startswith(prefix):
                    return self.said[-1]
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                return None
            self._pending += chunk

    def activate(self, x, y):
        """A click on the item at the point, as a tray reports it; true once the item has answered."""
        self.process.stdin.write(f"Activate {x} {y}\n".encode())
        self.process.stdin.flush()
        return self.next_line("answered ") is not None


# sway, a wlroots Wayland compositor, headless, for scripts/wayland-smoke. Self-contained: nothing
# above uses it.

# sway refuses to run as root: then the whole session runs as nobody.
SWAY_USER = 65534
VIRTUAL_INPUT = ROOT / "scripts/wayland-input"


def screen_pixels(ppm):
    """A binary PPM (P6, 8 bits) as (width, height, rgb bytes)."""
    fields, at = [], 0
    while len(fields) < 4:
        while ppm[at:at + 1].isspace():
            at += 1
        if ppm[at:at + 1] == b"#":
            at = ppm.index(b"\n", at)
            continue
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise HarnessError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, ppm[at + 1:at + 1 + width * height * 3]


def find_colour(screen, colours, rows):
    """The centre of the pixels of the screen, in the range of rows, that have one of the colours
    (0xRRGGBB), or None."""
    width, _, rgb = screen
    wanted = {bytes(((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) for c in colours}
    found = [(x, y) for y in rows for x in range(width)
             if rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] in wanted]
    if not found:
        return None
    return (sum(x for x, _ in found) // len(found), sum(y for _, y in found) // len(found))


def build_virtual_input(out):
    """The smoke check's own input client (scripts/wayland-input), built into the folder."""
    out = pathlib.Path(out)
    out.mkdir(parents=True, exist_ok=True)
    sources = []
    for protocol in ("wlr-virtual-pointer-unstable-v1", "virtual-keyboard-unstable-v1"):
        xml = VIRTUAL_INPUT / f"{protocol}.xml"
        subprocess.run(["wayland-scanner", "client-header", xml, out / f"{protocol}-client-protocol.h"], check=True)
        subprocess.run(["wayland-scanner", "private-code", xml, out / f"{protocol}-protocol.c"], check=True)
        sources.append(out / f"{protocol}-protocol.c")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "wayland-client", "xkbcommon"], check=True,
                           capture_output=True, text=True).stdout.split()
    program = out / "virtual-input"
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-Werror", f"-I{out}", VIRTUAL_INPUT / "virtual-input.c",
                    *sources, "-o", program, *flags], check=True)
    return program


class VirtualInput:
    """The input client, driven line by line: each command is answered once the compositor has it."""

    def __init__(self, process):
        self.process = process
        if self.process.stdout.readline().strip() != b"ready":
            raise HarnessError("the virtual pointer and keyboard were refused")

    def send(self, command):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if answer != b"ok":
            raise HarnessError(f"input command {command!r}: {answer!r}")

    def click(self, x, y, button="left"):
        self.send(f"move {x} {y}")
        self.send(f"click {button}")


class SwayDesktop(Desktop):
    """sway headless (pixman renderer, no input devices), with its session bus, every program run as
    SWAY_USER when this script runs as root; its folder (runtime folder and home) is the user's."""

    def __init__(self, folder, width=1024, height=768):
        super().__init__()
        self.folder, self.width, self.height = pathlib.Path(folder), width, height
        self.folder.mkdir(parents=True, exist_ok=True)
        self.as_user = []
        if os.geteuid() == 0:
            os.chown(self.folder, SWAY_USER, SWAY_USER)
            self.as_user = ["setpriv", f"--reuid={SWAY_USER}", f"--regid={SWAY_USER}", "--clear-groups"]
        self.folder.chmod(0o700)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"):
            self.environment.pop(name, None)
        self.environment.update({"HOME": str(self.folder), "XDG_RUNTIME_DIR": str(self.folder),
                                 "XDG_CONFIG_HOME": str(self.folder / "config"),
                                 "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                                 "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1"})

    def start(self, command, environment=None, **options):
        return super().start(self.as_user + list(command), environment, **options)

    def write(self, name, text):
        """A file in the session's folder that its user owns."""
        path = self.folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        if self.as_user:
            for made in [path, *path.relative_to(self.folder).parents]:
                os.chown(self.folder / made, SWAY_USER, SWAY_USER)
        return path

    def start_sway(self, configuration):
        """The session bus, then sway with the configuration (its text), until its socket answers."""
        self.write("config/dummy", "")
        bus = self.start(["dbus-daemon", f"--config-file={PRIVATE_BUS_CONFIGURATION}", "--nofork", "--print-address",
                          f"--address=unix:dir={self.folder}"], stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise HarnessError("the session bus did not start")
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = address
        config = self.write("sway.conf", configuration)
        self.sway_log = self.folder / "sway.log"
        with open(self.sway_log, "w") as log:
            self.start(["sway", "-c", str(config)], stdout=log, stderr=log)
        sockets = lambda: sorted(self.folder.glob("wayland-*[0-9]")) and sorted(self.folder.glob("sway-ipc.*.sock"))
        if not wait_for(sockets):
            raise HarnessError("sway did not start")
        self.environment["WAYLAND_DISPLAY"] = sorted(self.folder.glob("wayland-*[0-9]"))[0].name
        self.environment["SWAYSOCK"] = str(sorted(self.folder.glob("sway-ipc.*.sock"))[0])

    def swaymsg(self, *arguments):
        """sway's answer, read as JSON; None when it failed."""
        import json
        done = self.run(["swaymsg", "-r", *arguments])
        return json.loads(done.stdout) if done.returncode == 0 and done.stdout.strip() else None

    def views(self):
        """Every window sway shows: dicts with its name, app_id, rect and focused."""
        found, nodes = [], [self.swaymsg("-t", "get_tree") or {}]
        while nodes:
            node = nodes.pop()
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append(node)
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def workspace_rect(self):
        """The part of the screen that windows may take: the output less its bar."""
        workspaces = self.swaymsg("-t", "get_workspaces") or []
        rect = next((w["rect"] for w in workspaces if w.get("focused")), None)
        return (rect["x"], rect["y"], rect["width"], rect["height"]) if rect else None

    def screen(self):
        """The screen's pixels (screen_pixels), taken with grim."""
        return screen_pixels(self.run_bytes(["grim", "-t", "ppm", "-"]))

    def run_bytes(self, command):
        return subprocess.run(command, env=self.environment, capture_output=True, check=True).stdout

    def screenshot(self, path):
        return self.run(["grim", str(path)])

    def start_input(self, program):
        """The virtual pointer and keyboard, kept for the whole session."""
        return VirtualInput(self.start([str(program), str(self.width), str(self.height)], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE))
