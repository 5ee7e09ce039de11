#!/usr/bin/env python3
"""Reads the include lines of the library's rooms and fails on one that points
from a lower layer to a higher one, on one that does not name its file by the
full path from the project root, and on a folder of platform/ grown past
MAX_FILES files. Usage: include_layers.py PROJECT_ROOT"""

import os
import re
import sys

# The window framework's layers, from the bottom up: a folder may include its
# own files and those of the layers below it. The two drivers are side by
# side (neither includes the other); the factory that picks one sits above both.
PLATFORM_LAYERS = [
    ["platform"],
    ["platform/drawing"],
    ["platform/system"],
    ["platform/drivers"],
    ["platform/window"],
    ["platform/menu"],
    ["platform/stock"],
    ["platform/filedialog"],
    ["platform/accessibility"],
    ["platform/drivers/offscreen", "platform/drivers/sdl"],
    ["platform/drivers/choice"],
]
PLATFORM = [room for layer in PLATFORM_LAYERS for room in layer]

# The rooms above the framework and what each may include besides itself.
UPPER_ROOMS = {
    "image": ["platform", "platform/drawing"],
    "resources": PLATFORM,
    "controls": PLATFORM,
    "preview": PLATFORM + ["image", "controls"],
    "dialog": PLATFORM + ["image", "controls", "preview", "resources"],
    "host": PLATFORM + ["image", "controls", "preview", "resources", "dialog"],
}

# Includes that point up on purpose: (including file, included file, why).
ALLOWED_EDGES = [
    ("platform/window/CWndMessages.cpp", "platform/menu/CMenu.h",
     "the default procedure hands owner-drawn menu items to the menu that owns them"),
]

# Sub-folders that belong to the folder above them (a room may span several).
ROOM_OF_FOLDER = {"platform/drawing/formats": "platform/drawing"}

MAX_FILES = 40
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def allowed_rooms():
    allowed = {}
    below = []
    for layer in PLATFORM_LAYERS:
        for room in layer:
            allowed[room] = set(below) | {room}
        below += layer
    for room, rooms in UPPER_ROOMS.items():
        allowed[room] = set(rooms) | {room}
    return allowed


def room_of(path, rooms):
    """The room of a file: the longest room folder holding it."""
    folder = os.path.dirname(path)
    folder = ROOM_OF_FOLDER.get(folder, folder)
    while folder and folder not in rooms:
        folder = os.path.dirname(folder)
        folder = ROOM_OF_FOLDER.get(folder, folder)
    return folder or None


def sources(root, top):
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root)


def include_problems(root):
    allowed = allowed_rooms()
    edges = {(a, b) for a, b, _ in ALLOWED_EDGES}
    unused = set(edges)
    problems = []
    for top in sorted({room.split("/")[0] for room in allowed}):
        for path in sources(root, top):
            room = room_of(path, allowed)
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    where = f"{path}:{number}: {included}"
                    if not os.path.isfile(os.path.join(root, included)):
                        problems.append(f"{where}: not a path from the project root")
                        continue
                    target = room_of(included, allowed)
                    if target is None:
                        problems.append(f"{where}: outside the library's rooms")
                    elif target in allowed[room]:
                        continue
                    elif (path, included) in edges:
                        unused.discard((path, included))
                    else:
                        problems.append(f"{where}: {room} may not include {target}")
    problems += [f"{a}: no longer includes {b}; drop the allowed edge" for a, b in sorted(unused)]
    return problems


def folder_problems(root):
    problems = []
    for folder, _, files in os.walk(os.path.join(root, "platform")):
        if len(files) > MAX_FILES:
            problems.append(f"{os.path.relpath(folder, root)}: {len(files)} files, more than {MAX_FILES}")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    problems = include_problems(root) + folder_problems(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
