"""The Debian package as a user gets it: built by CPack, clean for lintian, its files where
Debian looks for them, and its own binary, unpacked into a temporary root, showing the page."""

import gzip
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "e2e"))

from harness import E2ETestCase, site, wait_until  # noqa: E402

SOURCE = os.environ.get("QUINTAR_SOURCE_DIR",
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CPACK = os.environ.get("QUINTAR_CPACK", "cpack")
CPACK_CONFIG = os.environ.get("QUINTAR_CPACK_CONFIG", "")
START_URL = os.environ.get("QUINTAR_START_URL", site.START_URL)
# The runtime and the shell: every variable they read must be in the man page.
RUNTIME_DIRS = ("app", "window", "handler", "cef/common", "cef/devtools", "cef/engine",
                "cef/x11", "cef/browser", "cef/views")


def run(argv, **kw):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240,
                          **kw)


def require(tool, package):
    if shutil.which(tool) is None:
        raise RuntimeError("%s not found; install it with: apt-get install %s "
                           "(./scripts/install-deps.sh does)" % (tool, package))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def variables_read_by_the_runtime():
    """Names passed to getenv in the runtime's sources, literal or through a named constant."""
    names = set()
    for d in RUNTIME_DIRS:
        for dirpath, _, files in os.walk(os.path.join(SOURCE, d)):
            for name in files:
                if not name.endswith((".cc", ".h")):
                    continue
                with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                    text = f.read()
                constants = dict(re.findall(r'\b(k\w+)\[\]\s*=\s*"(\w+)"', text))
                for literal, constant in re.findall(r'getenv\(\s*(?:"(\w+)"|(k\w+))\s*\)', text):
                    names.add(literal or constants.get(constant, constant))
    return names


class PackageTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        for tool, package in (("lintian", "lintian"), ("dpkg-deb", "dpkg"),
                              ("dpkg-shlibdeps", "dpkg-dev")):
            require(tool, package)
        cls.tmp = tempfile.mkdtemp(prefix="quintar-package-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        made = run([CPACK, "-G", "DEB", "--config", CPACK_CONFIG, "-B", cls.tmp])
        debs = [n for n in os.listdir(cls.tmp) if n.endswith(".deb")]
        if made.returncode != 0 or len(debs) != 1:
            raise AssertionError("cpack made %s (exit %d):\n%s"
                                 % (debs, made.returncode, made.stdout.decode()[-3000:]))
        cls.deb = os.path.join(cls.tmp, debs[0])
        cls.root = os.path.join(cls.tmp, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=60)
        super().setUpClass()

    def path(self, rel):
        return os.path.join(self.root, rel)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.decode().strip()

    def test_lintian_reports_no_error(self):
        out = run(["lintian", "--pedantic", self.deb]).stdout.decode()
        errors = [l for l in out.splitlines() if l.startswith("E:")]
        self.assertEqual(errors, [], "lintian:\n" + out)

    def test_control_names_the_engine_and_the_shared_libraries(self):
        depends = {re.split(r"[\s(]", d.strip())[0] for d in self.field("Depends").split(",")}
        # chromium by hand; the libraries through dpkg-shlibdeps, which reads the binary.
        for package in ("chromium", "libc6", "libstdc++6", "libx11-6"):
            self.assertIn(package, depends)
        arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
        self.assertEqual(self.field("Architecture"), arch)
        self.assertEqual(self.field("Package"), "quintar")

    def test_files_are_where_the_desktop_looks_for_them(self):
        binary = self.path("usr/bin/quintar")
        with open(binary, "rb") as f:
            self.assertEqual(f.read(4), b"\x7fELF")
        self.assertEqual(os.stat(binary).st_mode & 0o777, 0o755)
        with open(self.path("usr/share/applications/quintar.desktop")) as f:
            entry = dict(l.strip().split("=", 1) for l in f if "=" in l)
        self.assertEqual((entry.get("Exec"), entry.get("Icon")), ("quintar", "quintar"))
        icons = os.path.join(self.root, "usr/share/icons/hicolor")
        sizes = sorted(os.listdir(icons))
        self.assertTrue(sizes, "no icons in the hicolor theme")
        for size in sizes:
            with self.subTest(icon=size):
                w, h = (int(n) for n in size.split("x"))
                self.assertEqual(png_size(os.path.join(icons, size, "apps", "quintar.png")),
                                 (w, h), "the icon's pixels do not match its folder")
        self.assertTrue(os.path.isfile(self.path("usr/share/doc/quintar/copyright")))
        with gzip.open(self.path("usr/share/doc/quintar/changelog.Debian.gz"), "rt") as f:
            self.assertIn("(%s)" % self.field("Version"), f.readline())

    def test_the_kiosk_session_is_offered_to_display_managers(self):
        session = self.path("usr/bin/quintar-session")
        self.assertEqual(os.stat(session).st_mode & 0o777, 0o755)
        with open(session) as f:
            self.assertEqual(f.readline().strip(), "#!/bin/sh")
        with open(self.path("usr/share/xsessions/quintar.desktop")) as f:
            entry = dict(l.strip().split("=", 1) for l in f if "=" in l)
        self.assertEqual(entry.get("Exec"), "/usr/bin/quintar-session")
        self.assertEqual(entry.get("Type"), "Application")
        with gzip.open(self.path("usr/share/man/man1/quintar-session.1.gz"), "rt") as f:
            page = f.read()
        self.assertTrue(page.startswith(".TH QUINTAR-SESSION 1"), page[:80])
        self.assertNotIn("@", page, "a placeholder was left unfilled")
        status = self.path("usr/libexec/quintar/quintar-status")
        self.assertEqual(os.stat(status).st_mode & 0o777, 0o755)
        self.assertIn("quintar-status", page, "the man page does not name the status program")

    def test_unpacked_session_shows_its_status_screen_when_the_engine_is_missing(self):
        run_ = self.launch(binary=self.path("usr/bin/quintar-session"),
                           env={"CEF_ENGINE_PATH": "/nonexistent/engine"})

        def status_line():
            for wid in self.display.client_list() or self.display.viewable_top_levels():
                if '"quintar-status"' in (self.display.prop(wid, "WM_CLASS") or ""):
                    return self.display.window_title(wid)
            return None
        said = wait_until(lambda: (status_line() or "").startswith("The browser could not start"),
                          20)
        self.assertTrue(said, "the status screen says %r:\n%s" % (status_line(),
                                                                   run_.stderr()[-2000:]))
        self.assertNotIn("no status screen", run_.stderr())
        os.kill(run_.pid, signal.SIGTERM)
        self.assertIsNotNone(run_.wait_exit(), "the session outlived SIGTERM")
        self.assertNothingLeft(run_)

    def test_man_page_names_the_start_address_and_every_variable_read(self):
        with gzip.open(self.path("usr/share/man/man1/quintar.1.gz"), "rt") as f:
            page = f.read()
        self.assertTrue(page.startswith(".TH QUINTAR 1"), page[:80])
        self.assertNotIn("@", page, "a placeholder was left unfilled")
        self.assertIn(START_URL, page)
        variables = variables_read_by_the_runtime()
        self.assertIn("CEF_ENGINE_PATH", variables, "the source scan found nothing")
        for name in sorted(variables):
            with self.subTest(variable=name):
                self.assertIsNotNone(re.search(r"\.TP\n\.B %s\n" % name, page),
                                     "%s is not described under ENVIRONMENT" % name)

    def test_unpacked_binary_shows_the_page_and_exits_0_when_closed(self):
        run_ = self.start_and_load(binary=self.path("usr/bin/quintar"))
        x, y, w, h = self.display.geometry(run_.window)
        # A grid over the client area, less the label in the middle.
        points = [(px, py) for py in range(y + 4, y + h, 60) for px in range(x + 4, x + w, 60)
                  if not (w * 0.3 < px - x < w * 0.7 and h * 0.35 < py - y < h * 0.65)]
        bad = []

        def page_shown():
            nonlocal bad
            bad = self.screenshot("package").mismatches(points, site.PAGE_BG)
            return not bad

        self.assertTrue(wait_until(page_shown, 8, 0.5), "not the page's colour: %s" % bad[:8])
        self.display.x("wmctrl", "-ic", hex(run_.window), check=True)
        self.assertEqual(self.assertExitsWithin(run_, msg="its window closed"), 0)
        self.assertNothingLeft(run_)
