"""Keys as a user types them: the shell's rows never reach the page, no shortcut of the engine
acts, the page's own typing, Tab and Backspace still work, and every focus gain prints the focus
line. openbox binds no keys here, so every key reaches the shell."""

import os
import re
import sys
import time

from harness import E2ETestCase, site, wait_until
from test_exits import MapWatch, flashes

# A page with two fields that logs every trusted key-down it gets, the first field's value,
# when focus leaves the page, and its zoom. It is reached from a first page, so that there is
# a history step back.
KEYS_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>keys</title></head>
<body style="margin:0;height:100vh;background:#1e8c3c">
<input id="field" autofocus style="font-size:30px">
<input id="second" style="font-size:30px">
<iframe id="frame" src="%(frame)s"
  style="position:absolute;left:0;top:100px;width:400px;height:120px;border:0"></iframe>
<script>
  const send = (path, args) => fetch(path + '?' + new URLSearchParams(args), {cache: 'no-store'});
  // Numbered: the fetches may reach the server in another order than the keys came.
  let keyNumber = 0;
  addEventListener('keydown', (e) => {
    if (!e.isTrusted) return;
    send('/key', {key: e.key, code: e.code, repeat: e.repeat, target: document.activeElement.id,
                  from: 'page', n: ++keyNumber});
  });
  field.addEventListener('input', () => send('/value', {v: field.value}));
  addEventListener('blur', () => send('/blur', {}));
  addEventListener('resize', () => send('/view', {dpr: devicePixelRatio, w: innerWidth}));
  addEventListener('load', () => send('/loaded', {}));
  // Once the page has the keyboard: from then on a key typed reaches it.
  const focusCheck = setInterval(() => {
    if (document.hasFocus()) { clearInterval(focusCheck); send('/focused', {}); }
  }, 20);
  // q opens a native dialog of the engine.
  addEventListener('keydown', (e) => {
    if (e.isTrusted && e.key === 'q') setTimeout(() => { alert('hello'); send('/alert', {}); });
  });
  // Full screen from a key press, then the Keyboard Lock API, as a page must ask for it.
  addEventListener('keydown', async (e) => {
    if (!e.isTrusted || e.key !== 'k') return;
    let r = typeof (navigator.keyboard && navigator.keyboard.lock);
    try {
      await document.documentElement.requestFullscreen();
      await navigator.keyboard.lock();
      r += ' locked';
    } catch (x) { r += ' ' + x.name; }
    send('/lock', {r});
  });
</script></body></html>"""
FIRST_PAGE = """<!doctype html><html><head><title>first</title></head><body>
<script>addEventListener('load', () => setTimeout(() => { location.href = 'keys.html'; }, 600));
</script></body></html>"""
# A frame from another site: the engine puts it in a process of its own.
FRAME_PAGE = """<!doctype html><html><body style="margin:0;background:#888">
<input id="inner" style="font-size:24px">
<script>
  addEventListener('keydown', (e) => {
    if (e.isTrusted) fetch('https://%(host)s/key?from=frame&key=' + encodeURIComponent(e.key));
  });
  addEventListener('load', () => fetch('https://%(host)s/frame-loaded'));
