"""A page whose renderer ends again each time it comes back: the reloads wait longer and
longer (at once, 2 s, 4 s, 8 s), each fault is one line on stderr, and the engine rests
meanwhile instead of spinning."""

import os
import signal
import sys
import time

from harness import E2ETestCase, descendants, renderers, site


LOADED = "/loaded"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """utime + stime of each live process of |pids|, by PID."""
    out = {}
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        out[pid] = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    return out


class RepeatedCrashTest(E2ETestCase):

    def test_a_page_that_keeps_crashing_is_reloaded_on_growing_waits(self):
        run = self.start_and_load()
        waits = [0, 2, 4, 8]
        gaps = []
        for wait in waits:
            seen = len(self.site.requests())
            killed = renderers(run.pid)
            self.assertTrue(killed, "no renderer among %s" % sorted(run.tree()))
            for pid in killed:
                os.kill(pid, signal.SIGKILL)
            killed_at = time.monotonic()
            if wait == 8:
                # The longest wait: the engine's processes must be nearly idle through it.
                time.sleep(1)
                tree = {run.pid} | descendants(run.pid)
                before = cpu_seconds(tree)
                time.sleep(5)
                after = cpu_seconds(tree)
                busy = sum(after[p] - before[p] for p in before if p in after)
                sys.stderr.write("measured: CPU of the shell and engine over 5 s of the"
                                 " 8 s wait: %.2f s\n" % busy)
                self.assertLess(busy, 2.0, "the engine kept busy while it waited")
            start = self.site.wait_for(site.START_PATH, since=seen, timeout=wait + 15)
            self.assertTrue(start, "no reload after %d s; stderr:\n%s" % (wait, run.stderr()))
            gaps.append(start.time - killed_at)
            self.assertTrue(self.site.wait_for(LOADED, since=seen, timeout=15),
                            "the start page did not load again")
        sys.stderr.write("measured: kill to the start page asked again: %s s\n"
                         % ", ".join("%.2f" % g for g in gaps))
        for wait, gap in zip(waits, gaps):
            self.assertGreaterEqual(gap, wait - 0.3, gaps)
            self.assertLess(gap, wait + 5, gaps)
        # One reload per fault, no more.
        self.assertEqual(len(self.site.requests(site.START_PATH)), len(waits) + 1)
        lines = [l for l in run.stderr().splitlines() if "renderer" in l]
        self.assertEqual(lines, [
            "quintar: the page's renderer killed (signal 9); the start page loads again now",
            "quintar: the page's renderer killed (signal 9); the start page loads again in 2 s"
            " (fault 2 in a row)",
            "quintar: the page's renderer killed (signal 9); the start page loads again in 4 s"
            " (fault 3 in a row)",
            "quintar: the page's renderer killed (signal 9); the start page loads again in 8 s"
            " (fault 4 in a row)",
        ], run.stderr())
        self.assertIsNone(run.poll(), "the shell ended: " + run.stderr()[-2000:])


if __name__ == "__main__":
    import unittest
    unittest.main()
