#!/usr/bin/env python3
"""Fails when a source of the runtime or the shell includes a header of a layer above its own.

Usage: check_layers.py [SOURCE_ROOT]   (default: the project this file sits in)

Prints one line per upward include (the file, its line, the include, and what the folder may
use) and exits 1; exits 0 when every include keeps to the table below.
"""

import os
import re
import sys

# Each folder, with the include prefixes its sources may use: its own and those of the layers
# below it. A file belongs to the longest folder of the table that holds it. The shell (app,
# window, handler) sees the framework's API only, never the runtime behind it.
RUNTIME_BASE = ["include/", "cef/common/", "cef/devtools/", "cef/engine/", "cef/x11/"]

# The browser layer's parts, from the bottom: each may use those below it, never one above.
# The thread tools; the page scripts and the table that routes their reports; the key gate; the
# engine's sessions and targets, which know the browser a session belongs to only as the owner
# interface of their own; the browser, host and frame objects; the paused requests; the popup
# folder. The context, the layer that wires the parts together and the process functions sit on
# top and may use every part.
BROWSER_PARTS = ["threads", "hooks", "keys", "targets", "page", "requests", "popups"]

LAYERS = {
    "cef/include": ["include/"],
    "cef/common": ["include/", "cef/common/"],
    "cef/devtools": ["include/", "cef/common/", "cef/devtools/"],
    "cef/engine": ["include/", "cef/common/", "cef/devtools/", "cef/engine/"],
    "cef/x11": ["cef/common/", "cef/x11/"],
    "cef/browser": RUNTIME_BASE + ["cef/browser/"],
    "cef/views": RUNTIME_BASE + ["cef/browser/", "cef/views/"],
    "cef/testing": ["include/", "cef/common/", "cef/testing/"],
    "app": ["include/", "app/", "window/", "handler/"],
    "window": ["include/", "window/"],
    "handler": ["include/", "handler/"],
}
for height, part in enumerate(BROWSER_PARTS):
    LAYERS["cef/browser/" + part] = RUNTIME_BASE + [
        "cef/browser/%s/" % name for name in BROWSER_PARTS[:height + 1]]

# Every folder directly under these must have a row, so that a new layer cannot go unchecked.
LAYER_PARENTS = ["cef", "cef/browser"]

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inc", ".mm")

# First path parts that name the project's own headers; anything else is a system or library
# header (<X11/Xlib.h>, "nlohmann/json.hpp") and not the table's business.
PROJECT_ROOTS = {"include", "cef", "app", "window", "handler", "tests", "bench", "resources"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(rel_path):
    """The table's folder that holds rel_path (longest match), or None."""
    best = None
    for folder in LAYERS:
        if rel_path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def include_path(root, source, spelled, quoted):
    """The include as a path from the include roots ("include/...", "cef/x11/..."), or None
    for a header that is not the project's."""
    if quoted and ("/" not in spelled or spelled.startswith(".")):
        beside = os.path.normpath(os.path.join(os.path.dirname(source), spelled))
        if os.path.exists(os.path.join(root, beside)):
            spelled = beside.replace(os.sep, "/")
    spelled = os.path.normpath(spelled).replace(os.sep, "/")
    if spelled.startswith("cef/include/"):
        spelled = spelled[len("cef/"):]
    if spelled.split("/", 1)[0] not in PROJECT_ROOTS:
        return None
    return spelled


def sources(root):
    for top in sorted({folder.split("/", 1)[0] for folder in LAYERS}):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def check(root):
    """Lines describing every upward include and every folder missing from the table."""
    problems = []
    for parent in LAYER_PARENTS:
        base = os.path.join(root, parent)
        for name in sorted(os.listdir(base)) if os.path.isdir(base) else []:
            folder = parent + "/" + name
            if os.path.isdir(os.path.join(base, name)) and folder not in LAYERS:
                problems.append("%s/: a folder missing from the layering table in %s"
                                % (folder, os.path.basename(__file__)))
    for source in sources(root):
        folder = folder_of(source)
        if folder is None:
            continue
        allowed = LAYERS[folder]
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                opener, spelled = m.groups()
                path = include_path(root, source, spelled, opener == '"')
                if path is None or any(path.startswith(prefix) for prefix in allowed):
                    continue
                problems.append("%s:%d: #include %s%s%s reaches above %s, which may use only %s"
                                % (source, number, opener, spelled, ">" if opener == "<" else '"',
                                   folder, ", ".join(allowed)))
    return problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..")
    problems = check(os.path.abspath(root))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
