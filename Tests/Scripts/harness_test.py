"""The harness's desktop (scripts/harness.py) as the smoke tests and benchmarks rely on it, on a machine
that has a browser of its own registered."""

import os
import pathlib
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import harness  # noqa: E402


class HarnessTest(unittest.TestCase):
    def setUp(self):
        # A desktop the user runs the scripts from, whose own opener would take the page.
        os.environ["XDG_CURRENT_DESKTOP"] = "XFCE"
        self.desktop = harness.Desktop()
        self.addCleanup(self.desktop.close)
        self.desktop.environment["DISPLAY"] = ":0"  # xdg-open opens web pages only with a display

    def default_for(self, mime):
        return self.desktop.run(["xdg-mime", "query", "default", mime]).stdout.strip()

    def test_web_pages_open_in_the_stand_in_browser(self):
        pages = pathlib.Path(self.desktop.data_home) / "pages"
        self.desktop.use_demo_browser(pages)
        for scheme in ("http", "https"):
            self.assertEqual(self.default_for(f"x-scheme-handler/{scheme}"), harness.DEMO_BROWSER_ENTRY)
        # The stand-in refuses any page but the demo's; it is enough that xdg-open handed it the page.
        self.desktop.run(["xdg-open", "http://127.0.0.1:9/sign-in"])
        self.assertEqual(pages.read_text().splitlines()[0], "http://127.0.0.1:9/sign-in")

    def test_a_registered_url_scheme_keeps_its_handler_beside_the_stand_in(self):
        self.desktop.use_demo_browser()
        registered = self.desktop.run([str(harness.ROOT / "scripts/register-url-scheme"), "/bin/true"])
        self.assertEqual(registered.returncode, 0, registered.stderr)
        self.desktop.use_demo_browser()
        self.assertEqual(self.default_for("x-scheme-handler/com.korvane.KorvaneBar"), "com.korvane.KorvaneBar.desktop")
        self.assertEqual(self.default_for("x-scheme-handler/http"), harness.DEMO_BROWSER_ENTRY)

    def test_the_users_folders_stay_out(self):
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            self.assertNotEqual(self.desktop.environment[name], os.environ.get(name))
            self.assertTrue(self.desktop.environment[name].startswith(str(self.desktop.config_home.parent)))
        self.assertNotIn("XDG_CURRENT_DESKTOP", self.desktop.environment)

    def test_the_shared_constants_read(self):
        self.assertGreater(harness.POLL_INTERVAL_SECONDS, 0)
        self.assertGreater(harness.PANEL_WIDTH, 0)


if __name__ == "__main__":
    unittest.main()
