"""What a page sees of the user's input in the shell, as in plain chromium except where the shell
refuses on purpose: the wheel scrolls a busy page, Ctrl+wheel does not zoom, every key-up has
its key-down, menu events look as if no menu were refused, the colour popup has no
eye-dropper."""

import os
import subprocess
import time

from harness import QUINTAR_BIN, E2ETestCase, site, wait_until
from test_exits import MapWatch

# Logs every trusted key-down and key-up in the order the page got them.
KEY_ORDER_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>%s</title></head>
<body style="margin:0;height:100vh"><input id="field" autofocus style="font-size:30px">
<script>
  let n = 0;
  const send = (path, args) => fetch(path + '?' + new URLSearchParams(args), {cache: 'no-store'});
  for (const type of ['keydown', 'keyup']) {
    addEventListener(type, (e) => {
      if (e.isTrusted) send('/key', {type, key: e.key, code: e.code, n: ++n});
    });
  }
  addEventListener('load', () => send('/loaded', {}));
</script></body></html>""" % site.PAGE_TITLE


# A tall page, red at the top and blue below: a click runs a busy loop of 4 s on the page's
# main thread. Scroll positions and the zoom are reported with each scroll event.
BUSY_PAGE = """<!doctype html><html><head><title>%s</title></head>
<body style="margin:0"><div style="height:200px;background:#ff0000"></div>
<div style="height:6000px;background:#0000ff"></div>
<script>
  const send = (path, args) => fetch(path + '?' + new URLSearchParams(args), {cache: 'no-store'});
  const view = () => ({y: Math.round(scrollY), dpr: devicePixelRatio, scale: visualViewport.scale});
  addEventListener('click', () => {
    send('/busy', view());
    const end = Date.now() + 4000;
    while (Date.now() < end) {}
    send('/done', view());
  });
  addEventListener('scroll', () => send('/scrolled', view()), {passive: true});
  addEventListener('load', () => send('/loaded', {}));
</script></body></html>""" % site.PAGE_TITLE


class PageTest(E2ETestCase):
    bare_window_manager = True

    def open(self, page, paths=()):
        self.site.page(site.START_PATH, page)
        for path in ("/key", "/loaded") + tuple(paths):
            self.site.page(path, "", status=204, content_type="text/plain")
        run = self.start_and_load()
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))
        return run


class WheelTest(PageTest):

    def test_the_wheel_scrolls_a_busy_page_and_ctrl_wheel_does_not_zoom(self):
        run = self.open(BUSY_PAGE, ("/busy", "/done", "/scrolled"))
        d = self.display
        x, y, w, h = d.geometry(run.window)
        d.x("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        self.wait_for_request("/busy", run=run)
        d.x("xdotool", "click", "--repeat", "5", "--delay", "50", "5")
        # The page is still in its loop: what the screen shows was scrolled without it.
        scrolled = wait_until(
            lambda: self.site.requests("/done") or
            not self.screenshot("busy").mismatches([(x + 20, y + 20)], (0, 0, 255)), 3, 0.2)
        self.assertEqual(self.site.requests("/done"), [], "the loop ended before the test looked")
        self.assertTrue(scrolled, "the wheel did not scroll the busy page")
        self.wait_for_request("/done", run=run)
        self.wait_for_request("/scrolled", lambda r: int(r.arg("y")) > 150, run=run)
        # Ctrl+wheel: no zoom, not even once the page can answer. A plain notch after it
        # reports the view when the engine has had both.
        d.x("xdotool", "keydown", "ctrl", "click", "--repeat", "3", "4", "keyup", "ctrl")
        d.x("xdotool", "click", "4")
        ys = lambda: [int(r.arg("y")) for r in self.site.requests("/scrolled")]
        wait_until(lambda: ys()[-1] < max(ys()), 10)
        for report in self.site.requests("/scrolled") + self.site.requests("/done"):
            self.assertEqual((report.arg("dpr"), report.arg("scale")), ("1", "1"), report)
        self.assertLess(ys()[-1], max(ys()), "the wheel no longer scrolls up")
        self.assertIsNone(run.poll())


# A colour input at the window's top left; its popup opens below it.
COLOUR_PAGE = """<!doctype html><html><head><title>%s</title></head><body style="margin:0">
<input type="color" id="colour" style="width:200px;height:60px;margin:0">
<script>
  colour.addEventListener('input', () => fetch('/picked?v=' + encodeURIComponent(colour.value)));
  addEventListener('load', () => fetch('/loaded?api=' + ('EyeDropper' in window)));
