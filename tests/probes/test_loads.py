"""Load and display callbacks per frame, as a client of the runtime counts them: every frame
(main, same-site, out-of-process) has a stable identity, starts and ends with its HTTP status,
loads only where it is asked to, and only the page's own title reaches the client."""

import base64
import os
import re
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import time  # noqa: E402

from harness import E2ETestCase, site, wait_until  # noqa: E402

PROBE_BIN = os.environ.get("PROBE_BIN", "")
TITLE = "Aur\u00e9lith \u2014 \u65e5\u672c \U0001F680"
RETITLED = "Zweiter Titel \u00fc"

FRAMES_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>%(title)s</title></head>
<body>
<iframe id="same" src="/frames/same.html"></iframe>
<iframe id="other" src="%(other)s"></iframe>
<script>
  addEventListener('load', () => {
    setTimeout(() => { document.title = %(retitled)r; fetch('/retitled'); }, 300);
    fetch('/loaded');
  });
</script></body></html>"""
FRAME_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>FRAME TITLE</title>
</head><body>frame<script>setTimeout(() => { document.title = 'FRAME RETITLED'; }, 100);
</script></body></html>"""


ERROR_PAGE = "data:text/html;base64," + base64.b64encode(b"<h2>probe error page</h2>").decode()
UNKNOWN_HOST = "nowhere.invalid"


class ProbeCase(E2ETestCase):
    """Reads the probe's lines."""

    def calls(self, run, name):
        """(kind, id, parent, url, rest) of each call of |name|."""
        out = []
        for line in run.stdout().splitlines():
            m = re.match(r"^%s (main|sub) id=(\S*) parent=(\S*) url=(\S*)(.*)$" % name, line)
            if m:
                out.append(m.groups())
        return out

    def titles(self, run):
        return [l[len("OnTitleChange "):] for l in run.stdout().splitlines()
                if l.startswith("OnTitleChange ")]

    def wait_calls(self, run, name, predicate, what):
        found = wait_until(lambda: [c for c in self.calls(run, name) if predicate(c)], 15)
        self.assertTrue(found, "%s: no %s; probe said:\n%s" % (what, name, run.stdout()))
        return found


class LoadsTest(ProbeCase):

    def launch_probe(self, env=None):
        e = {"PROBE_URL": self.site.url("/frames/")}
        e.update(env or {})
        return self.launch(binary=PROBE_BIN, env=e)

    def serve_frames(self):
        other = "https://127.0.0.1:%d/frames/other.html" % self.site.port
        self.site.page("/frames/", FRAMES_PAGE % {"title": TITLE, "other": other,
                                                  "retitled": RETITLED})
        self.site.page("/frames/same.html", FRAME_PAGE)
        self.site.page("/frames/other.html", FRAME_PAGE)
        self.site.page("/frames/missing.html", "gone", status=404)
        self.site.page("/retitled", "", status=204, content_type="text/plain")

    def test_every_frame_starts_and_ends_once_with_its_status_and_a_stable_identity(self):
        self.serve_frames()
        run = self.launch_probe()
        self.wait_for_request("/loaded", run=run)
        main_url = self.site.url("/frames/")
        ends = self.wait_calls(run, "OnLoadEnd", lambda c: c[0] == "main", "main frame")
        main_id = ends[0][1]
        self.assertEqual(ends[0][3], main_url)
        self.assertEqual(ends[0][4], " status=200")
        subs = self.wait_calls(run, "OnLoadEnd", lambda c: c[0] == "sub", "sub-frames")
        wait_until(lambda: len(self.calls(run, "OnLoadEnd")) >= 3, 10)
        ends = self.calls(run, "OnLoadEnd")
        subs = [c for c in ends if c[0] == "sub"]
        self.assertEqual(sorted(c[3].rsplit("/", 1)[-1] for c in subs),
                         ["other.html", "same.html"], run.stdout())
        for kind, fid, parent, url, rest in subs:
            self.assertEqual(parent, main_id, "a sub-frame's parent is the main frame")
            self.assertEqual(rest, " status=200")
            self.assertNotEqual(fid, main_id)
        starts = self.calls(run, "OnLoadStart")
        # One start per frame, each before its end, with the identity the end has.
        self.assertEqual(sorted((c[0], c[1], c[3]) for c in starts),
                         sorted((c[0], c[1], c[3]) for c in ends), run.stdout())
        lines = run.stdout().splitlines()
        self.assertLess(lines.index("OnLoadingStateChange true"),
                        lines.index("OnLoadingStateChange false"))

    def test_only_the_pages_own_title_reaches_the_client_and_follows_it(self):
        self.serve_frames()
        run = self.launch_probe()
        self.wait_for_request("/retitled", run=run)
        self.assertTrue(wait_until(lambda: RETITLED in self.titles(run), 5), run.stdout())
        titles = self.titles(run)
        self.assertIn(TITLE, titles)
        self.assertLess(titles.index(TITLE), titles.index(RETITLED))
        self.assertFalse([t for t in titles if "FRAME" in t], titles)

    def test_an_untitled_page_is_titled_by_its_address(self):
        self.site.page("/frames/", "<!doctype html><body>no title"
                       "<script>addEventListener('load',()=>fetch('/loaded'))</script>")
        run = self.launch_probe()
        self.wait_for_request("/loaded", run=run)
        address = self.site.url("/frames/")
        self.assertTrue(wait_until(lambda: self.titles(run), 5), run.stdout())
        # The engine's own form of the address (the scheme of https stays).
        self.assertTrue(any(t.rstrip("/") in address for t in self.titles(run)), self.titles(run))

    def test_a_sub_frames_load_stays_in_that_frame_and_a_404_is_reported_as_such(self):
        self.serve_frames()
        missing = self.site.url("/frames/missing.html")
        run = self.launch_probe({"PROBE_SUBFRAME_URL": missing})
        self.wait_for_request("/frames/missing.html", run=run)
        loaded = [l for l in run.stdout().splitlines() if l.startswith("LoadURL id=")]
        target = loaded[0].split("=", 1)[1]
        ends = self.wait_calls(run, "OnLoadEnd", lambda c: c[3] == missing, "the loaded frame")
        self.assertEqual((ends[0][0], ends[0][1], ends[0][4]), ("sub", target, " status=404"))
        self.assertEqual(len([c for c in self.calls(run, "OnLoadStart") if c[0] == "main"]), 1,
                         "the main frame must not load again")


