"""The runtime's windows as a client other than the shell uses them: the delegate's size and
show state, and a close that the client starts itself through the browser's handshake."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import E2ETestCase, site, wait_until  # noqa: E402
from test_exits import MapWatch, flashes  # noqa: E402

PROBE_BIN = os.environ.get("PROBE_BIN", "")
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
# What the client sees when it closes its own window: the handshake says "not yet", the
# engine closes the page, and the close runs its course (DoClose comes from inside the second
# TryCloseBrowser, so before its answer is printed).
CLOSE_SEQUENCE = ["Close", "CanClose false", "DoClose", "CanClose true", "OnWindowClosing",
                  "OnBeforeClose", "OnWindowDestroyed", "exit"]


# A page with a frame from another site (so in a process of its own), and a script that makes
# menu events of its own, which must not reach the client.
MENU_PAGE = """<!doctype html><html><head><title>menus</title></head>
<body style="margin:0;height:100vh">
<iframe id="frame" src="%(frame)s" style="position:absolute;left:300px;top:200px;
  width:300px;height:200px;border:0"></iframe>
<script>
  addEventListener('load', () => {
    for (let i = 0; i < 3; i++) {
      document.body.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true}));
    }
    fetch('/loaded');
  });
</script></body></html>"""
MENU_FRAME = """<!doctype html><html><body style="margin:0;height:100vh;background:#888">
<script>addEventListener('load', () => fetch('https://%(host)s/frame-loaded'));</script>
</body></html>"""

# Every click below opens a window of its own, from the page and from a frame of another site.
POPUP_PAGE = """<!doctype html><html><head><title>popups</title></head>
<body style="margin:0;height:100vh">
<a href="/aurelith/by-link" target="_blank" style="position:absolute;left:0;top:0;
  width:200px;height:100px;background:#ccc">link</a>
<a href="/aurelith/by-middle" target="_blank" style="position:absolute;left:0;top:360px;
  width:200px;height:100px;background:#ccc">middle</a>
<button onclick="window.open('/aurelith/sized', 'named', 'width=300,height=200')"
  style="position:absolute;left:0;top:120px;width:200px;height:100px">sized</button>
<button onclick="window.open()"
  style="position:absolute;left:0;top:240px;width:200px;height:100px">blank</button>
<iframe src="%(frame)s" style="position:absolute;left:300px;top:0;width:300px;height:200px;
  border:0"></iframe>
