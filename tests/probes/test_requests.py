"""The runtime's request hooks as a client other than the shell sees them: one call of each
hook per request, all on the IO thread, browser and frame set for the page's requests; a
cancel, an answer given later from another thread (holding only its own request) and a
restart from the response."""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import E2ETestCase, proc_stat, renderers, site, wait_until  # noqa: E402

PROBE_BIN = os.environ.get("REQUEST_PROBE_BIN", "")

PAGE = """<!doctype html><html><head><title>requests</title></head><body><img id="image">
<script>
(async () => {
  await fetch('/r/fetch');
  const image = document.getElementById('image');
  await new Promise(r => { image.onload = image.onerror = r; image.src = '/r/image'; });
  await fetch('/r/cancel').then(() => fetch('/r/cancel-went-out'),
                                () => fetch('/r/cancel-failed'));
  const slow = fetch('/r/slow');
  await new Promise(r => setTimeout(r, 300));
  await fetch('/r/while-slow');
  await slow;
  await fetch('/r/restart');
  const frame = document.createElement('iframe');
  const done = new Promise(r => addEventListener('message', r));
  frame.src = '/r/frame.html';
  document.body.appendChild(frame);
  await done;
  await fetch('/r/done');
})();
</script></body></html>"""
FRAME = """<!doctype html><html><body><script>
fetch('/r/from-frame').then(() => parent.postMessage('frame', '*'));
</script></body></html>"""

LINE = re.compile(r"^(\w+) io=(\d) browser=(\d) frame=(\w+) url=(\S+)")


class RequestHooksTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.site.page("/r/page.html", PAGE)
        cls.site.page("/r/frame.html", FRAME)
        cls.site.route("/r/", lambda req: site.Response("", content_type="text/plain"),
                       prefix=True)

    def calls(self, run):
        out = []
        for line in run.stdout().splitlines():
            m = LINE.match(line)
            if m:
                out.append((m.group(1), m.group(2) == "1", m.group(3) == "1", m.group(4),
                            m.group(5).split(site.HOST_NAME, 1)[-1], line))
        return out

    def test_each_hook_runs_once_per_request_on_the_io_thread(self):
        run = self.launch(binary=PROBE_BIN, env={
            "PROBE_URL": self.site.url("/r/page.html"), "PROBE_CANCEL_PATH": "/r/cancel",
            "PROBE_ASYNC_PATH": "/r/slow", "PROBE_RESTART_PATH": "/r/restart"})
        self.wait_for_request("/r/done", run=run, timeout=40)
        # The page asks for each request once the one before has its response, so the last
        # request's response hook comes after every other hook.
        wait_until(lambda: [c for c in self.calls(run)
                            if c[0] == "OnResourceResponse" and c[4] == "/r/done"], 10)
        calls = self.calls(run)
        self.assertTrue(calls, run.stdout() + run.stderr()[-2000:])
        self.assertEqual([c[5] for c in calls if not c[1]], [], "calls off the IO thread")

        def count(hook, path):
            return sum(1 for c in calls if c[0] == hook and c[4] == path)

        # path: (GetResourceRequestHandler, OnBeforeResourceLoad, OnResourceResponse, on wire)
        expected = {
            "/r/page.html": (1, 1, 1, 1),
            "/r/fetch": (1, 1, 1, 1),
            "/r/image": (1, 1, 1, 1),
            "/r/cancel": (1, 1, 0, 0),
            "/r/cancel-failed": (1, 1, 1, 1),
            "/r/slow": (1, 1, 1, 1),
            "/r/while-slow": (1, 1, 1, 1),
            # Asked to be sent again: this runtime cannot, and lets the response go on.
            "/r/restart": (1, 1, 1, 1),
            "/r/frame.html": (1, 1, 1, 1),
            "/r/from-frame": (1, 1, 1, 1),
        }
        for path, (grrh, before, response, wire) in expected.items():
            with self.subTest(path):
                self.assertEqual((count("GetResourceRequestHandler", path),
                                  count("OnBeforeResourceLoad", path),
                                  count("OnResourceResponse", path),
                                  len(self.site.requests(path))),
                                 (grrh, before, response, wire), "\n".join(
                                     c[5] for c in calls if c[4] == path))
        # The page's own requests know their browser and main frame; the frame's know their
        # browser.
        for hook, _, browser, frame, path, line in calls:
            if path in ("/r/page.html", "/r/fetch", "/r/image", "/r/slow"):
                self.assertEqual((browser, frame), (True, "main"), line)
            if path in ("/r/frame.html", "/r/from-frame"):
                self.assertTrue(browser, line)
        # The held request held only itself: a later one went out first, and the handler's
        # change reached the wire once it let it go.
        requests = self.site.requests()
        paths = [r.path for r in requests]
        self.assertLess(paths.index("/r/while-slow"), paths.index("/r/slow"))
        self.assertEqual(self.site.requests("/r/slow")[0].header("X-Probe-Async"), "1")
        self.assertEqual(run.stderr().count("cannot send a request again"), 1, run.stderr())


    def test_a_killed_renderer_is_reported_once_on_the_ui_thread(self):
        run = self.launch(binary=PROBE_BIN, env={"PROBE_URL": self.site.url("/r/page.html")})
        self.wait_for_request("/r/done", run=run, timeout=40)
        found = renderers(run.pid)
        self.assertTrue(found, "no renderer among %s" % sorted(run.tree()))
        # The engine keeps its newest renderer spare for the next page: killed too, the blank
        # page that replaces the crashed one may go into it and crash a second time. It is
        # killed only if the others held no page.
        by_age = sorted(found, key=lambda pid: (proc_stat(pid) or (0, 0, 0))[2])
        reported = lambda: [line for line in run.stdout().splitlines()
                            if line.startswith("OnRenderProcessTerminated")]
        for group in (by_age[:-1], by_age[-1:]):
            for pid in group:
                os.kill(pid, signal.SIGKILL)
            if group and wait_until(reported, 10):
                break
        time.sleep(1)  # a second report would come by now
        self.assertEqual(reported(), ["OnRenderProcessTerminated ui=1 browser=1 status=1"])
        self.assertIsNone(run.poll(), "the probe ended: " + run.stderr()[-2000:])


if __name__ == "__main__":
    import unittest
    unittest.main()
