"""An HTTP auth challenge raises no login dialog: the 401 shows as the site sent it, for the
page and for a frame, and the page goes on working."""

from harness import E2ETestCase, site, wait_until

CHALLENGE = [("WWW-Authenticate", 'Basic realm="station"')]
DENIED = "<!doctype html><title>denied by the site</title><p>401 as the site sent it</p>"


class AuthTest(E2ETestCase):

    def test_a_challenge_shows_the_sites_own_401_page_with_no_login_dialog(self):
        self.site.page("/aurelith/secret", DENIED, status=401, headers=CHALLENGE)
        self.site.page("/aurelith/secret-frame", DENIED, status=401, headers=CHALLENGE)
        self.site.page("/after-frame", "", status=204, content_type="text/plain")
        self.site.page(site.START_PATH, """<!doctype html><title>start</title>
<iframe src="/aurelith/secret-frame" onload="fetch('/after-frame')"></iframe>
<script>addEventListener('load', () => { fetch('/loaded');
  setTimeout(() => { location = '/aurelith/secret'; }, 300); });</script>""")
        run = self.start_and_load()
        # A frame's challenge is cancelled too: its 401 page loads and the page goes on.
        self.wait_for_request("/after-frame", run=run)
        d = self.display
        title = wait_until(lambda: d.window_title(run.window) == "denied by the site", 10)
        self.assertTrue(title, "window title %r (a login dialog holds the load?)"
                        % d.window_title(run.window))
        self.assertEqual(len(d.client_list()), 1, d.describe_windows())
        asked = [r for r in self.site.requests() if r.path == "/aurelith/secret"]
        self.assertTrue(asked and all("authorization" not in {k.lower() for k, _ in r.headers}
                                      for r in asked), "credentials were sent")
