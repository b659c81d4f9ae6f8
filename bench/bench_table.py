#!/usr/bin/env python3
"""The benchmark table: quintar against plain `chromium --app` with the switches the runtime
gives the engine, side by side under one private Xvfb, alternating runs, medians.

Rows: start-up to the load event (a small page), a page of 200 images over HTTP/2 with every
request through the Content-Id relay (the page's own load time), window close to process
exit, the shell's own RSS after the load, and the key decision (build/bench/key_filter_bench,
when the build has it). Run it through ./scripts/bench.sh, which builds first.

    python3 bench/bench_table.py [--runs 7] [--build build]
"""

import argparse
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# The display, the local site's certificate and the process helpers of the end-to-end tests,
# and the HTTP/2 site of the page benchmark.
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "page"))

import local_site as site  # noqa: E402
import processes  # noqa: E402
from page_bench import H2Site  # noqa: E402
from xdisplay import Display  # noqa: E402

LOAD_TIMEOUT = 60.0
EXIT_TIMEOUT = 15.0
SMALL_PAGE, IMAGE_PAGE = 0, 200
KINDS = ("quintar", "chromium")

# Switches of the runtime's engine that plain chromium does not get: the pipe is how the
# runtime drives the engine, and the profile and first page are set per run below.
NOT_COPIED = ("--remote-debugging-pipe", "--user-data-dir=", "--app=")


class Failure(RuntimeError):
    pass


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def engine_of(pid):
    """PID of the engine's browser process among pid's descendants, or None."""
    for p in sorted(processes.descendants(pid)):
        argv = processes.cmdline(p)
        if argv and os.path.basename(argv[0]) == "chromium" and \
                not any(a.startswith("--type=") for a in argv):
            return p
    return None


def window_of(display, pids):
    for wid in display.client_list():
        if display.window_pid(wid) in pids:
            return wid
    return None


