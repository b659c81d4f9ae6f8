"""A page's media play() in the shell settles as it does in plain chromium with the same engine
switches: at load with no gesture, muted at load, in a keydown handler after a real key and in
a click handler after a real click. The shell refuses no media on purpose, so every case must
match, and plain chromium must give the engine's own autoplay answers."""

import tempfile

from harness import CHROMIUM, E2ETestCase, cmdline, site

# Each case plays an element of its own and reports how its play() promise settled.
MEDIA_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>media</title></head>
<body style="margin:0"><input id="field" autofocus style="width:100vw;height:100vh">
<script>
  const send = (path, args) => fetch(path + '?' + new URLSearchParams(args), {cache: 'no-store'});
  function play(name, tag, muted) {
    const media = document.createElement(tag);
    media.muted = muted;
    media.src = '/tone.wav';
    media.play().then(() => send('/played', {case: name, result: 'played'}),
                      (e) => send('/played', {case: name, result: e.name}));
  }
  play('audio at load', 'audio', false);
  play('muted audio at load', 'audio', true);
  play('muted video at load', 'video', true);
  field.addEventListener('keydown', () => play('keydown', 'audio', false), {once: true});
  field.addEventListener('click', () => play('click', 'audio', false), {once: true});
  addEventListener('load', () => send('/loaded', {}));
</script></body></html>"""

# What plain chromium reports. With no user activation the engine's autoplay policy refuses
# sound; its muted exemption is for video alone, so a muted <audio> is refused too.
EXPECTED = {"audio at load": "NotAllowedError", "muted audio at load": "NotAllowedError",
            "muted video at load": "played", "keydown": "played", "click": "played"}


def tone_wav():
    """Half a second of a quiet 440 Hz square wave, 8 kHz mono."""
    return site.wav(bytes(0x90 if (i // 9) % 2 else 0x70 for i in range(4000)), 1, 1, 8000)


class MediaTest(E2ETestCase):
    bare_window_manager = True

    def plain_chromium(self, engine_argv):
        """Plain chromium in app mode on the same page with the switches the shell's engine
        had, less its DevTools pipe and its profile; its window's _NET_WM_PID is its own."""
        own = ("--remote-debugging-pipe", "--user-data-dir=", "--app=")
        args = [a for a in engine_argv[1:] if a.startswith("--") and not a.startswith(own)]
        args += ["--app=" + site.START_URL,
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="profile-", dir=self._work)]
        run = self.launch(binary=CHROMIUM, site_switches=False, args=args)
        self.wait_for_request("/loaded", run=run, what="the page in plain chromium")
        self.wait_for_plain_window(run)
        return run

    def results(self, run):
        """{case: how its play() settled}, after a real key and a real click on the page."""
        self.display.x("xdotool", "windowactivate", "--sync", str(run.window))
        self.display.x("xdotool", "key", "a")
        self.wait_for_request("/played", lambda r: r.arg("case") == "keydown", run=run)
        self.display.x("xdotool", "mousemove", "--window", str(run.window), "200", "200",
                       "click", "1")
        self.wait_for_request("/played", lambda r: r.arg("case") == "click", run=run)
        for name in EXPECTED:
            self.wait_for_request("/played", lambda r, n=name: r.arg("case") == n, run=run)
        return {r.arg("case"): r.arg("result") for r in self.site.requests("/played")}

    def test_play_settles_in_the_shell_as_in_plain_chromium(self):
        self.site.page(site.START_PATH, MEDIA_PAGE, headers=[("Cache-Control", "no-store")])
        self.site.page("/tone.wav", tone_wav(), content_type="audio/wav")
        self.site.page("/played", "", status=204, content_type="text/plain")
        shell = self.start_and_load()
        engine_argv = cmdline(shell.engine_pid)
        seen = {"quintar": self.results(shell)}
        shell.kill_all()
        self.site.clear()
        seen["plain chromium"] = self.results(self.plain_chromium(engine_argv))
        self.assertEqual(seen["plain chromium"], EXPECTED, seen)
        self.assertEqual(seen["quintar"], seen["plain chromium"], seen)
