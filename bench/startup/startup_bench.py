#!/usr/bin/env python3
"""Start-up benchmark: quintar against plain `chromium --app=URL` on the same page under the
same Xvfb.

For each run: time from spawn to the page's /loaded request reaching the local site, and the
total PSS of the process tree at that moment. Runs alternate between the two so drift in the
machine's load hits both alike. Each run is closed cleanly and waited for before the next.

    python3 bench/startup/startup_bench.py [--runs 7] [--quintar build/quintar]
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The display, the local site and the process helpers that the end-to-end tests use too.
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))

import local_site as site  # noqa: E402
import processes  # noqa: E402
from xdisplay import Display  # noqa: E402

LOAD_TIMEOUT = 30.0
EXIT_TIMEOUT = 15.0


def chromium_argv(chromium, test_site, profile):
    argv = [chromium, "--app=" + site.START_URL, "--user-data-dir=" + profile,
            "--no-first-run", "--test-type", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-default-apps"]
    argv += test_site.engine_switches()
    if os.geteuid() == 0:
        argv.append("--no-sandbox")  # chromium refuses to start as root without it
    return argv


def one_run(kind, args, display, test_site):
    """{'load_s', 'pss_mb', 'exit'} of one start, load and clean close."""
    work = tempfile.mkdtemp(prefix="quintar-bench-")
    home, tmp = os.path.join(work, "home"), os.path.join(work, "tmp")
    os.mkdir(home)
    os.mkdir(tmp)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display.name,
           "HOME": home, "TMPDIR": tmp, "LANG": os.environ.get("LANG", "C.UTF-8")}
    if kind == "quintar":
        argv = [args.quintar] + test_site.engine_switches()
    else:
        argv = chromium_argv(args.chromium, test_site, os.path.join(work, "profile"))
    test_site.clear()
    err = open(os.path.join(work, "stderr.txt"), "wb")
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=err, start_new_session=True)
    err.close()
    try:
        loaded = test_site.wait_for("/loaded", timeout=LOAD_TIMEOUT)
        if loaded is None:
            with open(os.path.join(work, "stderr.txt"), "rb") as f:
                tail = f.read()[-1500:].decode("utf-8", "replace")
            raise RuntimeError("%s: no /loaded within %.0fs (exit %s); stderr:\n%s"
                               % (kind, LOAD_TIMEOUT, proc.poll(), tail))
        load_s = loaded.time - t0
        pss_kb = processes.tree_pss_kb(proc.pid)
        tree = {p: (processes.proc_stat(p) or (None, None, None))[2]
                for p in processes.descendants(proc.pid)}
        if kind == "quintar":
            def window():
                kids = processes.descendants(proc.pid)
                for wid in display.client_list():
                    if display.window_pid(wid) in kids:
                        return wid
            wid = processes.wait_until(window, 10)
            if not wid:
                raise RuntimeError("quintar: no window of its engine to close")
            display.x("wmctrl", "-ic", hex(wid))
        else:
            os.kill(proc.pid, signal.SIGTERM)
        try:
            rc = proc.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise RuntimeError("%s did not exit within %.0fs of being closed"
                               % (kind, EXIT_TIMEOUT))
        # The next run must not share the machine with this one's helpers.
        processes.wait_until(lambda: not any(processes.alive(p, s) for p, s in tree.items()), 5)
        return {"load_s": load_s, "pss_mb": pss_kb / 1024.0, "exit": rc}
    finally:
        if proc.poll() is None:
            processes.kill_tree(proc.pid)
            proc.wait(5)
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--warmup", type=int, default=1,
                    help="runs of each not counted (file cache, font cache)")
    ap.add_argument("--quintar", default=os.environ.get("QUINTAR_BIN", os.path.join(
        HERE, "..", "..", "build", "quintar")))
    ap.add_argument("--chromium", default=processes.CHROMIUM)
    ap.add_argument("--json", help="also write the raw results here")
    args = ap.parse_args()
    args.quintar = os.path.abspath(args.quintar)
    if not os.access(args.quintar, os.X_OK):
        ap.error("no quintar binary at %s (build it or pass --quintar)" % args.quintar)

    # A rebuild in the middle would mix two builds' numbers.
    def build_id():
        st = os.stat(args.quintar)
        return (st.st_size, st.st_mtime_ns)
    first_build = build_id()

    display = Display().start()
    test_site = site.TestSite().start()
    results = {"quintar": [], "chromium": []}
    try:
        total = args.warmup + args.runs
        for i in range(total):
            order = ("quintar", "chromium") if i % 2 == 0 else ("chromium", "quintar")
            for kind in order:
                if build_id() != first_build:
                    sys.exit("%s changed during the benchmark (rebuilt?); run it again"
                             % args.quintar)
                r = one_run(kind, args, display, test_site)
                counted = i >= args.warmup
                if counted:
                    results[kind].append(r)
                print("%-8s run %d/%d%s: load %.3f s, PSS %.1f MiB, exit %s"
                      % (kind, i + 1, total, "" if counted else " (warm-up)",
                         r["load_s"], r["pss_mb"], r["exit"]), flush=True)
    finally:
        test_site.stop()
        display.stop()

    med = {k: {m: statistics.median(r[m] for r in v) for m in ("load_s", "pss_mb")}
           for k, v in results.items()}
    print()
    print("%-10s %14s %16s" % ("", "median load", "median tree PSS"))
    for k in ("quintar", "chromium"):
        print("%-10s %12.3f s %12.1f MiB" % (k, med[k]["load_s"], med[k]["pss_mb"]))
    print("ratio quintar/chromium: load %.2f, PSS %.2f"
          % (med["quintar"]["load_s"] / med["chromium"]["load_s"],
             med["quintar"]["pss_mb"] / med["chromium"]["pss_mb"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"runs": results, "medians": med}, f, indent=1)


if __name__ == "__main__":
    main()
