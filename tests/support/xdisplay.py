"""A private X display for the end-to-end tests and the benchmarks: Xvfb with openbox on it,
the X tools that look at its windows, and screenshots.

python3 stdlib only; needs Xvfb, openbox, x11-utils, wmctrl, xdotool and imagemagick.
"""

import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

from processes import die_with_parent, terminate_with_parent, wait_until

SCREEN_W, SCREEN_H = 1280, 800
# The displays taken here: from :100 up, never the first ones, which are left to the X servers
# that cannot be told which to take (XWayland under cage tries :0 to :32 only, and fails when
# all of them are taken by other servers on the machine).
FIRST_DISPLAY, LAST_DISPLAY = 100, 999
START_TRIES = 20


def _pid_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def _accepts(address):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        try:
            s.connect(address)
            return True
        except OSError:
            return False


def display_taken(n, root="/tmp"):
    """Whether a live server holds display :|n|. Only a live process's lock file or a socket
    that answers says so: a killed server leaves its socket file (and Xvfb under -displayfd
    writes no lock file), and the next server on that number replaces a dead socket."""
    try:
        with open(os.path.join(root, ".X%d-lock" % n)) as f:
            text = f.read().strip()
        if not text.isdigit() or _pid_alive(int(text)):
            return True
    except FileNotFoundError:
        pass
    except OSError:
        return True
    path = os.path.join(root, ".X11-unix", "X%d" % n)
    # The abstract name of Linux's X servers has no file to leave behind.
    return _accepts("\0" + path) or (os.path.exists(path) and _accepts(path))


def free_display_numbers(root="/tmp"):
    """Display numbers no server holds now, from a place of this process's own in the range
    (so that servers started at once seldom try the same)."""
    size = LAST_DISPLAY - FIRST_DISPLAY + 1
    offset = os.getpid() % size
    for i in range(size):
        n = FIRST_DISPLAY + (offset + i) % size
        if not display_taken(n, root):
            yield n


class Image:
    """An RGB screenshot in memory."""

    def __init__(self, path):
        self.path = path
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              stdout=subprocess.PIPE, timeout=30).stdout
        # P6 header: magic, width, height, maxval, each separated by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        assert fields[0] == b"P6" and fields[3] == b"255", fields
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def mismatches(self, points, colour, tolerance=8):
        """Points whose colour differs from `colour` by more than `tolerance` per channel."""
        bad = []
        for x, y in points:
            px = self.pixel(x, y)
            if any(abs(a - b) > tolerance for a, b in zip(px, colour)):
                bad.append(((x, y), px))
        return bad


# openbox without key bindings and without modifier clicks, so that every key and click
# reaches the client (its defaults take Alt+Tab, Alt+F4, W-... and Alt+drag for themselves).
BARE_OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""


