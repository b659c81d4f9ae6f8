#!/usr/bin/env python3
"""The benchmark table: plain `chromium --app` with the runtime's engine switches, the floor
(bench/floor/floor_client.cc: the least any shell with a per-request hook does on the same
pipe) and quintar, side by side under one private Xvfb, in rotating order, medians with min and
max.

Scenes, each started fresh in all three: a small page (start-up, window close, the shell's
RSS); 200 images over HTTP/1.1, every response with `Content-Id` in that letter case so the
relay adds its header to every later request; the same over HTTP/2, where header names are
lower case and the relay adds nothing; a heavy single-page app (pdf.js's viewer on a 14-page
PDF) to its first drawn page, with the whole process tree's PSS; a 100 MiB body fetched and
read by the page; a WAV file played at 16x through range requests of at most 256 KiB. Then the
key decision (build/bench/key_filter_bench, when the build has it). Run it through
./scripts/bench.sh, which builds and installs the app first.

    python3 bench/bench_table.py [--runs 7] [--warmup 1] [--build build] [--smoke]
"""

import argparse
import json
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
# The display, the local site's certificate and the process helpers of the end-to-end tests.
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "site"))

import local_site as site  # noqa: E402
import processes  # noqa: E402
from bench_site import BenchSite  # noqa: E402
from xdisplay import Display  # noqa: E402

LOAD_TIMEOUT = 60.0
EXIT_TIMEOUT = 15.0
KINDS = ["chromium", "floor", "quintar"]  # "before" joins with --before
TITLES = {"chromium": "plain", "floor": "floor", "quintar": "quintar", "before": "before",
          "bare": "floor without Fetch", "relay": "floor adding a header"}


class Scene:
    def __init__(self, key, name, arg, protocol, close=False, tree=False):
        self.key, self.name, self.arg, self.protocol = key, name, arg, protocol
        self.close = close  # closed through the window manager, timed
        self.tree = tree    # the whole process tree's PSS at the report


def scenes(smoke, with_app):
    body_mib, media_s = (8, 4) if smoke else (100, 30)
    out = [Scene("small", "images", 0, "h2", close=True),
           Scene("images_h1", "images", 200, "h1"),
           Scene("images_h2", "images", 200, "h2"),
           Scene("body", "body", body_mib, "h1"),
           Scene("media", "media", media_s, "h1")]
    if with_app:
        out.append(Scene("app", "app", 0, "h2", tree=True))
    return out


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


