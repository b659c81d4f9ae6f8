"""The lock-down that the command line and the environment cannot undo, seen in the engine
itself: its real argv, the environment of each of its processes, a GTK dialog of its second X
connection that never shows, and software WebGL where a deployment allows it."""

import os
import re
import unittest

from harness import E2ETestCase, environ, descendants, cmdline, site, wait_until
from test_exits import MAP_WATCH_BIN, MapWatch

KEPT_LINE = "switches kept from the engine: "

# (switch as passed, what reaches the engine: the same switch, a part of it, or None).
SWITCHES = [
    ("--proxy-bypass-list=<local>", "--proxy-bypass-list=<local>"),
    ("--lang=de", "--lang=de"),
    ("--force-device-scale-factor=1", "--force-device-scale-factor=1"),
    ("--use-angle=swiftshader", "--use-angle=swiftshader"),
    ("--enable-unsafe-swiftshader", "--enable-unsafe-swiftshader"),
    ("--enable-features=VaapiVideoDecoder,IsolatedWebApps", "--enable-features=VaapiVideoDecoder"),
    ("--disable-features=Vulkan,IsolateOrigins", "Vulkan"),
    ("--guest", None),
    ("--profile-directory=Profile 1", None),
    ("--trace-startup", None),
    ("--enable-logging=stderr", None),
    ("--v=1", None),
    ("--js-flags=--allow-natives-syntax", None),
    ("--ignore-certificate-errors", None),
    ("--use-fake-ui-for-media-stream", None),
    ("--auto-select-desktop-capture-source=Entire screen", None),
    ("--install-isolated-web-app-from-url=http://127.0.0.1:1/", None),
    ("--variations-test-seed-path=/tmp/seed", None),
    ("--ozone-platform=wayland", None),
    ("--remote-debugging-port=9222", None),
    ("--enable-blink-features=ComputePressure", None),
]

# What the engine may see of an environment, and what the runtime sets itself.
PASSING = {"DISPLAY", "XAUTHORITY", "LANG", "LANGUAGE", "LC_ALL", "TZ", "XMODIFIERS",
           "GTK_IM_MODULE", "PULSE_SERVER"}
RUNTIME_SET = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
               "TMPDIR"}
VARIABLE_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
HOSTILE = {"GTK_MODULES": "gail:atk-bridge", "GTK_PATH": "/nonexistent/gtk",
           "CHROME_LOG_FILE": "/nonexistent/urls.log", "LD_PRELOAD": "/nonexistent/hook.so",
           "LD_LIBRARY_PATH": "/nonexistent/lib", "GOOGLE_API_KEY": "key",
           "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus",
           "FONTCONFIG_FILE": "/nonexistent/fonts.conf", "FONTCONFIG_PATH": "/nonexistent/fonts"}

PRINT_PAGE = """<!doctype html><title>%s</title>
<body style="background:%s">
<script>
onload = () => { fetch("/loaded"); setTimeout(() => print(), 200); };
</script>""" % (site.PAGE_TITLE, site.PAGE_BG_CSS)

# Clears a WebGL canvas to magenta; says whether it got a context at all.
WEBGL_PAGE = """<!doctype html><title>%s</title>
<body style="margin:0;background:%s">
<canvas id=c width=400 height=300 style="position:fixed;left:0;top:0"></canvas>
<script>
const canvas = document.getElementById("c");
const gl = canvas.getContext("webgl");
// As a WebGL app does: the engine's first GPU process may fail and its context come back.
canvas.addEventListener("webglcontextlost", (e) => e.preventDefault());
function draw() {
  if (!gl.isContextLost()) { gl.clearColor(1, 0, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
  requestAnimationFrame(draw);
}
if (gl) draw();
requestAnimationFrame(() => requestAnimationFrame(() =>
  fetch("/loaded?webgl=" + (gl ? "yes" : "no"))));
</script>""" % (site.PAGE_TITLE, site.PAGE_BG_CSS)
MAGENTA = (0xFF, 0x00, 0xFF)


def kept_switches(stderr):
    for line in stderr.splitlines():
        if KEPT_LINE in line:
            return line.split(KEPT_LINE, 1)[1].split(" --")
    return []


