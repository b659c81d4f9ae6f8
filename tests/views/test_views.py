"""The runtime's windows as a client other than the shell uses them: the delegate's size and
show state, and a close that the client starts itself through the browser's handshake."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import E2ETestCase, site, wait_until  # noqa: E402

PROBE_BIN = os.environ.get("PROBE_BIN", "")
MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
# What the client sees when it closes its own window: the handshake says "not yet", the
# engine closes the page, and the close runs its course (DoClose comes from inside the second
# TryCloseBrowser, so before its answer is printed).
CLOSE_SEQUENCE = ["Close", "CanClose false", "DoClose", "CanClose true", "OnWindowClosing",
                  "OnBeforeClose", "OnWindowDestroyed", "exit"]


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

    def test_hidden_window_is_never_shown(self):
        run = self.launch_probe("hidden", close_ms=2500)
        self.wait_for_request("/loaded", run=run)
        # The engine maps its window at start; the runtime withdraws it.
        hidden = wait_until(lambda: not self.display.client_list(), 5)
        self.assertTrue(hidden, "windows:\n" + self.display.describe_windows())
        self.assertClosedCleanly(run)


if __name__ == "__main__":
    import unittest
    unittest.main()
