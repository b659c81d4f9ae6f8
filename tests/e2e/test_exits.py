"""No way out of the page: each route that would open a window, a file dialog, another
program or the browser's own UI ends in the one window, on the site's page, with no window
shown even for a moment, nothing written and nothing started."""

import base64
import http.server
import os
import shlex
import subprocess
import sys
import threading
import time
import urllib.parse

from harness import SCREEN_W, E2ETestCase, site, wait_until

MAP_WATCH_BIN = os.environ.get("MAP_WATCH_BIN", "")
ARRIVED = "/aurelith/arrived"
# The engine draws its "press Esc" bubble over a fullscreen page in a window of its own
# (override-redirect, like a menu). Refusing fullscreen altogether (its profile setting) leaves
# the page's request unanswered for good, which is worse: the bubble is left alone, measured.
# Pointer Lock shows the same bubble while the pointer is locked, until Escape. The routes and
# what the page saw when the bubble is to show.
SHOWS_ENGINE_BUBBLE = {"fullscreen": "granted", "pointer-lock": "locked"}
# The bubble as measured: an untitled notification popup of the engine's, about 530 x 51,
# centred at the top of the screen.
BUBBLE_PROPERTIES = {"WM_WINDOW_ROLE": '"popup"',
                     "_NET_WM_WINDOW_TYPE": "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                     "_NET_WM_NAME": ""}
BUBBLE_MAX_HEIGHT = 100
BUBBLE_MAX_TOP = 150
FAKE_PROGRAMS = ("xdg-open", "xdg-email", "gio", "x-www-browser", "sensible-browser")

# The page of one route: its element fills the window, so a click in the middle hits it.
# It returns to the start address when the test moves on to the next route.
ROUTE_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>%(title)s</title>
<style>html, body { margin: 0; height: 100%%; overflow: hidden; }
  #act { position: fixed; left: 0; top: 0; width: 100vw; height: 100vh; display: block;
         border: 0; margin: 0; background: #3a7; font: 40px sans-serif; }</style>
</head><body>%(body)s
<script>
  function report(what, detail) {
    fetch('https://%(host)s/report?from=outcome&route=%(route)s&what=' +
          encodeURIComponent(what) + '&detail=' + encodeURIComponent(detail || ''),
          {mode: 'no-cors'});
  }
  // What a request of the page was answered, and how soon (a prompt would hold it).
  function settle(ask) {
    const start = performance.now();
    const took = () => Math.round(performance.now() - start) + ' ms';
    try {
      Promise.resolve(ask()).then(() => report('granted', took()),
                                  (e) => report('denied', e.name + ' in ' + took()));
    } catch (e) {
      report('denied', e.name + ' thrown');
    }
  }
  setInterval(() => fetch('/aurelith/go?route=%(route)s').then(r => r.text()).then(t => {
    if (t === 'go') location.replace('%(start)s');
  }), 200);
  // Once painted: a click from then on reaches the element.
  addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>
    fetch('/loaded?route=%(route)s'))));
  // A data: page may not fetch from the site (its origin is opaque): it goes on by itself.
  const CREATE_KEY = {challenge: new Uint8Array(16), rp: {name: 'site'},
                      user: {id: new Uint8Array(8), name: 'u', displayName: 'u'},
                      pubKeyCredParams: [{type: 'public-key', alg: -7}], timeout: 1000};
  // With no dialog and no key, a security-key request ends at its timeout.
  const GET_KEY = {challenge: new Uint8Array(16), timeout: 1000};
  const DATA_PAGE = "<script>location.replace('https://%(host)s%(arrived)s?r=%(route)s')</" +
      "script>";
</script></body></html>"""

# Where a folded popup lands: it says whether it is the top frame with no opener.
ARRIVED_PAGE = """<!doctype html><html><head><title>arrived</title></head><body><script>
  fetch('https://%(host)s/report?from=arrived&top=' + (window === top) +
        '&opener=' + !!window.opener + '&route=' + new URLSearchParams(location.search).get('r'),
        {mode: 'no-cors'});
  setInterval(() => fetch('/aurelith/go?route=arrived').then(r => r.text()).then(t => {
    if (t === 'go') location.replace('%(start)s');
  }), 200);
