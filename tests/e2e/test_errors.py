"""Start-up failures a user can cause: no usable display, no usable engine. Each must end
quickly with a message that says what is wrong, and leave nothing behind."""

import os
import random
import re
import tempfile
import unittest

from harness import E2ETestCase, shell_messages

QUICK_EXIT = 15.0


def display_without_server():
    """A display name no X server answers on."""
    for _ in range(200):
        n = random.randint(700, 5000)
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and \
                not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise RuntimeError("no free display number")


class FailureCase(E2ETestCase):

    def assertFailsCleanly(self, run, message_pattern, what):
        rc = self.assertExitsWithin(run, QUICK_EXIT, msg=what)
        err = run.stderr()
        self.assertGreater(rc, 0, "exit status %d for %s; stderr:\n%s" % (rc, what, err[-2000:]))
        own = "\n".join(shell_messages(err))
        self.assertRegex(own, message_pattern,
                         "stderr (less the engine's own log lines) does not say what is wrong")
        self.assertEqual(self.display.client_list(), [], "a window appeared")
        self.assertEqual(self.site.requests(), [], "the page was requested anyway")
        self.assertNothingLeft(run)


class NoDisplayTest(FailureCase):

    def test_no_usable_display_is_reported(self):
        for name, value in (("unset", None), ("empty", ""),
                            ("no server there", display_without_server())):
            with self.subTest(DISPLAY=name):
                self.site.clear()
                run = self.launch(display=False, env={"DISPLAY": value})
                self.assertFailsCleanly(run, r"(?i)display", "DISPLAY %s" % name)


class BadEnginePathTest(FailureCase):

    def test_unusable_engine_path_is_named_in_the_message(self):
        tools = tempfile.mkdtemp(prefix="engines-", dir=self._work)
        not_executable = os.path.join(tools, "chromium-not-executable")
        with open(not_executable, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(not_executable, 0o644)
        cases = [
            ("missing", "/nonexistent/quintar-e2e/chromium"),
            ("not executable", not_executable),
            ("a directory", tools),
        ]
        for name, path in cases:
            with self.subTest(engine=name):
                self.site.clear()
                run = self.launch(env={"CEF_ENGINE_PATH": path})
                self.assertFailsCleanly(run, re.escape(path), "CEF_ENGINE_PATH %s" % name)

    def test_engine_that_exits_at_once_is_reported_not_waited_for(self):
        run = self.launch(env={"CEF_ENGINE_PATH": "/bin/false"})
        self.assertFailsCleanly(run, r"(?i)engine|chromium|/bin/false",
                                "an engine that exits at once")


if __name__ == "__main__":
    unittest.main()