class LoadErrorTest(ProbeCase):
    """Errors reach the client per frame with the framework's code and text; a client that
    shows a page of its own in the failed frame sees only that page there, never the engine's."""

    def launch_probe(self, env=None, url=None):
        e = {"PROBE_URL": url or self.site.url("/frames/"), "PROBE_ERROR_PAGE": ERROR_PAGE}
        e.update(env or {})
        rules = "MAP %s 127.0.0.1:%d, MAP %s ~NOTFOUND" % (site.HOST_NAME, self.site.port,
                                                          UNKNOWN_HOST)
        return self.launch(binary=PROBE_BIN, env=e, site_switches=False,
                           args=["--host-resolver-rules=" + rules, self.site.certificate_switch()])

    def assertNoEnginePage(self, run):
        commits = [c[3] for c in self.calls(run, "OnLoadStart")]
        self.assertFalse([u for u in commits if u.startswith("chrome-error:")], run.stdout())

    def error_then_page(self, run, kind):
        errors = self.wait_calls(run, "OnLoadError", lambda c: c[0] == kind, "an error")
        fid = errors[0][1]
        self.wait_calls(run, "OnLoadEnd", lambda c: c[1] == fid and c[3] == ERROR_PAGE,
                        "the client's page in the failed frame")
        return errors[0]

    def test_a_failing_sub_frame_shows_the_clients_page_in_that_frame_only(self):
        port = site.closed_port()
        refused = "https://127.0.0.1:%d/refused" % port
        self.site.page("/frames/", "<!doctype html><title>still here</title>"
                       "<iframe src='%s'></iframe>" % refused)
        run = self.launch_probe()
        kind, fid, parent, url, rest = self.error_then_page(run, "sub")
        main = self.calls(run, "OnLoadStart")[0]
        self.assertEqual(main[0], "main")
        self.assertEqual(parent, main[1])
        self.assertEqual(rest, " code=-102 text=ERR_CONNECTION_REFUSED failed=%s" % refused)
        time.sleep(0.5)  # the engine would retry a failed frame by itself
        self.assertEqual([c[0] for c in self.calls(run, "OnLoadStart")].count("main"), 1)
        self.assertEqual(len(self.calls(run, "OnLoadError")), 1, run.stdout())
        self.assertEqual(self.titles(run)[-1], "still here")
        self.assertNoEnginePage(run)

    def test_errors_of_the_main_frame_carry_the_frameworks_code_and_text(self):
        cases = [
            ("refused", "https://127.0.0.1:%d/" % site.closed_port(), -102,
             "ERR_CONNECTION_REFUSED"),
            ("unknown host", "https://%s/" % UNKNOWN_HOST, -105, "ERR_NAME_NOT_RESOLVED"),
        ]
        for what, url, code, text in cases:
            with self.subTest(what):
                self.site.clear()
                run = self.launch_probe(url=url)
                kind, fid, parent, _, rest = self.error_then_page(run, "main")
                self.assertEqual(rest, " code=%d text=%s failed=%s" % (code, text, url))
                self.assertNoEnginePage(run)
                run.kill_all()


if __name__ == "__main__":
    import unittest
    unittest.main()
