"""The shell's own error page, in whichever frame fails: the start host refusing, an unknown
host, a failing sub-frame under a page that stays. The engine's own error page never shows."""

import base64
import time
import urllib.parse

from harness import E2ETestCase, TitleWatch, site, wait_until

UNKNOWN_HOST = "nowhere.invalid"
PAGE = ('<html><body bgcolor="white"><h2>Failed to load URL %s with error %s (%d).</h2>'
        '</body></html>')
WHITE = (255, 255, 255)


# The titles the engine's window has before the first page commits: none, then its blank
# placeholder page's address (seen with its scheme and, now and then, with "data" as "_").
ENGINE_START_TITLES = {"", "data:text/html,<title></title>", "_text/html,<title></title>"}
# The shell's error page; the engine's placeholder page is a data URI as well.
ERROR_PAGE_PREFIX = "data:text/html;base64,"


def decode_data_uri(uri):
    assert uri.startswith(ERROR_PAGE_PREFIX), uri
    return base64.b64decode(urllib.parse.unquote(uri[len(ERROR_PAGE_PREFIX):])).decode("utf-8")


class ErrorPageTest(E2ETestCase):

    def launch_with(self, start_port):
        rules = "MAP %s 127.0.0.1:%d, MAP %s ~NOTFOUND" % (site.HOST_NAME, start_port,
                                                          UNKNOWN_HOST)
        return self.launch(site_switches=False,
                           args=["--host-resolver-rules=" + rules, self.site.certificate_switch()])

    def wait_error_title(self, run):
        self.wait_for_window(run)

        def error_title():
            title = self.display.window_title(run.window) or ""
            return title.startswith(ERROR_PAGE_PREFIX) and title

        title = wait_until(error_title, 15)
        self.assertTrue(title, "window title %r" % self.display.window_title(run.window))
        return title

    def assertPageIsWhite(self, box):
        x, y, w, h = box
        points = [(x + w * i // 5, y + h * j // 5) for i in range(1, 5) for j in range(3, 5)]
        # The title is set at commit; the page paints a moment later.
        left = wait_until(lambda: not self.screenshot("error").mismatches(points, WHITE), 10)
        self.assertTrue(left, "not the shell's white page: %r"
                        % self.screenshot("error").mismatches(points, WHITE))

    def test_the_start_host_refusing_shows_the_one_line_page_titled_by_its_address(self):
        run = self.launch_with(site.closed_port())
        title = self.wait_error_title(run)
        self.assertEqual(decode_data_uri(title),
                         PAGE % (site.START_URL, "ERR_CONNECTION_REFUSED", -102))
        self.assertPageIsWhite(self.display.geometry(run.window))

    def test_from_launch_the_window_shows_the_pages_then_the_shells_page_never_the_engines(self):
        # (what fails, the start page, the address that fails, the engine's error name and code,
        # the titles the window shows before the error).
        away = "https://%s/away" % UNKNOWN_HOST
        going = ("<!doctype html><title>going</title><script>addEventListener('load', () => {"
                 "fetch('/loaded').then(() => { location = '%s'; }); });</script>" % away)
        cases = [
            ("the start host refusing", None, site.START_URL, "ERR_CONNECTION_REFUSED", -102, []),
            ("a navigation to an unknown host", going, away, "ERR_NAME_NOT_RESOLVED", -105,
             ["going"]),
        ]
        for what, start_page, failed, name, code, before in cases:
            with self.subTest(what):
                self.site.clear()
                if start_page:
                    self.site.page(site.START_PATH, start_page)
                watch = TitleWatch(self.display)
                self.addCleanup(watch.stop)
                run = self.launch_with(self.site.port if start_page else site.closed_port())
                error = watch.wait_for(lambda t: t.startswith(ERROR_PAGE_PREFIX), 20)
                self.assertTrue(error, "no error page; titles: %r" % watch.titles())
                self.assertEqual(decode_data_uri(error), PAGE % (failed, name, code))
                self.wait_for_window(run)
                # The engine's error page would title the window with the failed host before
                # the shell's page; a page of no title is titled by its address meanwhile.
                shown = [t for t in watch.titles(run.window) if t not in ENGINE_START_TITLES
                         and t != site.START_URL.split("://", 1)[1]]
                # Under load the page that failed may show again before its retry fails too.
                firsts = [t for i, t in enumerate(shown) if t not in shown[:i]]
                self.assertEqual(firsts, before + [error], watch.titles(run.window))
                # The shell tries the failed address again after a few seconds, and the page
                # that failed may show for a moment while it does: the window comes back to the
                # shell's page.
                self.assertTrue(wait_until(lambda: self.display.window_title(run.window) == error,
                                           15), watch.titles(run.window))
                run.kill_all()

    def test_a_top_level_navigation_to_an_unknown_host_shows_the_page(self):
        self.site.page(site.START_PATH, "<!doctype html><title>going</title><script>"
                       "addEventListener('load', () => { fetch('/loaded').then(() => {"
                       "location = 'https://%s/away'; }); });</script>" % UNKNOWN_HOST)
        run = self.launch_with(self.site.port)
        title = self.wait_error_title(run)
        self.assertEqual(decode_data_uri(title), PAGE % ("https://%s/away" % UNKNOWN_HOST,
                                                         "ERR_NAME_NOT_RESOLVED", -105))

    def test_a_failing_sub_frame_shows_the_page_inside_it_while_the_page_stays(self):
        refused = "https://127.0.0.1:%d/refused" % site.closed_port()
        self.site.page(site.START_PATH, """<!doctype html><html><head><title>%s</title></head>
<body style="margin:0;background:%s;height:100vh">
<iframe src="%s" style="position:absolute;left:100px;top:100px;width:600px;height:300px;
  border:0"></iframe>
<script>addEventListener('load', () => fetch('/loaded'));</script></body></html>"""
                       % (site.PAGE_TITLE, site.PAGE_BG_CSS, refused))
        run = self.start_and_load()
        x, y, _, _ = self.display.geometry(run.window)
        # The frame turns white (the shell's page); the page around it keeps its colour.
        frame = (x + 100, y + 100, 600, 300)
        white = wait_until(lambda: not self.screenshot("frame").mismatches(
            [(frame[0] + 300, frame[1] + 250)], WHITE), 10)
        self.assertTrue(white, "the frame does not show the shell's page")
        self.assertPageIsWhite(frame)
        img = self.screenshot("page")
        self.assertEqual(img.mismatches([(x + 50, y + 50), (x + 900, y + 600)], site.PAGE_BG),
                         [], "the main page changed")
        self.assertEqual(self.display.window_title(run.window), site.PAGE_TITLE)

    def test_a_certificate_error_is_a_load_error_with_no_way_to_proceed(self):
        # Without the switch that trusts the test site's self-made certificate.
        rules = "MAP %s 127.0.0.1:%d" % (site.HOST_NAME, self.site.port)
        run = self.launch(site_switches=False, args=["--host-resolver-rules=" + rules])
        title = self.wait_error_title(run)
        # The engine reports the failure with no certificate reason: a plain failure.
        self.assertEqual(decode_data_uri(title), PAGE % (site.START_URL, "ERR_FAILED", -2))
        self.assertPageIsWhite(self.display.geometry(run.window))
        # The words that pass the engine's certificate warning when typed on it.
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))
        self.display.x("xdotool", "type", "--delay", "30", "thisisunsafe")
        time.sleep(2)
        self.assertEqual(self.site.requests(site.START_PATH), [], "the page was fetched")
        self.assertEqual(self.display.client_list(), [run.window])


if __name__ == "__main__":
    import unittest
    unittest.main()
