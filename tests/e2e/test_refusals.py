"""What the deployment gives that the shell refuses before the engine starts, as a deployer
sees it: one line on stderr and exit code 2, never a grey or black screen. A bad switch value,
and a machine-wide Chromium policy that would undo the lock-down (written into a private mount
namespace's /etc/chromium, never the machine's: the test needs root, as the suite runs)."""

import json
import os
import shutil
import subprocess
import unittest

from harness import E2ETestCase, QUINTAR_BIN, shell_messages

REFUSED = 2
ENGINE_POLICIES = "/etc/chromium"


class RefusalTest(E2ETestCase):

    def assertRefused(self, run, words):
        self.assertEqual(run.wait_exit(), REFUSED, "stderr:\n" + run.stderr()[-2000:])
        lines = shell_messages(run.stderr())
        self.assertEqual(len(lines), 1, "stderr:\n" + run.stderr()[-2000:])
        for word in words:
            self.assertIn(word, lines[0])
        self.assertEqual(self.site.requests(), [], "the engine reached the site")

    def test_a_bad_switch_value_stops_the_start_with_one_line(self):
        cases = [
            (["--force-device-scale-factor=1e9"],
             ["bad value for --force-device-scale-factor", '"1e9"']),
            # Every copy of a repeated switch is looked at, not only the one that would win.
            (["--accept-lang=de\r\nX-Injected: 1", "--accept-lang=de"],
             ["bad value for --accept-lang", '"de\\r\\nX-Injected: 1"']),
        ]
        for args, words in cases:
            with self.subTest(args[0]):
                self.assertRefused(self.launch(args=args), words)

    def with_policies(self, policies):
        """A wrapper binary that runs the shell with |policies| (file name to JSON object) as
        the machine's managed ones, in a mount namespace of its own."""
        if os.geteuid() != 0:
            self.fail("a private mount namespace over /etc/chromium needs root")
        etc = os.path.join(self._work, "etc-chromium")
        shutil.copytree(ENGINE_POLICIES, etc)
        managed = os.path.join(etc, "policies", "managed")
        os.makedirs(managed)
        for name, policy in policies.items():
            with open(os.path.join(managed, name), "w") as f:
                json.dump(policy, f)
        subprocess.run(["unshare", "-m", "true"], check=True)
        wrapper = os.path.join(self._work, "in-namespace")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec unshare -m sh -c \'mount --bind "$0" %s && exec "$@"\' '
                    '"%s" "%s" "$@"\n' % (ENGINE_POLICIES, etc, QUINTAR_BIN))
        os.chmod(wrapper, 0o755)
        return wrapper

    def test_a_fleet_policy_that_undoes_the_lock_down_stops_the_start_by_name(self):
        wrapper = self.with_policies({"fleet.json": {
            "PrintingEnabled": True, "DefaultNotificationsSetting": 1,
            "ProxyMode": "direct"}})
        run = self.launch(binary=wrapper)
        self.assertRefused(run, ["PrintingEnabled (", "DefaultNotificationsSetting (",
                                 "/etc/chromium/policies/managed/fleet.json"])
        self.assertNotIn("ProxyMode", run.stderr())

    def test_policies_that_conflict_with_nothing_stay_and_the_shell_starts(self):
        wrapper = self.with_policies({"fleet.json": {
            "ProxyMode": "direct", "PrintingEnabled": False}})
        run = self.start_and_load(binary=wrapper)
        self.assertEqual(shell_messages(run.stderr()), [])


if __name__ == "__main__":
    unittest.main()
