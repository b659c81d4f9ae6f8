"""The size check against small trees of its own: it must name each file and function that is
too long, and nothing that only looks like one."""

import os
import shutil
import tempfile
import unittest

import check_sizes


def body(lines):
    """A function of |lines| lines in all, its braces' lines included."""
    return "void F() {\n" + "  Step();\n" * (lines - 2) + "}\n"


CASES = [
    # (what, the file's text, the problems it must give, as (line, what) pairs)
    ("a function of 40 lines", "namespace a {\n" + body(40) + "}\n", []),
    ("a function of 41 lines", "namespace a {\n" + body(41) + "}\n", [("x.cc:2", "41 lines")]),
    ("a member function defined in its class",
     "class A {\n public:\n  " + body(45) + "};\n", [("x.cc:3", "45 lines")]),
    ("a raw string, a comment and a table with braces are not code",
     'constexpr char kScript[] = R"JS(\n' + "{\n" * 50 + "}\n" * 50 + ')JS";\n'
     "/* {\n" + "\n" * 50 + "} */\n"
     "const int kTable[][1] = {\n" + "{1},\n" * 50 + "};\n", []),
    ("a lambda inside counts with its function",
     "int G() {\n  auto f = [] {\n" + "    Step();\n" * 40 + "  };\n  return 0;\n}\n",
     [("x.cc:1", "45 lines")]),
    ("a file of 401 lines", "\n" * 401, [("x.cc", "401 lines")]),
]


class CheckSizesTest(unittest.TestCase):

    def test_names_what_is_too_long(self):
        for what, text, expected in CASES:
            with self.subTest(what):
                root = tempfile.mkdtemp(prefix="sizes-")
                self.addCleanup(shutil.rmtree, root)
                os.makedirs(os.path.join(root, "cef/browser"))
                with open(os.path.join(root, "cef/browser/x.cc"), "w") as f:
                    f.write(text)
                problems = check_sizes.check(root)
                self.assertEqual(len(problems), len(expected), "\n".join(problems))
                for problem, (where, size) in zip(problems, expected):
                    self.assertTrue(problem.startswith("cef/browser/" + where), problem)
                    self.assertIn(size, problem)


if __name__ == "__main__":
    unittest.main()
