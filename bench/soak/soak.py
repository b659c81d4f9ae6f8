#!/usr/bin/env python3
"""Soak: the shell on a local site that keeps it busy, for ten minutes by default.

The site's pages navigate after 2.5 s, reload their frame every second, start and end a
worker every half second and fetch every 100 ms; every response carries a Content-Id, so the
shell's relay is on for every request. Every four seconds a click on the page opens a popup
(a target=_blank link over the whole page), which the shell folds into its window.

Prints the shell's own RSS and open descriptors after the warm-up and at the end, the engine's
process count, what the site saw, and every line the shell wrote on stderr. Exits 1 when a
target is missed: RSS grown by 5 % or more, a descriptor more than after the warm-up, a line on
stderr, or the shell gone.

    python3 bench/soak/soak.py [--seconds 600] [--warmup 60] [--quintar build/quintar]
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))

import local_site as site  # noqa: E402
import processes  # noqa: E402
from xdisplay import Display  # noqa: E402

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>soak %(n)d</title>
<style>html, body { margin: 0; height: 100%%; } a { position: fixed; inset: 0; }</style>
</head><body>
<a id="popup" target="_blank" href="/soak/page?n=%(next)d&amp;via=popup"></a>
<iframe id="frame" src="/soak/frame" style="display:none"></iframe>
<script>
  // A blob worker resolves no relative address: it is given the page's origin.
  const worker = `fetch("${location.origin}/soak/data?from=worker").then(() => postMessage(1));`;
  const workerUrl = URL.createObjectURL(new Blob([worker], {type: 'text/javascript'}));
  setInterval(() => {
    const w = new Worker(workerUrl);
    w.onmessage = () => w.terminate();
    setTimeout(() => w.terminate(), 2000);
  }, 500);
  setInterval(() => document.getElementById('frame').contentWindow.location.reload(), 1000);
  setInterval(() => fetch('/soak/data?from=page', {cache: 'no-store'}), 100);
  setTimeout(() => { location.href = '/soak/page?n=%(next)d&via=navigation'; }, 2500);
</script>
</body></html>
"""

FRAME = """<!DOCTYPE html><html><body><script>
fetch('/soak/data?from=frame', {cache: 'no-store'});
</script></body></html>"""


class Counts:
    def __init__(self):
        self.lock = threading.Lock()
        self.by_kind = {}
        self.relayed = 0

    def add(self, kind, relayed):
        with self.lock:
            self.by_kind[kind] = self.by_kind.get(kind, 0) + 1
            self.relayed += relayed


