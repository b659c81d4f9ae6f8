"""Start-up as a user sees it: one maximized window of the engine showing only the start page,
and a user agent that says Quintar wherever the page can look."""

import json
import os
import re
import stat
import tempfile

from harness import (CHROMIUM, SCREEN_H, SCREEN_W, E2ETestCase, cmdline, environ,
                     shell_messages, site, wait_until)

MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
# Chromium's own user agent with only the product token swapped.
UA_SHAPE = re.compile(r"^Mozilla/5\.0 \([^()]*Linux[^()]*\) AppleWebKit/[\d.]+ "
                      r"\(KHTML, like Gecko\) Quintar/1\.0 Safari/[\d.]+$")


def brands(sec_ch_ua):
    """Brand names of a Sec-CH-UA value: '"A";v="1", "B";v="2"' -> ['A', 'B']."""
    return re.findall(r'"((?:[^"\\]|\\.)*)"\s*;\s*v\s*=\s*"[^"]*"', sec_ch_ua or "")


class StartWindowTest(E2ETestCase):

    def test_exactly_one_window_and_it_belongs_to_the_engine_child(self):
        run = self.start_and_load()
        # Late extra windows (first-run dialogs, a second browser window) show up after load.
        wait_until(lambda: len(self.display.client_list()) > 1, 2)
        windows = self.display.client_list()
        self.assertEqual(windows, [run.window],
                         "managed windows:\n" + self.display.describe_windows())
        self.assertNotEqual(run.engine_pid, run.pid,
                            "_NET_WM_PID must be the engine child's, not the shell's")
        self.assertEqual(os.path.realpath("/proc/%d/exe" % run.engine_pid),
                         os.path.realpath(CHROMIUM), "the window's process is not chromium")

    def test_window_is_maximized_and_titled_with_the_page_title(self):
        run = self.start_and_load()
        d = self.display
        state = wait_until(lambda: MAXIMIZED <= d.window_state(run.window) and
                           d.window_state(run.window), 5)
        self.assertTrue(state, "_NET_WM_STATE is %s" % sorted(d.window_state(run.window)))
        self.assertNotIn("_NET_WM_STATE_FULLSCREEN", state)
        title = wait_until(lambda: d.window_title(run.window) == site.PAGE_TITLE, 5)
        self.assertTrue(title, "window title is %r" % d.window_title(run.window))
        # The frame (client area plus the WM's decorations) covers the whole screen.
        x, y, w, h = d.geometry(run.window)
        left, right, top, bottom = d.frame_extents(run.window)
        self.assertEqual((x - left, y - top, w + left + right, h + top + bottom),
                         (0, 0, SCREEN_W, SCREEN_H), "client %s, frame extents %s"
                         % ((x, y, w, h), (left, right, top, bottom)))

    def test_page_fills_the_client_area_with_nothing_above_it(self):
        run = self.start_and_load()
        d = self.display
        wait_until(lambda: MAXIMIZED <= d.window_state(run.window), 5)
        geometry = {}
        bad = []

        def page_fills_client_area():
            nonlocal bad
            x, y, w, h = geometry["g"] = d.geometry(run.window)
            img = self.screenshot("client-area")
            # Rows just under the client area's top edge: where a tab strip, address bar or
            # an engine-drawn title bar would be.
            points = [(px, py) for py in range(y, y + min(48, h), 2)
                      for px in range(x, x + w, 3)]
            # The other three edges and a coarse grid, skipping the label in the middle.
            points += [(px, y + h - 1 - dy) for px in range(x, x + w, 5) for dy in (0, 4)]
            points += [(x + dx, py) for py in range(y, y + h, 5) for dx in (0, 4)]
            points += [(x + w - 1 - dx, py) for py in range(y, y + h, 5) for dx in (0, 4)]
            points += [(px, py) for py in range(y, y + h, 40) for px in range(x, x + w, 40)
                       if not (w * 0.3 < px - x < w * 0.7 and h * 0.35 < py - y < h * 0.65)]
            points = [(px, py) for px, py in points if 0 <= px < img.width and 0 <= py < img.height]
            bad = img.mismatches(points, site.PAGE_BG)
            return not bad

        # The first frames after load may still be unpainted or mid-resize.
        ok = wait_until(page_fills_client_area, 8, 0.5)
        self.assertTrue(ok, "%d of the sampled pixels of the client area %s are not the page "
                        "background %s, e.g. %s (screenshot kept on failure)"
                        % (len(bad), geometry.get("g"), site.PAGE_BG, bad[:8]))
        # The page's own viewport is the whole client area: no chrome drawn inside it either.
        _, _, w, h = geometry["g"]
        view = self.site.wait_for("/report", lambda r: r.arg("from") == "viewport" and
                                  (r.arg("w"), r.arg("h")) == (str(w), str(h)), timeout=5)
        self.assertIsNotNone(view, "page viewport reports %s, client area is %dx%d"
                             % ([(r.arg("w"), r.arg("h")) for r in
                                 self.site.reports("viewport")], w, h))