<script>addEventListener('load', () => fetch('/loaded'));</script></body></html>"""
POPUP_FRAME = """<!doctype html><html><body style="margin:0">
<button onclick="window.open('https://%(host)s/aurelith/from-frame')"
  style="width:300px;height:200px">frame</button></body></html>"""


class ViewsTest(E2ETestCase):

    def launch_probe(self, show_state, close_ms=1500):
        return self.launch(binary=PROBE_BIN, env={
            "PROBE_URL": self.site.url(), "PROBE_SHOW_STATE": show_state,
            "PROBE_CLOSE_MS": str(close_ms)})

    def events(self, run):
        return [line for line in run.stdout().splitlines() if line]

    def assertClosedCleanly(self, run):
        rc = self.assertExitsWithin(run, msg="the probe closed its window")
        self.assertEqual(rc, 0, "stderr:\n" + run.stderr()[-2000:])
        events = self.events(run)
        self.assertEqual(events[:2], ["OnWindowCreated", "OnAfterCreated window=set style=2"])
        self.assertEqual(events[2:], CLOSE_SEQUENCE)
        self.assertNothingLeft(run)

    def test_normal_window_has_the_preferred_size_and_closes_through_the_handshake(self):
        run = self.launch_probe("normal")
        self.wait_for_request("/loaded", run=run)
        self.wait_for_window(run)
        d = self.display
        sized = wait_until(lambda: d.geometry(run.window)[2:] == (640, 480), 5)
        self.assertTrue(sized, "client size %s" % (d.geometry(run.window)[2:],))
        self.assertFalse(MAXIMIZED & d.window_state(run.window))
        self.assertClosedCleanly(run)

    def hidden_run(self):
        """A hidden window's whole life, with every map on the display from before the start to
        after the exit: (maps as flashes)."""
        watch = MapWatch(self.display)
        self.addCleanup(watch.stop)
        start = time.monotonic() * 1000
        run = self.launch_probe("hidden", close_ms=2500)
        self.wait_for_request("/loaded", run=run)
        self.assertFalse(self.display.client_list(), "windows:\n" + self.display.describe_windows())
        self.assertClosedCleanly(run)
        return flashes(watch.since(start))

    def test_hidden_window_is_not_shown_once_loaded_and_closes_cleanly(self):
        shown = self.hidden_run()
        # Whatever showed at the start was withdrawn long before the page loaded.
        self.assertNotIn(None, shown.values(), shown)

    # Measured: the engine maps its first window at start and the runtime withdraws it about
    # 10 ms later, so the window manager frames it for that long. When that is fixed this test
    # passes, and its mark must go.
    @unittest.expectedFailure
    def test_hidden_window_is_never_shown_even_for_a_moment(self):
        self.assertEqual(self.hidden_run(), {}, "windows shown (ms each)")

    def menu_calls(self, run):
        return [e for e in self.events(run) if e.startswith("OnBeforeContextMenu")]

    def test_the_context_menu_handler_sees_every_trusted_request_in_any_frame(self):
        other_site = "127.0.0.1:%d" % self.site.port
        frame_url = "https://%s/aurelith/menu-frame.html" % other_site
        self.site.page("/aurelith/menu.html", MENU_PAGE % {"frame": frame_url})
        self.site.page("/aurelith/menu-frame.html", MENU_FRAME % {"host": site.HOST_NAME})
        self.site.page("/frame-loaded", "", status=204, content_type="text/plain")
        run = self.launch(binary=PROBE_BIN, env={
            "PROBE_URL": self.site.url("/aurelith/menu.html"), "PROBE_SHOW_STATE": "normal"})
        self.wait_for_request("/loaded", run=run)
        self.wait_for_request("/frame-loaded", run=run)
        self.wait_for_window(run)
        d = self.display
        d.x("xdotool", "windowactivate", "--sync", str(run.window))
        x, y, _, _ = d.geometry(run.window)
        self.assertEqual(self.menu_calls(run), [], "a page's own menu events reached the client")
        def click(px, py, button):
            # The engine takes a click only once the pointer has entered its window.
            d.x("xdotool", "mousemove", str(px), str(py))
            time.sleep(0.3)
            d.x("xdotool", "mousemove", str(px + 1), str(py + 1), "click", button)

        actions = [
            ("a right click", lambda: click(x + 100, y + 100, "3")),
            ("the Menu key", lambda: d.x("xdotool", "key", "Menu")),
            ("Shift+F10", lambda: d.x("xdotool", "key", "shift+F10")),
            ("a right click in the frame", lambda: click(x + 400, y + 280, "3")),
        ]
        click(x + 100, y + 100, "1")
        for count, (what, action) in enumerate(actions, start=1):
            action()
            got = wait_until(lambda: len(self.menu_calls(run)) >= count, 5)
            self.assertTrue(got, "%s did not reach the handler: %s\nstderr:\n%s"
                            % (what, self.events(run), run.stderr()[-2000:]))
        calls = self.menu_calls(run)
        self.assertEqual(len(calls), len(actions), calls)
        self.assertIn("frame=" + frame_url, calls[-1])
        d.x("xdotool", "key", "Escape")
        self.assertIsNone(run.poll(), "the probe ended:\n" + run.stderr()[-2000:])
        self.assertNotIn("unshown", run.stderr())

    def test_a_client_that_closes_its_window_at_once_still_sees_the_whole_life(self):
        run = self.launch(binary=PROBE_BIN, env={
            "PROBE_URL": self.site.url(), "PROBE_SHOW_STATE": "normal",
            "PROBE_CLOSE_AT_ONCE": "1", "PROBE_POST_IO_ON_RELEASE": "1"})
        rc = self.assertExitsWithin(run, msg="the probe closed its window at once")
        self.assertEqual(rc, 0, "stderr:\n" + run.stderr()[-2000:])
        events = self.events(run)
        self.assertEqual(events[:3], ["OnWindowCreated", "Close", "CanClose true"])
        self.assertEqual(events[3], "OnAfterCreated window=set style=2")
        for expected in ["DoClose", "OnBeforeClose", "OnWindowDestroyed",
                         "post to IO on release: taken", "exit"]:
            self.assertIn(expected, events)
        self.assertLess(events.index("OnBeforeClose"), events.index("OnWindowDestroyed"))
        self.assertEqual(events[-1], "exit")
        # The start address never loads: the close comes first.
        self.assertFalse(self.site.requests("/loaded"))
        self.assertNothingLeft(run)

    def test_every_popup_reaches_the_life_span_handler_with_its_arguments(self):
        frame_url = "https://127.0.0.1:%d/aurelith/popup-frame.html" % self.site.port
        self.site.page("/aurelith/popups.html", POPUP_PAGE % {"frame": frame_url})
        self.site.page("/aurelith/popup-frame.html", POPUP_FRAME % {"host": site.HOST_NAME})
        run = self.launch(binary=PROBE_BIN, env={
            "PROBE_URL": self.site.url("/aurelith/popups.html"), "PROBE_SHOW_STATE": "normal"})
        self.wait_for_request("/loaded", run=run)
        self.wait_for_window(run)
        d = self.display
        d.x("xdotool", "windowactivate", "--sync", str(run.window))
        x, y, _, _ = d.geometry(run.window)
        base = self.site.url("/aurelith/")
        # (what, where, button, the line's expected fields); dispositions are the framework's
        # values: 3 new foreground tab, 5 new popup.
        cases = [
            ("a target=_blank link", (100, 50), "1",
             "url=%sby-link name= disposition=3 gesture=1 popup=0 width=- frame=main" % base),
            ("a middle click on a link", (100, 410), "2",
             "url=%sby-middle name= disposition=3 gesture=1" % base),
            ("a sized, named window.open", (100, 170), "1",
             "url=%ssized name=named disposition=5 gesture=1 popup=1 width=300" % base),
            ("window.open() without an address", (100, 290), "1", "url= name= disposition=3"),
            ("window.open in a frame of another site", (450, 100), "1",
             "url=%sfrom-frame name= disposition=3 gesture=1 popup=0 width=- frame=main" % base),
        ]
        def popups():
            return [e for e in self.events(run) if e.startswith("OnBeforePopup")]
        for count, (what, (px, py), button, expected) in enumerate(cases, start=1):
            d.x("xdotool", "mousemove", str(x + px), str(y + py))
            time.sleep(0.3)
            d.x("xdotool", "mousemove", str(x + px + 1), str(y + py + 1), "click", button)
            got = wait_until(lambda: len(popups()) >= count, 5)
            self.assertTrue(got, "%s did not reach OnBeforePopup: %s\nstderr:\n%s"
                            % (what, self.events(run), run.stderr()[-2000:]))
            self.assertIn(expected, popups()[count - 1], what)
        time.sleep(1)
        self.assertEqual(len(popups()), len(cases), popups())
        self.assertEqual(d.client_list(), [run.window], "a second window stayed")
        # A middle click's tab is the engine's own navigation, whose request starts before the
        # runtime hears of it; a window the page opens loads nothing.
        for path in ("/aurelith/by-link", "/aurelith/sized", "/aurelith/from-frame"):
            self.assertEqual(self.site.requests(path), [], "a cancelled popup loaded " + path)
        self.assertIsNone(run.poll(), "the probe ended:\n" + run.stderr()[-2000:])


if __name__ == "__main__":
    import unittest
    unittest.main()