class Display:
    """A private Xvfb with openbox on it; bare=True runs openbox with BARE_OPENBOX_RC,
    window_manager=False runs none (a kiosk session's display)."""

    def __init__(self, bare=False, window_manager=True):
        self.bare = bare
        self.window_manager = window_manager
        self.xvfb = None
        self.wm = None
        self.name = None
        self._tmp = tempfile.mkdtemp(prefix="quintar-e2e-display-")

    @property
    def env(self):
        return {"DISPLAY": self.name}

    def start(self):
        for tool in ("Xvfb", "openbox", "xprop", "xwininfo", "wmctrl", "xdotool", "import",
                     "convert"):
            if shutil.which(tool) is None:
                raise RuntimeError("the private X display needs %s on PATH" % tool)
        number = b""
        for _, display in zip(range(START_TRIES), free_display_numbers()):
            number = self._start_xvfb(display)
            if number:
                break
            # Taken by a server that started meanwhile: the next free one.
            self.xvfb.wait(5)
        if not number.strip().isdigit():
            raise RuntimeError("Xvfb did not report a display: %r, log: %s"
                               % (number, self._read("xvfb.log")))
        self.name = ":" + number.decode().strip()
        if not self.window_manager:
            return self
        wm_home = os.path.join(self._tmp, "wm-home")
        os.mkdir(wm_home)
        env = dict(os.environ, DISPLAY=self.name, HOME=wm_home,
                   XDG_CONFIG_HOME=os.path.join(wm_home, ".config"),
                   XDG_CACHE_HOME=os.path.join(wm_home, ".cache"))
        argv = ["openbox", "--sm-disable"]
        if self.bare:
            rc = os.path.join(self._tmp, "rc.xml")
            with open(rc, "w") as f:
                f.write(BARE_OPENBOX_RC)
            argv += ["--config-file", rc]
        with open(os.path.join(self._tmp, "openbox.log"), "w") as log:
            self.wm = subprocess.Popen(argv, env=env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=log, preexec_fn=die_with_parent)
        if not wait_until(lambda: self.root_prop("_NET_SUPPORTING_WM_CHECK"), 15):
            raise RuntimeError("openbox did not come up on %s: %s"
                               % (self.name, self._read("openbox.log")))
        return self

    def _start_xvfb(self, display):
        """Starts Xvfb on :|display|; the number it reports once it is up, b"" if it ended."""
        r, w = os.pipe()
        try:
            with open(os.path.join(self._tmp, "xvfb.log"), "w") as log:
                self.xvfb = subprocess.Popen(
                    ["Xvfb", ":%d" % display, "-displayfd", str(w), "-screen", "0",
                     "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp", "-noreset"],
                    pass_fds=[w], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=log, preexec_fn=terminate_with_parent)
        finally:
            os.close(w)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        return number.strip()

    def _read(self, name):
        try:
            with open(os.path.join(self._tmp, name)) as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def stop(self):
        # SIGTERM first: a killed Xvfb leaves its socket file in /tmp/.X11-unix for good.
        for p in (self.wm, self.xvfb):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(10)
        self.wm = self.xvfb = None
        shutil.rmtree(self._tmp, ignore_errors=True)

    # -- X tools --

    def x(self, *argv, check=False, timeout=10):
        env = dict(os.environ, DISPLAY=self.name)
        r = subprocess.run(list(argv), env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        if check and r.returncode != 0:
            raise RuntimeError("%s failed: %s" % (argv, r.stderr.decode(errors="replace")))
        return r.stdout.decode("utf-8", "replace")

    def root_prop(self, name):
        out = self.x("xprop", "-root", name)
        return None if "not found" in out or "no such atom" in out else out

    def client_list(self):
        """Top-level windows the window manager manages, as ints."""
        out = self.root_prop("_NET_CLIENT_LIST") or ""
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out.split("=", 1)[-1])]

    def viewable_top_levels(self):
        """Top-level windows that are mapped and larger than a pixel, with or without a window
        manager: {window: geometry text}."""
        out = self.x("xwininfo", "-root", "-children")
        shown = {}
        for wid in re.findall(r"^\s+(0x[0-9a-fA-F]+)", out, re.M):
            info = self.x("xwininfo", "-id", wid)
            size = re.search(r"-geometry (\S+)", info)
            if "IsViewable" in info and size and not size.group(1).startswith("1x1"):
                shown[int(wid, 16)] = size.group(1)
        return shown

    def prop(self, wid, name):
        """Raw value text of one property, or None."""
        out = self.x("xprop", "-id", hex(wid), name)
        m = re.match(r"^%s\([^)]*\)\s*=\s?(.*)$" % re.escape(name), out.strip(), re.S)
        return m.group(1) if m else None

    def window_pid(self, wid):
        v = self.prop(wid, "_NET_WM_PID")
        return int(v) if v and v.strip().isdigit() else None

    def window_title(self, wid):
        for name in ("_NET_WM_NAME", "WM_NAME"):
            v = self.prop(wid, name)
            m = re.match(r'^"(.*)"$', (v or "").strip(), re.S)
            if m:
                return m.group(1).replace('\\"', '"')
        return None

    def window_state(self, wid):
        v = self.prop(wid, "_NET_WM_STATE") or ""
        return set(a.strip() for a in v.split(",") if a.strip())

    def frame_extents(self, wid):
        """(left, right, top, bottom) of the WM frame, zeros when undecorated."""
        v = self.prop(wid, "_NET_FRAME_EXTENTS")
        nums = [int(n) for n in re.findall(r"\d+", v or "")]
        return tuple(nums) if len(nums) == 4 else (0, 0, 0, 0)

    def geometry(self, wid):
        """(x, y, width, height) of the client area in root coordinates."""
        out = self.x("xwininfo", "-id", hex(wid))
        def num(label):
            m = re.search(r"%s:\s+(-?\d+)" % label, out)
            return int(m.group(1)) if m else None
        return (num("Absolute upper-left X"), num("Absolute upper-left Y"),
                num("Width"), num("Height"))

    def describe_windows(self):
        lines = []
        for wid in self.client_list():
            lines.append("%s pid=%s title=%r state=%s geometry=%s frame=%s" % (
                hex(wid), self.window_pid(wid), self.window_title(wid),
                sorted(self.window_state(wid)), self.geometry(wid), self.frame_extents(wid)))
        return "\n".join(lines) or "(no managed windows)"

    def screenshot(self, path):
        self.x("import", "-window", "root", path, check=True, timeout=30)
        return Image(path)