class UserAgentTest(E2ETestCase):

    def load_with_reports(self):
        run = self.start_and_load()
        for source in ("page", "iframe", "worker"):
            self.wait_for_request("/report", lambda r, s=source: r.arg("from") == s,
                                  timeout=10, what="report from the %s" % source)
        return run

    def test_user_agent_and_client_hints_on_the_wire(self):
        self.load_with_reports()
        reqs = self.site.requests()
        document = [r for r in reqs if r.path == site.START_PATH]
        self.assertTrue(document, "the start page was never requested")
        # The start page's own request comes first: that is where an override set too late
        # (after the first navigation went out) shows up.
        for r in document + [r for r in reqs if r.path != site.START_PATH]:
            ua = r.header("User-Agent")
            with self.subTest(request=r.target[:60]):
                self.assertIsNotNone(ua, "no User-Agent header")
                self.assertIn("Quintar/1.0", ua)
                self.assertNotIn("Chrome/", ua)
                self.assertRegex(ua, UA_SHAPE)
        # Workers' own fetches carry no client hints at all in Chromium; every request that
        # does carry them must name Quintar, and navigations must carry them.
        for r in reqs:
            hint = r.header("Sec-CH-UA")
            if hint is None and r.header("Sec-Fetch-Mode") != "navigate":
                continue
            with self.subTest(hints_of=r.target[:60]):
                self.assertIsNotNone(hint, "navigation without Sec-CH-UA")
                self.assertIn("Quintar", brands(hint), "Sec-CH-UA: %s" % hint)

    def test_user_agent_seen_by_page_iframe_and_worker(self):
        self.load_with_reports()
        for source in ("page", "iframe", "worker"):
            report = self.site.reports(source)[0]
            ua, app_version = report.arg("ua"), report.arg("appVersion")
            with self.subTest(source=source):
                self.assertIn("Quintar/1.0", ua)
                self.assertNotIn("Chrome/", ua)
                self.assertRegex(ua, UA_SHAPE)
                self.assertNotIn("Chrome/", app_version)
                seen = [b.get("brand") for b in json.loads(report.arg("brands"))]
                self.assertIn("Quintar", seen, "navigator.userAgentData.brands")


