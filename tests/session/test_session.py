"""The kiosk session under Xvfb with no window manager: the shell alone on the display above the
session's status screen, the window manager's and the X server's keys doing nothing, the screen
kept on, an idle pointer hidden, the shell started again when it ends (at once when its window
closed, with a growing wait when it cannot start, the status screen saying so), a fresh run
after idle time, each restart said on stderr, arguments passed on."""

import os
import re
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))

from harness import E2ETestCase, QUINTAR_BIN, site, wait_until  # noqa: E402

SESSION_BIN = os.environ.get("QUINTAR_SESSION_BIN",
                             os.path.join(os.path.dirname(QUINTAR_BIN), "quintar-session"))
RESTARTED = re.compile(r"^quintar-session: quintar ended with status (-?\d+) after (\d+) s; "
                       r"starting it again in (\d+) s$", re.M)
RESET = re.compile(r"^quintar-session: no input for ([\d.]+) s: quintar ended for a fresh start; "
                   r"starting it again at once$", re.M)
# The server's own key actions in a compiled keymap (xkbcomp): to a text console, or the end.
STATUS_BG = (0x1F, 0x2A, 0x38)
SERVER_ACTIONS = re.compile(r"\b(SwitchScreen|Terminate)\(")

# Reports each key-down it gets, so that a key typed last shows the ones before were handled.
KEY_PAGE = """<!doctype html><html><head><title>%s</title></head>
<body style="margin:0;background:%s"><input id="field" autofocus><script>
  addEventListener('keydown', (e) => fetch('/report?from=key&key=' + encodeURIComponent(e.key)));
  addEventListener('load', () => fetch('/loaded'));
</script></body></html>""" % (site.PAGE_TITLE, site.PAGE_BG_CSS)

# What a window manager would take: close, switch, the window menu, a program's shortcut.
WINDOW_MANAGER_KEYS = ("alt+F4", "alt+Tab", "alt+space", "super+e")
# What the X server itself would take: a text console, its own end.
SERVER_KEYS = ("ctrl+alt+F1", "ctrl+alt+F7", "ctrl+alt+BackSpace")

# Closes its own window a moment after it has loaded, as a logout page does.
CLOSING_PAGE = """<!doctype html><html><head><title>%s</title></head><body><script>
  addEventListener('load', () => { fetch('/loaded'); setTimeout(() => window.close(), 2500); });
</script></body></html>""" % site.PAGE_TITLE

# Reports what the site stored before (a cookie and localStorage); when nothing, stores both and
# loads again, so the report after that shows they held within the run.
STORING_PAGE = """<!doctype html><html><head><title>%s</title></head><body><script>
  addEventListener('load', async () => {
    const stored = localStorage.getItem('user') || '';
    const cookie = document.cookie.includes('user=ada') ? 'ada' : '';
    await fetch('/loaded?stored=' + stored + '&cookie=' + cookie);
    if (!stored) {
      localStorage.setItem('user', 'ada');
      document.cookie = 'user=ada; max-age=86400; secure';
      location.reload();
    }
  });
</script></body></html>""" % site.PAGE_TITLE


