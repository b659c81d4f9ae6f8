"""The Content-Id relay on the wire: the last value a response carried reaches every later
request of the page, its frames (an out-of-process one included), its dedicated and shared
workers and its service worker,
on any host; the first of two response headers counts and an empty value clears."""

import unittest

from harness import E2ETestCase, descendants, cmdline, site

OTHER_HOST = "other.quintar.example"
HEADER = "Content-Id"

# Runs its steps one after the other, so that each request's expected value is fixed.
RELAY_PAGE = """<!doctype html><html><head><title>relay</title></head><body>
<img id="image">
<script>
const other = 'https://%(other)s:%(port)d';
function loaded(el) { return new Promise(r => { el.onload = el.onerror = r; }); }
function message(from) {
  return new Promise(r => addEventListener('message', function on(e) {
    if (e.data === from) { removeEventListener('message', on); r(); }
  }));
}
async function run() {
  await fetch('/r/fetch');
  const image = document.getElementById('image');
  image.src = '/r/image';
  await loaded(image);
  await fetch(other + '/r/other-host', {mode: 'no-cors'});
  const frame = document.createElement('iframe');
  const frameDone = message('frame');
  frame.src = other + '/r/oopif.html';
  document.body.appendChild(frame);
  await frameDone;
  const worker = new Worker('/r/worker.js');
  await new Promise(r => { worker.onmessage = r; });
  const shared = new SharedWorker('/r/shared.js');
  await new Promise(r => { shared.port.onmessage = r; shared.port.start(); });
  // Out of the page's scope: waited for by its state, not by navigator.serviceWorker.ready.
  const registration = await navigator.serviceWorker.register('/r/sw.js');
  const sw = registration.installing || registration.waiting || registration.active;
  await new Promise(r => {
    const check = () => { if (sw.state === 'activated') r(); };
    sw.onstatechange = check;
    check();
  });
  location = '/r/next.html';
}
run();
</script></body></html>"""

OOPIF_PAGE = """<!doctype html><html><body><script>
fetch('/r/from-oopif', {mode: 'no-cors'}).then(() => parent.postMessage('frame', '*'));
</script></body></html>"""

BIN_PAGE = """<!doctype html><html><body><script>
fetch('/r/bin-on', {method: 'POST', body: new Uint8Array([0, 0xff, 0xe9]),
                    headers: {'X-Bin': 'caf\\xe9', 'X-Utf8': 'caf\\xc3\\xa9'}});
</script></body></html>"""

WORKER_JS = "fetch('/r/from-worker').then(() => postMessage('worker'));"
SHARED_JS = """onconnect = e => {
  const port = e.ports[0];
  fetch('/r/from-shared').then(() => port.postMessage('shared'));
};"""
SW_JS = "self.addEventListener('install', e => e.waitUntil(fetch('/r/from-sw')));"

# After the navigation: two values in one response, the page's own header, then a clear.
NEXT_PAGE = """<!doctype html><html><head><title>next</title></head><body><script>
(async () => {
  await fetch('/r/two-values');
  await fetch('/r/after-two');
  await fetch('/r/own-header', {headers: {'Content-Id': 'from-page'}});
  await fetch('/r/own-lower', {headers: {'content-id': 'from-page'}});
  await fetch('/r/own-upper', {headers: {'CONTENT-ID': 'from-page'}});
  await fetch('/r/clear');
  await fetch('/r/after-clear');
  await fetch('/r/bin-off', {headers: {'X-Bin': 'caf\xe9'}});
  await fetch('/r/done');
})();
</script></body></html>"""


class RelayTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        s = cls.site
        fill = {"other": OTHER_HOST, "port": s.port}
        s.page(site.START_PATH, RELAY_PAGE % fill, headers=[(HEADER, "abc")])
        s.page("/r/oopif.html", OOPIF_PAGE)
        s.page("/r/worker.js", WORKER_JS, content_type="text/javascript")
        s.page("/r/shared.js", SHARED_JS, content_type="text/javascript")
        s.page("/r/sw.js", SW_JS, content_type="text/javascript")
        s.page("/r/next.html", NEXT_PAGE)
        s.page("/r/two-values", "", headers=[(HEADER, "first"), (HEADER, "second")])
        s.page("/r/clear", "", headers=[(HEADER, "")])
        s.route("/r/", lambda req: site.Response("", status=200, content_type="text/plain"),
                prefix=True)

    def launch_relay(self):
        rules = "MAP %s 127.0.0.1:%d, MAP %s 127.0.0.1:%d" % (
            site.HOST_NAME, self.site.port, OTHER_HOST, self.site.port)
        return self.launch(site_switches=False, args=[
            "--host-resolver-rules=" + rules, self.site.certificate_switch()])

    def carried(self, path):
        request = self.site.requests(path)
        self.assertTrue(request, "no request for %s; seen:\n%s" % (path, self.site.dump()))
        return request[0].header_all(HEADER)

    def test_every_later_request_carries_the_last_value_as_the_relay_says(self):
        run = self.launch_relay()
        self.wait_for_request("/r/done", run=run, timeout=40)
        # The start page's own request went out before any value was known.
        self.assertEqual(self.site.requests(site.START_PATH)[0].header_all(HEADER), [])
        cases = [
            ("a fetch", "/r/fetch", ["abc"]),
            ("an image", "/r/image", ["abc"]),
            ("another host", "/r/other-host", ["abc"]),
            ("an out-of-process frame's document", "/r/oopif.html", ["abc"]),
            ("an out-of-process frame's fetch", "/r/from-oopif", ["abc"]),
            ("a dedicated worker's script", "/r/worker.js", ["abc"]),
            ("a dedicated worker's fetch", "/r/from-worker", ["abc"]),
            ("a shared worker's script", "/r/shared.js", ["abc"]),
            ("a shared worker's fetch", "/r/from-shared", ["abc"]),
            ("a service worker's script", "/r/sw.js", ["abc"]),
            ("a service worker's own fetch", "/r/from-sw", ["abc"]),
            ("a navigation", "/r/next.html", ["abc"]),
            ("after two values: the first", "/r/after-two", ["first"]),
            # The map written back holds the page's entry and the relay's; one header per name
            # reaches the server, whatever the page's letter case: the relay's.
            ("a request with its own header", "/r/own-header", ["first"]),
            ("its own header in lower case", "/r/own-lower", ["first"]),
            ("its own header in upper case", "/r/own-upper", ["first"]),
            ("after an empty value: none", "/r/after-clear", []),
        ]
        for what, path, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.carried(path), expected)
        # A request left as the page sent it keeps every byte of its headers.
        self.assertEqual(self.carried_bytes("/r/bin-off", "X-Bin"), b"caf\xe9")
        host = self.site.requests("/r/other-host")[0].header("Host")
        self.assertEqual(host.split(":")[0], OTHER_HOST)

    def carried_bytes(self, path, name):
        return self.site.requests(path)[0].header(name).encode("latin-1")

    def test_the_cross_site_frame_runs_in_a_process_of_its_own(self):
        run = self.launch_relay()
        self.wait_for_request("/r/from-oopif", run=run, timeout=40)
        # The engine rewrites its helpers' command lines into one string.
        lines = [" ".join(cmdline(p)) for p in descendants(run.pid)]
        renderers = [l for l in lines if "--type=renderer" in l and "--extension-process" not in l]
        # The start page's site and the other host's: site isolation puts them apart.
        self.assertGreaterEqual(len(renderers), 2, "\n".join(l[:160] for l in lines))


class RelayBytesTest(E2ETestCase):
    """Header bytes above 0x7F with the relay on, in both directions: a response's value the
    relay carries, and a page's own headers written back with it, reach the server whole."""

    def test_header_bytes_above_0x7f_reach_the_server_whole_with_the_relay_on(self):
        # Response headers go out as Latin-1: one byte per code point.
        self.site.page(site.START_PATH, BIN_PAGE, headers=[(HEADER, "r\u00e9s")])
        self.site.route("/r/", lambda req: site.Response("", status=200,
                                                         content_type="text/plain"),
                        prefix=True)
        run = self.launch()
        request = self.wait_for_request("/r/bin-on", run=run, timeout=40)
        cases = [
            ("the relayed value, not UTF-8", HEADER, b"r\xe9s"),
            ("the page's value, not UTF-8", "X-Bin", b"caf\xe9"),
            ("the page's value, UTF-8", "X-Utf8", b"caf\xc3\xa9"),
        ]
        for what, name, expected in cases:
            with self.subTest(what):
                self.assertEqual([v.encode("latin-1") for v in request.header_all(name)],
                                 [expected])
        # The engine writes a body's bytes apart from text, as bytes; the request still goes on.
        self.assertEqual(request.body, b"\x00\xff\xe9")


if __name__ == "__main__":
    import unittest
    unittest.main()
