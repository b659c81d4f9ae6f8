"""The site down when the shell starts (the network comes up after the display): the error page
shows, the start address is tried again on growing waits, and once the site answers it shows
with no person at the kiosk; each wait that grew is one line on stderr."""

import socket
import sys
import threading
import time

from harness import E2ETestCase, site, wait_until

LOADED = "/loaded"
ERROR_PAGE_PREFIX = "data:text/html;base64,"
SITE_DOWN_FOR = 10


class Relay:
    """Listens on |port| and pipes each connection to |target_port|: the site coming up."""

    def __init__(self, port, target_port):
        self.target_port = target_port
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(16)
        self.sockets = [self.listener]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            upstream = socket.create_connection(("127.0.0.1", self.target_port))
            self.sockets += [conn, upstream]
            for a, b in ((conn, upstream), (upstream, conn)):
                threading.Thread(target=self._pipe, args=(a, b), daemon=True).start()

    @staticmethod
    def _pipe(src, dst):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        try:
            dst.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def stop(self):
        for s in self.sockets:
            try:
                s.close()
            except OSError:
                pass


class SiteDownAtStartTest(E2ETestCase):

    def test_the_site_shows_once_it_answers_with_no_one_at_the_kiosk(self):
        port = site.closed_port()
        rules = "MAP %s 127.0.0.1:%d" % (site.HOST_NAME, port)
        run = self.launch(site_switches=False,
                          args=["--host-resolver-rules=" + rules, self.site.certificate_switch()])
        self.wait_for_window(run)
        error_title = wait_until(
            lambda: (self.display.window_title(run.window) or "").startswith(ERROR_PAGE_PREFIX),
            15)
        self.assertTrue(error_title, "no error page; title %r"
                        % self.display.window_title(run.window))
        time.sleep(SITE_DOWN_FOR)  # the outage itself: nothing to wait for
        relay = Relay(port, self.site.port)
        self.addCleanup(relay.stop)
        up_at = time.monotonic()
        loaded = self.site.wait_for(LOADED, timeout=60)
        self.assertTrue(loaded, "the site never showed; stderr:\n" + run.stderr())
        sys.stderr.write("measured: site up to the site loaded: %.2f s\n" % (loaded.time - up_at))
        # The next try after the site came up: never more than the longest wait so far.
        self.assertLess(loaded.time - up_at, 13 + 10)
        self.assertEqual(self.display.window_title(run.window), site.PAGE_TITLE)
        lines = [l for l in run.stderr().splitlines() if site.START_URL in l]
        self.assertGreaterEqual(len(lines), 3, run.stderr())
        self.assertEqual(lines[0], "quintar: %s did not load (ERR_CONNECTION_REFUSED -102);"
                         " trying again in 3 s" % site.START_URL)
        self.assertIn("trying again in 6 s after 1 try", lines[1])
        self.assertRegex(lines[-1], r"loaded again after \d+ tries$")
        # One line per wait that grew, and the last: no flood.
        self.assertEqual(len(lines), len(set(lines)))
        self.assertIsNone(run.poll(), "the shell ended: " + run.stderr()[-2000:])


if __name__ == "__main__":
    import unittest
    unittest.main()