</script></body></html>"""

# Every shortcut the engine binds on Linux (and the keys of the shell's rows), as xdotool
# names. Each is pressed with focus in the first field; none may have any effect.
SHORTCUTS = [
    "F1", "F3", "shift+F3", "F5", "shift+F5", "ctrl+F5", "F6", "shift+F6", "F7", "F10",
    "F11", "F12", "shift+Escape", "alt+Left", "alt+Right", "alt+Home", "alt+f", "alt+e",
    "alt+d", "alt+1", "alt+F4", "alt+shift+t", "alt+shift+i", "alt+shift+a", "alt+shift+b",
    "ctrl+n", "ctrl+shift+n", "ctrl+t", "ctrl+shift+t", "ctrl+w", "ctrl+F4", "ctrl+shift+w",
    "ctrl+shift+q", "ctrl+Tab", "ctrl+shift+Tab", "ctrl+Next", "ctrl+Prior", "ctrl+1",
    "ctrl+9", "ctrl+r", "ctrl+shift+r", "ctrl+u", "ctrl+j", "ctrl+h", "ctrl+d",
    "ctrl+shift+d", "ctrl+shift+b", "ctrl+shift+o", "ctrl+s", "ctrl+p", "ctrl+shift+p",
    "ctrl+o", "ctrl+f", "ctrl+g", "ctrl+shift+g", "ctrl+l", "ctrl+k", "ctrl+e", "ctrl+plus",
    "ctrl+minus", "ctrl+equal", "ctrl+0", "ctrl+KP_Add", "ctrl+KP_Subtract", "ctrl+shift+i",
    "ctrl+shift+j", "ctrl+shift+c", "ctrl+shift+Delete", "ctrl+shift+m", "ctrl+shift+a",
    "ctrl+a", "ctrl+x", "ctrl+c", "ctrl+v", "shift+Insert", "Menu", "shift+F10", "Print",
    "XF86Back", "XF86Forward", "XF86Reload", "XF86HomePage", "XF86Search", "XF86Favorites",
    "XF86Stop",
]
# Typed after each shortcut: it reaches the page and does nothing there or in the engine.
MARKER = "F9"
# Long enough for the engine to open a window, load or close after a shortcut it acted on.
QUIET_AFTER_KEYS = 1.0
# The keys of the shell's rows: the page never gets their key-down.
SWALLOWED = {"F1", "F7", "F12", "Print", "Insert", "S"}
# The same keys by their X names.
SWALLOWED_NAMES = {"F1", "F7", "F12", "Print", "Insert"}


MODIFIER_KEYS = {"alt": "Alt", "shift": "Shift"}


def page_gets(shortcut):
    """The key-downs the page gets of an xdotool shortcut: none at all with Control (its own
    key-down included), else each modifier and then the key, unless a row of the shell swallows
    it (None: the one key whatever its name)."""
    *modifiers, key = shortcut.split("+")
    if "ctrl" in modifiers:
        return []
    return [MODIFIER_KEYS[m] for m in modifiers] + ([] if key in SWALLOWED_NAMES else [None])


def page_got(got, expected):
    return len(got) == len(expected) and all(e in (None, g) for g, e in zip(got, expected))


def top_level_windows(display):
    out = display.x("xwininfo", "-root", "-children")
    return {m.group(1) for m in re.finditer(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+", out, re.M)
            if int(m.group(2)) > 20 and int(m.group(3)) > 20}


def viewable(display, wid):
    return "IsViewable" in display.x("xwininfo", "-id", wid)


class KeysPageTest(E2ETestCase):
    """The keys page and the ways to type into it; no tests of its own."""
    bare_window_manager = True

    def open_shell(self, binary=None, env=None):
        """The shell (or |binary|) on the start page, which goes on to the keys page (one
        history step)."""
        other = "127.0.0.1:%d" % self.site.port
        self.site.page(site.START_PATH, FIRST_PAGE, headers=[("Cache-Control", "no-store")])
        self.site.page(site.START_PATH + "keys.html", KEYS_PAGE % {
            "frame": "https://%s/aurelith/keys-frame.html" % other})
        self.site.page("/aurelith/keys-frame.html", FRAME_PAGE % {"host": site.HOST_NAME})
        for path in ("/key", "/value", "/blur", "/view", "/frame-loaded", "/lock", "/alert",
                     "/focused"):
            self.site.page(path, "", status=204, content_type="text/plain")
        run = self.launch(binary=binary, env=env)
        self.wait_for_request("/loaded", run=run, what="the keys page")
        self.wait_for_request("/frame-loaded", run=run)
        self.wait_for_window(run)
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))
        self.wait_for_request("/focused", run=run, what="the keys page with the keyboard")
        return run

    def keys(self, source="page"):
        """The key-downs |source| reported, in the order it got them where it numbers them."""
        reports = [r for r in self.site.requests("/key") if r.arg("from") == source]
        reports.sort(key=lambda r: int(r.arg("n", "0")))
        return [r.arg("key") for r in reports]

    def value(self):
        values = self.site.requests("/value")
        return values[-1].arg("v") if values else ""

    def type(self, *names, delay=0.15):
        for name in names:
            self.display.x("xdotool", "key", "--clearmodifiers", name)
            time.sleep(delay)

    def press_shortcuts(self, run, names, stop_at_first=False):
        """Presses each shortcut, then the mouse history buttons and Ctrl+wheel; returns
        (name, key-downs the page got, effects seen) for each. Each action is followed by the
        marker key: keys reach the page in order, so once the marker is in, whatever the page
        was to get of the action is in too. An effect that comes later still is seen at a later
        marker or at the end, and shows against the action it followed or the next one."""
        d = self.display
        results = []
        loads = lambda: len(self.site.requests(site.START_PATH + "keys.html")) + len(
            self.site.requests(site.START_PATH))
        count = lambda path: len(self.site.requests(path))
        actions = [(name, ["key", "--clearmodifiers", name]) for name in names] + [
            ("button 8", ["click", "8"]), ("button 9", ["click", "9"]),
            ("ctrl+wheel", ["keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl"])]
        windows, start = top_level_windows(d), (loads(), count("/blur"), count("/view"))
        watch = MapWatch(d)
        self.addCleanup(watch.stop)
        watch_start = time.monotonic() * 1000

        def effects():
            seen = []
            if run.poll() is not None:
                seen.append("the window closed")
            elif [w for w in top_level_windows(d) - windows if viewable(d, w)] or \
                    flashes(watch.since(watch_start)):
                seen.append("a new window")
            if loads() != start[0]:
                seen.append("the page loaded again")
            if count("/blur") != start[1]:
                seen.append("focus left the page")
            if count("/view") != start[2]:
                seen.append("the view changed (zoom or full screen)")
            return seen

        markers = 0
        reported = []
        for name, argv in actions:
            d.x("xdotool", *argv)
            d.x("xdotool", "key", "--clearmodifiers", MARKER)
            markers += 1
            # Polled often and cheaply: the window checks come after.
            wait_until(lambda: self.keys().count(MARKER) >= markers or run.poll() is not None
                       or loads() != start[0], 10, 0.01)
            got = self.keys()
            ends = [i for i, k in enumerate(got) if k == MARKER]
            after = ends[-2] + 1 if len(ends) > 1 else 0
            reached = got[after:ends[-1]] if len(ends) == markers else got[after:] + ["(no marker)"]
            now = effects()
            results.append((name, reached, [e for e in now if e not in reported]))
            reported += now
            if now and (stop_at_first or run.poll() is not None):
                break
        # What comes of the last actions without a key to show it: no window, load or close
        # within the time the engine takes to act on a shortcut.
        time.sleep(QUIET_AFTER_KEYS)
        late = [e for e in effects() if e not in reported]
        if late:
            results.append(("(after the last)", [], late))
        table = "\n".join("| `%s` | %s | %s |" % (name, ", ".join(reached) or "-",
                                                    "; ".join(effects) or "nothing")
                           for name, reached, effects in results)
        sys.stderr.write("\nkey | page got | effect\n" + table + "\n")
        return results, table


class ShellKeysTest(KeysPageTest):
    """The shell: its rows never reach the page, and nothing of the engine's acts."""
    maxDiff = None

    def test_the_rows_never_reach_the_page_and_typing_still_works(self):
        run = self.open_shell()
        self.type("a", "F12", "b", "F1", "c", "F7", "ctrl+c", "shift+s", "Print", "Insert",
                  "shift+a", "KP_1", "BackSpace", "Tab", "d")
        wait_until(lambda: "d" in self.keys(), 5)
        got = self.keys()
        self.assertEqual([k for k in got if k in SWALLOWED or k == "Control"], [], got)
        # xdotool turns Num Lock on to type the keypad's 1.
        self.assertEqual([k for k in got if k != "NumLock"],
                         ["a", "b", "c", "Shift", "Shift", "A", "1", "Backspace", "Tab", "d"])
        self.assertEqual(self.value(), "abcA")  # the 1 typed, then Backspace
        tab = [r for r in self.site.requests("/key") if r.arg("key") == "d"]
        self.assertEqual(tab[-1].arg("target"), "second", "Tab did not move to the next field")
        self.assertIsNone(run.poll())

    def test_a_held_key_repeats_and_a_held_swallowed_key_never_arrives(self):
        run = self.open_shell()
        d = self.display
        d.x("xdotool", "keydown", "F12")
        time.sleep(1.2)  # held past the repeat delay: the length of the hold is the test
        d.x("xdotool", "keyup", "F12")
        # Keys reach the page in order: once x repeats there, whatever F12 did is in.
        d.x("xdotool", "keydown", "x")
        wait_until(lambda: self.keys().count("x") > 4, 10)
        d.x("xdotool", "keyup", "x")
        got = self.keys()
        self.assertNotIn("F12", got)
        repeats = [r.arg("repeat") for r in self.site.requests("/key") if r.arg("key") == "x"]
        self.assertGreater(len(repeats), 3, "no auto-repeat of a held key: %s" % repeats)
        self.assertEqual(repeats[0], "false")
        self.assertEqual(set(repeats[1:]), {"true"})
        self.assertIsNone(run.poll())

    def test_keys_in_an_out_of_process_frame_pass_the_same_filter(self):
        run = self.open_shell()
        d = self.display
        x, y, _, _ = d.geometry(run.window)
        # The frame sits after the two fields; its field is at its top left.
        d.x("xdotool", "mousemove", str(x + 40), str(y + 115))
        time.sleep(0.3)
        d.x("xdotool", "mousemove", str(x + 41), str(y + 116), "click", "1")
        time.sleep(0.3)
        self.type("a", "F12", "shift+s", "ctrl+n", "b")
        wait_until(lambda: "b" in self.keys("frame"), 5)
        self.assertEqual(self.keys("frame"), ["a", "Shift", "b"],
                         "page keys: %s" % self.keys("page"))
        self.assertEqual(len(self.display.client_list()), 1, self.display.describe_windows())

    def test_no_shortcut_of_the_engine_acts(self):
        run = self.open_shell()
        results, table = self.press_shortcuts(run, SHORTCUTS)
        self.assertEqual([(n, e) for n, _, e in results if e], [], table)
        wrong = [(n, got, page_gets(n)) for n, got, _ in results[:len(SHORTCUTS)]
                 if not page_got(got, page_gets(n))]
        self.assertEqual(wrong, [], "(shortcut, page got, page should get)\n" + table)
        self.assertEqual(self.value(), "", "an edit command changed the field")
        self.assertEqual(len(self.display.client_list()), 1, self.display.describe_windows())

    def test_every_focus_gain_prints_the_focus_line_and_nothing_else(self):
        run = self.open_shell()
        d = self.display
        first = wait_until(lambda: run.stdout().count("FOCUS GOTTEN\n"), 5)
        self.assertTrue(first, "no focus line at start")
        for cycle in range(1, 4):
            d.x("xdotool", "windowminimize", "--sync", str(run.window))
            time.sleep(0.3)
            d.x("xdotool", "windowactivate", "--sync", str(run.window))
            wait_until(lambda: run.stdout().count("FOCUS GOTTEN\n") >= first + cycle, 5)
        before = len(self.site.requests("/key"))
        self.type("a", "F12", "ctrl+c", "b")
        # The shell has decided every key once the last one reached the page.
        wait_until(lambda: "b" in self.keys()[before:], 5)
        lines = run.stdout().splitlines(keepends=True)
        self.assertEqual(set(lines), {"FOCUS GOTTEN\n"}, lines)
        self.assertGreaterEqual(len(lines), first + 3, lines)

    def test_keys_typed_while_an_alert_is_up_pass_the_same_filter(self):
        run = self.open_shell()
        d = self.display
        self.type("q", delay=1.0)
        # The engine draws the dialog inside its window; the page waits for it to close.
        self.assertEqual(self.site.requests("/alert"), [], "no dialog came up")
        shown = top_level_windows(d)
        for name in ("F12", "ctrl+n", "shift+Escape", "F1", "F7", "F11", "alt+Left"):
            self.type(name, delay=0.5)
        new = [w for w in top_level_windows(d) - shown if viewable(d, w)]
        self.assertEqual(new, [], "a key opened a window while the dialog was up")
        self.assertNotIn("_NET_WM_STATE_FULLSCREEN", d.window_state(run.window))
        self.type("Return")  # the dialog's own default: it closes
        self.wait_for_request("/alert", run=run)
        self.assertEqual(len(self.site.requests(site.START_PATH)), 1, "the history stepped")
        self.assertIsNone(run.poll())

    def test_a_page_cannot_take_the_keyboard_past_the_filter(self):
        run = self.open_shell()
        self.type("k")
        lock = self.wait_for_request("/lock", run=run).arg("r")
        self.assertNotIn("locked", lock)
        self.assertTrue(lock.startswith("undefined"), lock)
        before = len(self.site.requests("/key"))
        self.type("shift+s", "ctrl+n", "F12", "a")
        wait_until(lambda: "a" in self.keys()[before:], 5)
        self.assertEqual(self.keys()[before:], ["Shift", "a"])
        self.assertEqual(len(self.display.client_list()), 1, self.display.describe_windows())
        self.assertIsNone(run.poll())


