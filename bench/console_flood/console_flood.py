#!/usr/bin/env python3
"""Console flood: the engine's memory while a page logs without pause, side by side.

The page makes 500 console.log calls per task, back to back, and retitles itself four times a
second. Each candidate runs alone on a private display for --seconds: plain chromium --app with
the same site switches, the shell of this build, and (with --before) another shell binary, such
as one built from an older commit. Prints, per candidate, the engine's browser process RSS and
the RSS of its whole process tree at the start of the flood, at its end and at its peak, then
the ratios end / start and each shell's growth against plain chromium's.

    python3 bench/console_flood/console_flood.py [--seconds 60] [--quintar build/quintar]
        [--before /path/to/older/quintar] [--cap 4096]

A candidate whose browser process passes --cap MiB is stopped there (the numbers say so).
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

import local_site as site  # noqa: E402
import processes  # noqa: E402
from xdisplay import Display  # noqa: E402

ENGINE = "/usr/lib/chromium/chromium"


def rss_mib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def tree_rss_mib(pid):
    return rss_mib(pid) + sum(rss_mib(p) for p in processes.descendants(pid))


def engine_browser_pid(root):
    """The engine's browser process: the root itself for plain chromium, else the descendant
    running the engine without a --type= switch."""
    for pid in [root] + sorted(processes.descendants(root)):
        argv = processes.cmdline(pid)
        if argv and os.path.basename(argv[0]) == "chromium" and \
                not any(a.startswith("--type=") for a in argv):
            return pid
    return None


class Candidate:
    def __init__(self, label, argv_for):
        self.label = label
        self.argv_for = argv_for  # (test_site, private dir) -> argv


def plain_argv(test_site, private):
    argv = [ENGINE, "--app=" + test_site.url(), "--user-data-dir=" + private, "--incognito",
            "--no-first-run", "--test-type", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-default-apps"]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    return argv + test_site.engine_switches()


def shell_argv(binary):
    return lambda test_site, private: [binary] + test_site.engine_switches()


def measure(candidate, seconds, cap):
    display = Display().start()
    test_site = site.TestSite()
    test_site.page(site.START_PATH, site.CONSOLE_FLOOD_PAGE)
    test_site.page("/flooding", "", status=204, content_type="text/plain")
    test_site.start()
    work = tempfile.mkdtemp(prefix="quintar-flood-")
    home, private = os.path.join(work, "home"), os.path.join(work, "profile")
    os.mkdir(home)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display.name,
           "HOME": home, "TMPDIR": work, "LANG": os.environ.get("LANG", "C.UTF-8")}
    proc = subprocess.Popen(candidate.argv_for(test_site, private), env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True,
                            preexec_fn=processes.die_with_parent)
    result = {"label": candidate.label, "capped": False}
    try:
        if not test_site.wait_for("/flooding", timeout=60):
            raise RuntimeError("%s never loaded the flood page" % candidate.label)
        browser = processes.wait_until(lambda: engine_browser_pid(proc.pid), 10)
        if not browser:
            raise RuntimeError("%s: no engine browser process" % candidate.label)
        result["start"], result["tree_start"] = rss_mib(browser), tree_rss_mib(proc.pid)
        peak = result["start"]
        began = time.monotonic()
        while time.monotonic() - began < seconds and proc.poll() is None:
            time.sleep(1)
            now = rss_mib(browser)
            peak = max(peak, now)
            if now > cap:
                result["capped"] = True
                break
        result["seconds"] = time.monotonic() - began
        result["end"], result["tree_end"] = rss_mib(browser), tree_rss_mib(proc.pid)
        result["peak"] = peak
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                processes.kill_tree(proc.pid)
                proc.wait()
        test_site.stop()
        display.stop()
        shutil.rmtree(work, ignore_errors=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--quintar", default=os.path.join(ROOT, "build", "quintar"))
    parser.add_argument("--before", help="another shell binary to run beside this one")
    parser.add_argument("--cap", type=float, default=4096,
                        help="MiB of the browser process at which a candidate is stopped")
    args = parser.parse_args()
    candidates = [Candidate("plain chromium --app", plain_argv),
                  Candidate("quintar", shell_argv(os.path.abspath(args.quintar)))]
    if args.before:
        candidates.append(Candidate("quintar (--before)", shell_argv(os.path.abspath(args.before))))
    results = []
    for candidate in candidates:
        print("==> %s: flooding for %.0f s" % (candidate.label, args.seconds), file=sys.stderr)
        results.append(measure(candidate, args.seconds, args.cap))

    print("console flood, 500 console.log calls per task, %.0f s each" % args.seconds)
    print("%-22s  %-33s  %s" % ("", "browser process MiB", "whole tree MiB"))
    print("%-22s %6s %8s %8s %8s %8s %8s %6s" %
          ("", "start", "end", "peak", "x", "start", "end", "x"))
    for r in results:
        print("%-22s %6.0f %8.0f %8.0f %8.2f %8.0f %8.0f %6.2f%s" % (
            r["label"], r["start"], r["end"], r["peak"], r["end"] / max(1, r["start"]),
            r["tree_start"], r["tree_end"], r["tree_end"] / max(1, r["tree_start"]),
            "  (stopped at the cap after %.0f s)" % r["seconds"] if r["capped"] else ""))
    plain_growth = results[0]["end"] - results[0]["start"]
    for r in results[1:]:
        growth = r["end"] - r["start"]
        print("%s grew %+.0f MiB, plain chromium %+.0f MiB: %.2f x plain's growth" % (
            r["label"], growth, plain_growth, growth / plain_growth if plain_growth > 1 else
            float("nan")))


if __name__ == "__main__":
    main()