class Bench:
    def __init__(self, args, display, h2):
        self.args = args
        self.display = display
        self.h2 = h2
        self.engine_switches = None  # learned from the runtime's engine in the first run

    def argv(self, kind, profile):
        if kind == "quintar":
            return [self.args.quintar] + self.h2.switches()
        return ([self.args.chromium, "--app=" + site.START_URL, "--user-data-dir=" + profile] +
                self.engine_switches)

    def learn_switches(self, engine_pid):
        argv = processes.cmdline(engine_pid)
        self.engine_switches = [a for a in argv[1:] if not a.startswith(NOT_COPIED)]
        # The runtime maximizes its window; the plain one is asked to start so.
        self.engine_switches.append("--start-maximized")

    def one_run(self, kind, images, close):
        """{'start_ms', 'page_ms'} and, when close, {'close_ms', 'rss_kb'} of one start."""
        self.h2.set_images(images)
        work = tempfile.mkdtemp(prefix="quintar-bench-")
        home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
        os.mkdir(home)
        os.mkdir(tmp)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display.name,
               "HOME": home, "TMPDIR": tmp, "LANG": os.environ.get("LANG", "C.UTF-8")}
        since = len(self.h2.loads)
        t0 = time.monotonic()
        proc = subprocess.Popen(self.argv(kind, os.path.join(work, "profile")), env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            load = self.h2.wait_load(since, LOAD_TIMEOUT)
            if load is None:
                raise Failure("%s: no load report within %.0f s (exit %s)"
                              % (kind, LOAD_TIMEOUT, proc.poll()))
            result = {"start_ms": (load[0] - t0) * 1000, "page_ms": load[1]}
            if kind == "quintar" and self.engine_switches is None:
                engine = processes.wait_until(lambda: engine_of(proc.pid), 5)
                if not engine:
                    raise Failure("quintar: its engine was not found")
                self.learn_switches(engine)
            if close:
                result.update(self.close(kind, proc))
            return result
        finally:
            if proc.poll() is None:
                processes.kill_tree(proc.pid)
                proc.wait()
            shutil.rmtree(work, ignore_errors=True)

    def close(self, kind, proc):
        rss = rss_kb(proc.pid) if kind == "quintar" else None
        tree = {p: (processes.proc_stat(p) or (None, None, None))[2]
                for p in processes.descendants(proc.pid)}
        wid = processes.wait_until(
            lambda: window_of(self.display, {proc.pid} | processes.descendants(proc.pid)), 10)
        if not wid:
            raise Failure("%s: no window to close" % kind)
        # A blocking wait in a thread: Popen.wait with a timeout polls, in steps of up to 50 ms.
        exited = []
        waiter = threading.Thread(target=lambda: (proc.wait(), exited.append(time.monotonic())))
        t1 = time.monotonic()
        waiter.start()
        self.display.x("wmctrl", "-ic", hex(wid))
        waiter.join(EXIT_TIMEOUT)
        if not exited:
            raise Failure("%s did not exit within %.0f s of its window closing"
                          % (kind, EXIT_TIMEOUT))
        close_ms = (exited[0] - t1) * 1000
        # The next run must not share the machine with this one's helpers.
        processes.wait_until(lambda: not any(processes.alive(p, s) for p, s in tree.items()), 5)
        return {"close_ms": close_ms, "rss_kb": rss, "exit": proc.returncode}


def run_pages(bench, runs, warmup):
    """Alternating runs of both kinds on the small page (with the close) and the image page."""
    results = {(k, p): [] for k in KINDS for p in (SMALL_PAGE, IMAGE_PAGE)}
    for i in range(warmup + runs):
        order = KINDS if i % 2 == 0 else KINDS[::-1]
        for images in (SMALL_PAGE, IMAGE_PAGE):
            for kind in order:
                r = bench.one_run(kind, images, close=images == SMALL_PAGE)
                counted = i >= warmup
                if counted:
                    results[(kind, images)].append(r)
                print("  %-8s %3d images run %d/%d%s: %s" % (
                    kind, images, i + 1, warmup + runs, "" if counted else " (warm-up)",
                    ", ".join("%s %s" % (k, round(v, 1) if isinstance(v, float) else v)
                              for k, v in sorted(r.items()))), file=sys.stderr, flush=True)
    return results


def key_decision(build, display):
    """{'p50', 'p99', 'added_p50', 'added_p99'} in µs from key_filter_bench, or None."""
    binary = os.path.join(build, "bench", "key_filter_bench")
    if not os.access(binary, os.X_OK):
        return None
    out = subprocess.run([binary], env=dict(os.environ, DISPLAY=display.name),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         timeout=300).stdout
    return parse_key_bench(out)


def parse_key_bench(out):
    def pair(label):
        m = re.search(re.escape(label) + r".*?p50\s+(-?[\d.]+)\s+p99\s+(-?[\d.]+)", out)
        return (float(m.group(1)), float(m.group(2))) if m else None
    decision, added = pair("offer to answer"), pair("added by the filter")
    if not decision:
        raise Failure("key_filter_bench printed no decision time:\n" + out[-1500:])
    figures = {"p50": decision[0], "p99": decision[1]}
    if added:
        figures.update(added_p50=added[0], added_p99=added[1])
    return figures


def machine():
    model = ""
    try:
        for line in subprocess.run(["lscpu"], stdout=subprocess.PIPE, text=True).stdout.split("\n"):
            if line.startswith("Model name:"):
                model = line.split(":", 1)[1].strip()
    except OSError:
        pass
    version = subprocess.run([processes.CHROMIUM, "--version"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout.strip()
    return "%s, %d cores, Linux %s, %s" % (model or platform.processor(), os.cpu_count(),
                                           platform.release(), version)


def load_average():
    return "%.1f" % os.getloadavg()[0]


def verdict(ok):
    return "met" if ok else "**MISSED**"


def ratio_row(name, results, metric, target):
    q = statistics.median(r[metric] for r in results["quintar"])
    c = statistics.median(r[metric] for r in results["chromium"])
    ratio = q / c
    return "| %s | %.0f ms | %.0f ms | %.2f× | ≤ %.2f× %s |" % (
        name, q, c, ratio, target, verdict(ratio <= target))


def table(results, keys, runs):
    small = {k: results[(k, SMALL_PAGE)] for k in KINDS}
    image = {k: results[(k, IMAGE_PAGE)] for k in KINDS}
    rows = [
        "| figure | quintar | chromium --app | ratio | target |",
        "|---|---|---|---|---|",
        ratio_row("start-up to the load event (spawn to the page's load beacon)", small,
                  "start_ms", 1.05),
        ratio_row("200 images over HTTP/2, relay on: the page's own load time", image,
                  "page_ms", 1.10),
        ratio_row("200 images over HTTP/2, relay on: spawn to the load beacon", image,
                  "start_ms", 1.05),
        ratio_row("window close (wmctrl -c) to process exit", small, "close_ms", 1.10),
    ]
    rss_mb = statistics.median(r["rss_kb"] for r in small["quintar"]) / 1024.0
    rows.append("| the shell's own RSS after the load, every feature on (absolute) | %.1f MB "
                "| — | — | ≤ 8 MB %s |" % (rss_mb, verdict(rss_mb <= 8)))
    if keys is None:
        rows.append("| key decision, X event to the answer, our code (absolute) | not measured: "
                    "this build has no key filter (`bench/key_filter_bench`) | — | — | "
                    "p99 ≤ 0.1 ms |")
    else:
        added = ""
        if "added_p50" in keys:
            added = "; key to window, added by the filter: p50 %.0f / p99 %.0f µs" % (
                keys["added_p50"], keys["added_p99"])
        rows.append("| key decision, X event to the answer, our code p50 / p99 (absolute) | "
                    "%.0f / %.0f µs%s | — | — | p99 ≤ 0.1 ms %s |" % (
                        keys["p50"], keys["p99"], added, verdict(keys["p99"] <= 100)))
    return "\n".join(rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=7, help="counted runs of each (default 7)")
    ap.add_argument("--warmup", type=int, default=1, help="runs of each not counted")
    ap.add_argument("--build", default=os.environ.get("BUILD_DIR", os.path.join(ROOT, "build")))
    ap.add_argument("--chromium", default=processes.CHROMIUM)
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    args.quintar = os.path.join(args.build, "quintar")
    if not os.access(args.quintar, os.X_OK):
        ap.error("no quintar binary at %s (./scripts/bench.sh builds it)" % args.quintar)
    if args.runs < 1:
        ap.error("--runs must be at least 1")

    load_before = load_average()
    display = Display().start()
    h2 = H2Site(IMAGE_PAGE)
    try:
        bench = Bench(args, display, h2)
        print("pages: %d alternating runs of each after %d warm-up" % (args.runs, args.warmup),
              file=sys.stderr, flush=True)
        results = run_pages(bench, args.runs, args.warmup)
        keys = key_decision(args.build, display)
    except Failure as e:
        sys.exit("benchmark failed: %s" % e)
    finally:
        h2.stop()
        display.stop()
    print()
    print("Quintar against `chromium --app` with the runtime's engine switches, %d alternating "
          "runs each, medians" % args.runs)
    print("Machine: %s; load average %s before, %s after" % (machine(), load_before,
                                                             load_average()))
    print()
    print(table(results, keys, args.runs))


if __name__ == "__main__":
    main()
