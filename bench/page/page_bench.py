#!/usr/bin/env python3
"""Page benchmark: a page with 200 images over HTTP/2 on loopback, quintar (every request
through the Content-Id relay) against plain `chromium --app=URL` with the same switches, under
one Xvfb. Per run: the page's own load time (its navigation entry's loadEventStart) and the
time from spawn to the page's load report. Runs alternate; medians are printed with their
ratios.

    python3 bench/page/page_bench.py [--runs 9] [--quintar build/quintar]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The display, the local site's certificate and the process helpers of the end-to-end tests.
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))

import local_site as site  # noqa: E402
import processes  # noqa: E402
from xdisplay import Display  # noqa: E402

LOAD_TIMEOUT = 60.0


class H2Site:
    """The node server, with its certificate made fresh in a temporary directory."""

    def __init__(self, images):
        self.tmp = tempfile.mkdtemp(prefix="quintar-page-bench-")
        cert, key = site.make_certificate(self.tmp)
        self.spki = site.spki_hash(cert)
        self.proc = subprocess.Popen(["node", os.path.join(HERE, "h2_server.js"), cert, key,
                                      str(images)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline().split()
        if first[:1] != ["PORT"]:
            raise RuntimeError("the node server did not start: %r" % first)
        self.port = int(first[1])
        self.cond = threading.Condition()
        self.loads = []  # (arrival monotonic time, page load ms)
        self.images = images
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            parts = line.split()
            if parts[:1] == ["LOADED"]:
                with self.cond:
                    self.loads.append((time.monotonic(), float(parts[1])))
                    self.cond.notify_all()
            elif parts[:1] == ["OK"]:
                with self.cond:
                    self.images = int(parts[1])
                    self.cond.notify_all()

    def set_images(self, count, timeout=10):
        """Pages served from now on hold |count| images."""
        self.proc.stdin.write("IMAGES %d\n" % count)
        self.proc.stdin.flush()
        with self.cond:
            if not self.cond.wait_for(lambda: self.images == count, timeout):
                raise RuntimeError("the node server did not take the image count")

    def wait_load(self, since, timeout):
        deadline = time.monotonic() + timeout
        with self.cond:
            while len(self.loads) <= since:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)
            return self.loads[since]

    def switches(self):
        return ["--host-resolver-rules=MAP %s 127.0.0.1:%d" % (site.HOST_NAME, self.port),
                "--ignore-certificate-errors-spki-list=" + self.spki]

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def one_run(kind, args, display, h2):
    work = tempfile.mkdtemp(prefix="quintar-page-run-")
    home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
    os.mkdir(home)
    os.mkdir(tmp)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display.name,
           "HOME": home, "TMPDIR": tmp, "LANG": os.environ.get("LANG", "C.UTF-8")}
    if kind == "quintar":
        argv = [args.quintar] + h2.switches()
    else:
        argv = [args.chromium, "--app=" + site.START_URL,
                "--user-data-dir=" + os.path.join(work, "profile"), "--no-first-run",
                "--test-type", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps"] + h2.switches()
        if os.geteuid() == 0:
            argv.append("--no-sandbox")
    since = len(h2.loads)
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        load = h2.wait_load(since, LOAD_TIMEOUT)
        if load is None:
            raise RuntimeError("%s: no load report within %.0fs" % (kind, LOAD_TIMEOUT))
        return {"page_ms": load[1], "start_ms": (load[0] - t0) * 1000}
    finally:
        processes.kill_tree(proc.pid)
        proc.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    root = os.path.join(HERE, "..", "..")
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--images", type=int, default=200)
    parser.add_argument("--quintar", default=os.path.join(root, "build", "quintar"))
    parser.add_argument("--chromium", default=processes.CHROMIUM)
    args = parser.parse_args()
    display = Display().start()
    h2 = H2Site(args.images)
    results = {"quintar": [], "chromium": []}
    try:
        one_run("chromium", args, display, h2)  # warms the disk cache for both
        one_run("quintar", args, display, h2)
        for i in range(args.runs):
            for kind in (("quintar", "chromium") if i % 2 else ("chromium", "quintar")):
                results[kind].append(one_run(kind, args, display, h2))
    finally:
        h2.stop()
        display.stop()
    med = {k: {m: statistics.median(r[m] for r in v) for m in ("page_ms", "start_ms")}
           for k, v in results.items()}
    print("%d images over HTTP/2, %d alternating runs each, medians" % (args.images, args.runs))
    print("%-10s %14s %18s" % ("", "page load ms", "spawn to load ms"))
    for kind in ("chromium", "quintar"):
        print("%-10s %14.1f %18.1f" % (kind, med[kind]["page_ms"], med[kind]["start_ms"]))
    print("ratio      %14.2fx %17.2fx" % (med["quintar"]["page_ms"] / med["chromium"]["page_ms"],
                                          med["quintar"]["start_ms"] / med["chromium"]["start_ms"]))


if __name__ == "__main__":
    main()
