"""The kiosk session on Wayland: Debian's cage (a one-window compositor) with XWayland runs
quintar-session, whose shell draws through XWayland. Tried as on X: the window fills the
output, the window manager's keys do nothing, a killed engine brings the shell back.

cage refuses to run as root, so as root the compositor and the X tools run as nobody."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

SUPPORT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
sys.path.insert(0, SUPPORT_DIR)

import local_site as site  # noqa: E402
from processes import alive, descendants, die_with_parent, environ, kill_tree, wait_until  # noqa: E402

QUINTAR_BIN = os.environ.get("QUINTAR_BIN", "/work/main/build/quintar")
SESSION_BIN = os.environ.get("QUINTAR_SESSION_BIN",
                             os.path.join(os.path.dirname(QUINTAR_BIN), "quintar-session"))
NOBODY = 65534
KEY_PAGE = """<!doctype html><html><head><title>%s</title></head><body><input autofocus><script>
  addEventListener('keydown', (e) => fetch('/report?from=key&key=' + encodeURIComponent(e.key)));
  addEventListener('load', () => fetch('/loaded'));
</script></body></html>""" % site.PAGE_TITLE


def as_user():
    """The prefix that runs a command as the compositor's user."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]


class CageSessionTest(unittest.TestCase):

    def setUp(self):
        for tool in ("cage", "Xwayland", "xdotool", "xwininfo"):
            if shutil.which(tool) is None:
                self.fail("%s not found; ./scripts/install-deps.sh installs it" % tool)
        self.site = site.TestSite().start()
        self.addCleanup(self.site.stop)
        self.site.page(site.START_PATH, KEY_PAGE)
        self.work = tempfile.mkdtemp(prefix="quintar-cage-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        os.chmod(self.work, 0o755)  # for the compositor's user to reach its directories
        runtime = os.path.join(self.work, "runtime")
        home = os.path.join(self.work, "home")
        for d in (runtime, home):
            os.mkdir(d, 0o700)
            if os.geteuid() == 0:
                os.chown(d, NOBODY, NOBODY)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "TMPDIR": home,
               "XDG_RUNTIME_DIR": runtime, "LANG": os.environ.get("LANG", "C.UTF-8"),
               # No screen or input devices here: an output in memory, drawn in software.
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        self.stderr_path = os.path.join(self.work, "stderr.txt")
        with open(self.stderr_path, "wb") as err:
            self.cage = subprocess.Popen(
                as_user() + ["cage", "--", SESSION_BIN] + self.site.engine_switches(),
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                start_new_session=True, preexec_fn=die_with_parent)
        self.addCleanup(self.stop)

    def stop(self):
        # SIGTERM first, so that XWayland removes its socket; SIGKILL to what is left.
        tree = [self.cage.pid] + sorted(descendants(self.cage.pid))
        for p in tree:
            try:
                os.kill(p, signal.SIGTERM)
            except ProcessLookupError:
                pass
        wait_until(lambda: self.cage.poll() is not None and not any(alive(p) for p in tree), 5,
                   0.05)
        kill_tree(self.cage.pid)
        for p in tree:
            try:
                os.kill(p, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.cage.wait(10)

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def x(self, display, *argv):
        return subprocess.run(as_user() + list(argv), env=dict(os.environ, DISPLAY=display),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20,
                              text=True).stdout

    def shell_window(self):
        """(DISPLAY, engine pid, window geometry) of the shell's page window, once shown."""
        for pid in descendants(self.cage.pid):
            display = environ(pid).get("DISPLAY")
            if not display or os.path.basename(os.readlink("/proc/%d/exe" % pid)) != "chromium":
                continue
            found = re.search(r'"%s": \(.*?\)\s+(\S+)' % re.escape(site.PAGE_TITLE),
                              self.x(display, "xwininfo", "-root", "-children"))
            if found:
                return display, pid, found.group(1)
        return None

    def key_reached_page(self, key):
        return self.site.wait_for("/report", lambda r: r.arg("from") == "key" and
                                  r.arg("key") == key, 10)

    def test_the_shell_alone_under_cage_and_back_after_its_engine_is_killed(self):
        self.assertIsNotNone(self.site.wait_for("/loaded", timeout=30),
                             "no page under cage:\n" + self.stderr()[-3000:])
        shown = wait_until(self.shell_window, 20)
        self.assertTrue(shown, "no window of the shell:\n" + self.stderr()[-3000:])
        display, engine, geometry = shown
        self.assertTrue(geometry.endswith("+0+0"), geometry)
        self.x(display, "xdotool", "mousemove", "400", "300")
        for keys in ("alt+F4", "alt+Tab", "alt+space", "super+e"):
            self.x(display, "xdotool", "key", keys)
        self.x(display, "xdotool", "key", "x")
        self.assertIsNotNone(self.key_reached_page("x"), "the page stopped taking keys")
        self.assertIsNone(self.cage.poll(), "cage ended:\n" + self.stderr()[-3000:])
        self.assertNotIn("quintar-session:", self.stderr())

        since = len(self.site.requests())
        os.kill(engine, signal.SIGKILL)
        self.assertIsNotNone(self.site.wait_for("/loaded", since=since, timeout=20),
                             "the shell did not come back:\n" + self.stderr()[-3000:])
        self.assertEqual(len(re.findall(r"^quintar-session: quintar ended with status 1 ",
                                        self.stderr(), re.M)), 1, self.stderr()[-3000:])
        self.assertIsNone(self.cage.poll())


if __name__ == "__main__":
    unittest.main()
