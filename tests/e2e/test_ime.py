"""Chinese typed through an input method: ibus with its pinyin engine on the test's display.
Two routes type: XIM (GTK_IM_MODULE=xim, XMODIFIERS=@im=ibus), over the X connection the engine
already has, the same as in plain chromium; and ibus's own GTK module (GTK_IM_MODULE=ibus), over
a bus of the shell's own on which nothing of the desktop is.

The daemon runs in a private HOME with its settings in memory: it writes nothing outside the
test's directory and has no session bus. It and everything it started are ended by PID."""

import os
import re
import signal
import subprocess
import shutil
import tempfile

from harness import (CHROMIUM, E2ETestCase, alive, cmdline, descendants, describe_process,
                     proc_stat, shell_messages, site, wait_until)

# Reports every input event's value, whether it came while a composition was open, and the
# text of each finished composition.
IME_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>ime</title></head>
<body><input id="field" autofocus style="font-size:30px">
<script>
  const send = (path, args) => fetch(path + '?' + new URLSearchParams(args), {cache: 'no-store'});
  field.addEventListener('input', (e) => send('/value', {v: field.value, composing: e.isComposing}));
  field.addEventListener('compositionend', (e) => send('/composed', {data: e.data}));
  addEventListener('load', () => send('/loaded', {}));
