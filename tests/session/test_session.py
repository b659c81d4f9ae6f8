"""The kiosk session under Xvfb with no window manager: the shell alone on the display, the
window manager's keys and clicks doing nothing, the shell started again when it ends (with a
growing wait when it cannot start), each start said on stderr, arguments passed on."""

import os
import re
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))

from harness import E2ETestCase, QUINTAR_BIN, site, wait_until  # noqa: E402

SESSION_BIN = os.environ.get("QUINTAR_SESSION_BIN",
                             os.path.join(os.path.dirname(QUINTAR_BIN), "quintar-session"))
RESTARTED = re.compile(r"^quintar-session: quintar ended with status (-?\d+) after (\d+) s; "
                       r"starting it again in (\d+) s$", re.M)

# Reports each key-down it gets, so that a key typed last shows the ones before were handled.
KEY_PAGE = """<!doctype html><html><head><title>%s</title></head>
<body style="margin:0;background:%s"><input id="field" autofocus><script>
  addEventListener('keydown', (e) => fetch('/report?from=key&key=' + encodeURIComponent(e.key)));
  addEventListener('load', () => fetch('/loaded'));
</script></body></html>""" % (site.PAGE_TITLE, site.PAGE_BG_CSS)

# What a window manager would take: close, switch, the window menu, a program's shortcut.
WINDOW_MANAGER_KEYS = ("alt+F4", "alt+Tab", "alt+space", "super+e")


class SessionTest(E2ETestCase):
    window_manager = False

    def setUp(self):
        super().setUp()
        self.site.page(site.START_PATH, KEY_PAGE)

    def launch_session(self, env=None):
        return self.launch(binary=SESSION_BIN, env=env)

    def restarts(self, run):
        return RESTARTED.findall(run.stderr())

    def key_reached_page(self, key):
        return self.site.wait_for("/report", lambda r: r.arg("from") == "key" and
                                  r.arg("key") == key, 10)

    def test_window_manager_keys_do_nothing_and_a_killed_engine_brings_the_shell_back(self):
        run = self.launch_session()
        self.wait_for_request("/loaded", what="the page under the session", run=run)
        window, engine = self.wait_for_window(run)
        shown = self.display.viewable_top_levels()
        self.assertEqual(list(shown), [window], "the shell is not alone on the display")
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
        self.assertEqual(list(d.viewable_top_levels()), [new_window])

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
