"""A page that logs without pause: the engine's browser process stays flat (its console output
is asked for by no one, so none queues for the pipe), while the hooks' reports still reach the
client (titles, keys), as a client of the runtime counts them."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import E2ETestCase, site, wait_until  # noqa: E402

LOADS_PROBE_BIN = os.environ.get("LOADS_PROBE_BIN", "")
VIEWS_PROBE_BIN = os.environ.get("VIEWS_PROBE_BIN", "")

FLOOD_SECONDS = 15
# Measured: with the console reported, the engine grew by 300-600 MiB in as long (10-40 MiB/s);
# without, by under 5 MiB.
GROWTH_BOUND_MIB = 120


def rss_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return 0


class ConsoleFloodTest(E2ETestCase):

    def flood(self, binary, env):
        self.site.page(site.START_PATH, site.CONSOLE_FLOOD_PAGE)
        self.site.page("/flooding", "", status=204, content_type="text/plain")
        e = {"PROBE_URL": self.site.url()}
        e.update(env)
        run = self.launch(binary=binary, env=e)
        self.wait_for_request("/flooding", run=run, what="the flood page")
        self.wait_for_window(run)
        return run

    def titles(self, run):
        return [int(m.group(1)) for m in
                re.finditer(r"^OnTitleChange flood (\d+)$", run.stdout(), re.MULTILINE)]

    def test_the_engine_stays_flat_and_titles_keep_coming(self):
        run = self.flood(LOADS_PROBE_BIN, {})
        self.assertTrue(wait_until(lambda: self.titles(run), 10), run.stdout()[-2000:])
        start = rss_mib(run.engine_pid)
        peak = start
        began = time.monotonic()
        while time.monotonic() - began < FLOOD_SECONDS:
            time.sleep(1)  # the flood's length is the test: sampled once a second
            peak = max(peak, rss_mib(run.engine_pid))
        self.assertIsNone(run.poll(), run.stderr()[-2000:])
        self.assertLess(peak - start, GROWTH_BOUND_MIB,
                        "engine browser process %d -> %d MiB (peak) in %d s of flood"
                        % (start, peak, FLOOD_SECONDS))
        # Titles came all along (the page makes 4 a second), and still come.
        seen = self.titles(run)
        newest = seen[-1]
        self.assertGreater(len(seen), FLOOD_SECONDS, seen)
        self.assertTrue(wait_until(lambda: self.titles(run)[-1] > newest + 2, 10),
                        "titles stopped at %d" % self.titles(run)[-1])

    def test_keys_still_reach_the_client_after_the_page(self):
        run = self.flood(VIEWS_PROBE_BIN, {"PROBE_KEYS": "pass", "PROBE_SHOW_STATE": "maximized"})
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))

        def told():
            return [l for l in run.stdout().splitlines() if l.startswith("OnKeyEvent code=")]

        for n, key in enumerate(("a", "b", "c"), start=1):
            self.display.x("xdotool", "key", key)
            self.assertTrue(wait_until(lambda: len(told()) >= n, 5),
                            "%s not told after the page; probe said:\n%s"
                            % (key, run.stdout()[-2000:]))
        self.assertEqual([l.split()[1] for l in told()], ["code=65", "code=66", "code=67"])


if __name__ == "__main__":
    import unittest
    unittest.main()