</script></body></html>"""

PINYIN = ["n", "i", "h", "a", "o", "space"]
NIHAO = "\u4f60\u597d"  # 你好


class Ibus:
    """ibus-daemon with its XIM bridge and the libpinyin engine on one display, in |root|."""

    def __init__(self, display, root):
        self.display = display
        self.home = os.path.join(root, "ibus-home")
        os.mkdir(self.home)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display.name,
                    "HOME": self.home, "LANG": "C.UTF-8",
                    "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                    "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
                    "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
                    "GSETTINGS_BACKEND": "memory"}
        self.log_path = os.path.join(root, "ibus.log")
        self.daemon = None
        self.started = {}  # pid -> start time of the daemon and each helper it ran

    def start(self):
        with open(self.log_path, "w") as log:
            self.daemon = subprocess.Popen(
                ["ibus-daemon", "--xim", "--panel=disable", "--emoji-extension=disable"],
                env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True)
        self._note(self.daemon.pid)
        # The XIM bridge announces itself on the root window once it serves.
        if not wait_until(lambda: "@server=ibus" in (self.display.root_prop("XIM_SERVERS") or "")
                          or self.daemon.poll() is not None, 20):
            raise RuntimeError("ibus's XIM server did not come up: " + self.log())
        if not wait_until(self._set_engine, 20, 0.2):
            raise RuntimeError("ibus did not take the libpinyin engine: " + self.log())
        self._note_helpers()
        return self

    def _set_engine(self):
        if self.daemon.poll() is not None:
            raise RuntimeError("ibus-daemon exited with %s: %s" % (self.daemon.poll(), self.log()))
        self._note_helpers()
        subprocess.run(["ibus", "engine", "libpinyin"], env=self.env, capture_output=True,
                       timeout=10)
        r = subprocess.run(["ibus", "engine"], env=self.env, capture_output=True, text=True,
                           timeout=10)
        return r.stdout.strip() == "libpinyin"

    def _note(self, pid):
        st = proc_stat(pid)
        if st:
            self.started.setdefault(pid, st[2])

    def _note_helpers(self):
        for p in descendants(self.daemon.pid):
            self._note(p)

    def address_file(self):
        """The file in which the daemon writes its address for the programs of its user."""
        bus = os.path.join(self.env["XDG_CONFIG_HOME"], "ibus", "bus")
        files = os.listdir(bus)
        assert len(files) == 1, files
        return os.path.join(bus, files[0])

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()[-2000:]

    def stop(self):
        if self.daemon is None:
            return
        self._note_helpers()
        if self.daemon.poll() is None:
            self.daemon.terminate()
            try:
                self.daemon.wait(10)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait(10)
        # The helpers leave when their bus goes; any that stays is ended here.
        if not wait_until(lambda: not any(alive(p, s) for p, s in self.started.items()), 5):
            for p, s in self.started.items():
                if alive(p, s):
                    os.kill(p, signal.SIGKILL)
        self.daemon = None


class InputMethodTest(E2ETestCase):
    bare_window_manager = True
    ibus = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls._root = tempfile.mkdtemp(prefix="quintar-e2e-ime-")
        try:
            cls.ibus = Ibus(cls.display, cls._root).start()
        except BaseException:
            if cls.ibus:
                cls.ibus.stop()
            super().tearDownClass()
            shutil.rmtree(cls._root, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.ibus.stop()
        shutil.rmtree(cls._root, ignore_errors=True)
        super().tearDownClass()

    def plain_chromium(self, env):
        """Plain chromium in app mode on the same page; its window's _NET_WM_PID is its own."""
        args = ["--app=" + site.START_URL, "--no-first-run", "--test-type",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("--user-data-dir=" + tempfile.mkdtemp(prefix="profile-", dir=self._work))
        run = self.launch(binary=CHROMIUM, env=env, site_switches=False,
                          args=args + self.site.engine_switches())
        self.wait_for_request("/loaded", run=run, what="the page in plain chromium")
        self.wait_for_plain_window(run)
        return run

    def shell(self, env):
        return self.start_and_load(env=env)

    def type_pinyin(self, run):
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))
        # The field has focus from the start; GTK makes its XIM input context at the first key.
        self.display.x("xdotool", "key", "--delay", "120", *PINYIN)

    def serve_ime_page(self):
        self.site.page(site.START_PATH, IME_PAGE, headers=[("Cache-Control", "no-store")])
        for path in ("/value", "/composed"):
            self.site.page(path, "", status=204, content_type="text/plain")

    def type_and_expect_nihao(self, run):
        self.type_pinyin(run)
        self.wait_for_request("/composed", lambda r: r.arg("data") == NIHAO, run=run,
                              what="a composition of %s" % NIHAO)
        self.wait_for_request("/value", lambda r: r.arg("v") == NIHAO, run=run)
        # The letters were the engine's preedit, never the field's own text.
        latin = [(r.arg("v"), r.arg("composing")) for r in self.site.requests("/value")
                 if r.arg("v") != NIHAO and r.arg("composing") != "true"]
        self.assertEqual(latin, [], "text typed outside the composition")

    def test_pinyin_over_xim_types_chinese_in_the_shell_as_in_plain_chromium(self):
        self.serve_ime_page()
        env = {"GTK_IM_MODULE": "xim", "XMODIFIERS": "@im=ibus"}
        for name, start in (("quintar", self.shell), ("plain chromium", self.plain_chromium)):
            with self.subTest(client=name):
                self.site.clear()
                run = start(env)
                self.type_and_expect_nihao(run)
                run.kill_all()

    def bus_owners(self, address):
        """{name: PID of its owner} of every name on a bus but the bus's own, unique ones too
        (each gdbus call is a client of its own, gone by the next call: it is skipped)."""
        def call(method, *args):
            return subprocess.run(["gdbus", "call", "--address", address, "--dest",
                                   "org.freedesktop.DBus", "--object-path",
                                   "/org/freedesktop/DBus", "--method",
                                   "org.freedesktop.DBus." + method] + list(args),
                                  capture_output=True, text=True, timeout=10)
        listed = call("ListNames")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        owners = {}
        for name in re.findall(r"'([^']+)'", listed.stdout):
            pid = call("GetConnectionUnixProcessID", name)
            if name != "org.freedesktop.DBus" and pid.returncode == 0:
                owners[name] = int(re.search(r"(\d+),\)", pid.stdout).group(1))  # (uint32 N,)
        return owners

    def test_ibus_own_gtk_module_types_chinese_over_a_bus_that_holds_nothing_else(self):
        self.serve_ime_page()
        # The shell finds the daemon's address file in its own config directory, as plain
        # programs of the user do.
        run = self.start_and_load(env={"GTK_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus",
                                       "XDG_CONFIG_HOME": self.ibus.env["XDG_CONFIG_HOME"]})
        self.type_and_expect_nihao(run)
        self.assertEqual([l for l in shell_messages(run.stderr()) if "ibus" in l.lower()], [])

        # The engine's session bus is the shell's, in the engine's private directory.
        # (The engine writes its whole command line into its first argument.)
        profile = re.search(r"--user-data-dir=(\S+)", " ".join(cmdline(run.engine_pid)))
        self.assertTrue(profile, cmdline(run.engine_pid))
        private_dir = os.path.dirname(profile.group(1))
        owners = self.bus_owners("unix:path=%s/input-method-bus" % private_dir)
        engine = set(run.tree()) - {run.pid}
        self.assertEqual(owners.get("org.freedesktop.IBus"), run.pid, owners)
        self.assertTrue(any(p in engine for p in owners.values()),
                        "the engine is not on the bus: %s" % owners)
        # Every other name is the shell's or the engine's own: nothing of the desktop is there.
        strangers = {n: p for n, p in owners.items() if p != run.pid and p not in engine}
        self.assertEqual(strangers, {})

        self.display.x("wmctrl", "-ic", hex(run.window))
        self.assertEqual(self.assertExitsWithin(run), 0, run.stderr()[-2000:])
        self.assertNothingLeft(run)

    def test_ibus_own_gtk_module_without_a_daemon_is_said_on_stderr(self):
        self.serve_ime_page()
        run = self.start_and_load(env={"GTK_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus"})
        said = wait_until(lambda: [l for l in shell_messages(run.stderr())
                                   if "finds no ibus daemon" in l], 10)
        self.assertTrue(said, "stderr:\n" + run.stderr()[-3000:])
        self.assertIn("ibus-daemon", said[0])

    def test_the_input_methods_bus_ends_with_the_shell_even_when_it_is_killed(self):
        run = self.start_and_load(env={"GTK_IM_MODULE": "ibus", "XMODIFIERS": "@im=ibus",
                                       "XDG_CONFIG_HOME": self.ibus.env["XDG_CONFIG_HOME"]})
        buses = [p for p in run.children() if "dbus-daemon" in " ".join(cmdline(p))]
        self.assertEqual(len(buses), 1, [describe_process(p) for p in run.children()])
        os.kill(run.pid, signal.SIGKILL)
        run.wait_exit()
        self.assertEqual(run.wait_no_leftovers(5), [])