</script></body></html>""" % site.PAGE_TITLE
# Where the popup draws its eye-dropper button, from the popup's top left (plain chromium).
DROPPER_IN_POPUP = (21, 161)


class ColourPopupTest(PageTest):

    def test_the_colour_popup_opens_but_its_eye_dropper_does_not(self):
        run = self.open(COLOUR_PAGE, ("/picked",))
        d = self.display
        x, y, _, _ = d.geometry(run.window)
        watch = MapWatch(d)
        self.addCleanup(watch.stop)
        d.x("xdotool", "mousemove", str(x + 100), str(y + 30), "click", "1")
        popup = wait_until(lambda: [e for e in watch.since(0) if e[1] == "map" and e[3]], 10)
        self.assertTrue(popup, "the colour popup did not open")
        px, py, _, _ = d.geometry(int(popup[0][2], 16))
        opened = time.monotonic() * 1000
        d.x("xdotool", "mousemove", str(px + DROPPER_IN_POPUP[0]), str(py + DROPPER_IN_POPUP[1]),
            "click", "1")
        # The magnifier is a window of its own, mapped at once where it opens.
        magnifier = wait_until(lambda: [e for e in watch.since(opened) if e[1] == "map"], 2)
        self.assertFalse(magnifier, "a window opened from the popup: %s" % magnifier)
        self.assertEqual(self.site.requests("/picked"), [], "a colour was picked")
        # The EyeDropper API went with the same feature.
        self.assertEqual(self.site.requests("/loaded")[-1].arg("api"), "false")
        self.assertIsNone(run.poll())


# CodeMirror 5 from the npm registry, installed once next to the binary under test.
NPM_DIR = os.path.join(os.path.dirname(os.path.abspath(QUINTAR_BIN)), "e2e-npm")


def codemirror():
    """(script, style sheet) of CodeMirror 5."""
    lib = os.path.join(NPM_DIR, "node_modules", "codemirror", "lib")
    if not os.path.exists(os.path.join(lib, "codemirror.js")):
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", NPM_DIR,
                        "codemirror@5"], check=True, timeout=240, stdout=subprocess.DEVNULL)
    def read(name):
        with open(os.path.join(lib, name), encoding="utf-8") as f:
            return f.read()
    return read("codemirror.js"), read("codemirror.css")


# An editor at the top, a box that cancels its own menu events below it, a frame from another
# site at the right. Every trusted menu event is reported as the page's last listener sees it.
MENU_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>%(title)s</title>
<link rel="stylesheet" href="/cm/codemirror.css"><script src="/cm/codemirror.js"></script>
</head><body style="margin:0">
<div id="editor" style="width:600px;font-size:30px"></div>  <!-- 300 px high -->
<div id="own" style="width:600px;height:150px;background:#1e8c3c"></div>
<iframe src="%(frame)s" style="position:absolute;left:700px;top:0;width:400px;height:300px;
  border:0"></iframe>
<script>
  const send = (path, args) => fetch(path + '?' + new URLSearchParams(args), {cache: 'no-store'});
  const cm = CodeMirror(editor, {value: 'hello world', lineNumbers: false});
  cm.on('change', () => send('/value', {v: cm.getValue()}));
  own.addEventListener('contextmenu', (e) => e.preventDefault());
  addEventListener('contextmenu', (e) => {
    if (e.isTrusted) send('/menu', {from: 'page', prevented: e.defaultPrevented,
                                    value: e.returnValue, where: e.target.id || e.target.tagName});
  });
  addEventListener('load', () => send('/loaded', {}));
</script></body></html>"""
MENU_FRAME = """<!doctype html><html><body style="margin:0;height:100vh;background:#888">
<script>
  addEventListener('contextmenu', (e) => {
    if (e.isTrusted) fetch('https://%(host)s/menu?from=frame&prevented=' + e.defaultPrevented);
  });
  addEventListener('load', () => fetch('https://%(host)s/frame-loaded'));
</script></body></html>"""


