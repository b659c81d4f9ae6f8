"""The local test site: an HTTPS server on 127.0.0.1 that plays viewer.quintar.example.

python3 stdlib only. Every request is recorded (method, path, headers in received order) so a
test can look at exactly what went over the wire. Tests add their own pages with `page()` or
`route()`.
"""

import base64
import hashlib
import http.server
import io
import json
import os
import shutil
import socket
import socketserver
import ssl
import subprocess
import tempfile
import threading
import time
import urllib.parse
import wave

HOST_NAME = "viewer.quintar.example"
START_PATH = "/aurelith/"
START_URL = "https://%s%s" % (HOST_NAME, START_PATH)
PAGE_TITLE = "Aurelith Test Page"
# Not a colour any browser chrome or WM theme uses, so a match means "this is the page".
PAGE_BG = (0x1E, 0x8C, 0x3C)
PAGE_BG_CSS = "#1e8c3c"



def wav(samples, channels, sample_width, rate):
    """A WAV file of raw |samples| (bytes), for a page's <audio> or <video>."""
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(sample_width)
        w.setframerate(rate)
        w.writeframes(samples)
    return out.getvalue()

# A page that logs without pause, 500 console lines per task back to back, with a title that
# counts on every 250 ms and a field to type into: the console flood's test and benchmark.
CONSOLE_FLOOD_PAGE = """<!doctype html><html><head><title>flood 0</title></head>
<body><input id="field" autofocus><script>
  let lines = 0;
  const flood = () => {
    for (let i = 0; i < 500; i++) console.log('flood line ' + (lines++) + ' ' + 'x'.repeat(100));
    setTimeout(flood, 0);
  };
  let titles = 0;
  setInterval(() => { document.title = 'flood ' + (++titles); }, 250);
  addEventListener('load', () => { fetch('/flooding'); flood(); });
</script></body></html>"""


class Request:
    """One request as the server received it."""

    def __init__(self, method, target, headers, body, client):
        self.method = method
        self.target = target  # path with query, as on the request line
        parsed = urllib.parse.urlsplit(target)
        self.path = parsed.path
        self.query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        self.headers = headers  # [(name, value), ...] in received order, names as sent
        self.body = body
        self.client = client
        self.time = time.monotonic()

    def header(self, name, default=None):
        """First value of a header, case-insensitive name."""
        lname = name.lower()
        for k, v in self.headers:
            if k.lower() == lname:
                return v
        return default

    def header_all(self, name):
        lname = name.lower()
        return [v for k, v in self.headers if k.lower() == lname]

    def arg(self, name, default=None):
        vals = self.query.get(name)
        return vals[0] if vals else default

    def __repr__(self):
        return "<%s %s>" % (self.method, self.target)


