"""The window's title is the page's: non-ASCII kept, following each change, never a
sub-frame's."""

import threading

from harness import E2ETestCase, TitleWatch, site, wait_until

TITLE = "Aur\u00e9lith \u2014 \u65e5\u672c \U0001F680"
LATER = "Zweiter Titel \u00fc \u00c6"
LAST = "Dritter"

CHANGING_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>%s</title></head>
<body><iframe src="/aurelith/titled-frame.html"></iframe>
<script>
  addEventListener('load', () => {
    fetch('/loaded');
    setTimeout(() => { document.title = %r; fetch('/retitled'); }, 500);
  });
  // Once the frame has changed its own title, the page changes its title a last time.
  addEventListener('message', () => { document.title = %r; });
</script></body></html>""" % (TITLE, LATER, LAST)
FRAME = """<!doctype html><html><head><meta charset="utf-8"><title>FRAME TITLE</title></head>
<body><script>setTimeout(() => { document.title = 'FRAME LATER'; parent.postMessage('', '*'); },
  800);</script></body></html>"""


class TitleTest(E2ETestCase):

    def test_the_window_shows_the_pages_title_and_follows_it(self):
        self.site.page(site.START_PATH, CHANGING_PAGE)
        self.site.page("/aurelith/titled-frame.html", FRAME)
        self.site.page("/retitled", "", status=204, content_type="text/plain")
        watch = TitleWatch(self.display)
        self.addCleanup(watch.stop)
        run = self.start_and_load()
        d = self.display
        seen = set()

        def title_is(expected):
            def check():
                t = d.window_title(run.window)
                seen.add(t)
                return t == expected
            return check

        self.assertTrue(wait_until(title_is(TITLE), 10),
                        "window title %r" % d.window_title(run.window))
        self.wait_for_request("/retitled", run=run)
        self.assertTrue(wait_until(title_is(LATER), 10),
                        "window title %r" % d.window_title(run.window))
        # The frame's own change comes later still, and the page's last one after it: the
        # window shows the page's titles in order and never a frame's.
        self.assertTrue(wait_until(title_is(LAST), 10),
                        "window title %r" % d.window_title(run.window))
        # The engine writes each title too, and the runtime writes the shell's back over it, so
        # one title may be seen twice in a row: the order is what counts.
        pages = [t for t in watch.titles(run.window) if t in (TITLE, LATER, LAST) or "FRAME" in t]
        pages = [t for i, t in enumerate(pages) if i == 0 or pages[i - 1] != t]
        self.assertEqual(pages, [TITLE, LATER, LAST], watch.titles(run.window))
        self.assertFalse([t for t in seen if t and "FRAME" in t], seen)


# A lone surrogate, then, once the server answers /next, a title whose 4096-unit cut falls
# inside a surrogate pair.
UNPAIRED_PAGE = """<!doctype html><html><head><title>start</title></head><body><script>
  document.title = 'T\\uD800';
  fetch('/next').then(() => {
    document.title = 'a'.repeat(4095) + '\\uD83D\\uDE80';
    fetch('/long');
  });
</script></body></html>"""


class UnpairedTitleTest(E2ETestCase):
    """Titles that are not well-formed UTF-16 still reach the window, never dropped."""

    def test_a_lone_surrogate_shows_as_a_replacement_and_the_cut_keeps_pairs_whole(self):
        go_on = threading.Event()
        self.addCleanup(go_on.set)

        def held(request):
            go_on.wait(30)
            return site.Response("", status=204, content_type="text/plain")
        self.site.page(site.START_PATH, UNPAIRED_PAGE)
        self.site.route("/next", held)
        self.site.page("/long", "", status=204, content_type="text/plain")
        run = self.launch()
        self.wait_for_window(run)
        d = self.display
        title = lambda: d.window_title(run.window)
        self.assertTrue(wait_until(lambda: title() == "T\ufffd", 10), "window title %r" % title())
        go_on.set()
        self.wait_for_request("/long", run=run)
        self.assertTrue(wait_until(lambda: title() == "a" * 4095, 10),
                        "window title %r..." % (title() or "")[:40])

if __name__ == "__main__":
    import unittest
    unittest.main()