class MenuEventTest(PageTest):

    def test_menu_events_look_unrefused_and_codemirror_keeps_the_keyboard(self):
        script, style = codemirror()
        self.site.page("/cm/codemirror.js", script, content_type="application/javascript")
        self.site.page("/cm/codemirror.css", style, content_type="text/css")
        other = "127.0.0.1:%d" % self.site.port
        self.site.page("/aurelith/menu-frame.html", MENU_FRAME % {"host": site.HOST_NAME})
        run = self.open(MENU_PAGE % {"title": site.PAGE_TITLE,
                                     "frame": "https://%s/aurelith/menu-frame.html" % other},
                        ("/menu", "/value", "/frame-loaded"))
        self.wait_for_request("/frame-loaded", run=run)
        d = self.display
        x, y, _, _ = d.geometry(run.window)
        watch = MapWatch(d)
        self.addCleanup(watch.stop)
        started = time.monotonic() * 1000
        menus = lambda: ["%s %s" % (r.arg("from"), r.arg("prevented"))
                         for r in self.site.requests("/menu")]
        # A word of the editor: right-click, Escape, then type.
        d.x("xdotool", "mousemove", str(x + 30), str(y + 20), "click", "3")
        wait_until(lambda: menus(), 5)
        d.x("xdotool", "key", "Escape")
        d.x("xdotool", "type", "--delay", "50", "abc")
        typed = self.wait_for_request("/value", lambda r: "abc" in r.arg("v"), run=run,
                                      what="the letters typed after the right-click")
        # The box that cancels its own menu events, then the frame.
        d.x("xdotool", "mousemove", str(x + 300), str(y + 380), "click", "3")
        wait_until(lambda: len(menus()) >= 2, 5)
        d.x("xdotool", "mousemove", str(x + 900), str(y + 150), "click", "3")
        wait_until(lambda: len(menus()) >= 3, 5)
        self.assertEqual(menus(), ["page false", "page true", "frame false"], typed.arg("v"))
        self.assertEqual(self.site.requests("/menu")[0].arg("value"), "true")
        shown = [e for e in watch.since(started) if e[1] == "map"]
        self.assertEqual(shown, [], "a menu window was mapped")
        self.assertIsNone(run.poll())


class KeyUpTest(PageTest):
    def keys(self):
        reports = sorted(self.site.requests("/key"), key=lambda r: int(r.arg("n")))
        return ["%s %s" % (r.arg("type")[3:], r.arg("code")) for r in reports]

    def test_no_key_up_without_its_key_down_whatever_the_release_order(self):
        run = self.open(KEY_ORDER_PAGE)
        d = self.display
        # Each row: the keys pressed, then released in the order given (xdotool key releases
        # a combination's keys in the order they were pressed).
        rows = [
            (["shift", "s"], ["shift", "s"]),        # swallowed letter outlives its modifier
            (["ctrl", "n"], ["ctrl", "n"]),          # an engine shortcut
            (["ctrl", "shift", "i"], ["ctrl", "shift", "i"]),
            (["F12"], ["F12"]),                      # swallowed alone
            (["shift", "s"], ["s", "shift"]),        # the usual order
        ]
        for pressed, released in rows:
            d.x("xdotool", "keydown", *pressed)
            d.x("xdotool", "keyup", *released)
        d.x("xdotool", "key", "a")
        wait_until(lambda: "up KeyA" in self.keys(), 10)
        got = self.keys()
        down = set()
        for entry in got:
            kind, code = entry.split()
            if kind == "down":
                down.add(code)
            else:
                self.assertIn(code, down, "a key-up without its key-down: %s" % got)
                down.discard(code)
        self.assertNotIn("down KeyS", got)
        self.assertNotIn("down KeyN", got)
        self.assertIn("up ShiftLeft", got)
        self.assertIsNone(run.poll())


if __name__ == "__main__":
    import unittest
    unittest.main()
