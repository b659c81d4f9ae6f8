"""The kiosk session's own rules, with a stand-in shell beside a copy of the session (it runs
the quintar it finds there): how each end of the shell is said and waited for, and where the
deployment settings come from (options, the file under /etc and its ownership check)."""

import os
import re
import shutil
import signal
import stat
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))

from harness import E2ETestCase, QUINTAR_BIN, wait_until  # noqa: E402

SESSION_BIN = os.environ.get("QUINTAR_SESSION_BIN",
                             os.path.join(os.path.dirname(QUINTAR_BIN), "quintar-session"))
ENDED = re.compile(r"^quintar-session: quintar ended (?:with status (\d+)|by signal (\w+)) "
                   r"after \d+ s; starting it again in (\d+) s$", re.M)
IGNORED = re.compile(r"^quintar-session: ignored (.*)$", re.M)
NOBODY = 65534


class SessionSettingsTest(E2ETestCase):
    window_manager = False

    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp(prefix="quintar-session-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        os.chmod(self.dir, 0o755)
        shutil.copy(SESSION_BIN, os.path.join(self.dir, "quintar-session"))
        os.symlink(os.path.join(os.path.dirname(SESSION_BIN), "quintar-status"),
                   os.path.join(self.dir, "quintar-status"))
        self.args_file = os.path.join(self.dir, "args")

    def stand_in_shell(self, body):
        path = os.path.join(self.dir, "quintar")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)

    def session(self, *args):
        return self.launch(list(args), binary=os.path.join(self.dir, "quintar-session"),
                           site_switches=False)

    def stop(self, run):
        os.kill(run.pid, signal.SIGTERM)
        self.assertIsNotNone(run.wait_exit(), "the session outlived SIGTERM")
        self.assertNothingLeft(run)

    def screen_saver_timeout(self):
        found = re.search(r"timeout:\s+(\d+)", self.display.x("xset", "q"))
        return int(found.group(1)) if found else None

    def test_each_end_is_said_and_waited_for_by_its_cause(self):
        # (what the shell does, the causes said, the waits in seconds)
        cases = (
            ("exit 0", [("0", "")] * 5, [0, 0, 1, 2, 4]),  # a window that closes at once: a spin
            ("kill -KILL $$", [("", "KILL")] * 3, [1, 2, 4]),
            ("exit 3", [("3", "")] * 3, [1, 2, 4]),
        )
        for body, causes, waits in cases:
            with self.subTest(shell=body):
                self.stand_in_shell(body)
                run = self.session()
                said = wait_until(lambda: len(ENDED.findall(run.stderr())) >= len(waits) and
                                  ENDED.findall(run.stderr()), 30)
                self.assertTrue(said, run.stderr()[-2000:])
                self.assertEqual([(s, n) for s, n, _ in said[:len(waits)]], causes)
                self.assertEqual([int(w) for _, _, w in said[:len(waits)]], waits)
                self.stop(run)

    def status_line(self):
        for wid in self.display.viewable_top_levels():
            if '"quintar-status"' in (self.display.prop(wid, "WM_CLASS") or ""):
                return self.display.window_title(wid)
        return None

    def test_the_status_screen_says_why_the_shell_could_not_start(self):
        # (how the shell ends at once, the start of what the screen then says)
        cases = (
            ("exit 2", "The kiosk's settings were refused (see the session log); trying again in "),
            ("exit 1", "The browser could not start; trying again in "),
        )
        for body, line in cases:
            with self.subTest(shell=body):
                self.stand_in_shell(body)
                run = self.session()
                shown = wait_until(lambda: (self.status_line() or "").startswith(line), 20)
                self.assertTrue(shown, "the status screen says %r" % (self.status_line(),))
                self.stop(run)

    def write_config(self, text, mode=0o644, owner=0, folder_mode=0o755):
        folder = os.path.join(self.dir, "etc")
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, folder_mode)
        path = os.path.join(folder, "kiosk.conf")
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)
        os.chown(path, owner, owner)
        return path

    def test_settings_come_from_a_root_owned_file_and_options_win(self):
        if os.geteuid() != 0:
            self.fail("the ownership check needs files of root and of others: run as root")
        self.stand_in_shell('for a; do echo "$a"; done > %s; exec sleep 600' % self.args_file)
        good = ("# the kiosk\nblank-after = 120\nswitch=--lang=de\n"
                "switch = --host-resolver-rules=MAP * 127.0.0.1\n")
        refused = "can be changed by someone other than root"
        # (file text, its mode, owner, folder mode, options, the screen saver timeout, the
        # shell's arguments, what is said as ignored)
        cases = (
            ("root's", good, 0o644, 0, 0o755, [], 120, ["--lang=de", "--host-resolver-rules=MAP * 127.0.0.1"], []),
            ("anyone may write it", good, 0o666, 0, 0o755, [], 0, [], [refused]),
            ("the group may write it", good, 0o664, 0, 0o755, [], 0, [], [refused]),
            ("nobody's", good, 0o644, NOBODY, 0o755, [], 0, [], [refused]),
            ("in a folder anyone may write", good, 0o644, 0, 0o777, [], 0, [], [refused]),
            ("options win", good, 0o644, 0, 0o755, ["--blank-after=30", "--", "--lang=fr"], 30,
             ["--lang=fr"], []),
            ("bad lines", "blank-after=soon\ncolour=red\nswitch\n", 0o644, 0, 0o755, [], 0, [],
             ['line 1: blank-after needs a number of seconds, not "soon"',
              'line 2: no setting "colour"', 'line 3: no setting "switch"']),
        )
        for what, text, mode, owner, folder_mode, options, timeout, args, ignored in cases:
            with self.subTest(config=what):
                if os.path.exists(self.args_file):
                    os.remove(self.args_file)
                path = self.write_config(text, mode, owner, folder_mode)
                run = self.session("--config=" + path, *options)
                self.assertTrue(wait_until(lambda: os.path.exists(self.args_file), 10),
                                run.stderr()[-2000:])
                self.assertTrue(wait_until(lambda: self.screen_saver_timeout() == timeout, 5),
                                "screen saver timeout %s" % self.screen_saver_timeout())
                with open(self.args_file) as f:
                    self.assertEqual(f.read().splitlines(), args)
                said = IGNORED.findall(run.stderr())
                self.assertEqual(len(said), len(ignored), run.stderr())
                for line, expected in zip(said, ignored):
                    self.assertIn(expected, line)
                self.stop(run)
                os.chmod(os.path.dirname(path), 0o755)

    def test_bad_options_are_refused_before_anything_starts(self):
        self.stand_in_shell("touch %s; exec sleep 600" % self.args_file)
        for option in ("--reset-after-idle=soon", "--hide-pointer-after=-1", "--blank-after=1.2.3"):
            with self.subTest(option=option):
                run = self.session(option)
                self.assertEqual(run.wait_exit(), 2)
                self.assertIn("needs a number of seconds", run.stderr())
                self.assertIn("usage: quintar-session", run.stderr())
                self.assertFalse(os.path.exists(self.args_file), "the shell was started")
                self.assertNothingLeft(run)
