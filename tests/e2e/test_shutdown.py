"""Every way the shell can end: the user closes the window, the engine dies, the shell is
killed or signalled. Each must leave no process and no file behind."""

import os
import re
import signal
import unittest

from harness import E2ETestCase, alive, proc_stat, shell_messages, wait_until

ENGINE_WORDS = re.compile(r"(?i)engine|chromium")


class CloseWindowTest(E2ETestCase):

    def test_closing_through_the_window_manager_exits_0_and_leaves_nothing(self):
        d = self.display

        def alt_f4(run):
            d.x("xdotool", "windowactivate", "--sync", str(run.window))
            d.x("xdotool", "key", "--clearmodifiers", "alt+F4")
            # Under a sanitizer's slower shell openbox has once in a while not acted on the
            # first press; a user presses again. The close itself is what this checks.
            if not wait_until(lambda: run.window not in d.client_list(), 5):
                d.x("xdotool", "windowactivate", "--sync", str(run.window))
                d.x("xdotool", "key", "--clearmodifiers", "alt+F4")

        closers = [
            ("wmctrl -c (_NET_CLOSE_WINDOW, then WM_DELETE_WINDOW from openbox)",
             lambda run: d.x("wmctrl", "-ic", hex(run.window))),
            ("Alt+F4 handled by openbox", alt_f4),
            # The engine gets no close request at all: only the X window goes.
            ("the X window destroyed from outside (xdotool windowclose)",
             lambda run: d.x("xdotool", "windowclose", str(run.window))),
        ]
        for name, close in closers:
            with self.subTest(close=name):
                self.site.clear()
                run = self.start_and_load()
                self.assertTrue(run.private_dir and os.path.isdir(run.private_dir),
                                "engine private dir %r not found" % run.private_dir)
                close(run)
                rc = self.assertExitsWithin(run, msg=name)
                self.assertEqual(rc, 0, "stderr:\n" + run.stderr()[-2000:])
                self.assertNothingLeft(run)
                self.assertEqual(d.client_list(), [], "a window outlived the shell")


class EngineDiesTest(E2ETestCase):

    def test_killed_engine_makes_the_shell_fail_with_a_message(self):
        run = self.start_and_load()
        os.kill(run.engine_pid, signal.SIGKILL)
        rc = self.assertExitsWithin(run, msg="the engine was killed")
        self.assertGreater(rc, 0, "expected a non-zero exit status (not death by a signal)")
        lines = [l for l in shell_messages(run.stderr()) if ENGINE_WORDS.search(l)]
        self.assertTrue(lines, "no line on stderr mentions the engine:\n"
                        + run.stderr()[-2000:])
        self.assertNothingLeft(run)


class ShellSignalledTest(E2ETestCase):

    def test_sigkill_of_the_shell_takes_the_engine_down_within_a_second(self):
        run = self.start_and_load()
        engine, engine_start = run.engine_pid, proc_stat(run.engine_pid)[2]
        os.kill(run.pid, signal.SIGKILL)
        run.wait_exit(5)
        # The engine is reparented, so a zombie nobody reaps counts as gone; alive() says so.
        gone = wait_until(lambda: not alive(engine, engine_start), 1.5, 0.05)
        self.assertTrue(gone, "engine %d still running 1.5 s after the shell was killed"
                        % engine)
        left = run.wait_no_leftovers(5)
        self.assertEqual(left, [], "engine helpers outlived the shell")
        self.assertTrue(wait_until(lambda: not self.display.client_list(), 5),
                        "the window stayed up")

    def test_a_killed_or_crashed_shell_leaves_no_directory_and_no_process(self):
        # No handler of the shell's runs for these: its guardian process cleans up.
        for sig in (signal.SIGKILL, signal.SIGSEGV, signal.SIGABRT):
            with self.subTest(signal=sig.name):
                self.site.clear()
                run = self.start_and_load()
                self.assertTrue(os.listdir(run.tmpdir), "no private directory under TMPDIR")
                os.kill(run.pid, sig)
                self.assertEqual(run.wait_exit(5), -sig)
                emptied = wait_until(lambda: not os.listdir(run.tmpdir), 5, 0.05)
                self.assertTrue(emptied, "TMPDIR still holds %s 5 s after %s"
                                % (os.listdir(run.tmpdir), sig.name))
                self.assertEqual(run.wait_no_leftovers(5), [], "processes outlived the shell")
                self.assertTrue(wait_until(lambda: not self.display.client_list(), 5),
                                "the window stayed up")

    def test_sigterm_and_sigint_exit_with_128_plus_signal_and_clean_up(self):
        cases = [
            ("SIGTERM to the shell", signal.SIGTERM, lambda run: os.kill(run.pid, signal.SIGTERM),
             128 + signal.SIGTERM),
            ("SIGINT to the shell", signal.SIGINT, lambda run: os.kill(run.pid, signal.SIGINT),
             128 + signal.SIGINT),
            # Ctrl-C in a terminal signals the whole foreground group; the engine may get it too.
            ("SIGINT to the shell's process group", signal.SIGINT,
             lambda run: os.killpg(run.pid, signal.SIGINT), 128 + signal.SIGINT),
        ]
        for name, sig, send, want in cases:
            with self.subTest(signal=name):
                self.site.clear()
                run = self.start_and_load()
                send(run)
                rc = self.assertExitsWithin(run, msg=name)
                if rc < 0:
                    self.fail("the shell died of signal %d itself: it did not handle it "
                              "(wanted exit status %d)" % (-rc, want))
                self.assertEqual(rc, want, "stderr:\n" + run.stderr()[-2000:])
                # The signal is said once; the engine's end that follows is the shell's doing.
                said = shell_messages(run.stderr())
                self.assertEqual([l for l in said if "signal" in l or "engine" in l],
                                 ["quintar: stopped by signal %d; closing the engine" % sig], said)
                self.assertNothingLeft(run)
                self.assertTrue(wait_until(lambda: not self.display.client_list(), 3),
                                "the window stayed up")


if __name__ == "__main__":
    unittest.main()