class EngineSetupTest(E2ETestCase):

    def test_switches_on_the_command_line_reach_the_engine(self):
        # The site is reached at all only through --host-resolver-rules; the scale factor is
        # a switch whose effect the page can see.
        run = self.start_and_load(args=["--force-device-scale-factor=1.5"])
        argv = cmdline(run.engine_pid)
        for switch in self.site.engine_switches() + ["--force-device-scale-factor=1.5"]:
            self.assertIn(switch, argv)
        dprs = [r.arg("dpr") for r in self.site.reports("viewport")]
        self.assertIn("1.5", dprs, "devicePixelRatio reported: %s" % dprs)

    def test_switches_that_open_or_weaken_the_engine_are_named_and_kept_from_it(self):
        kept = ["--remote-debugging-port=0", "--disable-web-security",
                "--load-extension=/nonexistent", "--single-process", "--no-zygote"]
        run = self.start_and_load(args=kept)  # and the shell runs on
        names = [switch.split("=")[0] for switch in kept]
        reached = [a for a in cmdline(run.engine_pid) if a.split("=")[0] in names]
        self.assertEqual(reached, [], "these reached the engine")
        lines = [l for l in shell_messages(run.stderr()) if "kept from the engine" in l]
        self.assertEqual(len(lines), 1, "stderr:\n" + run.stderr()[-2000:])
        for name in names:
            self.assertIn(name, lines[0])

    def test_engine_runs_in_a_private_directory_that_is_removed(self):
        for tmpdir_set in (True, False):
            with self.subTest(TMPDIR="set" if tmpdir_set else "unset"):
                self.site.clear()
                run = self.start_and_load(env=None if tmpdir_set else {"TMPDIR": None})
                base = run.tmpdir if tmpdir_set else "/tmp"
                env = environ(run.engine_pid)
                private = env.get("HOME", "")
                self.assertNotEqual(os.path.realpath(private), os.path.realpath(run.home),
                                    "the engine got the user's HOME")
                self.assertTrue(private and os.path.realpath(private).startswith(
                    os.path.realpath(base) + os.sep),
                    "engine HOME %r is not a directory under %s" % (private, base))
                st = os.stat(private)
                self.assertEqual(stat.S_IMODE(st.st_mode), 0o700, "mode of %s" % private)
                self.assertEqual(st.st_uid, os.getuid())
                for var in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
                    self.assertTrue(env.get(var, "").startswith(private + os.sep)
                                    or env.get(var) == private,
                                    "%s=%r is outside %s" % (var, env.get(var), private))
                profile = [a.split("=", 1)[1] for a in cmdline(run.engine_pid)
                           if a.startswith("--user-data-dir=")]
                for p in profile:
                    self.assertTrue(os.path.realpath(p).startswith(os.path.realpath(private)),
                                    "--user-data-dir=%s is outside %s" % (p, private))
                self.display.x("wmctrl", "-ic", hex(run.window))
                self.assertEqual(self.assertExitsWithin(run, msg="closing the window"), 0)
                self.assertFalse(os.path.exists(private), "%s was not removed" % private)

    def test_engine_path_comes_from_CEF_ENGINE_PATH(self):
        tools = tempfile.mkdtemp(prefix="quintar-e2e-engine-", dir=self._work)
        marker = os.path.join(tools, "used")
        wrapper = os.path.join(tools, "engine")
        with open(wrapper, "w") as f:
            # exec keeps the PID, so the window still belongs to the shell's child.
            f.write("#!/bin/sh\necho \"$$\" > '%s'\nexec '%s' \"$@\"\n" % (marker, CHROMIUM))
        os.chmod(wrapper, 0o755)
        run = self.start_and_load(env={"CEF_ENGINE_PATH": wrapper})
        self.assertTrue(os.path.exists(marker), "the engine at CEF_ENGINE_PATH was not run")
        with open(marker) as f:
            self.assertEqual(int(f.read()), run.engine_pid)

    def test_an_engine_that_dies_while_starting_is_said_with_its_signal_and_last_words(self):
        engine = self.stand_in_engine(
            "dying-engine", prelude="echo 'Trace/breakpoint trap in the engine' >&2\n"
                                    "kill -TRAP $$\n")
        run = self.launch(env={"CEF_ENGINE_PATH": engine})
        self.assertEqual(run.wait_exit(), 1, run.stderr()[-2000:])
        stderr = run.stderr()
        self.assertIn("failed to start (killed by signal 5 (Trace/breakpoint trap)); its last "
                      "output:\n  engine: Trace/breakpoint trap in the engine\n", stderr)


if __name__ == "__main__":
    import unittest
    unittest.main()
