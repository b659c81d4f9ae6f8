"""The processes of a run, read from /proc, and waiting for a condition: shared by the
end-to-end tests and the benchmarks.

python3 stdlib only.
"""

import ctypes
import os
import signal
import time

# The engine, launched directly (not the /usr/bin wrapper), as the runtime does.
CHROMIUM = "/usr/lib/chromium/chromium"

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    # If the test runner itself is killed (ctest timeout), nothing it started may linger.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def terminate_with_parent():
    # As die_with_parent, but a server told with SIGTERM removes its sockets on the way out.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def proc_stat(pid):
    """(state, ppid, starttime) or None when there is no such process."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            data = f.read()
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return None
    # comm may hold spaces and parentheses; the fields after the last ')' are fixed.
    rest = data[data.rindex(")") + 2:].split()
    return rest[0], int(rest[1]), int(rest[19])


def alive(pid, starttime=None):
    """True for a live process; a zombie or a recycled PID counts as gone."""
    st = proc_stat(pid)
    if st is None or st[0] in ("Z", "X"):
        return False
    return starttime is None or st[2] == starttime


def children(pid):
    out = set()
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return out
    for t in tasks:
        try:
            with open("/proc/%d/task/%s/children" % (pid, t)) as f:
                out.update(int(x) for x in f.read().split())
        except OSError:
            pass
    return out


def descendants(pid):
    out, todo = set(), [pid]
    while todo:
        for c in children(todo.pop()):
            if c not in out:
                out.add(c)
                todo.append(c)
    return out


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return [a.decode("utf-8", "replace") for a in f.read().split(b"\0")[:-1]]
    except OSError:
        return []


def renderers(pid):
    """The engine's page renderers among the descendants of |pid| (not its extension ones)."""
    found = []
    for p in descendants(pid):
        # A zygote's child rewrites its title: its arguments may come as one string.
        line = " ".join(cmdline(p))
        if "--type=renderer" in line and "--extension-process" not in line:
            found.append(p)
    return sorted(found)


def environ(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            raw = f.read()
    except OSError:
        return {}
    env = {}
    for item in raw.split(b"\0"):
        if b"=" in item:
            k, v = item.split(b"=", 1)
            env[k.decode("utf-8", "replace")] = v.decode("utf-8", "replace")
    return env


def all_pids():
    return [int(p) for p in os.listdir("/proc") if p.isdigit()]


def processes_mentioning(text):
    """Live processes whose command line contains `text`."""
    hits = []
    for p in all_pids():
        if p == os.getpid():
            continue
        line = "\0".join(cmdline(p))
        if text in line and alive(p):
            hits.append((p, " ".join(cmdline(p))[:300]))
    return hits


def pss_kb(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_pss_kb(root):
    return sum(pss_kb(p) for p in {root} | descendants(root))


def kill_tree(pid):
    """SIGKILL to pid and every process below it, by PID."""
    for p in [pid] + sorted(descendants(pid)):
        try:
            os.kill(p, signal.SIGKILL)
        except ProcessLookupError:
            pass


def describe_process(pid):
    st = proc_stat(pid)
    return "%d [%s ppid=%s] %s" % (pid, st[0] if st else "-", st[1] if st else "-",
                                   " ".join(cmdline(pid))[:200])


def wait_until(fn, timeout, interval=0.1):
    """fn()'s first truthy value within timeout, else None."""
    deadline = time.monotonic() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)
