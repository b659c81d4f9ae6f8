"""No traffic but the site's: every host name but the site's is mapped to a local catch-all
server, and after a session on the site (pages, a form typed into and sent, a second page)
nothing else was asked for by the engine's own services."""

import time
import unittest

from catch_all import CatchAll
from harness import E2ETestCase, site

# Left on, the engine's own services ask within a second of its start (the clock, component
# updates, the sign-in's account list) and again at 1.5, 4, 13, 37 and 60 s: the session lasts
# long enough to see the first asks and their first three retries.
SESSION_SECONDS = 15

FORM_PAGE = """<!doctype html><title>%s</title>
<body style="background:%s">
<form action="/aurelith/sent" method="post">
  <input id=name name=name autocomplete=name>
  <input id=street name=street autocomplete=street-address>
  <textarea id=notes name=notes spellcheck=true></textarea>
</form>
<script>
onload = () => {
  const notes = document.getElementById("notes");
  notes.focus();
  notes.value = "Ths sentense has speling misteaks";
  fetch("/loaded");
  setTimeout(() => document.forms[0].submit(), 1000);
};
</script>""" % (site.PAGE_TITLE, site.PAGE_BG_CSS)

SENT_PAGE = """<!doctype html><title>sent</title>
<script>onload = () => fetch("/aurelith/arrived");</script>"""


class TrafficTest(E2ETestCase):

    def test_nothing_but_the_site_is_asked_for(self):
        catch = CatchAll()
        self.addCleanup(catch.stop)
        self.site.page(site.START_PATH, FORM_PAGE)
        self.site.route("/aurelith/sent", lambda req: site.Response(SENT_PAGE))
        rules = "MAP %s 127.0.0.1:%d, MAP * 127.0.0.1:%d" % (site.HOST_NAME, self.site.port,
                                                             catch.port)
        started = time.monotonic()
        run = self.launch(site_switches=False, args=["--host-resolver-rules=" + rules,
                                                     self.site.certificate_switch()])
        self.wait_for_request("/loaded", run=run)
        self.wait_for_window(run)
        self.wait_for_request("/aurelith/arrived", what="the page after the form", run=run)
        # A check that nothing happens over a period: it ends at once on the first host asked.
        while run.poll() is None:
            left = SESSION_SECONDS - (time.monotonic() - started)
            if left <= 0 or catch.wait_for_host(min(left, 0.5)):
                break
        self.assertIsNone(run.poll(), "the shell ended during the session")
        self.assertEqual(catch.hosts(), [], "hosts other than the site's were asked for")
        self.assertEqual(catch.datagrams, 0, "datagrams (QUIC) went to hosts other than the site")
        self.assertTrue(all(r.header("Host") in (site.HOST_NAME, None)
                            for r in self.site.requests()), self.site.dump())


if __name__ == "__main__":
    unittest.main()
