"""Fixtures for the end-to-end tests: runs of the real binary with their own HOME and TMPDIR,
what they leave behind (processes, files), and the test case that gives each class a private
X display and the local site. The display, the site and the process helpers come from
tests/support, which the benchmarks use too.

python3 stdlib only. Every process started here is ended by PID in teardown.
"""

import hashlib
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import uuid

SUPPORT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
if SUPPORT_DIR not in sys.path:
    sys.path.insert(0, SUPPORT_DIR)

# The pieces the benchmarks share live in tests/support; the tests take them from here.
import local_site as site  # noqa: E402
from processes import (CHROMIUM, all_pids, alive, children, cmdline,  # noqa: E402,F401
                       describe_process, descendants, die_with_parent, environ, pss_kb,
                       proc_stat, processes_mentioning, renderers, tree_pss_kb, wait_until)
from xdisplay import SCREEN_H, SCREEN_W, Display, Image  # noqa: E402,F401

QUINTAR_BIN = os.environ.get("QUINTAR_BIN", "/work/main/build/quintar")
TITLE_WATCH_BIN = os.environ.get("TITLE_WATCH_BIN", "")

# Generous against a loaded machine (ctest -j), still well inside a test's 30 s.
WINDOW_TIMEOUT = float(os.environ.get("QUINTAR_E2E_WINDOW_TIMEOUT", "20"))
EXIT_TIMEOUT = 10.0


def artifacts_root():
    d = os.environ.get("QUINTAR_E2E_ARTIFACTS")
    if not d:
        d = os.path.join(os.path.dirname(os.path.abspath(QUINTAR_BIN)), "e2e-artifacts")
    return d


# Chromium's own log lines ("[pid:tid:MMDD/HHMMSS.micros:LEVEL:file(line)] ...") and GLib
# warnings, which a shell passing the engine's stderr through would show. They must not count
# as the shell's own message.
_ENGINE_LOG_LINE = re.compile(r"^\s*(\[\d+:\d+:\d{4}/\d{6}\.\d+:|\((chromium|chrome)[^)]*:\d+\))")


# -- the engine's private directory --------------------------------------------------------

# The runtime's own naming: "quintar-" and six letters or digits, with the profile inside.
PRIVATE_NAME = re.compile(r"^quintar-[A-Za-z0-9]{6}$")
# The engine writes its whole command line into its first argument: matched on the joined text.
_PROFILE_SWITCH = re.compile(
    r"--user-data-dir=([^\s\0]*?/quintar-[A-Za-z0-9]{6})/profile(?:\s|\0|$)")
# The runtime leaves TMPDIR for /tmp when the engine's socket path under it would be too long.
_SOCKET_SUFFIX, _MAX_SOCKET_PATH = 46, 107


def private_root(tmpdir):
    """Where the runtime makes its private directory for a run with TMPDIR=|tmpdir|."""
    root = (tmpdir or "/tmp").rstrip("/") or "/"
    if len(root) + len("quintar-XXXXXX") + 1 + _SOCKET_SUFFIX > _MAX_SOCKET_PATH:
        root = "/tmp"
    return root


def private_dir_of(pid):
    """The private directory named in |pid|'s --user-data-dir, or None."""
    found = _PROFILE_SWITCH.search("\0".join(cmdline(pid)))
    return found.group(1) if found else None


def private_dirs_under(root):
    """The runtime's private directories anywhere under |root|."""
    found = []
    for dirpath, dirnames, _ in os.walk(root):
        found += [os.path.join(dirpath, d) for d in dirnames if PRIVATE_NAME.match(d)]
    return found


def shell_messages(stderr_text):
    """Lines of stderr that are not the engine's own logging."""
    return [l for l in stderr_text.splitlines() if l.strip() and not _ENGINE_LOG_LINE.match(l)]


# -- files -------------------------------------------------------------------------------

def snapshot_tree(root):
    """{relative path: (kind, size, mtime_ns, sha1 of small files)} of everything under root."""
    snap = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root)
            try:
                st = os.lstat(full)
            except OSError:
                continue
            if os.path.isdir(full) and not os.path.islink(full):
                snap[rel] = ("dir", 0, 0, None)
                continue
            digest = None
            if os.path.isfile(full) and not os.path.islink(full) and st.st_size < (1 << 20):
                try:
                    with open(full, "rb") as f:
                        digest = hashlib.sha1(f.read()).hexdigest()
                except OSError:
                    pass
            snap[rel] = ("file", st.st_size, st.st_mtime_ns, digest)
    return snap


