"""No traffic but the site's: every host name but the site's goes to a local catch-all
server, and after a session on the site (pages, a form typed into by keys and sent, a second
page) nothing else was asked for by the engine's own services. Two shapes of deployment: every
other name mapped to the catch-all, and the deployment's own example, where only the start host
is mapped and every other name would go out (here through the catch-all as the proxy)."""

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
<audio id=tone src="/aurelith/tone.wav" loop muted></audio>
<script>
onload = () => {
  const notes = document.getElementById("notes");
  const name = document.getElementById("name");
  // The first key is the user's gesture that lets the sound play.
  name.addEventListener("keydown", () => {
    const tone = document.getElementById("tone");
    tone.muted = true;
    tone.play().then(() => fetch("/played?ok"), (e) => fetch("/played?" + e.name));
  }, {once: true});
  name.focus();
  // Federated sign-in would ask the provider's registrable domain for its well-known file.
  if (navigator.credentials) {
    navigator.credentials.get({identity: {providers: [
      {configURL: "https://idp.quintar.example/fedcm.json", clientId: "kiosk"}]}}).catch(() => {});
  }
  notes.addEventListener("input", () => {
    if (notes.value.endsWith(".")) {
      fetch("/typed");
      setTimeout(() => document.forms[0].submit(), 1000);
    }
  });
  fetch("/loaded");
};
</script>""" % (site.PAGE_TITLE, site.PAGE_BG_CSS)

SENT_PAGE = """<!doctype html><title>sent</title>
<script>onload = () => fetch("/aurelith/arrived");</script>"""


def tone():
    """Two seconds of silence, 16-bit stereo at 44.1 kHz."""
    return site.wav(bytes(4 * 44100 * 2), 2, 2, 44100)


class TrafficTest(E2ETestCase):

    def test_nothing_but_the_site_is_asked_for_with_every_other_host_mapped(self):
        catch = CatchAll()
        self.addCleanup(catch.stop)
        rules = "MAP %s 127.0.0.1:%d, MAP * 127.0.0.1:%d" % (site.HOST_NAME, self.site.port,
                                                             catch.port)
        self.check_session(catch, ["--host-resolver-rules=" + rules])

    def test_nothing_but_the_site_is_asked_for_with_only_the_start_host_mapped(self):
        catch = CatchAll()
        self.addCleanup(catch.stop)
        rules = "MAP %s 127.0.0.1:%d" % (site.HOST_NAME, self.site.port)
        self.check_session(catch, ["--host-resolver-rules=" + rules,
                                   "--proxy-server=http://127.0.0.1:%d" % catch.port,
                                   "--proxy-bypass-list=" + site.HOST_NAME])

    def check_session(self, catch, switches):
        self.site.page(site.START_PATH, FORM_PAGE)
        self.site.page("/aurelith/tone.wav", tone(), content_type="audio/wav")
        for path in ("/typed", "/played"):
            self.site.page(path, "", status=204, content_type="text/plain")
        self.site.route("/aurelith/sent", lambda req: site.Response(SENT_PAGE))
        started = time.monotonic()
        run = self.launch(site_switches=False, args=switches + [self.site.certificate_switch()])
        self.wait_for_request("/loaded", run=run)
        self.wait_for_window(run)
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))
        # Typed by keys, as a user fills a form: the spelling dictionary was fetched only so.
        self.display.x("xdotool", "type", "--delay", "60",
                       "Ada Lovelace\t12 Baker Street\tThs sentense has speling misteaks.")
        self.wait_for_request("/typed", what="the typed text", run=run)
        # Whether the engine lets it play or not, its media stack has loaded the sound.
        self.wait_for_request("/played", what="the sound's play()", run=run)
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