def add_routes(test_site, counts):
    serial = [0]

    def content_id():
        serial[0] += 1
        return [("Content-Id", "soak-%d" % serial[0])]

    def page(req):
        n = int(req.arg("n", "0") or 0)
        counts.add("page via " + req.arg("via", "start"), bool(req.header("Content-Id")))
        return site.Response(PAGE % {"n": n, "next": n + 1}, headers=content_id())

    def frame(req):
        counts.add("frame", bool(req.header("Content-Id")))
        return site.Response(FRAME, headers=content_id())

    def data(req):
        counts.add("fetch from " + req.arg("from", "?"), bool(req.header("Content-Id")))
        return site.Response("{}", content_type="application/json", headers=content_id())

    test_site.route("/soak/page", page)
    test_site.route("/soak/frame", frame)
    test_site.route("/soak/data", data)
    test_site.page(site.START_PATH, '<script>location.href = "/soak/page?n=0"</script>')


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def fd_count(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def engine_processes(shell_pid):
    return len(processes.descendants(shell_pid))


def sample(pid):
    return {"rss_kb": rss_kb(pid), "fds": fd_count(pid), "engine": engine_processes(pid)}


def click_page(display):
    display.x("xdotool", "mousemove", "400", "300", "click", "1")


def run(args):
    counts = Counts()
    work = tempfile.mkdtemp(prefix="quintar-soak-")
    display = Display().start()
    test_site = site.TestSite()
    add_routes(test_site, counts)
    test_site.start()
    home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
    os.mkdir(home)
    os.mkdir(tmp)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display.name,
           "HOME": home, "TMPDIR": tmp, "LANG": os.environ.get("LANG", "C.UTF-8")}
    err_path = os.path.join(work, "stderr.txt")
    err = open(err_path, "wb")
    shell = subprocess.Popen([args.quintar] + test_site.engine_switches(), env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                             start_new_session=True, preexec_fn=processes.die_with_parent)
    failures = []
    try:
        if not test_site.wait_for("/soak/page", timeout=60):
            raise RuntimeError("the shell never loaded the soak page")
        print("==> warming up for %d s" % args.warmup, file=sys.stderr)
        end_of_warmup = time.monotonic() + args.warmup
        while time.monotonic() < end_of_warmup and shell.poll() is None:
            if not args.no_popups:
                click_page(display)
            time.sleep(min(4, max(0, end_of_warmup - time.monotonic())))
        start = sample(shell.pid)
        started = time.monotonic()
        counts_at_start = dict(counts.by_kind)
        print("==> soaking for %d s" % args.seconds, file=sys.stderr)
        peak_rss = start["rss_kb"]
        trend = []  # (seconds, RSS KiB, requests so far) once a minute
        while time.monotonic() - started < args.seconds and shell.poll() is None:
            if not args.no_popups:
                click_page(display)
            test_site.clear()  # the site's own log would grow for ever
            time.sleep(4)
            now = rss_kb(shell.pid)
            peak_rss = max(peak_rss, now)
            if len(trend) < (time.monotonic() - started) // 60:
                trend.append((time.monotonic() - started, now, sum(counts.by_kind.values())))
        if shell.poll() is not None:
            failures.append("the shell exited with %s during the soak" % shell.returncode)
            end = {"rss_kb": 0, "fds": 0, "engine": 0}
        else:
            end = sample(shell.pid)
        elapsed = time.monotonic() - started
        err.flush()
        soaked_stderr = os.path.getsize(err_path)
    finally:
        if shell.poll() is None:
            shell.send_signal(signal.SIGTERM)
            try:
                shell.wait(20)
            except subprocess.TimeoutExpired:
                processes.kill_tree(shell.pid)
                shell.wait()
        err.close()
        test_site.stop()
        display.stop()

    growth = 100.0 * (end["rss_kb"] - start["rss_kb"]) / max(1, start["rss_kb"])
    print("soak of %.0f s after a warm-up of %d s" % (elapsed, args.warmup))
    print("  shell RSS:          %d KiB -> %d KiB (%+.1f %%; peak %d KiB)"
          % (start["rss_kb"], end["rss_kb"], growth, peak_rss))
    print("  RSS each minute:    " + ", ".join("%.0f s %d KiB (%d requests)" % t for t in trend))
    print("  shell descriptors:  %d -> %d" % (start["fds"], end["fds"]))
    print("  engine processes:   %d -> %d" % (start["engine"], end["engine"]))
    for kind in sorted(counts.by_kind):
        print("  %-22s %d" % (kind + ":", counts.by_kind[kind] - counts_at_start.get(kind, 0)))
    total = sum(counts.by_kind.values())
    print("  requests with a Content-Id from the relay: %d of %d" % (counts.relayed, total))
    with open(err_path, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    lines = [line for line in text[:soaked_stderr].splitlines() if line.strip()]
    stop_lines = [line for line in text[soaked_stderr:].splitlines() if line.strip()]
    shutil.rmtree(work, ignore_errors=True)
    print("  stderr lines:       %d" % len(lines))
    for line in lines:
        print("    " + line)
    print("  stopped with SIGTERM: exit code %s, stderr then:" % shell.returncode)
    for line in stop_lines:
        print("    " + line)
    if growth >= 5.0:
        failures.append("RSS grew by %.1f %%" % growth)
    if end["fds"] > start["fds"]:
        failures.append("descriptors went from %d to %d" % (start["fds"], end["fds"]))
    if lines:
        failures.append("%d lines on stderr" % len(lines))
    if not args.no_popups and (counts.by_kind.get("page via popup", 0) ==
                               counts_at_start.get("page via popup", 0)):
        failures.append("no popup was folded")
    for failure in failures:
        print("target missed: " + failure)
    if not failures:
        print("targets met: RSS grew less than 5 %, no descriptor more, no stderr line")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seconds", type=float, default=600, help="length after the warm-up")
    parser.add_argument("--warmup", type=float, default=60)
    parser.add_argument("--no-popups", action="store_true",
                        help="no clicks: to tell the popups' share of a growth from the rest")
    parser.add_argument("--quintar", default=os.path.join(HERE, "..", "..", "build", "quintar"))
    args = parser.parse_args()
    sys.exit(run(args))


if __name__ == "__main__":
    main()
