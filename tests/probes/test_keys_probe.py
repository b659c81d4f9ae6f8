"""Keys as a client other than the shell sees them: a keyboard handler that passes every key
is asked before the page (counted, one line per call) and told after it, and the engine's own
shortcuts still do nothing; without a keyboard handler they act, as with the framework."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import wait_until  # noqa: E402
from test_keys import SHORTCUTS, KeysPageTest  # noqa: E402

PROBE_BIN = os.environ.get("PROBE_BIN", "")


class ProbeKeysTest(KeysPageTest):

    def open_probe(self, keys):
        env = {"PROBE_URL": self.site.url(), "PROBE_SHOW_STATE": "maximized"}
        if keys:
            env["PROBE_KEYS"] = keys
        return self.open_shell(binary=PROBE_BIN, env=env)

    def calls(self, run, prefix):
        return [l for l in run.stdout().splitlines() if l.startswith(prefix)]

    def test_a_handler_that_passes_every_key_is_asked_and_told_and_no_shortcut_acts(self):
        run = self.open_probe("pass")
        self.type("a")
        wait_until(lambda: self.calls(run, "OnKeyEvent"), 5)
        pre = self.calls(run, "OnPreKeyEvent")
        # a: the raw key-down and its character; the key-up went straight to the engine.
        self.assertEqual([l.split()[1] for l in pre], ["type=0", "type=3"], pre)
        self.assertIn("code=65 native=97", pre[0])
        self.assertIn("shortcut=0", pre[0])
        self.assertEqual(self.calls(run, "OnKeyEvent"), ["OnKeyEvent code=65 native=97"])
        self.assertTrue(self.calls(run, "OnGotFocus"), run.stdout())
        results, table = self.press_shortcuts(run, SHORTCUTS)
        self.assertEqual([(n, e) for n, _, e in results if e], [], table)
        told = len(self.calls(run, "OnKeyEvent"))
        self.assertGreater(told, len(SHORTCUTS) // 2, "OnKeyEvent calls: %d" % told)

    def test_without_a_keyboard_handler_the_engine_acts_on_its_shortcuts(self):
        run = self.open_probe(None)
        results, table = self.press_shortcuts(run, ["F5"], stop_at_first=True)
        self.assertIn("the page loaded again", results[0][2], table)


if __name__ == "__main__":
    import unittest
    unittest.main()