class Response:
    def __init__(self, body=b"", status=200, content_type="text/html; charset=utf-8",
                 headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.body = body
        self.status = status
        self.content_type = content_type
        self.headers = list(headers)  # extra [(name, value)], may repeat names


# The page reports what it sees; every report is a GET so it shows up in the request log
# with its headers too. Reports are sent from page, iframe and worker alike.
_REPORT_JS = r"""
function quintarReport(from, extra) {
  var q = 'from=' + encodeURIComponent(from) +
          '&ua=' + encodeURIComponent(self.navigator.userAgent) +
          '&appVersion=' + encodeURIComponent(self.navigator.appVersion || '');
  var uad = self.navigator.userAgentData;
  q += '&brands=' + encodeURIComponent(uad ? JSON.stringify(uad.brands) : 'none');
  for (var k in (extra || {})) q += '&' + k + '=' + encodeURIComponent(extra[k]);
  return fetch('/report?' + q, {cache: 'no-store'});
}
"""

START_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%(title)s</title>
<style>
  html, body { margin: 0; padding: 0; width: 100%%; height: 100%%; overflow: hidden;
               background: %(bg)s; }
  #label { position: absolute; left: 50%%; top: 50%%; transform: translate(-50%%, -50%%);
           font: 48px sans-serif; color: #f0f0f0; }
</style>
<script>%(report_js)s</script>
</head><body>
<div id="label">Aurelith</div>
<!-- Not displayed, so it cannot disturb the colour checks, but it still loads and runs. -->
<iframe id="frame" src="/aurelith/frame.html" style="display:none"></iframe>
<script>
  quintarReport('page');
  try {
    new Worker('/aurelith/worker.js');
  } catch (e) {
    fetch('/report?from=worker-error&error=' + encodeURIComponent(String(e)));
  }
  // The viewport as the page sees it, on load and after each resize, so a test can compare it
  // with the window's client area.
  var lastView = '';
  function reportView() {
    var v = innerWidth + 'x' + innerHeight;
    if (v === lastView) return;
    lastView = v;
    fetch('/report?from=viewport&w=' + innerWidth + '&h=' + innerHeight +
          '&dpr=' + devicePixelRatio, {cache: 'no-store'});
  }
  addEventListener('resize', function () { setTimeout(reportView, 100); });
  addEventListener('load', function () {
    reportView();
    fetch('/loaded', {cache: 'no-store'});
  });
</script>
</body></html>
"""

FRAME_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>frame</title>
<script>%(report_js)s</script></head>
<body><script>quintarReport('iframe');</script></body></html>
"""

WORKER_JS = _REPORT_JS + "\nquintarReport('worker');\n"


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuintarTestSite/1"
    timeout = 30  # idle keep-alive and preconnected sockets must not pin threads forever

    def log_message(self, fmt, *args):
        if os.environ.get("QUINTAR_E2E_SITE_LOG"):
            super().log_message(fmt, *args)

    def _serve(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        req = Request(self.command, self.path, list(self.headers.items()), body,
                      self.client_address)
        site = self.server.site
        site._record(req)
        try:
            resp = site._dispatch(req)
        except Exception as e:  # a broken test handler should show up as a 500, not a hang
            resp = Response("handler error: %r" % (e,), status=500,
                            content_type="text/plain")
        self.send_response(resp.status)
        self.send_header("Content-Type", resp.content_type)
        self.send_header("Content-Length", str(len(resp.body)))
        self.send_header("Cache-Control", "no-store")
        for k, v in resp.headers:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(resp.body)

    do_GET = do_POST = do_HEAD = do_PUT = do_OPTIONS = _serve


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def finish_request(self, request, client_address):
        # TLS handshake in the connection's own thread: a preconnected socket that never
        # completes one must not block the accept loop.
        try:
            request.settimeout(30)
            conn = self.ssl_context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(conn, client_address, self)
        except (ssl.SSLError, OSError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        pass  # client resets are normal when the browser goes away


def closed_port():
    """A local port nothing listens on (a high one: low ones are unsafe ports to the engine)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def make_certificate(directory):
    """Self-signed certificate for HOST_NAME, made fresh; returns (certfile, keyfile)."""
    cert = os.path.join(directory, "cert.pem")
    key = os.path.join(directory, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
         "-keyout", key, "-out", cert, "-subj", "/CN=" + HOST_NAME,
         "-addext", "subjectAltName=DNS:" + HOST_NAME, "-days", "1"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
    return cert, key


def spki_hash(cert):
    """Base64 SHA-256 of the certificate's DER SubjectPublicKeyInfo: what the engine's
    --ignore-certificate-errors-spki-list names."""
    pem = subprocess.run(["openssl", "x509", "-in", cert, "-noout", "-pubkey"], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60).stdout
    body = "".join(line for line in pem.decode("ascii").splitlines()
                   if line and not line.startswith("-----"))
    return base64.b64encode(hashlib.sha256(base64.b64decode(body)).digest()).decode("ascii")


class TestSite:
    """Start with `start()` (or as a context manager); `port` is random and free."""

    def __init__(self):
        self._lock = threading.Condition()
        self._requests = []
        self._routes = {}
        self._prefix_routes = []
        self._server = None
        self._thread = None
        self.port = None
        self._install_default_routes()

    # -- content -----------------------------------------------------------------------

    def _install_default_routes(self):
        fill = {"title": PAGE_TITLE, "bg": PAGE_BG_CSS, "report_js": _REPORT_JS}
        self.page(START_PATH, START_PAGE % fill)
        self.page("/aurelith/frame.html", FRAME_PAGE % fill)
        self.page("/aurelith/worker.js", WORKER_JS, content_type="text/javascript")
        self.page("/report", "", status=204, content_type="text/plain")
        self.page("/loaded", "", status=204, content_type="text/plain")
        self.page("/favicon.ico", "", status=404, content_type="text/plain")

    def route(self, path, handler, prefix=False):
        """handler(Request) -> Response. With prefix=True it serves every path under `path`."""
        with self._lock:
            if prefix:
                self._prefix_routes.append((path, handler))
                self._prefix_routes.sort(key=lambda r: -len(r[0]))
            else:
                self._routes[path] = handler

    def handler_of(self, path):
        """The handler that serves `path` now (not a prefix route), for a test to wrap."""
        with self._lock:
            return self._routes[path]

    def page(self, path, body, status=200, content_type="text/html; charset=utf-8",
             headers=()):
        """A fixed response; `headers` are extra response headers, e.g. CSP or COOP."""
        resp = Response(body, status, content_type, headers)
        self.route(path, lambda req: resp)

    def _dispatch(self, req):
        with self._lock:
            handler = self._routes.get(req.path)
            if handler is None:
                for prefix, h in self._prefix_routes:
                    if req.path.startswith(prefix):
                        handler = h
                        break
        if handler is None:
            return Response("not found", status=404, content_type="text/plain")
        return handler(req)

    # -- requests ----------------------------------------------------------------------

    def _record(self, req):
        with self._lock:
            self._requests.append(req)
            self._lock.notify_all()

    def requests(self, path=None):
        with self._lock:
            return [r for r in self._requests if path is None or r.path == path]

    def clear(self):
        with self._lock:
            self._requests = []

    def wait_for(self, path=None, predicate=None, timeout=20.0, since=0):
        """First request (at index >= since) to `path` matching `predicate`, or None."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for r in self._requests[since:]:
                    if (path is None or r.path == path) and (predicate is None or predicate(r)):
                        return r
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._lock.wait(min(left, 0.5))

    def reports(self, source):
        """Requests to /report sent by `source` ('page', 'iframe', 'worker', 'viewport')."""
        return [r for r in self.requests("/report") if r.arg("from") == source]

    def dump(self):
        """The request log as text, for failure messages and artifacts."""
        lines = []
        for r in self.requests():
            lines.append("%s %s" % (r.method, r.target))
            lines.extend("    %s: %s" % hv for hv in r.headers)
        return "\n".join(lines)

    def dump_json(self):
        return json.dumps([{"method": r.method, "target": r.target, "headers": r.headers}
                           for r in self.requests()], indent=1)

    # -- lifecycle ---------------------------------------------------------------------

    def url(self, path=START_PATH):
        return "https://%s%s" % (HOST_NAME, path)

    def engine_switches(self):
        """Switches that point the engine at this server instead of the real host."""
        return ["--host-resolver-rules=MAP %s 127.0.0.1:%d" % (HOST_NAME, self.port),
                self.certificate_switch()]

    def certificate_switch(self):
        """Trusts this server's key alone (the engine never gets a wholesale bypass)."""
        return "--ignore-certificate-errors-spki-list=" + self.spki

    def start(self):
        tmp = tempfile.mkdtemp(prefix="quintar-site-")
        try:
            cert, key = make_certificate(tmp)
            self.spki = spki_hash(cert)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(cert, key)
        finally:
            # Loaded into memory: nothing is left on disk even if the test runner is killed.
            shutil.rmtree(tmp, ignore_errors=True)
        ctx.set_alpn_protocols(["http/1.1"])
        self._server = _Server(("127.0.0.1", 0), _Handler)
        self._server.ssl_context = ctx
        self._server.site = self
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever,
                                        kwargs={"poll_interval": 0.2}, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._server is not None:
            self._server.shutdown()
            self._server.server_close()
            self._server = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


if __name__ == "__main__":
    # Handy by hand: serve and print the switches to pass to a browser.
    with TestSite() as s:
        print(" ".join("'%s'" % a for a in s.engine_switches()), flush=True)
        try:
            while True:
                time.sleep(3600)
        except KeyboardInterrupt:
            pass