class LockdownTest(E2ETestCase):

    def engine_tree(self, run):
        return [run.engine_pid] + sorted(descendants(run.engine_pid))

    def test_only_listed_switches_reach_the_engine_and_the_others_are_named(self):
        run = self.start_and_load(args=[s for s, _ in SWITCHES])
        argv = cmdline(run.engine_pid)
        kept = kept_switches(run.stderr())
        # By exact name: "--v" must not be taken for "--variations-test-seed-path".
        kept_names = {("--" + k.lstrip("-")).split("=", 1)[0] for k in kept}
        for passed, reaches in SWITCHES:
            with self.subTest(passed):
                name = passed.split("=", 1)[0]
                if reaches is None:
                    self.assertFalse([a for a in argv if a.split("=", 1)[0] == name], argv)
                    self.assertIn(name, kept_names, "not named on stderr: %s" % kept)
                else:
                    self.assertTrue([a for a in argv if a.split("=", 1)[0] == name and reaches in a],
                                    "%s not in the engine's argv %s" % (reaches, argv))
        self.assertIn("--disable-features=IsolateOrigins", ["--" + k.lstrip("-") for k in kept])
        self.assertNotIn("IsolatedWebApps", " ".join(argv))
        # The kept --trace-startup would have left its trace in the working directory.
        self.assertEqual(set(os.listdir(run.workdir)) - {"home", "tmp", "stderr.txt", "stdout.txt"},
                         set())

    def test_the_engine_sees_only_what_it_needs_of_the_environment(self):
        env = dict(HOSTILE, TZ="Europe/Berlin", LC_TIME="C.UTF-8")
        run = self.start_and_load(env=env)
        seen = {}
        for pid in self.engine_tree(run):
            # A helper that renames itself writes over its environment's memory: only names.
            names = {n for n in environ(pid) if VARIABLE_NAME.fullmatch(n)}
            if names:
                seen[pid] = names
        self.assertIn(run.engine_pid, seen)
        for pid, names in seen.items():
            odd = {n for n in names if n not in PASSING | RUNTIME_SET and not n.startswith("LC_")}
            self.assertEqual(odd, set(), "process %d (%s) sees %s"
                             % (pid, " ".join(cmdline(pid))[:120], sorted(odd)))
        engine = environ(run.engine_pid)
        self.assertEqual(engine.get("TZ"), "Europe/Berlin")
        self.assertEqual(engine.get("LC_TIME"), "C.UTF-8")
        self.assertEqual(engine.get("DISPLAY"), self.display.name)
        self.assertEqual(os.path.realpath(engine["HOME"]), os.path.realpath(run.private_dir))

    def test_software_webgl_renders_where_the_deployment_allows_it(self):
        self.site.page(site.START_PATH, WEBGL_PAGE)
        for allowed in (False, True):
            with self.subTest(allowed=allowed):
                self.site.clear()
                run = self.launch(args=["--enable-unsafe-swiftshader"] if allowed else [])
                loaded = self.wait_for_request("/loaded", run=run)
                self.assertEqual(loaded.arg("webgl"), "yes" if allowed else "no")
                window, _ = self.wait_for_window(run)
                if allowed:
                    x, y, _, _ = self.display.geometry(window)
                    points = [(x + 50, y + 50), (x + 350, y + 250)]
                    painted = wait_until(
                        lambda: not self.screenshot("webgl").mismatches(points, MAGENTA), 10)
                    self.assertTrue(painted, "the WebGL canvas is not magenta on the screen")
                run.kill_all()


class GtkDialogTest(E2ETestCase):
    """A switch that picks another profile, let through by a stand-in engine binary that adds
    it: the engine's print preview then offers Save, whose GTK dialog comes from a second X
    connection of the engine. The guard keeps it away all the same."""

    def test_a_gtk_dialog_of_another_connection_is_never_shown(self):
        self.assertTrue(MAP_WATCH_BIN, "MAP_WATCH_BIN is not set")
        self.site.page(site.START_PATH, PRINT_PAGE)
        watch = MapWatch(self.display)
        self.addCleanup(watch.stop)
        run = self.launch(env={"CEF_ENGINE_PATH": self.stand_in_engine("engine-with-guest", switches="--guest")})
        self.wait_for_request("/loaded", run=run)
        window, _ = self.wait_for_window(run)
        # The preview's Save button has the focus once the preview is up; Return presses it
        # (and does nothing before).
        self.display.x("xdotool", "windowactivate", "--sync", str(window))
        closed = wait_until(lambda: self.display.x("xdotool", "key", "Return") is not None and
                            "closed a window of the engine" in run.stderr(), 30, 1.0)
        self.assertTrue(closed, "no dialog was kept away; stderr:\n" + run.stderr()[-2000:])
        closed_id = int(run.stderr().split("no browser shows (", 1)[1].split(")")[0], 16)
        # The server's resource-id mask leaves 21 bits to each client.
        self.assertNotEqual(closed_id >> 21, window >> 21,
                            "the window kept away came from the one window's own connection")
        names = [self.display.window_title(w) for w in self.display.client_list()]
        self.assertEqual(len(names), 1, "windows on the screen: %s" % names)
        managed_maps = {w for _, kind, w, override in watch.since(0)
                        if kind == "map" and not override}
        self.assertEqual(len(managed_maps), 1,
                         "windows mapped on the screen besides the one window: %s\n%s"
                         % (managed_maps, self.display.describe_windows()))


if __name__ == "__main__":
    unittest.main()
