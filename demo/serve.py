#!/usr/bin/env python3
"""The demo site of ./scripts/run.sh: a local HTTPS server that plays the shell's start host.

Standard library only, plus the openssl command for a certificate made fresh at each start in a
private temporary directory, loaded into memory and deleted at once. It serves the pages in this
folder under the start address's path and writes its state, one line each, to --status-file:

    switch SWITCH    (two lines) what the shell needs on its command line to reach this server
                     and to trust its certificate alone, by the SHA-256 hash of its key
    listening PORT   after the switches, once it serves
    page-ready       each time the demo page has loaded and done its checks

The demo page's frame that fails points at a port held bound but not listening, so no other
program can take it while the demo runs.
"""

import argparse
import base64
import ctypes
import hashlib
import html
import http.server
import json
import os
import shutil
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import urllib.parse

DEMO_DIR = os.path.dirname(os.path.abspath(__file__))
ICON = os.path.join(DEMO_DIR, os.pardir, "resources", "quintar_128.png")
TITLE = "Aurelith \u2014 a Quintar demo"

# Files served under the start address's folder: name -> (file, content type). "" is the page.
FILES = {
    "": ("index.html", "text/html; charset=utf-8"),
    "second.html": ("second.html", "text/html; charset=utf-8"),
    "demo.css": ("demo.css", "text/css; charset=utf-8"),
    "demo.js": ("demo.js", "text/javascript; charset=utf-8"),
    "icon.png": (ICON, "image/png"),
}
PAGES = ("", "second.html")  # the responses that carry a Content-Id of their own


def make_certificate(host):
    """(SSLContext, SPKI hash) for a self-signed certificate of `host`, made now."""
    tmp = tempfile.mkdtemp(prefix="quintar-demo-")  # mode 0700
    try:
        cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
             "-out", cert, "-subj", "/CN=" + host, "-addext", "subjectAltName=DNS:" + host,
             "-days", "1"],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        pem = subprocess.run(["openssl", "x509", "-in", cert, "-noout", "-pubkey"], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60).stdout
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    context.set_alpn_protocols(["http/1.1"])
    return context, spki_hash(pem.decode("ascii"))


def spki_hash(public_key_pem):
    """Base64 SHA-256 of the DER SubjectPublicKeyInfo in a PEM "PUBLIC KEY" block."""
    body = "".join(line for line in public_key_pem.splitlines()
                   if line and not line.startswith("-----"))
    return base64.b64encode(hashlib.sha256(base64.b64decode(body)).digest()).decode("ascii")


def hold_closed_port():
    """A socket bound to a loopback port and never listening: connections there are refused."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    return s


def engine_switches(host, port, spki):
    """The start host goes to this server; every other name fails to resolve, so the engine
    reaches nothing outside this machine. The failing frame's bare loopback address is left
    alone. The certificate is trusted by its key's hash, never by ignoring every error."""
    return ["--host-resolver-rules=MAP %s 127.0.0.1:%d, EXCLUDE 127.0.0.1, MAP * ~NOTFOUND"
            % (host, port),
            "--ignore-certificate-errors-spki-list=" + spki]


class DemoSite:
    """What the pages show; the Content-Id counter is the one value shared across requests."""

    def __init__(self, start_url, closed_port, status):
        parts = urllib.parse.urlsplit(start_url)
        self.host = parts.hostname
        self.start_path = parts.path or "/"
        self.base = self.start_path[:self.start_path.rindex("/") + 1]
        self.closed_url = "https://127.0.0.1:%d/" % closed_port
        self.port = None
        self._status = status
        self._lock = threading.Lock()
        self._served = 0

    def next_content_id(self):
        with self._lock:
            self._served += 1
            return "aurelith-%d" % self._served

    def name_of(self, path):
        """The FILES key for a request path, or None."""
        if path == self.start_path:
            return ""
        if path.startswith(self.base) and path[len(self.base):] in FILES:
            return path[len(self.base):]
        return None

    def fill(self, text, values):
        for key, value in values.items():
            text = text.replace("{{%s}}" % key, html.escape(value))
        return text

    def respond(self, path, query, request_ids):
        """(status, content type, body bytes, extra headers) for one GET."""
        if path == self.base + "echo":
            body = json.dumps({"content_id": request_ids}).encode()
            return 200, "application/json", body, []
        if path == self.base + "ready":
            self._status.write("page-ready")
            return 204, "text/plain", b"", []
        name = self.name_of(path)
        if name is None:
            return 404, "text/plain; charset=utf-8", b"not part of the demo\n", []
        file, content_type = FILES[name]
        with open(file if os.path.isabs(file) else os.path.join(DEMO_DIR, file), "rb") as f:
            body = f.read()
        if name not in PAGES:
            return 200, content_type, body, []
        content_id = self.next_content_id()
        body = self.fill(body.decode("utf-8"), {
            "TITLE": TITLE,
            "SENT_ID": content_id,
            "CARRIED_ID": ", ".join(request_ids) or "none",
            "CLOSED_URL": self.closed_url,
            "VIA": query.get("via", ["an address"])[0],
            "ADDRESS": "127.0.0.1:%d" % self.port,
            "START_URL": "https://%s%s" % (self.host, self.start_path),
        }).encode("utf-8")
        return 200, content_type, body, [("Content-Id", content_id)]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuintarDemo/1"
    timeout = 30  # idle keep-alive sockets must not pin threads forever

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        ids = [v for k, v in self.headers.items() if k.lower() == "content-id"]
        status, content_type, body, extra = self.server.site.respond(
            parts.path, urllib.parse.parse_qs(parts.query), ids)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    do_HEAD = do_GET


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def finish_request(self, request, client_address):
        # The TLS handshake in the connection's own thread: a preconnected socket that never
        # completes one must not hold up the accept loop.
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
            conn.close()

    def handle_error(self, request, client_address):
        pass  # the browser resetting a connection is normal


class StatusFile:
    """Appends whole lines, flushed, so a script polling the file sees each at once."""

    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()

    def write(self, line):
        with self._lock, open(self._path, "a") as f:
            f.write(line + "\n")


def die_with_parent():
    # The run script stops the server by PID; if the script itself is killed, so is this.
    try:
        ctypes.CDLL(None).prctl(1, signal.SIGTERM, 0, 0, 0)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--start-url", default="https://viewer.quintar.example/aurelith/")
    parser.add_argument("--status-file", required=True)
    parser.add_argument("--verbose", action="store_true", help="log each request on stderr")
    args = parser.parse_args(argv)
    if urllib.parse.urlsplit(args.start_url).scheme != "https":
        parser.error("the start address must be https: %s" % args.start_url)

    die_with_parent()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    closed = hold_closed_port()
    status = StatusFile(args.status_file)
    site = DemoSite(args.start_url, closed.getsockname()[1], status)
    context, spki = make_certificate(site.host)
    server = Server(("127.0.0.1", 0), Handler)
    server.ssl_context, server.site, server.verbose = context, site, args.verbose
    site.port = server.server_address[1]
    for switch in engine_switches(site.host, site.port, spki):
        status.write("switch " + switch)
    status.write("listening %d" % site.port)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
        closed.close()


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except KeyboardInterrupt:
        pass