class SessionTest(E2ETestCase):
    window_manager = False

    def setUp(self):
        super().setUp()
        self.site.page(site.START_PATH, KEY_PAGE)

    def launch_session(self, options=(), env=None):
        """The session with its own options first, then the site's switches for the shell."""
        return self.launch(list(options) + self.site.engine_switches(), binary=SESSION_BIN,
                           env=env, site_switches=False)

    def keep_using(self):
        """Moves the pointer every half second, as a user would, until the returned stop()."""
        done = threading.Event()
        def use():
            while not done.wait(0.5):
                self.display.x("xdotool", "mousemove_relative", "--", "3", "3")
        user = threading.Thread(target=use, daemon=True)
        user.start()
        def stop():
            done.set()
            user.join()
        self.addCleanup(stop)
        return stop

    def restarts(self, run):
        return RESTARTED.findall(run.stderr())

    def status_window(self):
        """The session's status screen: (window, its line), or None."""
        for wid in self.display.viewable_top_levels():
            if '"quintar-status"' in (self.display.prop(wid, "WM_CLASS") or ""):
                return wid, self.display.window_title(wid)
        return None

    def stacking(self):
        """The shown top-level windows, bottom first (xwininfo lists the top first)."""
        shown = self.display.viewable_top_levels()
        out = self.display.x("xwininfo", "-root", "-children")
        listed = [int(h, 16) for h in re.findall(r"^\s+(0x[0-9a-fA-F]+)", out, re.M)]
        return [w for w in reversed(listed) if w in shown]

    def assertShellAboveStatus(self, window):
        status = self.status_window()
        self.assertIsNotNone(status, "no status screen:\n" + self.display.describe_windows())
        self.assertEqual(self.stacking(), [status[0], window],
                         "not the shell's window alone above the status screen")

    def key_reached_page(self, key):
        return self.site.wait_for("/report", lambda r: r.arg("from") == "key" and
                                  r.arg("key") == key, 10)

    def test_window_manager_keys_do_nothing_and_a_killed_engine_brings_the_shell_back(self):
        run = self.launch_session()
        self.wait_for_request("/loaded", what="the page under the session", run=run)
        window, engine = self.wait_for_window(run)
        shown = self.display.viewable_top_levels()
        self.assertShellAboveStatus(window)
        self.assertEqual(shown[window], "1280x800+0+0", "the window does not fill the screen")
        d = self.display
        # Typed as a user types them (XTest), where a window manager's grabs would see them.
        d.x("xdotool", "mousemove", "640", "400")
        for keys in WINDOW_MANAGER_KEYS:
            d.x("xdotool", "key", keys)
        # Where a title bar would be: there is none, so the click lands in the page.
        d.x("xdotool", "mousemove", "100", "3", "click", "1")
        d.x("xdotool", "mousemove", "640", "400", "key", "x")
        self.assertIsNotNone(self.key_reached_page("x"), "the page stopped taking keys")
        self.assertEqual(d.viewable_top_levels(), shown, "the windows on the display changed")
        self.assertIsNone(run.poll(), "the session ended")
        self.assertEqual(self.restarts(run), [], "the shell ended:\n" + run.stderr()[-2000:])

        loads = len(self.site.requests("/loaded"))
        os.kill(engine, signal.SIGKILL)
        back = self.site.wait_for("/loaded", since=len(self.site.requests()), timeout=15)
        self.assertIsNotNone(back, "the shell did not come back:\n" + run.stderr()[-2000:])
        self.assertEqual(len(self.site.requests("/loaded")), loads + 1)
        said = self.restarts(run)
        self.assertEqual(len(said), 1, run.stderr()[-2000:])
        self.assertEqual((said[0][0], said[0][2]), ("1", "1"), "status 1, started after 1 s")
        new_window, _ = self.wait_for_window(run)
        self.assertShellAboveStatus(new_window)

        # The display manager ends the session: the shell goes with it, nothing is left.
        os.kill(run.pid, signal.SIGTERM)
        self.assertIsNotNone(run.wait_exit(), "the session outlived SIGTERM")
        self.assertNothingLeft(run)
        self.assertEqual(len(self.restarts(run)), 1, "started again after SIGTERM")

    def test_a_shell_that_cannot_start_is_tried_again_ever_later(self):
        run = self.launch_session(env={"CEF_ENGINE_PATH": "/nonexistent/engine"})
        said = wait_until(lambda: len(self.restarts(run)) >= 3 and self.restarts(run), 20)
        self.assertTrue(said, "fewer than three starts in 20 s:\n" + run.stderr()[-2000:])
        delays = [int(waited) for _, _, waited in said[:3]]
        self.assertEqual(delays, [1, 2, 4])
        self.assertTrue(all(status != "0" for status, _, _ in said))
        # Each failed start says why, as the shell would alone.
        self.assertIn("/nonexistent/engine", run.stderr())
        # And the screen says it too, in light text on the status screen's own colour.
        status = wait_until(lambda: (self.status_window() or (0, ""))[1].startswith(
            "The browser could not start; trying again in ") and self.status_window(), 10)
        self.assertTrue(status, "the status screen says %r" % (self.status_window(),))
        self.assertEqual(self.stacking(), [status[0]], "more than the status screen is shown")
        shot = self.screenshot("engine-missing")
        edge = [(x, y) for x in range(0, 1280, 80) for y in (5, 200, 600, 795)]
        self.assertEqual(shot.mismatches(edge, STATUS_BG), [], "not the status screen's colour")
        text = [(x, y) for x in range(200, 1080) for y in range(370, 430)
                if min(shot.pixel(x, y)) > 200]
        self.assertGreater(len(text), 500, "no light text in the middle of the status screen")
        os.kill(run.pid, signal.SIGTERM)
        self.assertIsNotNone(run.wait_exit(), "the session outlived SIGTERM")
        self.assertNothingLeft(run)

    def test_arguments_go_on_to_the_shell(self):
        run = self.launch_session()
        self.wait_for_request("/loaded", what="the page under the session", run=run)
        _, engine = self.wait_for_window(run)
        # The site's switches reach the shell only through the session's arguments.
        shell = [p for p in run.children() if os.path.basename(
            os.readlink("/proc/%d/exe" % p)) == "quintar"]
        self.assertEqual(len(shell), 1)
        with open("/proc/%d/cmdline" % shell[0], "rb") as f:
            argv = f.read().decode().split("\0")[1:-1]
        self.assertEqual(argv, self.site.engine_switches())
        os.kill(run.pid, signal.SIGTERM)
        self.assertIsNotNone(run.wait_exit())
        self.assertNothingLeft(run)

    def test_the_session_owns_the_display(self):
        d = self.display
        run = self.launch_session(["--hide-pointer-after=1.5"])
        self.wait_for_request("/loaded", what="the page under the session", run=run)
        window, _ = self.wait_for_window(run)
        def server_actions():
            keymap = d.x("xkbcomp", "-xkb", d.name, "-")
            self.assertIn("xkb_compatibility", keymap, "no keymap from xkbcomp")
            return SERVER_ACTIONS.findall(keymap)
        self.assertEqual(server_actions(), [], "the server's key actions are left")
        # A new keyboard map (here with Ctrl+Alt+Backspace ending the server) is stripped too.
        d.x("setxkbmap", "-layout", "us", "-option", "terminate:ctrl_alt_bksp", check=True)
        self.assertIsNotNone(wait_until(lambda: server_actions() == [], 5),
                             "a new map's server actions are left: %s" % server_actions())
        d.x("xdotool", "mousemove", "640", "400")
        for keys in SERVER_KEYS:
            d.x("xdotool", "key", keys)
        d.x("xdotool", "key", "y")
        self.assertIsNotNone(self.key_reached_page("y"), "the page stopped taking keys")
        self.assertShellAboveStatus(window)
        points = [(x, y) for x in range(20, 1280, 150) for y in (300, 780)]
        self.assertEqual(self.screenshot("owned").mismatches(points, site.PAGE_BG), [],
                         "the page is not what the screen shows")
        self.assertEqual(self.restarts(run), [], run.stderr()[-2000:])

        # The screen stays on: no screen saver; no DPMS (Xvfb has no DPMS at all).
        power = d.x("xset", "q")
        self.assertRegex(power, r"timeout:\s+0\s+cycle:\s+0", power)
        self.assertRegex(power, r"DPMS is Disabled|Server does not have the DPMS Extension")

        # The pointer: hidden after the set time without movement, shown on the next move.
        def pointer_hidden():
            value = (d.prop(self.status_window()[0], "_QUINTAR_POINTER_HIDDEN") or "").strip()
            return {"1": True, "0": False}.get(value)
        for step in ("8", "-8"):
            moved = time.monotonic()
            # Moved as a mouse moves it (XTest); xdotool's absolute move warps, which no device does.
            d.x("xdotool", "mousemove_relative", "--", step, step)
            self.assertTrue(wait_until(lambda: pointer_hidden() is False, 5, 0.05),
                            "the pointer stayed hidden after a move")
            self.assertTrue(wait_until(pointer_hidden, 10, 0.05), "the pointer was never hidden")
            self.assertGreaterEqual(time.monotonic() - moved, 1.4, "hidden before its time")

    def test_a_page_that_closes_itself_is_back_at_once_over_and_over(self):
        self.site.page(site.START_PATH, CLOSING_PAGE)
        run = self.launch_session()
        loads = wait_until(lambda: len(self.site.requests("/loaded")) >= 4 and
                           self.site.requests("/loaded"), 60)
        self.assertTrue(loads, "fewer than four loads:\n" + run.stderr()[-2000:])
        said = self.restarts(run)
        self.assertGreaterEqual(len(said), 3, run.stderr()[-2000:])
        self.assertEqual([(status, wait) for status, _, wait in said[:3]], [("0", "0")] * 3)
        # From one load to the next: the page's 2.5 s, the close and a new start of the shell.
        gaps = [b.time - a.time - 2.5 for a, b in zip(loads, loads[1:4])]
        print("from window.close() to the page back: %s s" % ["%.2f" % g for g in gaps])
        self.assertLess(max(gaps), 8, gaps)
        self.assertLess(gaps[-1], gaps[0] + 3, "the waits grow: %s" % gaps)

    def test_an_idle_kiosk_starts_fresh_and_input_keeps_it(self):
        self.site.page(site.START_PATH, STORING_PAGE)
        stop_using = self.keep_using()
        run = self.launch_session(["--reset-after-idle=4"])
        stored = self.wait_for_request("/loaded", lambda r: r.arg("stored") == "ada",
                                       what="the reload with the site's data", run=run)
        self.assertEqual(stored.arg("cookie"), "ada", "the cookie did not hold within the run")
        # In use past the idle time: no reset.
        time.sleep(max(0, stored.time + 5 - time.monotonic()))
        self.assertEqual(RESET.findall(run.stderr()), [], "reset while in use")
        stop_using()
        left = time.monotonic()
        reset = wait_until(lambda: RESET.findall(run.stderr()), 20, 0.05)
        reset_at = time.monotonic()
        self.assertEqual(reset, ["4"], run.stderr()[-2000:])
        self.assertGreaterEqual(reset_at - left, 3.5, "reset before the idle time")
        since = len(self.site.requests())
        fresh = self.site.wait_for("/loaded", since=since, timeout=20)
        self.assertIsNotNone(fresh, "no start page after the reset:\n" + run.stderr()[-2000:])
        self.assertEqual((fresh.arg("stored"), fresh.arg("cookie")), ("", ""),
                         "the last user's data survived the reset")
        self.assertEqual(self.restarts(run), [], run.stderr()[-2000:])
        print("from the reset to the start page: %.2f s" % (fresh.time - reset_at))
        self.assertLess(fresh.time - reset_at, 8)
        # The fresh run is not reset again while nobody has touched it.
        time.sleep(5)
        self.assertEqual(RESET.findall(run.stderr()), ["4"], run.stderr()[-2000:])
