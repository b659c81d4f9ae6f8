"""A page that makes the engine send messages over the DevTools pipe's bound (a paused request
with a 20 MB upload) does not end the shell: it says once per kind that the message was cut,
the upload reaches the server whole, and the page goes on working. Its 20 MB console message
and 20 MB error never reach the shell at all: no console output is asked of the engine."""

import re

import unittest

from harness import E2ETestCase, shell_messages, site, wait_until

AFTER_TITLE = "After The Big Messages"

UPLOAD_BYTES = 20 * 1000 * 1000

# Logs 20 MB, throws an error of 20 MB (caught by nothing), uploads 20 MB, then changes its
# title and fetches.
BIG_MESSAGES_PAGE = """<!doctype html><html><head><title>%s</title></head>
<body style="margin:0;background:#1e8c3c;height:100vh">
<script>
  const big = 'x'.repeat(%d);
  addEventListener('load', () => {
    console.log(big);
    setTimeout(() => { throw new Error(big); }, 0);
    setTimeout(async () => {
      await fetch('/upload', {method: 'POST', body: big, headers: {'X-Upload': 'big'}});
      document.title = %r;
      fetch('/after');
    }, 500);
  });
</script></body></html>""" % (site.PAGE_TITLE, UPLOAD_BYTES, AFTER_TITLE)


class OversizeTest(E2ETestCase):

    def test_a_page_sending_huge_console_messages_keeps_working(self):
        self.site.page(site.START_PATH, BIG_MESSAGES_PAGE)
        self.site.page("/after", "", status=204, content_type="text/plain")
        self.site.page("/upload", "", status=204, content_type="text/plain")
        run = self.launch()
        self.wait_for_window(run)
        self.wait_for_request("/after", what="the page's fetch after its big messages",
                              timeout=40, run=run)
        upload = self.site.requests("/upload")
        self.assertEqual(len(upload), 1)
        self.assertEqual(upload[0].header("X-Upload"), "big")
        self.assertEqual(len(upload[0].body or b""), UPLOAD_BYTES, "the upload reached the server cut")
        titled = wait_until(lambda: self.display.window_title(run.window) == AFTER_TITLE, 10)
        self.assertTrue(titled, "window title is %r" % self.display.window_title(run.window))
        self.assertIsNone(run.poll(), "the shell exited; stderr:\n" + run.stderr()[-3000:])
        own = shell_messages(run.stderr())
        cut = [l for l in own if re.search(r"the body of an oversized \S+ \([\d.]+ MB\) was cut", l)]
        self.assertTrue([l for l in cut if "Fetch.requestPaused" in l],
                        "no line says a Fetch.requestPaused was cut; stderr:\n%s" % "\n".join(own))
        self.assertFalse([l for l in own if "Runtime." in l], "\n".join(own))
        self.assertEqual(len(cut), len(set(cut)), "a method was said more than once")
        self.assertFalse([l for l in own if "closing the connection" in l], "\n".join(own))


if __name__ == "__main__":
    unittest.main()
