"""A renderer that dies under the page: the start page is back in the one window within about
2 s, the engine's own crash page (with links out) never shows, and the fault is one line on
stderr with its cause."""

import os
import signal
import sys
import time

from harness import E2ETestCase, renderers, site, wait_until
from test_exits import MAP_WATCH_BIN, MapWatch, flashes

LOADED = "/loaded"


def report(what, seconds):
    # The measured time, for whoever reads the test's output.
    sys.stderr.write("measured: %s: %.2f s\n" % (what, seconds))


class RendererCrashTest(E2ETestCase):

    def page_points(self, run):
        x, y, w, h = self.display.geometry(run.window)
        # Around the page's label in the middle.
        return [(x + w * i // 6, y + h * j // 6) for i in range(1, 6) for j in (1, 2, 4, 5)]

    def wait_painted(self, points, name, timeout):
        painted = wait_until(lambda: not self.screenshot(name).mismatches(points, site.PAGE_BG),
                             timeout)
        self.assertTrue(painted, self.screenshot(name).mismatches(points, site.PAGE_BG))

    def kill_renderers(self, run, sig=signal.SIGKILL):
        killed = renderers(run.pid)
        self.assertTrue(killed, "no renderer among %s" % sorted(run.tree()))
        for pid in killed:
            os.kill(pid, sig)
        return time.monotonic()

    def test_a_killed_renderer_brings_the_start_page_back_in_the_one_window(self):
        self.assertTrue(MAP_WATCH_BIN, "MAP_WATCH_BIN is not set")
        run = self.start_and_load()
        points = self.page_points(run)
        self.wait_painted(points, "page", 5)
        watch = MapWatch(self.display)
        self.addCleanup(watch.stop)
        seen = len(self.site.requests())
        killed_at = self.kill_renderers(run)
        self.assertTrue(self.site.wait_for(LOADED, since=seen, timeout=10),
                        "the start page did not load again; stderr:\n" + run.stderr()[-2000:])
        self.wait_painted(points, "back", 10)
        back = time.monotonic() - killed_at
        report("renderer killed to the site painted again", back)
        self.assertLess(back, 5, "the site took %.1f s to come back" % back)
        self.assertEqual(self.display.client_list(), [run.window])
        self.assertEqual(flashes(watch.since(0)), {}, "windows shown after the crash")
        lines = [l for l in run.stderr().splitlines() if "renderer" in l]
        self.assertEqual(lines, ["quintar: the page's renderer killed (signal 9); the start page"
                                 " loads again now"], run.stderr())
        self.assertIsNone(run.poll(), "the shell ended: " + run.stderr()[-2000:])
        self.display.x("wmctrl", "-i", "-c", hex(run.window))
        self.assertEqual(self.assertExitsWithin(run), 0)
        self.assertNothingLeft(run)


if __name__ == "__main__":
    import unittest
    unittest.main()