def cpu_ms(pid):
    """CPU time of |pid| itself (all its threads, no children) in ms, from the scheduler."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass  # a thread that ended meanwhile
    except OSError:
        return None
    return total / 1e6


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
    def __init__(self, args, display, bench_site):
        self.args = args
        self.display = display
        self.site = bench_site
        self.engine_switches = None  # learned from the runtime's engine in the first run

    def argv(self, kind, scene, profile):
        switches = self.site.switches(scene.protocol)
        if kind == "quintar":
            return [self.args.quintar] + switches
        if kind == "before":
            return [self.args.before_quintar] + switches
        if kind in ("floor", "bare", "relay"):
            return [self.args.floor, site.START_URL] + switches
        engine = [a for a in self.engine_switches
                  if not a.startswith(("--host-resolver-rules=", "--ignore-certificate-errors"))]
        return [self.args.chromium, "--app=" + site.START_URL, "--user-data-dir=" + profile] + \
            engine + switches

    def learn_switches(self):
        """The runtime's engine switches, from one start of quintar."""
        scene = Scene("learn", "images", 0, "h2")
        self.site.scene(scene.name, scene.arg)
        self.one_run("quintar", scene, learn=True)

    def one_run(self, kind, scene, learn=False):
        """The figures of one start of |kind| on |scene|."""
        work = tempfile.mkdtemp(prefix="quintar-bench-")
        home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
        os.mkdir(home)
        os.mkdir(tmp)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display.name,
               "HOME": home, "TMPDIR": tmp, "LANG": os.environ.get("LANG", "C.UTF-8")}
        if kind == "bare":
            env["FLOOR_WITHOUT_FETCH"] = "1"
        if kind == "relay":
            env["FLOOR_RELAY"] = "1"
        since = len(self.site.reports)
        t0 = time.monotonic()
        proc = subprocess.Popen(self.argv(kind, scene, os.path.join(work, "profile")), env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            report = self.site.wait_report(since, LOAD_TIMEOUT)
            if report is None:
                raise Failure("%s on %s: no report within %.0f s (exit %s)"
                              % (kind, scene.key, LOAD_TIMEOUT, proc.poll()))
            arrived, fields = report
            if "error" in fields:
                raise Failure("%s on %s: the page reported %s" % (kind, scene.key,
                                                                  fields["error"]))
            result = {"start_ms": (arrived - t0) * 1000, "page_ms": float(fields["load_ms"]),
                      "relayed": int(fields["relayed"]), "requests": int(fields["requests"])}
            if kind != "chromium":
                result["cpu_ms"] = cpu_ms(proc.pid)
            if scene.tree:
                result["pss_kb"] = processes.tree_pss_kb(proc.pid)
            if learn:
                engine = processes.wait_until(lambda: engine_of(proc.pid), 5)
                if not engine:
                    raise Failure("quintar: its engine was not found")
                argv = processes.cmdline(engine)
                self.engine_switches = [a for a in argv[1:] if not a.startswith(NOT_COPIED)]
                # The runtime maximizes its window; the plain one is asked to start so.
                self.engine_switches.append("--start-maximized")
            if scene.close:
                result.update(self.close(kind, proc))
            return result
        finally:
            if proc.poll() is None:
                processes.kill_tree(proc.pid)
                proc.wait()
            shutil.rmtree(work, ignore_errors=True)

    def close(self, kind, proc):
        rss = rss_kb(proc.pid) if kind != "chromium" else None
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
        return {"close_ms": close_ms, "rss_kb": rss}


def run_scenes(bench, scene_list, runs, warmup):
    """Every scene in all three kinds per round, the kinds' order rotating round by round."""
    results = {(k, s.key): [] for k in KINDS for s in scene_list}
    for i in range(warmup + runs):
        order = KINDS[i % len(KINDS):] + KINDS[:i % len(KINDS)]
        for scene in scene_list:
            bench.site.scene(scene.name, scene.arg)
            for kind in order:
                r = bench.one_run(kind, scene)
                counted = i >= warmup
                if counted:
                    results[(kind, scene.key)].append(r)
                print("  %-8s %-9s run %d/%d%s: %s" % (
                    kind, scene.key, i + 1, warmup + runs, "" if counted else " (warm-up)",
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


class Loads:
    """The machine's 1-minute load average, sampled through the run."""

    def __init__(self):
        self.samples = [os.getloadavg()[0]]
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._sample, daemon=True)
        self.thread.start()

    def _sample(self):
        while not self.stopping.wait(5):
            self.samples.append(os.getloadavg()[0])

    def stop(self):
        self.stopping.set()
        self.samples.append(os.getloadavg()[0])
        return "%.1f–%.1f (median %.1f)" % (min(self.samples), max(self.samples),
                                           statistics.median(self.samples))


def verdict(ok):
    return "met" if ok else "**MISSED**"


def spread(values, unit, scale=1.0):
    v = [x * scale for x in values]
    fmt = "%.0f" if unit in ("ms", "MB") and statistics.median(v) >= 20 else "%.1f"
    return (fmt + " %s (" + fmt + "–" + fmt + ")") % (statistics.median(v), unit, min(v), max(v))


class Table:
    def __init__(self, results):
        self.results = results
        extra = "".join(" %s |" % TITLES[k] for k in KINDS[3:])
        self.rows = ["| figure | plain | floor | quintar |%s quintar / plain | quintar / floor "
                     "| target |" % extra,
                     "|---|---|---|---|---|---|---|" + "---|" * (len(KINDS) - 3)]

    def values(self, kind, key, metric):
        return [r[metric] for r in self.results.get((kind, key), []) if r.get(metric) is not None]

    def row(self, name, key, metric, target, unit="ms", scale=1.0, below_floor=False,
            against="floor"):
        cells, medians = [], {}
        for kind in KINDS:
            v = self.values(kind, key, metric)
            cells.append(spread(v, unit, scale) if v else "—")
            medians[kind] = statistics.median(v) if v else None
        ratios = []
        for base in ("chromium", "floor"):
            ok = medians[base] and medians["quintar"] is not None
            ratios.append("%.3f×" % (medians["quintar"] / medians[base]) if ok else "—")
        if target is None:
            goal = "(reported)"
        else:
            base = medians["chromium" if against == "plain" else "floor"]
            ratio = medians["quintar"] / base if base else float("inf")
            if below_floor:
                goal = "< 1.00× floor %s" % verdict(ratio < 1.0)
            else:
                goal = "≤ %.2f× %s %s" % (target, against, verdict(ratio <= target))
        self.rows.append("| " + " | ".join([name] + cells + ratios + [goal]) + " |")

    def text_row(self, name, quintar, target):
        """A row with a figure of quintar's alone."""
        cells = [name] + ["—" if k != "quintar" else quintar for k in KINDS] + ["—", "—", target]
        self.rows.append("| " + " | ".join(cells) + " |")


def relay_note(results, key):
    parts = []
    for kind in KINDS:
        runs = results.get((kind, key), [])
        if runs:
            parts.append("%s %d of %d" % (TITLES[kind],
                                          statistics.median(r["relayed"] for r in runs),
                                          statistics.median(r["requests"] for r in runs)))
    return ", ".join(parts)


def table(results, keys, scene_keys):
    t = Table(results)
    t.row("start-up: spawn to the small page's load beacon", "small", "start_ms", 1.0,
          below_floor=True)
    t.row("200 images, HTTP/1.1, relay on: the page's own load", "images_h1", "page_ms", 1.02)
    t.row("200 images, HTTP/1.1, relay on: spawn to the load beacon", "images_h1", "start_ms",
          1.02)
    t.row("200 images, HTTP/2 (relay idle): the page's own load", "images_h2", "page_ms", 1.02)
    t.row("200 images, HTTP/2 (relay idle): spawn to the load beacon", "images_h2", "start_ms",
          1.02)
    if "app" in scene_keys:
        t.row("pdf.js viewer, 14-page PDF: spawn to its first drawn page", "app", "start_ms",
              1.02)
        t.row("process tree's PSS after the viewer drew its first page", "app", "pss_kb", 1.02,
              unit="MB", scale=1 / 1024.0, against="plain")
    else:
        t.text_row("pdf.js viewer", "not measured: pdfjs-dist is not installed "
                   "(./scripts/bench.sh installs it)", "≤ 1.02× floor")
    body = next(s for s in scene_keys.values() if s.key == "body")
    media = next(s for s in scene_keys.values() if s.key == "media")
    t.row("%d MiB body fetched and read by the page" % body.arg, "body", "page_ms", 1.02)
    t.row("the shell's CPU, spawn to the %d MiB body read (its process alone)" % body.arg, "body", "cpu_ms",
          None)
    t.row("%d s WAV played at 16× by range requests: spawn to its end" % media.arg, "media",
          "start_ms", 1.02)
    t.row("the shell's CPU, spawn to the WAV's end (its process alone)", "media", "cpu_ms", None)
    t.row("window close (wmctrl -c) to process exit", "small", "close_ms", 1.02)
    rss = t.values("quintar", "small", "rss_kb")
    rss_mb = statistics.median(rss) / 1024.0
    t.text_row("the shell's own RSS after the load, every feature on (absolute)",
               "%.1f MB" % rss_mb, "≤ 8 MB %s" % verdict(rss_mb <= 8))
    if keys is None:
        t.text_row("key decision, X event to the answer, our code (absolute)",
                   "not measured: this build has no key filter (`bench/key_filter_bench`)",
                   "p99 ≤ 0.1 ms")
    else:
        added = ""
        if "added_p50" in keys:
            added = "; key to window, added by the filter: p50 %.0f / p99 %.0f µs" % (
                keys["added_p50"], keys["added_p99"])
        t.text_row("key decision, X event to the answer, our code p50 / p99 (absolute)",
                   "%.0f / %.0f µs%s" % (keys["p50"], keys["p99"], added),
                   "p99 ≤ 0.1 ms %s" % verdict(keys["p99"] <= 100))
    notes = ["Requests that carried a Content-Id header (median of runs): HTTP/1.1 page: %s; "
             "HTTP/2 page: %s; WAV: %s." % (relay_note(results, "images_h1"),
                                             relay_note(results, "images_h2"),
                                             relay_note(results, "media"))]
    return "\n".join(t.rows) + "\n\n" + "\n".join(notes)


def closer_look(results, scene_list):
    """Every figure of the scenes run, for --scenes."""
    t = Table(results)
    for scene in scene_list:
        for metric in ("start_ms", "page_ms", "cpu_ms", "pss_kb", "close_ms"):
            if any(r.get(metric) is not None for k in KINDS for r in results[(k, scene.key)]):
                unit, scale = ("MB", 1 / 1024.0) if metric == "pss_kb" else ("ms", 1.0)
                t.row("%s: %s" % (scene.key, metric), scene.key, metric, None, unit, scale)
    return "\n".join(t.rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=7, help="counted runs of each (default 7)")
    ap.add_argument("--warmup", type=int, default=1, help="runs of each not counted")
    ap.add_argument("--build", default=os.environ.get("BUILD_DIR", os.path.join(ROOT, "build")))
    ap.add_argument("--chromium", default=processes.CHROMIUM)
    ap.add_argument("--scenes", help="only these scenes, comma-separated (small, images_h1, "
                    "images_h2, body, media, app), for a closer look; the table needs them all")
    ap.add_argument("--before", help="another build folder whose quintar runs as a fourth "
                    "kind, in the same rotation: a change measured under the same load")
    ap.add_argument("--bare", action="store_true",
                    help="the floor without Fetch as another column: what the pauses cost")
    ap.add_argument("--relay", action="store_true",
                    help="the floor adding a header to every request as another column")
    ap.add_argument("--json", help="also write the raw figures of every run here")
    ap.add_argument("--smoke", action="store_true",
                    help="a small body and a short WAV: the table's shape, not its figures")
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    args.quintar = os.path.join(args.build, "quintar")
    args.floor = os.path.join(args.build, "bench", "floor_client")
    for binary in (args.quintar, args.floor):
        if not os.access(binary, os.X_OK):
            ap.error("no %s (./scripts/bench.sh builds it)" % binary)
    if args.before:
        args.before_quintar = os.path.join(os.path.abspath(args.before), "quintar")
        if not os.access(args.before_quintar, os.X_OK):
            ap.error("no %s" % args.before_quintar)
        KINDS.append("before")
    if args.bare:
        KINDS.append("bare")
    if args.relay:
        KINDS.append("relay")
    if args.runs < 1:
        ap.error("--runs must be at least 1")
    modules = os.path.join(args.build, "bench-apps", "node_modules")
    with_app = os.path.isfile(os.path.join(modules, "pdfjs-dist", "build", "pdf.mjs"))
    scene_list = scenes(args.smoke, with_app)
    if args.scenes:
        scene_list = [s for s in scene_list if s.key in args.scenes.split(",")]

    loads = Loads()
    display = Display().start()
    bench_site = BenchSite(modules)
    try:
        bench = Bench(args, display, bench_site)
        print("scenes: %d rotating runs of each after %d warm-up" % (args.runs, args.warmup),
              file=sys.stderr, flush=True)
        bench.learn_switches()
        results = run_scenes(bench, scene_list, args.runs, args.warmup)
        keys = key_decision(args.build, display)
    except Failure as e:
        sys.exit("benchmark failed: %s" % e)
    finally:
        bench_site.stop()
        display.stop()
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"%s/%s" % k: v for k, v in results.items()}, f, indent=1)
    print()
    print("Plain `chromium --app` with the runtime's engine switches, the floor client and "
          "quintar, %d rotating runs each, median (min–max)" % args.runs)
    print("Machine: %s; load average through the run %s" % (machine(), loads.stop()))
    print()
    if args.scenes:
        print(closer_look(results, scene_list))
    else:
        print(table(results, keys, {s.key: s for s in scene_list}))


if __name__ == "__main__":
    main()
