"""The page never gets a context menu: not by the mouse, not by the Menu key, not with a page
script that tries to get ahead of the shell."""

import re

from harness import E2ETestCase, site, wait_until

# A page that registers its own capture listeners as early as it can, tries to take back the
# cancel and stops the event.
HOSTILE_PAGE = """<!doctype html><html><head><title>%s</title>
<script>
  // From a fresh frame's realm, out of reach of anything the shell put in this one: first
  // try to take back a cancel, then stop the event.
  const realm = document.createElement('iframe');
  document.documentElement.append(realm);
  const foreign = realm.contentWindow.Event.prototype;
  addEventListener('contextmenu', (e) => {
    Object.getOwnPropertyDescriptor(foreign, 'returnValue').set.call(e, true);
    foreign.stopImmediatePropagation.call(e);
  }, true);
  for (const target of [window, document]) {
    target.addEventListener('contextmenu', (e) => { e.stopImmediatePropagation(); }, true);
  }
  window.oncontextmenu = () => true;
</script></head>
<body style="margin:0;background:#1e8c3c;height:100vh">
<a id="link" href="/aurelith/elsewhere" style="font-size:40px">a link</a>
<textarea style="position:absolute;left:600px;top:400px;width:200px;height:100px"></textarea>
<script>addEventListener('load', () => fetch('/loaded'));</script>
</body></html>""" % site.PAGE_TITLE


def top_level_windows(display):
    """(id, x, y, w, h) of every child of the root, mapped or not, from xwininfo."""
    out = display.x("xwininfo", "-root", "-children")
    found = []
    for m in re.finditer(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", out, re.M):
        wid, w, h, x, y = m.group(1), *map(int, m.groups()[1:])
        found.append((wid, x, y, w, h))
    return found


def viewable(display, wid):
    return "IsViewable" in display.x("xwininfo", "-id", wid)


def new_menus(display, before):
    """Windows that appeared since |before|, are shown and are big enough to be a menu."""
    known = {w[0] for w in before}
    return [w for w in top_level_windows(display)
            if w[0] not in known and w[3] > 20 and w[4] > 20 and viewable(display, w[0])]


class ContextMenuTest(E2ETestCase):

    def menu_near(self, before, x, y):
        """A new shown window that opened at (x, y), as the engine's menu does."""
        for wid, wx, wy, w, h in new_menus(self.display, before):
            if abs(wx - x) < 40 and abs(wy - y) < 40:
                return (wid, wx, wy, w, h)
        return None

    def assertNoMenuAfter(self, action, x, y, what):
        before = top_level_windows(self.display)
        action()
        menu = wait_until(lambda: self.menu_near(before, x, y), 1.5, 0.1)
        self.assertFalse(menu, "%s opened a menu window %s" % (what, menu))

    def test_no_menu_by_mouse_or_key_even_against_a_hostile_page(self):
        self.site.page(site.START_PATH, HOSTILE_PAGE)
        run = self.start_and_load()
        d = self.display
        d.x("xdotool", "windowactivate", "--sync", str(run.window))
        x, y, w, h = d.geometry(run.window)
        points = [("the page", x + 400, y + 300), ("a link", x + 40, y + 20),
                  ("a text area", x + 650, y + 450)]
        for name, px, py in points:
            with self.subTest(where=name):
                self.assertNoMenuAfter(
                    lambda: d.x("xdotool", "mousemove", str(px), str(py), "click", "3"),
                    px, py, "a right-click on " + name)
        # The Menu key opens the menu where the focus is; any new menu-sized window counts.
        before = top_level_windows(d)
        d.x("xdotool", "key", "Menu")
        menu = wait_until(lambda: new_menus(d, before), 1.5, 0.1)
        self.assertFalse(menu, "the Menu key opened %s" % menu)
        self.assertIsNone(run.poll(), "the shell ended:\n" + run.stderr()[-2000:])
