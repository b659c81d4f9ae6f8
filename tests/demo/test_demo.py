"""The demo site of ./scripts/run.sh: what its server answers, and the real shell trusting it by
its key's hash alone, with the switches the server hands to the script."""

import base64
import hashlib
import http.client
import json
import os
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))

from harness import E2ETestCase, wait_until  # noqa: E402

SOURCE = os.environ.get("QUINTAR_SOURCE_DIR",
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SERVE = os.path.join(SOURCE, "demo", "serve.py")
START_URL = "https://viewer.quintar.example/aurelith/"
TITLE = "Aurelith \u2014 a Quintar demo"


class DemoServer:
    """demo/serve.py started as run.sh starts it, stopped by PID."""

    def __init__(self, start_url=START_URL):
        self.host = re.match(r"https://([^/:]+)", start_url).group(1)
        self.dir = tempfile.mkdtemp(prefix="quintar-demo-test-")
        self.status = os.path.join(self.dir, "status")
        self.log = open(os.path.join(self.dir, "serve.log"), "w")
        self.proc = subprocess.Popen(
            [sys.executable, SERVE, "--start-url", start_url, "--status-file", self.status],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        if not wait_until(lambda: self.value("listening") or self.proc.poll() is not None, 30) \
                or self.proc.poll() is not None:
            self.stop()
            raise RuntimeError("serve.py did not start: %s" % self.read("serve.log"))
        self.port = int(self.value("listening"))

    def read(self, name):
        try:
            with open(os.path.join(self.dir, name)) as f:
                return f.read()
        except OSError:
            return ""

    def lines(self):
        return self.read("status").splitlines()

    def value(self, word):
        """The rest of the first status line that starts with `word`."""
        for line in self.lines():
            if line.split(" ", 1)[0] == word:
                return line[len(word) + 1:]
        return None

    def switches(self):
        return [l[len("switch "):] for l in self.lines() if l.startswith("switch ")]

    def get(self, path, headers=()):
        """(status, {lowercase name: value}, body) of a GET with the start host as Host."""
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        conn = http.client.HTTPSConnection("127.0.0.1", self.port, context=context, timeout=10)
        try:
            conn.request("GET", path, headers=dict(headers, Host=self.host))
            r = conn.getresponse()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
        finally:
            conn.close()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(10)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class DemoSiteTest(unittest.TestCase):

    def serve(self, start_url=START_URL):
        server = DemoServer(start_url)
        self.addCleanup(server.stop)
        return server

    def test_pages_carry_a_new_content_id_and_the_echo_returns_what_came_in(self):
        server = self.serve()
        cases = [
            # path, request headers, status, Content-Id sent back, body (JSON) or None
            ("/aurelith/", {}, 200, "aurelith-1", None),
            ("/aurelith/second.html", {"Content-Id": "aurelith-1"}, 200, "aurelith-2", None),
            ("/aurelith/demo.js", {"Content-Id": "aurelith-2"}, 200, None, None),
            ("/aurelith/echo", {"Content-Id": "aurelith-2"}, 200, None,
             {"content_id": ["aurelith-2"]}),
            ("/aurelith/echo", {}, 200, None, {"content_id": []}),
            ("/aurelith/icon.png", {}, 200, None, None),
            ("/elsewhere/", {}, 404, None, None),
        ]
        for path, headers, status, content_id, body in cases:
            with self.subTest(path=path, headers=headers):
                got_status, got_headers, got_body = server.get(path, headers)
                self.assertEqual(got_status, status)
                self.assertEqual(got_headers.get("content-id"), content_id)
                if body is not None:
                    self.assertEqual(json.loads(got_body), body)
        # The page shows what its own request carried, and the second page how it was reached.
        _, _, page = server.get("/aurelith/second.html?via=a+test", {"Content-Id": "abc"})
        self.assertIn(b"through a test", page)
        self.assertRegex(page, rb"its request carried\s*<code>abc</code>")

    def test_failing_frame_points_at_a_port_that_refuses(self):
        server = self.serve()
        _, _, page = server.get("/aurelith/")
        port = int(re.search(rb'<iframe[^>]*src="https://127\.0\.0\.1:(\d+)/"', page).group(1))
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", port), timeout=5).close()

    def test_serves_the_start_address_the_build_names(self):
        server = self.serve("https://kiosk.example.test/station/start.html")
        self.assertEqual(server.get("/station/start.html")[0], 200)
        self.assertEqual(server.get("/station/echo")[0], 200)
        self.assertEqual(server.get("/aurelith/")[0], 404)
        self.assertIn("--host-resolver-rules=MAP kiosk.example.test 127.0.0.1:%d, "
                      "EXCLUDE 127.0.0.1, MAP * ~NOTFOUND" % server.port, server.switches())


class DemoInTheShellTest(E2ETestCase):

    def show(self, spki=None):
        """The shell on a fresh demo server with its switches; `spki` replaces the hash."""
        server = DemoServer()
        self.addCleanup(server.stop)
        argv = server.switches()
        if spki is not None:
            argv = [a.split("=", 1)[0] + "=" + spki if "spki" in a else a for a in argv]
        run = self.launch(args=argv, site_switches=False)
        self.wait_for_window(run)
        return server, run

    def close(self, run):
        self.display.x("wmctrl", "-ic", hex(run.window), check=True)
        self.assertEqual(self.assertExitsWithin(run, msg="its window closed"), 0)
        self.assertNothingLeft(run)

    def test_the_demo_loads_with_its_own_key_hash_alone(self):
        other_key = base64.b64encode(hashlib.sha256(b"another key").digest()).decode()
        for name, spki, loads in (("its own key's hash", None, True),
                                  ("another key's hash", other_key, False)):
            with self.subTest(trusting=name):
                server, run = self.show(spki)
                title = lambda: self.display.window_title(run.window)
                if loads:
                    self.assertTrue(wait_until(lambda: "page-ready" in server.lines(), 20),
                                    "the demo page never reported ready")
                    self.assertTrue(wait_until(lambda: title() == TITLE, 5),
                                    "window title %r" % title())
                else:
                    self.assertFalse(wait_until(lambda: "page-ready" in server.lines(), 6),
                                     "the page loaded although its key is not trusted")
                    self.assertNotEqual(title(), TITLE)
                self.close(run)


if __name__ == "__main__":
    unittest.main()
