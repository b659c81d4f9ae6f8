"""Runs test modules as `python3 -m unittest` does, with one difference: a run that skipped
any test exits 77 after naming each skip and its reason, so that CTest (SKIP_RETURN_CODE 77)
shows the test as skipped instead of passed. A run that found no test at all fails.

    unittest_run.py [-v] MODULE[.CLASS[.TEST]]...   (in the folder of the modules)
"""

import os
import sys
import unittest

SKIPPED = 77


def exit_code(result):
    """The process's exit code for a finished unittest |result|."""
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        sys.stderr.write("no tests ran\n")
        return 1
    if result.skipped:
        sys.stderr.write("SKIPPED %d of %d test(s):\n" % (len(result.skipped), result.testsRun))
        for test, reason in result.skipped:
            sys.stderr.write("  %s: %s\n" % (test.id(), reason))
        return SKIPPED
    return 0


def main(argv):
    # As with -m unittest: the modules are found in the working folder.
    sys.path.insert(0, os.getcwd())
    program = unittest.main(module=None, argv=["unittest_run.py"] + argv, exit=False)
    return exit_code(program.result)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
