#!/usr/bin/env python3
"""Fails when a C++ source of the project differs from what clang-format makes of it.

Usage: check_format.py [SOURCE_ROOT] [CLANG_FORMAT]   (default: the project this file sits in,
and clang-format on PATH)

Every .cc and .h under the project's source folders is checked with the project's own
.clang-format; each file that differs is named with the first lines clang-format would change,
and the exit code is 1. `clang-format -i FILE` mends a named file.
"""

import os
import subprocess
import sys

# The folders that hold the project's own C++; build trees and fuzz corpora are not sources.
SOURCE_FOLDERS = ["app", "window", "handler", "cef", "tests", "bench", "session"]
SUFFIXES = (".cc", ".h")
SKIPPED_PARTS = {"corpus", "build", "node_modules"}


def sources(root):
    for folder in SOURCE_FOLDERS:
        for top, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_PARTS and not d.startswith("build"))
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.join(top, name)


def differences(clang_format, path):
    """clang-format's warnings for path, empty when the file is as it would write it."""
    done = subprocess.run([clang_format, "--style=file", "--dry-run", "--Werror", path],
                          capture_output=True, text=True)
    return "" if done.returncode == 0 else (done.stderr or done.stdout)


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    clang_format = argv[2] if len(argv) > 2 else "clang-format"
    checked = 0
    differing = []
    for path in sources(root):
        checked += 1
        found = differences(clang_format, path)
        if found:
            differing.append(os.path.relpath(path, root))
            print("%s differs from clang-format:\n%s" % (differing[-1],
                                                        "\n".join(found.splitlines()[:6])))
    if not checked:
        print("no C++ sources found under %s" % root)
        return 1
    print("%d of %d files differ from the project's .clang-format" % (len(differing), checked))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
