"""The harness's own "nothing left behind" check: it finds the engine's private directory and
fails when a run leaves it, wherever the runtime made it, or when it cannot tell."""

import fcntl
import os
import signal
import unittest

from harness import E2ETestCase, alive, proc_stat, private_root, wait_until


def try_lock(fd):
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except BlockingIOError:
        return False


class NothingLeftCheckTest(E2ETestCase):

    def kill_without_clean_up(self, run):
        """SIGKILL the guardian, then the shell, then the engine's processes: none is left
        to remove the private directory."""
        tree = run.tree()
        guardian = proc_stat(run.engine_pid)[1]
        for p in [guardian, run.pid] + [p for p in tree if p != guardian]:
            try:
                os.kill(p, signal.SIGKILL)
            except ProcessLookupError:
                pass
        run.wait_exit(5)
        self.assertTrue(wait_until(lambda: not any(alive(p) for p in tree), 5, 0.05))

    def test_a_directory_left_behind_fails_the_check(self):
        for tmpdir_set in (True, False):
            with self.subTest(TMPDIR="set" if tmpdir_set else "unset"):
                self.site.clear()
                run = self.start_and_load(env=None if tmpdir_set else {"TMPDIR": None})
                private = run.private_dir
                root = run.tmpdir if tmpdir_set else "/tmp"
                self.assertEqual(os.path.dirname(private), root)
                self.assertEqual(private_root(run.env.get("TMPDIR")), root)
                self.kill_without_clean_up(run)
                self.assertTrue(os.path.isdir(private), "the kill left no directory to find")
                fd = os.open(private, os.O_RDONLY | os.O_DIRECTORY)
                try:
                    # Held, so that a shell starting elsewhere on the machine leaves it alone.
                    self.assertTrue(wait_until(lambda: try_lock(fd), 5, 0.05))
                    with self.assertRaises(AssertionError) as raised:
                        self.assertNothingLeft(run, grace=1.0)
                    self.assertIn(private, str(raised.exception))
                    if not tmpdir_set:
                        # Under the shared /tmp only the name tells: without it, no pass.
                        run.private_dir = None
                        with self.assertRaises(AssertionError) as raised:
                            self.assertNothingLeft(run, grace=1.0)
                        self.assertIn("cannot tell", str(raised.exception))
                        run.private_dir = private
                finally:
                    os.close(fd)
                run.kill_all()  # removes the directory
                self.assertFalse(os.path.exists(private))


if __name__ == "__main__":
    unittest.main()