def diff_trees(before, after):
    """Lines describing what appeared, vanished or changed."""
    lines = []
    for p in sorted(set(after) - set(before)):
        lines.append("new: %s" % p)
    for p in sorted(set(before) - set(after)):
        lines.append("gone: %s" % p)
    for p in sorted(set(before) & set(after)):
        if before[p] != after[p] and before[p][0] == "file":
            lines.append("changed: %s" % p)
    return lines


class TitleWatch:
    """Every title any window on |display| is given from now on, in order, as (ms, window,
    title): the documents a window showed, however briefly."""

    def __init__(self, display):
        if not TITLE_WATCH_BIN:
            raise AssertionError("TITLE_WATCH_BIN is not set")
        self.events = []
        self.changed = threading.Condition()
        env = dict(os.environ, DISPLAY=display.name)
        self.proc = subprocess.Popen([TITLE_WATCH_BIN], env=env, stdout=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, text=True, errors="replace")
        assert self.proc.stdout.readline().strip() == "ready"
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            ms, _, window, title = (line.rstrip("\n").split(" ", 3) + [""])[:4]
            with self.changed:
                self.events.append((float(ms), window, title))
                self.changed.notify_all()

    def titles(self, window=None):
        """The titles in order, repeats of the same title on the same window dropped."""
        with self.changed:
            events = list(self.events)
        seen = []
        last = {}
        for _, w, title in events:
            if (window is None or int(w, 16) == window) and last.get(w) != title:
                seen.append(title)
            last[w] = title
        return seen

    def wait_for(self, predicate, timeout):
        """The first title for which |predicate| holds, waiting up to |timeout| s."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                found = [t for _, _, t in self.events if predicate(t)]
                left = deadline - time.monotonic()
                if found or left <= 0:
                    return found[0] if found else None
                self.changed.wait(left)

    def stop(self):
        self.proc.kill()
        self.proc.wait(5)


# -- runs of the binary --------------------------------------------------------------------

class Run:
    """One start of the binary with a fresh HOME and TMPDIR and a record of its process tree."""

    def __init__(self, argv, env, workdir, label):
        self.argv = argv
        self.label = label
        self.workdir = workdir
        self.home = os.path.join(workdir, "home")
        self.tmpdir = os.path.join(workdir, "tmp")
        os.mkdir(self.home)
        os.mkdir(self.tmpdir)
        # A decoy profile: a shell that ever uses the user's own Chromium profile changes it.
        decoy = os.path.join(self.home, ".config", "chromium")
        os.makedirs(decoy)
        with open(os.path.join(decoy, "Local State"), "w") as f:
            f.write("{}\n")
        with open(os.path.join(self.home, "notes.txt"), "w") as f:
            f.write("the user's own file\n")
        self.token = uuid.uuid4().hex
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "HOME": self.home, "TMPDIR": self.tmpdir,
                    "LANG": os.environ.get("LANG", "C.UTF-8"),
                    "QUINTAR_E2E_TOKEN": self.token}
        if os.environ.get("CEF_ENGINE_LOG"):
            full_env["CEF_ENGINE_LOG"] = os.environ["CEF_ENGINE_LOG"]  # the engine's own log
        for k, v in env.items():
            if v is None:
                full_env.pop(k, None)
            else:
                full_env[k] = v
        self.env = full_env
        self.before = {"HOME": snapshot_tree(self.home), "TMPDIR": snapshot_tree(self.tmpdir)}
        self.out_path = os.path.join(workdir, "stdout.txt")
        self.err_path = os.path.join(workdir, "stderr.txt")
        self.started = time.monotonic()
        self.tmp_entries_before = set(os.listdir("/tmp"))
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen(
                argv, env=full_env, cwd=workdir, stdin=subprocess.DEVNULL, stdout=out,
                stderr=err, start_new_session=True, preexec_fn=die_with_parent)
        self.pid = self.proc.pid
        st = proc_stat(self.pid)
        self.seen = {self.pid: st[2] if st else None}
        self.engine_pid = None
        self.window = None
        self.private_dir = None
        self._stop = threading.Event()
        self._lock = threading.Lock()
        self._tracker = threading.Thread(target=self._track, daemon=True)
        self._tracker.start()

    def _track(self):
        # Sampled all along, so processes that outlive a dead parent are still known by PID.
        while not self._stop.is_set():
            self.refresh()
            self._stop.wait(0.1)

    def refresh(self):
        found = {}
        for p in descendants(self.pid):
            st = proc_stat(p)
            if st:
                found[p] = st[2]
        with self._lock:
            new = [p for p in found if p not in self.seen]
            for p, start in found.items():
                self.seen.setdefault(p, start)
        # Any engine process names the directory, so a run that never shows a window has it too.
        if self.private_dir is None:
            for p in new:
                d = private_dir_of(p)
                if d:
                    self.private_dir = d
                    break

    def children(self):
        return children(self.pid)

    def tree(self):
        return descendants(self.pid)

    def poll(self):
        return self.proc.poll()

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def leftovers(self):
        """Processes of this run still alive, as descriptions."""
        self.refresh()
        with self._lock:
            seen = dict(self.seen)
        left = [describe_process(p) for p, start in seen.items() if alive(p, start)]
        # Nothing tracked must hide a process that escaped the tree, e.g. by double forking.
        tracked = set(seen)
        for p in all_pids():
            if p in tracked or not alive(p):
                continue
            if environ(p).get("QUINTAR_E2E_TOKEN") == self.token or (
                    self.private_dir and self.private_dir in "\0".join(cmdline(p))):
                left.append(describe_process(p) + "  (outside the tracked tree)")
        return left

    def wait_no_leftovers(self, timeout=3.0):
        left = []
        def check():
            nonlocal left
            left = self.leftovers()
            return not left
        wait_until(check, timeout, 0.1)
        return left

    def new_files(self):
        lines = []
        for name, root in (("HOME", self.home), ("TMPDIR", self.tmpdir)):
            lines += ["%s %s" % (name, l) for l in diff_trees(self.before[name],
                                                             snapshot_tree(root))]
        return lines

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stdout(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def kill_all(self):
        """SIGKILL everything this run started that still lives, by PID."""
        self._stop.set()
        self.refresh()
        with self._lock:
            seen = dict(self.seen)
        for p, start in seen.items():
            if alive(p, start):
                try:
                    os.kill(p, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        for p in all_pids():
            if p != os.getpid() and alive(p) and \
                    environ(p).get("QUINTAR_E2E_TOKEN") == self.token:
                try:
                    os.kill(p, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            pass
        # The next test must not meet this run's processes still dying.
        wait_until(lambda: not any(alive(p, s) for p, s in seen.items()), 5, 0.05)
        self._remove_private_dir()

    def _remove_private_dir(self):
        # A run that failed (or was SIGKILLed) may leave the engine's private dir; when it is
        # outside the run's own tree (TMPDIR unset: under /tmp) remove it here, but only a
        # directory this run can have made.
        d = self.private_dir
        if not d or not os.path.isdir(d) or os.path.islink(d):
            return
        real = os.path.realpath(d)
        if real.startswith(os.path.realpath(self.workdir) + os.sep):
            shutil.rmtree(real, ignore_errors=True)
            return
        tmp = os.path.realpath("/tmp") + os.sep
        if real.startswith(tmp):
            top = real[len(tmp):].split(os.sep)[0]
            if top and top not in self.tmp_entries_before:
                shutil.rmtree(tmp + top, ignore_errors=True)


class E2ETestCase(unittest.TestCase):
    """Per class: one display and one site. Per test: runs that are all ended in teardown."""

    display = None
    site = None
    # True: openbox binds no keys and no modifier clicks (see BARE_OPENBOX_RC).
    bare_window_manager = False
    # False: no window manager at all on the display.
    window_manager = True

    @classmethod
    def setUpClass(cls):
        cls.display = Display(bare=cls.bare_window_manager, window_manager=cls.window_manager)
        try:
            cls.display.start()
            cls.site = site.TestSite().start()
        except BaseException:
            cls.display.stop()
            if cls.site:
                cls.site.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.site:
            cls.site.stop()
        if cls.display:
            cls.display.stop()

    def setUp(self):
        self.runs = []
        self.last_screenshot = None
        self._work = tempfile.mkdtemp(prefix="quintar-e2e-")
        self.site.clear()
        self.addCleanup(self._finish)
        # A window left by the previous test would be mistaken for this test's.
        left = wait_until(lambda: not self.top_levels(), 5)
        if left is None:
            raise AssertionError("windows from an earlier test are still up:\n"
                                 + self.display.describe_windows())

    def top_levels(self):
        """The display's top-level windows: the managed ones, or with no window manager the
        ones shown."""
        if self.window_manager:
            return self.display.client_list()
        return list(self.display.viewable_top_levels())

    # -- launching --

    def stand_in_engine(self, name, prelude="", switches=""):
        """A stand-in engine binary (for CEF_ENGINE_PATH) that runs |prelude| and then the real
        engine with |switches| added: what the runtime keeps from the engine, put back by a test."""
        path = os.path.join(self._work, name)
        log = shlex.quote(os.path.join(self._work, name + "-engine.log"))
        with open(path, "w") as f:
            f.write('#!/bin/sh\n%sexec %s %s "$@" 2>>%s\n' % (prelude, CHROMIUM, switches, log))
        os.chmod(path, 0o755)
        return path

    def logged_engine(self, label):
        """The engine as the runtime starts it, with its own log (its stderr, which the runtime
        sends nowhere) kept for the test's artifacts."""
        path = os.path.join(self._work, label + "-engine")
        log = shlex.quote(os.path.join(self._work, label + "-engine.log"))
        with open(path, "w") as f:
            # The shell's PWD is no variable the runtime hands the engine.
            f.write('#!/bin/sh\nunset PWD\nexec %s "$@" 2>>%s\n' % (CHROMIUM, log))
        os.chmod(path, 0o755)
        return path

    def launch(self, args=None, env=None, binary=None, display=True, site_switches=True):
        """Start the binary. env values of None remove a variable; display=False leaves
        DISPLAY unset unless env sets it."""
        argv = [binary or QUINTAR_BIN]
        if site_switches:
            argv += self.site.engine_switches()
        argv += list(args or [])
        e = {}
        if display:
            e["DISPLAY"] = self.display.name
        e.update(env or {})
        label = "run%d" % len(self.runs)
        if "CEF_ENGINE_PATH" not in e and not os.environ.get("CEF_ENGINE_LOG"):
            e["CEF_ENGINE_PATH"] = self.logged_engine(label)
        workdir = tempfile.mkdtemp(prefix=label + "-", dir=self._work)
        run = Run(argv, e, workdir, label)
        self.runs.append(run)
        return run

    def wait_for_window(self, run, timeout=WINDOW_TIMEOUT):
        """The managed window whose _NET_WM_PID is a descendant of the binary (the engine runs
        under the shell's guardian process): (wid, engine pid)."""
        def find():
            if run.poll() is not None:
                return ("exited",)
            kids = run.tree()
            for wid in self.top_levels():
                pid = self.display.window_pid(wid)
                if pid is not None and pid in kids:
                    return (wid, pid)
            return None
        found = wait_until(find, timeout, 0.1)
        if found == ("exited",):
            self.fail("%s exited with %s before a window appeared; stderr:\n%s"
                      % (run.argv[0], run.poll(), run.stderr()[-3000:]))
        if not found:
            self.fail("no window of a descendant of %s within %.0fs; windows:\n%s\nchildren: %s\n"
                      "stderr:\n%s" % (run.argv[0], timeout, self.display.describe_windows(),
                                       [describe_process(p) for p in run.children()],
                                       run.stderr()[-3000:]))
        run.window, run.engine_pid = found
        run.private_dir = private_dir_of(run.engine_pid) or run.private_dir
        if not run.private_dir:
            self.fail("the engine %d names no private directory; its command line: %r"
                      % (run.engine_pid, cmdline(run.engine_pid)))
        return found

    def wait_for_plain_window(self, run, timeout=WINDOW_TIMEOUT):
        """The window of a plain chromium that |run| is, for a side-by-side test: its
        _NET_WM_PID is the run's own."""
        wid = wait_until(lambda: next((w for w in self.top_levels()
                                       if self.display.window_pid(w) == run.pid), None), timeout)
        self.assertIsNotNone(wid, "no window of plain chromium")
        run.window = wid
        return wid

    def wait_for_request(self, path, predicate=None, timeout=WINDOW_TIMEOUT, what=None,
                         run=None):
        """The first matching request; fails at once if `run` exits before it arrives."""
        deadline = time.monotonic() + timeout
        while True:
            r = self.site.wait_for(path, predicate, min(0.5, max(0, deadline - time.monotonic())))
            if r is not None:
                return r
            exited = run is not None and run.poll() is not None
            if exited or time.monotonic() >= deadline:
                break
        self.fail("no request for %s%s %s; requests seen:\n%s%s"
                  % (path, " (%s)" % what if what else "",
                     "before %s exited with %s" % (run.argv[0], run.poll()) if exited
                     else "within %.0fs" % timeout,
                     "\n".join(repr(x) for x in self.site.requests()) or "(none)",
                     "\nstderr:\n" + run.stderr()[-3000:] if run is not None else ""))

    def start_and_load(self, **kw):
        """Launch, wait for the page's load event and its window."""
        run = self.launch(**kw)
        self.wait_for_request("/loaded", what="the start page's load event", run=run)
        self.wait_for_window(run)
        return run

    def screenshot(self, name="shot"):
        path = os.path.join(self._work, "%s-%d.png" % (name, int(time.monotonic() * 1000)))
        img = self.display.screenshot(path)
        self.last_screenshot = path
        return img

    # -- common checks --

    def assertExitsWithin(self, run, timeout=EXIT_TIMEOUT, msg=""):
        rc = run.wait_exit(timeout)
        if rc is None:
            self.fail("%s still running %.0fs after %s; stderr:\n%s"
                      % (run.argv[0], timeout, msg or "it should have exited",
                         run.stderr()[-3000:]))
        return rc

    def assertNothingLeft(self, run, grace=3.0):
        left = run.wait_no_leftovers(grace)
        self.assertEqual(left, [], "processes of the run still alive %.0fs after exit" % grace)
        self.assertEqual(self.private_dirs_left(run), [],
                         "the engine's private directory was not removed")
        changes = run.new_files()
        self.assertEqual(changes, [], "files left or changed in the run's HOME/TMPDIR")

    def private_dirs_left(self, run):
        """The run's private directories still there. Its fresh TMPDIR and HOME are searched
        whole; a directory under the shared /tmp must be known by name, or this fails."""
        left = private_dirs_under(run.home)
        root = private_root(run.env.get("TMPDIR"))
        if os.path.realpath(root).startswith(os.path.realpath(run.workdir) + os.sep):
            left += private_dirs_under(root)
        elif not run.private_dir:
            self.fail("cannot tell whether the engine's private directory under %s was "
                      "removed: no process of the run named it" % root)
        if run.private_dir and os.path.lexists(run.private_dir) and run.private_dir not in left:
            left.append(run.private_dir)
        return left

    # -- teardown --

    def _failed(self):
        result = getattr(self._outcome, "result", None)
        for t, _ in (getattr(result, "failures", []) + getattr(result, "errors", [])):
            if getattr(t, "test_case", t) is self:
                return True
        return False

    def _finish(self):
        failed = self._failed()
        dest = os.path.join(artifacts_root(), self.id())
        try:
            # Every test keeps its runs' output and the engine's logs; a failed one its
            # screenshots, windows and requests too.
            if failed:
                self._save_artifacts(dest)
            else:
                self._save_logs(dest)
        finally:
            for run in self.runs:
                run.kill_all()
            wait_until(lambda: not self.top_levels(), 3)
            shutil.rmtree(self._work, ignore_errors=True)

    def _save_logs(self, dest):
        """Each run's stdout and stderr and each engine log of the test into |dest|, made
        afresh; False when it cannot be made."""
        try:
            shutil.rmtree(dest, ignore_errors=True)
            os.makedirs(dest, exist_ok=True)
        except OSError:
            return False
        for run in self.runs:
            for src, name in ((run.out_path, "stdout.txt"), (run.err_path, "stderr.txt")):
                try:
                    shutil.copy(src, os.path.join(dest, run.label + "-" + name))
                except OSError:
                    pass
        for name in os.listdir(self._work):
            if name.endswith("-engine.log"):
                try:
                    shutil.copy(os.path.join(self._work, name), os.path.join(dest, name))
                except OSError:
                    pass
        return True

    def _save_artifacts(self, dest):
        if not self._save_logs(dest):
            return
        if self.last_screenshot and os.path.exists(self.last_screenshot):
            shutil.copy(self.last_screenshot, os.path.join(dest, "last-screenshot.png"))
        try:
            self.display.screenshot(os.path.join(dest, "at-failure.png"))
        except Exception:
            pass
        with open(os.path.join(dest, "windows.txt"), "w") as f:
            f.write(self.display.describe_windows() + "\n")
        with open(os.path.join(dest, "requests.txt"), "w") as f:
            f.write(self.site.dump() + "\n")
        for run in self.runs:
            base = os.path.join(dest, run.label)
            with open(base + "-processes.txt", "w") as f:
                f.write("argv: %r\nexit: %r\nengine: %r window: %r private dir: %r\n"
                        % (run.argv, run.poll(), run.engine_pid,
                           hex(run.window) if run.window else None, run.private_dir))
                for p in sorted(run.seen):
                    f.write(describe_process(p) + "\n")
        sys.stderr.write("\n[e2e] artifacts of %s kept in %s\n" % (self.id(), dest))
