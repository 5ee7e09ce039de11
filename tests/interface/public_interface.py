#!/usr/bin/env python3
"""Programs and hosts built against an earlier release must keep working: the
library's exported symbols and the installed files stay as recorded here.

usage: public_interface.py BUILD_DIR [--update]

A change that is meant (a new export, a header that must change) is recorded
with --update, and the commit then shows the interface change for review.
"""
import hashlib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SYMBOLS = os.path.join(HERE, "exported_symbols.txt")
FILES = os.path.join(HERE, "installed_files.txt")
# The sanitizer runtimes add their own entry points to every library they build.
SANITIZER_PREFIXES = ("__asan", "__ubsan", "__sanitizer", "__lsan")


def exported_symbols(build_dir):
    out = subprocess.run(["nm", "-D", "--defined-only", os.path.join(build_dir, "libpdfimport.so")],
                         check=True, capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 3 and not fields[2].startswith(SANITIZER_PREFIXES):
            symbols.append(f"{fields[1]} {fields[2]}")
    return sorted(symbols)


def installed_files(build_dir):
    """Relative path and content digest of each installed file; programs (the
    library, the tool) are listed by name only, as their bytes change with every
    build. The pkg-config file names the prefix, so it is installed into a fixed one."""
    with tempfile.TemporaryDirectory() as stage:
        subprocess.run(["cmake", "--install", build_dir, "--prefix", "/usr"],
                       check=True, capture_output=True, env={**os.environ, "DESTDIR": stage})
        entries = []
        for root, _, names in os.walk(stage):
            for name in names:
                path = os.path.join(root, name)
                relative = os.path.relpath(path, stage)
                if name.startswith("libpdfimport.so") or os.access(path, os.X_OK):
                    entries.append(f"- {relative}")
                    continue
                with open(path, "rb") as f:
                    entries.append(f"{hashlib.sha256(f.read()).hexdigest()} {relative}")
        return sorted(entries, key=lambda e: e.split(" ", 1)[1])


def compare(what, recorded_path, actual):
    with open(recorded_path) as f:
        recorded = [line for line in f.read().splitlines() if line]
    if recorded == actual:
        return True
    gone = sorted(set(recorded) - set(actual))
    new = sorted(set(actual) - set(recorded))
    print(f"{what} differ from {os.path.relpath(recorded_path)}:")
    for line in gone:
        print(f"  - {line}")
    for line in new:
        print(f"  + {line}")
    return False


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build_dir = sys.argv[1]
    symbols, files = exported_symbols(build_dir), installed_files(build_dir)
    if "--update" in sys.argv[2:]:
        for path, lines in ((SYMBOLS, symbols), (FILES, files)):
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
        return
    same = compare("exported symbols", SYMBOLS, symbols) & compare("installed files", FILES, files)
    if not same:
        print("If the change is meant, record it with: tests/interface/public_interface.py BUILD_DIR --update")
    sys.exit(0 if same else 1)


if __name__ == "__main__":
    main()
