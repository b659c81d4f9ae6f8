"""A page that spins its renderer for good (`while (true) {}`): some 30 s after it stopped
responding its renderer is ended and the start page is back, said in one line on stderr."""

import sys
import time

from harness import E2ETestCase, site

LOADED = "/loaded"
HANGING_PAGE = """<!DOCTYPE html><html><head><title>hangs</title></head><body>
<script>
  fetch('/hung', {cache: 'no-store'}).finally(function () { for (;;) {} });
</script></body></html>"""


class HangingPageTest(E2ETestCase):

    def test_a_hanging_page_is_ended_and_the_start_page_comes_back(self):
        normal = self.site.handler_of(site.START_PATH)
        served = []

        def start_page(req):
            served.append(req)
            return (site.Response(HANGING_PAGE) if len(served) == 1 else normal(req))

        self.site.route(site.START_PATH, start_page)
        run = self.launch()
        hung = self.wait_for_request("/hung", what="the page about to hang", run=run)
        seen = len(self.site.requests())
        back = self.site.wait_for(LOADED, since=seen, timeout=60)
        self.assertTrue(back, "the start page did not come back; stderr:\n" + run.stderr())
        took = back.time - hung.time
        sys.stderr.write("measured: page hung to the start page loaded again: %.2f s\n" % took)
        self.assertGreater(took, 27)
        self.assertLess(took, 45)
        self.assertEqual(len(served), 2)
        self.assertEqual(
            [l for l in run.stderr().splitlines() if "respond" in l or "renderer" in l],
            ["quintar: the page did not respond for 30 s and its renderer was ended; the start"
             " page loads again now"], run.stderr())
        self.assertIsNone(run.poll(), "the shell ended: " + run.stderr()[-2000:])


if __name__ == "__main__":
    import unittest
    unittest.main()
