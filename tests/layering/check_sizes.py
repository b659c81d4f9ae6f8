#!/usr/bin/env python3
"""Fails when a source of the browser layer grows past what a reader takes in at once: a file
over 400 lines, or a function over 40.

Usage: check_sizes.py [SOURCE_ROOT]   (default: the project this file sits in)

Prints one line per file or function too long and exits 1; exits 0 when all keep to the sizes.
A function is a brace block at namespace level that is not a namespace, class, struct, enum or
initializer; comments, strings and raw strings do not count as code.
"""

import os
import re
import sys

FOLDERS = ["cef/browser"]
MAX_FILE_LINES = 400
MAX_FUNCTION_LINES = 40
SOURCE_SUFFIXES = (".h", ".cc")

RAW_STRING = re.compile(r'R"([^(\s]*)\((.*?)\)\1"', re.S)
STRING = re.compile(r'"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'')
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
LINE_COMMENT = re.compile(r"//[^\n]*")
PREPROCESSOR = re.compile(r"^[ \t]*#[^\n]*", re.M)
# The head of a block (the code since the last ";", "{" or "}") that opens a scope of
# functions, or data rather than code.
SCOPE = re.compile(r"^\s*(template\s*<[^>]*>\s*)?(namespace|class|struct|union|enum|extern)\b")
DATA = re.compile(r"(=|\]|return)\s*$")


def blank(match):
    """The match with everything but its line breaks taken out, so that lines keep their
    numbers."""
    return re.sub(r"[^\n]", " ", match.group(0))


def code_of(text):
    for pattern in (RAW_STRING, BLOCK_COMMENT, LINE_COMMENT, STRING, PREPROCESSOR):
        text = pattern.sub(blank, text)
    return text


def functions(text):
    """(first line, line count) of each function body outside other functions."""
    code = code_of(text)
    found = []
    kinds = []  # for each open brace: "scope", "data" or "function"
    start = None  # (depth, line) of the function being read
    head_from = 0
    line = 1
    for i, ch in enumerate(code):
        if ch == "\n":
            line += 1
        elif ch == "{":
            head = code[head_from:i]
            if start is not None or "data" in kinds:
                kind = "inner"
            elif SCOPE.search(head):
                kind = "scope"
            elif DATA.search(head) or not head.strip():
                kind = "data"
            else:
                kind = "function"
                start = (len(kinds), line)
            kinds.append(kind)
            head_from = i + 1
        elif ch in "};":
            if ch == "}" and kinds:
                kinds.pop()
                if start is not None and len(kinds) == start[0]:
                    found.append((start[1], line - start[1] + 1))
                    start = None
            head_from = i + 1
    return found


def sources(root):
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check(root):
    problems = []
    for rel, path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.count("\n")
        if lines > MAX_FILE_LINES:
            problems.append("%s: %d lines, over %d" % (rel, lines, MAX_FILE_LINES))
        for first, count in functions(text):
            if count > MAX_FUNCTION_LINES:
                problems.append("%s:%d: a function of %d lines, over %d"
                                % (rel, first, count, MAX_FUNCTION_LINES))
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
