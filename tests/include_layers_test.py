#!/usr/bin/env python3
"""The include check on small trees: it must catch what it is there to catch."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_layers  # noqa: E402


class IncludeLayersTest(unittest.TestCase):
    def problems(self, files):
        """Problems found in a tree of {path: [included paths]}."""
        with tempfile.TemporaryDirectory() as root:
            for path, includes in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.writelines(f'#include "{included}"\n' for included in includes)
            return include_layers.include_problems(root) + include_layers.folder_problems(root)

    def test_includes(self):
        menu = "platform/menu/CMenu.h"
        cases = [
            # (what, including file, included file, problem expected)
            ("down a layer", "platform/window/CWnd.cpp", "platform/drawing/CDC.h", None),
            ("into the room's sub-folder", "platform/drawing/CDC.cpp", "platform/drawing/formats/Dib.h", None),
            ("up a layer", "platform/drawing/CDC.cpp", "platform/window/CWnd.h", "platform/drawing may not include"),
            ("seam to a driver", "platform/drivers/Driver.h", "platform/drivers/sdl/Sdl.h", "may not include"),
            ("driver to driver", "platform/drivers/sdl/Sdl.cpp", "platform/drivers/offscreen/Off.h", "may not"),
            ("choice to both", "platform/drivers/choice/Choice.cpp", "platform/drivers/sdl/Sdl.h", None),
            ("image to the window layer", "image/codecs/Codec.cpp", "platform/window/CWnd.h", "image may not"),
            ("image to drawing", "image/ops/Op.cpp", "platform/drawing/CDC.h", None),
            ("framework to a room above", "platform/stock/CEdit.cpp", "dialog/Page.h", "stock may not include dialog"),
            ("outside the rooms", "controls/Button.cpp", "tools/Thing.h", "outside the library's rooms"),
            ("dialog to preview", "dialog/Page.cpp", "preview/Pane.h", None),
            ("preview to dialog", "preview/Pane.cpp", "dialog/Page.h", "preview may not include dialog"),
            ("short path", "platform/window/CWnd.cpp", "CDC.h", "not a path from the project root"),
            ("the allowed edge", "platform/window/CWndMessages.cpp", menu, None),
            ("the edge from elsewhere", "platform/window/CWnd.cpp", menu, "platform/window may not include"),
        ]
        for what, path, included, expected in cases:
            with self.subTest(what):
                files = {path: [included]}
                if "/" in included:  # the short path names no file of the root
                    files[included] = []
                if included != menu:  # keep the allowed edge in use
                    files["platform/window/CWndMessages.cpp"] = [menu]
                    files[menu] = []
                found = [p for p in self.problems(files) if p.startswith(path)]
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(expected, found[0])

    def test_an_allowed_edge_no_longer_taken_is_reported(self):
        problems = self.problems({"platform/window/CWndMessages.cpp": []})
        self.assertEqual(len(problems), 1)
        self.assertIn("drop the allowed edge", problems[0])

    def test_a_crowded_folder_is_reported(self):
        files = {f"platform/stock/C{i}.h": [] for i in range(include_layers.MAX_FILES + 1)}
        files["platform/window/CWndMessages.cpp"] = ["platform/menu/CMenu.h"]
        files["platform/menu/CMenu.h"] = []
        problems = self.problems(files)
        self.assertEqual(len(problems), 1)
        self.assertIn(f"platform/stock: {include_layers.MAX_FILES + 1} files", problems[0])


if __name__ == "__main__":
    unittest.main()