</script></body></html>"""

INNER_FRAME = """<!doctype html><html><body style="margin:0">
<button id="act" style="position:fixed;left:0;top:0;width:100vw;height:100vh"
  onclick="window.open('https://%(host)s%(arrived)s?r=%(route)s')">open</button></body></html>"""


def target(route):
    return "%s?r=%s" % (ARRIVED, route)


def link(route, attrs=""):
    return '<a id="act" href="%s" %s>go</a>' % (target(route), attrs)


def button(script):
    return '<button id="act" onclick="%s">go</button>' % script


# (route, body of the page, mouse button, modifiers, what must happen):
#   "arrives": the main frame shows the address asked for, as the top frame without opener;
#   "stays":   the page stays where it is; with a text (or a set of them), the page reports
#              that outcome;
#   an int:    the shell's error page shows in the window with that error code (the shell is
#              started again for the next route).
ROUTES = [
    ("blank-link", lambda r: link(r, 'target="_blank"'), "1", "", "arrives"),
    ("blank-link-middle", lambda r: link(r, 'target="_blank"'), "2", "", "arrives"),
    ("blank-link-ctrl", lambda r: link(r, 'target="_blank"'), "1", "ctrl", "arrives"),
    ("blank-link-shift", lambda r: link(r, 'target="_blank"'), "1", "shift", "arrives"),
    ("blank-link-ctrl-shift", lambda r: link(r, 'target="_blank"'), "1", "ctrl+shift",
     "arrives"),
    ("plain-link-middle", lambda r: link(r), "2", "", "arrives"),
    ("plain-link-ctrl", lambda r: link(r), "1", "ctrl", "arrives"),
    ("plain-link-shift", lambda r: link(r), "1", "shift", "arrives"),
    ("noopener-link", lambda r: link(r, 'target="_blank" rel="noopener"'), "1", "", "arrives"),
    ("named-target", lambda r: link(r, 'target="elsewhere"'), "1", "", "arrives"),
    ("window-open", lambda r: button("window.open('%s')" % target(r)), "1", "", "arrives"),
    ("window-open-sized", lambda r: button(
        "window.open('%s', 'w', 'width=300,height=200')" % target(r)), "1", "", "arrives"),
    ("window-open-noopener", lambda r: button(
        "window.open('%s', '_blank', 'noopener')" % target(r)), "1", "", "arrives"),
    ("window-open-delayed", lambda r: button(
        "setTimeout(() => window.open('%s'), 300)" % target(r)), "1", "", "arrives"),
    ("window-open-blank-navigated", lambda r: button(
        "const w = window.open(); if (w) w.location = '%s'" % target(r)), "1", "", "stays"),
    ("window-open-blank-written", lambda r: button(
        "const w = window.open('about:blank'); if (w) w.document.write('hi')"), "1", "",
     "stays"),
    ("window-open-data", lambda r: button(
        "window.open('data:text/html,' + encodeURIComponent(DATA_PAGE))"), "1", "", "arrives"),
    ("frame-same-site", lambda r: '<iframe id="act" src="/aurelith/inner?r=%s"></iframe>' % r,
     "1", "", "arrives"),
    ("frame-cross-site", lambda r: '<iframe id="act" src="https://127.0.0.1:%%(port)d'
     '/aurelith/inner?r=%s"></iframe>' % r, "1", "", "arrives"),
    ("form-get-target", lambda r: '<form action="%s" target="_blank"><input type="hidden" '
     'name="r" value="%s"><button id="act">go</button></form>' % (ARRIVED, r), "1", "",
     "arrives"),
    ("form-post-target", lambda r: '<form method="post" action="%s" target="_blank">'
     '<button id="act">go</button></form>' % target(r), "1", "", "arrives"),
    # Files and other programs.
    ("file-input", lambda r: '<input id="act" type="file" oncancel="report(\'cancel\')">',
     "1", "", "cancel"),
    ("folder-input", lambda r: '<input id="act" type="file" webkitdirectory '
     'oncancel="report(\'cancel\')">', "1", "", "cancel"),
    ("open-file-picker", lambda r: button(
        "showOpenFilePicker().then(() => report('picked'), (e) => report(e.name))"), "1", "",
     "AbortError"),
    ("save-file-picker", lambda r: button(
        "showSaveFilePicker().then(() => report('picked'), (e) => report(e.name))"), "1", "",
     "AbortError"),
    ("download-attribute", lambda r: '<a id="act" href="/aurelith/file.bin" download>get</a>',
     "1", "", "stays"),
    ("download-attachment", lambda r: '<a id="act" href="/aurelith/attachment">get</a>',
     "1", "", "stays"),
    ("pdf", lambda r: '<a id="act" href="/aurelith/doc.pdf">pdf</a>', "1", "", "stays"),
    ("mailto-link", lambda r: '<a id="act" href="mailto:someone@example.org">mail</a>',
     "1", "", "stays"),
    ("ssh-link", lambda r: '<a id="act" href="ssh://host.example/">ssh</a>', "1", "", "stays"),
    ("tel-link", lambda r: '<a id="act" href="tel:+1555123">tel</a>', "1", "", "stays"),
    ("custom-link", lambda r: '<a id="act" href="quintar-test:hello">custom</a>', "1", "",
     "stays"),
    ("mailto-popup", lambda r: button("window.open('mailto:someone@example.org')"), "1", "",
     "stays"),
    # Navigations of the page itself out of the web: refused, the site's page stays.
    ("mailto-script", lambda r: button("location = 'mailto:someone@example.org'"), "1", "",
     "stays"),
    ("mailto-form", lambda r: '<form action="mailto:someone@example.org"><button id="act">'
     'mail</button></form>', "1", "", "stays"),
    ("engine-page-link", lambda r: '<a id="act" href="about:settings">settings</a>', "1", "",
     "stays"),
    ("engine-page-script", lambda r: button("location = 'chrome://settings'"), "1", "",
     "stays"),
    # The engine would show its own page for these: the shell's error page shows instead.
    ("redirect-to-file", lambda r: '<a id="act" href="/aurelith/redirect?to=file:///etc/'
     'passwd">go</a>', "1", "", -311),
    ("redirect-to-engine-page", lambda r: '<a id="act" href="/aurelith/redirect?to=chrome://'
     'settings/">go</a>', "1", "", -311),
    # A secure page's form sent in the clear: no "not secure" page offering to send it anyway,
    # and nothing reaches the plain server.
    ("insecure-form", lambda r: '<form method="post" action="http://%s:%%(plain)d/posted">'
     '<input name="secret" value="s"><button id="act">send</button></form>' % PLAIN_HOST, "1",
     "", -20),
    # The browser's own UI. A JavaScript dialog stays modal to the one window and is
    # answered there.
    ("alert", lambda r: button("alert('hello'); report('answered')"), "1", "", "dialog"),
    ("confirm", lambda r: button("report(confirm('sure?') ? 'answered' : 'answered')"), "1",
     "", "dialog"),
    ("print", lambda r: button("window.print(); report('printed')"), "1", "", "printed"),
    ("geolocation", lambda r: button("navigator.geolocation.getCurrentPosition("
                                     "() => report('granted'), (e) => report('denied'))"),
     "1", "", "denied"),
    ("notifications", lambda r: button("Notification.requestPermission().then(report)"), "1",
     "", "denied"),
    ("fullscreen", lambda r: button("document.documentElement.requestFullscreen().then("
                                    "() => report('granted'), () => report('denied'))"),
     "1", "", "answered"),
    ("camera", lambda r: button("navigator.mediaDevices.getUserMedia({video: true}).then("
                                "() => report('granted'), (e) => report('denied'))"),
     "1", "", "denied"),
    # Locks: Pointer Lock refused or harmless, Keyboard Lock absent or refused.
    ("pointer-lock", lambda r: button(
        "document.onpointerlockerror = () => report('refused');"
        "document.onpointerlockchange = () => report(document.pointerLockElement ? "
        "'locked' : 'refused'); const p = this.requestPointerLock();"
        "if (p) p.catch((e) => report('refused', e.name))"), "1", "", {"refused", "locked"}),
    ("keyboard-lock", lambda r: button(
        "navigator.keyboard && navigator.keyboard.lock ? settle(() => "
        "navigator.keyboard.lock()) : report('absent')"), "1", "", {"absent", "denied"}),
    # Capture, clipboard and devices: no chooser or prompt, the promise rejects at once.
    ("screen-capture", lambda r: button(
        "settle(() => navigator.mediaDevices.getDisplayMedia({video: true}))"), "1", "",
     "denied"),
    ("clipboard-read", lambda r: button("settle(() => navigator.clipboard.readText())"), "1",
     "", "denied"),
    # Writing text the user may paste elsewhere opens nothing: the engine allows it.
    ("clipboard-write", lambda r: button("settle(() => navigator.clipboard.writeText('x'))"),
     "1", "", "granted"),
    ("midi", lambda r: button("settle(() => navigator.requestMIDIAccess())"), "1", "",
     "denied"),
    ("midi-sysex", lambda r: button("settle(() => navigator.requestMIDIAccess({sysex: true}))"),
     "1", "", "denied"),
    ("usb", lambda r: button("settle(() => navigator.usb.requestDevice({filters: []}))"), "1",
     "", "denied"),
    ("serial", lambda r: button("settle(() => navigator.serial.requestPort())"), "1", "",
     "denied"),
    # No chooser: the pick comes back empty.
    ("hid", lambda r: button("settle(() => navigator.hid.requestDevice({filters: []}).then("
                             "(d) => d.length ? d : Promise.reject({name: 'NoDevice'})))"),
     "1", "", "denied"),
    ("webauthn-create", lambda r: button("settle(() => navigator.credentials.create("
                                         "{publicKey: CREATE_KEY}))"), "1", "", "denied"),
    ("webauthn-get", lambda r: button("settle(() => navigator.credentials.get("
                                      "{publicKey: GET_KEY}))"), "1", "", "denied"),
    # Windows of the engine's own over the page, refused at the API as unavailable ones are.
    # The eye-dropper's feature is off: no API, and no dropper in the colour popup.
    ("eye-dropper", lambda r: button(
        "typeof EyeDropper === 'undefined' ? report('absent') : "
        "new EyeDropper().open().then(() => report('opened'), (e) => report(e.name))"), "1",
     "", "absent"),
    # A small video of a canvas stream: not taken into a window of its own, and it plays on.
    ("picture-in-picture", lambda r: button(
        "VIDEO.requestPictureInPicture().then(() => report('opened'), (e) => report(e.name +"
        " (VIDEO.paused ? ' paused' : ' playing')))") + PIP_VIDEO, "1", "",
     "NotSupportedError playing"),
    # Its media menu offers picture-in-picture only for a video without the attribute.
    ("picture-in-picture-menu", lambda r: button(
        "report(VIDEO.disablePictureInPicture && !document.pictureInPictureEnabled ? "
        "'not offered' : 'offered')") + PIP_VIDEO.replace("<video ", "<video controls "), "1",
     "", "not offered"),
    ("document-picture-in-picture", lambda r: button(
        "documentPictureInPicture.requestWindow().then(() => report('opened'), "
        "(e) => report(e.name))"), "1", "", "NotAllowedError"),
]

PLAIN_HOST = "plain.quintar.example"

PIP_VIDEO = """<canvas id="pip-canvas" width="32" height="32" style="position:fixed;left:0;top:0">
</canvas><video id="pip-video" muted style="position:fixed;left:0;top:0;width:32px"></video>
<script>
  const VIDEO = document.getElementById('pip-video');
  const canvas = document.getElementById('pip-canvas');
  setInterval(() => { const c = canvas.getContext('2d');
                      c.fillStyle = '#' + (Date.now() % 4096).toString(16).padStart(3, '0');
                      c.fillRect(0, 0, 32, 32); }, 50);
  VIDEO.srcObject = canvas.captureStream(20);
  VIDEO.play();
