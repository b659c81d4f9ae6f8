"""The benchmark's site (bench_site.js under node), its certificate and document made fresh in
a temporary directory. Reports of the pages arrive with the time they reached the server."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))

import local_site as site  # noqa: E402
from make_pdf import make_pdf  # noqa: E402

PDF_PAGES = 14


class BenchSite:
    def __init__(self, modules):
        self.tmp = tempfile.mkdtemp(prefix="quintar-bench-site-")
        cert, key = site.make_certificate(self.tmp)
        self.spki = site.spki_hash(cert)
        pdf = make_pdf(os.path.join(self.tmp, "doc.pdf"), PDF_PAGES)
        self.proc = subprocess.Popen(
            ["node", os.path.join(HERE, "bench_site.js"), cert, key, pdf, modules],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = self.proc.stdout.readline().split()
        if first[:1] != ["PORTS"]:
            raise RuntimeError("the node server did not start: %r" % first)
        self.ports = {"h2": int(first[1]), "h1": int(first[2])}
        self.cond = threading.Condition()
        self.reports = []  # (arrival monotonic time, fields)
        self.scene_ok = None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            word, _, rest = line.strip().partition(" ")
            with self.cond:
                if word == "REPORT":
                    self.reports.append((time.monotonic(), json.loads(rest)))
                elif word == "OK":
                    self.scene_ok = rest
                self.cond.notify_all()

    def scene(self, name, arg=0, timeout=10):
        """Pages served from now on are |name| (images, body, media, app) with |arg|."""
        with self.cond:
            self.scene_ok = None
        self.proc.stdin.write("SCENE %s %s\n" % (name, arg))
        self.proc.stdin.flush()
        with self.cond:
            if not self.cond.wait_for(lambda: self.scene_ok == name, timeout):
                raise RuntimeError("the node server did not take the scene")

    def wait_report(self, since, timeout):
        """The first report after the |since|-th, or None after |timeout| seconds."""
        with self.cond:
            if not self.cond.wait_for(lambda: len(self.reports) > since, timeout):
                return None
            return self.reports[since]

    def switches(self, protocol):
        return ["--host-resolver-rules=MAP %s 127.0.0.1:%d" % (site.HOST_NAME,
                                                               self.ports[protocol]),
                "--ignore-certificate-errors-spki-list=" + self.spki]

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)
