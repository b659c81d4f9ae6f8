"""The layering check against small trees of its own: it must pass the layers as they are
meant and name every include that reaches upward."""

import contextlib
import io
import os
import shutil
import tempfile
import unittest

import check_layers

# A tree that keeps to the layers, with system and library headers in both spellings.
GOOD = {
    "cef/include/cef_app.h": '#include "include/internal/cef_ptr.h"\n',
    "cef/include/internal/cef_ptr.h": "#include <atomic>\n",
    "cef/common/value.cc": '#include "cef/common/value.h"\n#include "include/cef_app.h"\n',
    "cef/common/value.h": "",
    "cef/devtools/connection.cc": ('#include "connection.h"\n#include "cef/common/value.h"\n'
                                   '#include "nlohmann/json.hpp"\n'),
    "cef/devtools/connection.h": "",
    "cef/engine/engine.cc": '#include "cef/devtools/connection.h"\n',
    "cef/x11/window.cc": '#include <X11/Xlib.h>\n#include "cef/common/value.h"\n',
    "cef/browser/browser.cc": ('#include "cef/engine/engine.h"\n#include "cef/x11/window.h"\n'
                               '#include "include/cef_browser.h"\n'),
    "cef/browser/page/frame.cc": ('#include "cef/browser/threads/task_loop.h"\n'
                                  '#include "cef/browser/targets/session_table.h"\n'),
    "cef/views/window_impl.cc": '#include "cef/browser/browser.h"\n',
    "cef/testing/fake.cc": '#include "cef/common/value.h"\n',
    "app/main.cc": '#include "handler/simple_handler.h"\n#include "window/simple_window.h"\n',
    "window/simple_window.cc": '#include "include/views/cef_window.h"\n',
    "handler/simple_handler.cc": ('#include "include/cef_client.h"\n'
                                  '// #include "cef/browser/browser.h" in a comment\n'),
}

CASES = [
    # (what, files added to GOOD, the (file, include) pairs the check must name)
    ("the layers as they are meant", {}, []),
    ("devtools reaching up into the browser layer",
     {"cef/devtools/session.cc": '#include "cef/devtools/connection.h"\n'
                                 '#include "cef/browser/browser.h"\n'},
     [("cef/devtools/session.cc:2", '"cef/browser/browser.h"')]),
    ("x11 reaching for the API, the engine for the browser",
     {"cef/x11/title.cc": '#include "include/cef_browser.h"\n',
      "cef/engine/watch.cc": '#include "cef/browser/browser.h"\n'},
     [("cef/engine/watch.cc:1", '"cef/browser/browser.h"'),
      ("cef/x11/title.cc:1", '"include/cef_browser.h"')]),
    ("the shell reaching behind the API, and window into handler",
     {"handler/simple_handler_linux.cc": '#include "cef/browser/browser.h"\n',
      "window/simple_view.cc": '#include "handler/simple_handler.h"\n'},
     [("handler/simple_handler_linux.cc:1", '"cef/browser/browser.h"'),
      ("window/simple_view.cc:1", '"handler/simple_handler.h"')]),
    ("angle brackets, relative paths and tests are checked too",
     {"cef/common/parse.cc": "#include <cef/devtools/connection.h>\n",
      "cef/devtools/pipe.cc": '#include "../browser/browser.cc"\n',
      "cef/browser/host.cc": '  #  include "tests/devtools/fake_peer.h"\n'},
     [("cef/browser/host.cc:1", '"tests/devtools/fake_peer.h"'),
      ("cef/common/parse.cc:1", "<cef/devtools/connection.h>"),
      ("cef/devtools/pipe.cc:1", '"../browser/browser.cc"')]),
    ("a layer missing from the table", {"cef/gpu/gpu.cc": '#include "cef/common/value.h"\n'},
     [("cef/gpu/", "missing from the layering table")]),
    ("browser parts reaching up: the thread tools into the page, the popups to the top",
     {"cef/browser/threads/loop.cc": '#include "cef/browser/page/frame.h"\n',
      "cef/browser/popups/fold.cc": '#include "cef/browser/browser_context.h"\n'},
     [("cef/browser/popups/fold.cc:1", '"cef/browser/browser_context.h"'),
      ("cef/browser/threads/loop.cc:1", '"cef/browser/page/frame.h"')]),
    ("the targets reaching up into the page, the key gate into the targets",
     {"cef/browser/targets/router.cc": '#include "cef/browser/page/browser_impl.h"\n'
                                       '#include "cef/browser/hooks/hook_documents.h"\n',
      "cef/browser/keys/gate.cc": '#include "cef/browser/targets/session_table.h"\n'},
     [("cef/browser/keys/gate.cc:1", '"cef/browser/targets/session_table.h"'),
      ("cef/browser/targets/router.cc:1", '"cef/browser/page/browser_impl.h"')]),
    ("a browser part missing from the table",
     {"cef/browser/gpu/gpu.cc": '#include "cef/browser/threads/task_loop.h"\n'},
     [("cef/browser/gpu/", "missing from the layering table")]),
]


class CheckLayersTest(unittest.TestCase):

    def make_tree(self, files):
        root = tempfile.mkdtemp(prefix="layers-")
        self.addCleanup(shutil.rmtree, root)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return root

    def test_names_each_upward_include(self):
        for what, added, expected in CASES:
            with self.subTest(what):
                problems = check_layers.check(self.make_tree(dict(GOOD, **added)))
                self.assertEqual(len(problems), len(expected), "\n".join(problems))
                for problem, (where, include) in zip(sorted(problems), sorted(expected)):
                    self.assertTrue(problem.startswith(where), problem)
                    self.assertIn(include, problem)

    def test_exit_status_is_what_ctest_sees(self):
        bad = self.make_tree({"cef/x11/a.cc": '#include "cef/browser/b.h"\n'})
        good = self.make_tree(GOOD)
        with contextlib.redirect_stdout(io.StringIO()) as out:
            self.assertEqual(check_layers.main(["check_layers.py", bad]), 1)
            self.assertEqual(check_layers.main(["check_layers.py", good]), 0)
        self.assertEqual(out.getvalue().count("\n"), 1, out.getvalue())

if __name__ == "__main__":
    unittest.main()
