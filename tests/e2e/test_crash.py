"""A renderer that dies under the page: no engine page with links in its place, a blank page
instead, and the shell keeps its one window."""

import os
import signal

from harness import E2ETestCase, renderers, site, wait_until
from test_exits import MAP_WATCH_BIN, MapWatch, flashes

WHITE = (255, 255, 255)


class RendererCrashTest(E2ETestCase):

    def test_a_killed_renderer_leaves_a_blank_page_in_the_one_window(self):
        self.assertTrue(MAP_WATCH_BIN, "MAP_WATCH_BIN is not set")
        run = self.start_and_load()
        x, y, w, h = self.display.geometry(run.window)
        # Around the page's label in the middle.
        points = [(x + w * i // 6, y + h * j // 6) for i in range(1, 6) for j in (1, 2, 4, 5)]
        painted = wait_until(lambda: not self.screenshot("page").mismatches(points, site.PAGE_BG),
                             5)
        self.assertTrue(painted, self.screenshot("page").mismatches(points, site.PAGE_BG))
        watch = MapWatch(self.display)
        self.addCleanup(watch.stop)
        killed = renderers(run.pid)
        self.assertTrue(killed, "no renderer among %s" % sorted(run.tree()))
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        # The engine's own page is grey with an icon, text and links; the shell's is all white.
        white = wait_until(lambda: not self.screenshot("crashed").mismatches(points, WHITE), 10)
        self.assertTrue(white, "not a blank page: %r"
                        % self.screenshot("crashed").mismatches(points, WHITE))
        self.assertEqual(self.display.client_list(), [run.window])
        self.assertEqual(flashes(watch.since(0)), {}, "windows shown after the crash")
        self.assertIsNone(run.poll(), "the shell ended: " + run.stderr()[-2000:])
        self.display.x("wmctrl", "-i", "-c", hex(run.window))
        self.assertEqual(self.assertExitsWithin(run), 0)
        self.assertNothingLeft(run)


if __name__ == "__main__":
    import unittest
    unittest.main()