# A field that reports its value when Enter is pressed, empties on Escape, and reports every
# other trusted key-down.
TYPING_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>typing</title></head>
<body><input id="field" autofocus style="font-size:30px;width:95%%">
<script>
  const send = (path, args) => fetch(path + '?' + new URLSearchParams(args), {cache: 'no-store'});
  addEventListener('keydown', (e) => {
    if (!e.isTrusted) return;
    if (e.key === 'Enter') send('/typed', {v: field.value});
    else if (e.key === 'Escape') { e.preventDefault(); field.value = ''; send('/cleared', {}); }
    else send('/key', {key: e.key});
  });
  addEventListener('load', () => send('/loaded', {}));
</script></body></html>"""
PRINTABLE_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
FUNCTION_KEYS = ["F%d" % n for n in range(1, 13)]


class TypingTest(E2ETestCase):
    """Each X key typed into a field of the real shell: every printable character types,
    Shift+S aside; of the function keys, F1, F7 and F12 never reach the page."""
    bare_window_manager = True

    def open_field(self):
        self.site.page(site.START_PATH, TYPING_PAGE)
        for path in ("/key", "/typed", "/loaded", "/cleared"):
            self.site.page(path, "", status=204, content_type="text/plain")
        run = self.launch()
        self.wait_for_request("/loaded", run=run, what="the typing page")
        self.wait_for_window(run)
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))
        # Keys count once one reaches the field; then the field is emptied and the log cleared.
        for _ in range(20):
            self.display.x("xdotool", "key", "x")
            if self.site.wait_for("/key", lambda r: r.arg("key") == "x", 0.5):
                break
        self.display.x("xdotool", "key", "Escape")
        self.wait_for_request("/cleared", run=run)
        self.site.clear()
        return run

    def typed(self, run):
        return self.wait_for_request("/typed", run=run, timeout=30).arg("v")

    def test_every_printable_character_types_but_shift_s(self):
        run = self.open_field()
        self.display.x("xdotool", "type", "--delay", "20", PRINTABLE_ASCII)
        self.display.x("xdotool", "key", "Return")
        value = self.typed(run)
        expected = PRINTABLE_ASCII.replace("S", "")
        missing = [c for c in expected if c not in value]
        self.assertEqual(value, expected, "missing: %r" % missing)
        self.assertIsNone(run.poll())

    def test_the_function_keys_reach_the_page_but_f1_f7_f12(self):
        run = self.open_field()
        self.display.x("xdotool", "key", "--clearmodifiers", "--delay", "150", *FUNCTION_KEYS)
        self.display.x("xdotool", "type", "v")
        self.display.x("xdotool", "key", "Return")
        self.assertEqual(self.typed(run), "v")
        expected = [k for k in FUNCTION_KEYS if k not in ("F1", "F7", "F12")] + ["v"]
        # Each key-down is its own fetch: they may reach the server in any order (a late one of
        # the keys that primed the field too).
        got = lambda: sorted(k for k in (r.arg("key") for r in self.site.requests("/key"))
                             if k != "x")
        wait_until(lambda: len(got()) >= len(expected), 5)
        self.assertEqual(got(), sorted(expected))
        self.assertEqual(len(self.display.client_list()), 1, self.display.describe_windows())
        self.assertIsNone(run.poll())


if __name__ == "__main__":
    import unittest
    unittest.main()
