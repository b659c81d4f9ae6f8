"""The harness's own checks: "nothing left behind" finds the engine's private directory and
fails when a run leaves it, wherever the runtime made it, or when it cannot tell; a private
display takes only a number no live server holds, and leaves nothing of its own behind."""

import fcntl
import os
import signal
import socket
import subprocess
import tempfile
import unittest

from harness import E2ETestCase, alive, proc_stat, private_root, wait_until
from xdisplay import Display, display_taken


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


class DisplayNumberTest(unittest.TestCase):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quintar-x-root-")
        os.mkdir(os.path.join(self.root, ".X11-unix"))
        self.sockets = []

    def tearDown(self):
        for s in self.sockets:
            s.close()
        subprocess.run(["rm", "-rf", self.root], check=True)

    def lock(self, n, text):
        with open(os.path.join(self.root, ".X%d-lock" % n), "w") as f:
            f.write(text)

    def socket_file(self, n, listening):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind(os.path.join(self.root, ".X11-unix", "X%d" % n))
        if listening:
            s.listen(1)
            self.sockets.append(s)
        else:
            s.close()  # the file stays, as a killed server leaves it

    def test_only_a_live_server_takes_a_number(self):
        ended = subprocess.Popen(["true"])
        ended.wait()
        self.lock(1, "%10d\n" % ended.pid)
        self.lock(2, "%10d\n" % os.getpid())
        self.lock(3, "not a pid")
        self.socket_file(4, listening=False)
        self.socket_file(5, listening=True)
        taken = {n: display_taken(n, self.root) for n in range(7)}
        self.assertEqual(taken, {0: False, 1: False, 2: True, 3: True, 4: False, 5: True,
                                 6: False})

    def test_a_stopped_display_leaves_no_socket(self):
        display = Display(window_manager=False).start()
        n = int(display.name[1:])
        path = "/tmp/.X11-unix/X%d" % n
        self.assertTrue(display_taken(n))
        self.assertTrue(os.path.exists(path))
        display.stop()
        self.assertFalse(os.path.exists(path))
        self.assertFalse(os.path.exists("/tmp/.X%d-lock" % n))
        self.assertFalse(display_taken(n))


if __name__ == "__main__":
    unittest.main()