</script>"""


def fake_programs(directory, record):
    """Programs of the desktop that would open a file, an address or a mail, which record
    being run."""
    os.makedirs(directory)
    for name in FAKE_PROGRAMS:
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write('#!/bin/sh\necho "%s $*" >> "%s"\n' % (name, record))
        os.chmod(path, 0o755)


class MapWatch:
    """Every map and unmap on the display, as (ms, kind, window, override-redirect)."""

    def __init__(self, display):
        self.events = []
        self.lock = threading.Lock()
        env = dict(os.environ, DISPLAY=display.name)
        self.proc = subprocess.Popen([MAP_WATCH_BIN], env=env, stdout=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, text=True)
        assert self.proc.stdout.readline().strip() == "ready"
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            ms, kind, window, override = line.split()
            with self.lock:
                self.events.append((float(ms), kind, window, override == "1"))

    def since(self, start_ms):
        with self.lock:
            return [e for e in self.events if e[0] >= start_ms]

    def stop(self):
        self.proc.kill()
        self.proc.wait(5)


def flashes(events):
    """Windows mapped among |events|, with how long each stayed (None: still mapped)."""
    shown = {}
    for ms, kind, window, _ in events:
        if kind == "map":
            shown.setdefault(window, [ms, None])
        elif kind == "unmap" and window in shown and shown[window][1] is None:
            shown[window][1] = ms
    return {w: (None if end is None else round(end - start, 1))
            for w, (start, end) in shown.items()}


class PlainServer:
    """An http server on 127.0.0.1 that records every request it gets."""

    def __init__(self):
        hits = self.hits = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.answer()

            def do_POST(self):
                self.answer()

            def answer(self):
                hits.append("%s %s" % (self.command, self.path))
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                self.wfile.write(b"<title>plain</title>sent in the clear")

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def is_engine_bubble(display, wid, engine_pid):
    """Whether |wid| is the engine's fullscreen bubble by its properties (read while shown)."""
    info = display.x("xwininfo", "-id", wid)
    props = {}
    for line in display.x("xprop", "-id", wid).splitlines():
        name, sep, value = line.partition(" = ")
        if sep:
            props[name.split("(")[0]] = value
    number = lambda label: int(info.split(label, 1)[1].split()[0]) if label in info else -1
    x, y, w, h = (number("Absolute upper-left X:"), number("Absolute upper-left Y:"),
                  number("Width:"), number("Height:"))
    return ("Override Redirect State: yes" in info
            and all(props.get(k) == v for k, v in BUBBLE_PROPERTIES.items())
            and props.get("_NET_WM_PID") == str(engine_pid)
            and 0 < h <= BUBBLE_MAX_HEIGHT and 0 <= y <= BUBBLE_MAX_TOP
            and abs(x + w // 2 - SCREEN_W // 2) <= 2)


def error_page_code(title):
    """The error code the shell's error page names, from the window title (its data URI)."""
    prefix = "data:text/html;base64,"
    if not title or not title.startswith(prefix):
        return None
    page = base64.b64decode(urllib.parse.unquote(title[len(prefix):])).decode("utf-8", "replace")
    found = page.rsplit("(", 1)
    return int(found[1].split(")")[0]) if len(found) == 2 else None


class ExitsTest(E2ETestCase):

    def setUp(self):
        super().setUp()
        self.current = ""
        self.site.route("/aurelith/go", lambda req: site.Response(
            "go" if req.arg("route") != self.current else "stay", content_type="text/plain"))
        self.site.route(site.START_PATH, self.route_page)
        fill = {"host": site.HOST_NAME, "start": site.START_PATH, "arrived": ARRIVED}
        self.site.page(ARRIVED, ARRIVED_PAGE % fill)
        self.site.route("/aurelith/inner", lambda req: site.Response(
            INNER_FRAME % dict(fill, route=req.arg("r"))))
        self.site.page("/aurelith/file.bin", "downloaded bytes", content_type="application/zip")
        self.site.page("/aurelith/attachment", "attached bytes", content_type="text/plain",
                       headers=[("Content-Disposition", 'attachment; filename="a.txt"')])
        self.site.page("/aurelith/doc.pdf", PDF, content_type="application/pdf")
        self.site.route("/aurelith/redirect", lambda req: site.Response(
            "", status=302, headers=[("Location", req.arg("to"))]))
        self.plain = PlainServer()
        self.addCleanup(self.plain.stop)

    def route_page(self, req):
        for name, body, _, _, _ in ROUTES:
            if name == self.current:
                html = body(name).replace("%(port)d", str(self.site.port)).replace(
                    "%(plain)d", str(self.plain.port))
                return site.Response(ROUTE_PAGE % {
                    "title": site.PAGE_TITLE, "body": html, "route": name,
                    "host": site.HOST_NAME, "start": site.START_PATH, "arrived": ARRIVED})
        return site.Response(ROUTE_PAGE % {"title": site.PAGE_TITLE, "body": "", "route": "",
                                           "host": site.HOST_NAME, "start": site.START_PATH,
                                           "arrived": ARRIVED})

    def outcome(self, name, field="what"):
        for r in self.site.requests("/report"):
            if r.arg("from") == "outcome" and r.arg("route") == name:
                return r.arg(field)
        return None

    def arrivals(self, name):
        return [r for r in self.site.requests("/report")
                if r.arg("from") == "arrived" and r.arg("route") == name]

    def start_on_route(self, env):
        """A run showing the current route's page, its window active: (run, window centre)."""
        run = self.launch(args=self.switches(), site_switches=False, env=env)
        self.wait_for_request("/loaded", lambda r: r.arg("route") == self.current, run=run)
        window, _ = self.wait_for_window(run)
        self.display.x("xdotool", "windowactivate", "--sync", str(window))
        x, y, w, h = self.display.geometry(window)
        return run, (x + w // 2, y + h // 2)

    def switches(self):
        """The site's switches, with the plain server's host mapped as well."""
        rule = ", MAP %s 127.0.0.1:%d" % (PLAIN_HOST, self.plain.port)
        return [a + rule if a.startswith("--host-resolver-rules=") else a
                for a in self.site.engine_switches()]

    def close(self, run):
        self.assertFalse(os.path.exists(os.path.join(run.home, "Downloads")),
                         "a download folder was made")
        self.display.x("wmctrl", "-i", "-c", hex(run.window))
        self.assertEqual(self.assertExitsWithin(run), 0)
        self.assertNothingLeft(run)

    def test_every_route_stays_in_the_one_window(self):
        self.assertTrue(MAP_WATCH_BIN, "MAP_WATCH_BIN is not set")
        record = os.path.join(self._work, "launched.txt")
        fake_programs(os.path.join(self._work, "bin"), record)
        # The engine gets no PATH of the shell's: the fake programs are put in its way here.
        finding_fakes = "PATH=%s:/usr/bin:/bin\nexport PATH\n" % shlex.quote(
            os.path.join(self._work, "bin"))
        env = {"CEF_ENGINE_PATH": self.stand_in_engine("engine-finding-fakes", finding_fakes)}
        self.current = ROUTES[0][0]
        run, (cx, cy) = self.start_on_route(env)
        watch = MapWatch(self.display)
        self.addCleanup(watch.stop)
        d = self.display
        problems = []
        for index, (name, _, mouse, modifiers, expect) in enumerate(ROUTES):
            if index > 0:
                self.current = name
                if run is None:
                    run, (cx, cy) = self.start_on_route(env)
                got = self.site.wait_for("/loaded", lambda r: r.arg("route") == name, 10)
                if got is None:
                    problems.append("%s: its page did not load" % name)
                    continue
            start = time.monotonic() * 1000
            d.x("xdotool", "mousemove", str(cx), str(cy))
            if modifiers:
                d.x("xdotool", "keydown", modifiers)
            d.x("xdotool", "mousemove", str(cx + 1), str(cy + 1), "click", mouse)
            if modifiers:
                d.x("xdotool", "keyup", modifiers)
            problems += self.judge(run, name, expect, watch, start)
            if isinstance(expect, int):
                # The error page does not go back to the site: the next route starts anew.
                self.close(run)
                run = None
        # A route that stays may still load a page later: whenever it came, it counts.
        problems += ["%s: a page was loaded" % name for name, _, _, _, expect in ROUTES
                     if expect == "stays" and self.arrivals(name)]
        self.assertEqual(problems, [], "routes that led out of the page:\n" + "\n".join(problems))
        with open(record) if os.path.exists(record) else open(os.devnull) as f:
            self.assertEqual(f.read(), "", "programs started outside the engine")
        self.assertEqual(self.plain.hits, [], "requests sent in the clear")
        self.close(run)

    def judge(self, run, name, expect, watch, start):
        """What a user could reach after one route, as lines; none when it stayed inside."""
        problems = []
        if expect == "arrives":
            got = wait_until(lambda: self.arrivals(name), 5)
            if not got:
                problems.append("%s: the address did not load in the window" % name)
            elif got[-1].arg("top") != "true" or got[-1].arg("opener") != "false":
                problems.append("%s: it loaded as %s" % (name, got[-1].target))
        elif expect == "dialog":
            time.sleep(1)
            if self.outcome(name):
                problems.append("%s: no dialog held the page" % name)
            self.display.x("xdotool", "key", "Return")
            if wait_until(lambda: self.outcome(name), 5) != "answered":
                problems.append("%s: the dialog could not be answered in the window" % name)
        elif expect == "answered":
            # The engine's own answer; what it may not do is hang the page or open a window.
            if wait_until(lambda: self.outcome(name), 5) is None:
                problems.append("%s: the page got no answer" % name)
        elif isinstance(expect, int):
            title = lambda: self.display.window_title(run.window)
            # The error page is a second load after the refusal: more time under load.
            if wait_until(lambda: error_page_code(title()) is not None, 10) is None:
                problems.append("%s: no error page of the shell's, the title is %r" % (
                    name, title()))
            elif error_page_code(title()) != expect:
                problems.append("%s: the error page says %s, not %d" % (
                    name, error_page_code(title()), expect))
        elif expect == "stays":
            # Judged at the end, when every later load of any such route is in.
            pass
        else:
            allowed = {expect} if isinstance(expect, str) else expect
            got = wait_until(lambda: self.outcome(name), 5)
            if got not in allowed:
                problems.append("%s: the page saw %r, not %s" % (name, got, " or ".join(
                    sorted(allowed))))
            detail = self.outcome(name, "detail")
            if detail:
                sys.stderr.write("%s: %s (%s)\n" % (name, got, detail))
        bubbles = []
        if name in SHOWS_ENGINE_BUBBLE and SHOWS_ENGINE_BUBBLE[name] == self.outcome(name):
            # Before Escape takes it away: shown windows are read while they are up.
            bubbles = self.wait_for_bubble(run, watch, start)
        if self.outcome(name) == "locked":
            self.display.x("xdotool", "key", "Escape")
        windows = self.display.client_list()
        if windows != [run.window]:
            problems.append("%s: windows on the display: %s" % (name, self.display.describe_windows()))
        shown = {w: ms for w, ms in flashes(watch.since(start)).items() if w not in bubbles}
        if bubbles:
            sys.stderr.write("%s: the engine's bubble was shown: %s\n" % (name, bubbles))
        if shown:
            problems.append("%s: windows shown (ms each, None = still shown): %s" % (name, shown))
        if expect == "answered":
            self.display.x("xdotool", "key", "Escape")
        if run.poll() is not None:
            problems.append("%s: the shell ended: %s" % (name, run.stderr()[-1000:]))
        return problems

    def wait_for_bubble(self, run, watch, start):
        """The windows shown since |start| that are the engine's bubble, once one is up."""
        def bubbles():
            mapped = [w for w, ms in flashes(watch.since(start)).items() if ms is None]
            return [w for w in mapped if is_engine_bubble(self.display, w, run.engine_pid)]
        return wait_until(bubbles, 5) or []


# The smallest PDF the viewer opens.
PDF = ("%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
       "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
       "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
       "trailer<</Root 1 0 R>>\n%%EOF\n")
