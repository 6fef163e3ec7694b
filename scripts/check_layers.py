#!/usr/bin/env python3
"""Checks every #include "..." of the sources against the layer table (LAYERS).

Usage: check_layers.py [ROOT]      check the tree at ROOT (default: the repository)
       check_layers.py --self-test plant an upward include in a scratch copy and expect a failure

Prints one line per offending include, "path:line: ...", and exits 1 when there is any.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ASIDE = ("tests", "bench", "fuzz", "build", "scripts", "data", "cmake", ".git")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            folder, allowed = line[0], [a for a in line[1:] if a != "-"]
            rows[folder] = set(allowed) | {folder}
    return rows


def owner(path, rows):
    """The longest listed folder that holds path (a "/"-separated relative path), or None."""
    best = None
    for folder in rows:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check(root):
    rows = read_table(os.path.join(root, "LAYERS"))
    faults = []
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root).replace(os.sep, "/")
        if rel_top == ".":
            dirs[:] = [d for d in dirs if d not in ASIDE]
            continue
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = f"{rel_top}/{name}"
            source = owner(rel, rows)
            if source is None:
                faults.append(f"{rel}:1: this folder has no row in LAYERS")
                continue
            with open(os.path.join(top, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = owner(m.group(1), rows)
                    if target is None:
                        # A sibling header named without its folder stays inside the folder.
                        if "/" not in m.group(1):
                            continue
                        faults.append(f"{rel}:{number}: {line.strip()} names no folder of LAYERS")
                    elif target not in rows[source]:
                        faults.append(f"{rel}:{number}: {line.strip()} ({source} may not include {target})")
    return faults


def self_test():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as scratch:
        shutil.copy(os.path.join(here, "LAYERS"), scratch)
        for folder in ("imaging", "foundation"):
            os.makedirs(os.path.join(scratch, folder))
        with open(os.path.join(scratch, "imaging", "Effects.h"), "w") as f:
            f.write("#pragma once\n")
        with open(os.path.join(scratch, "foundation", "Planted.cpp"), "w") as f:
            f.write('// fine\n#include "platform/core/Math.h"\n#include "imaging/Effects.h"\n')
        os.makedirs(os.path.join(scratch, "vexengine"))
        with open(os.path.join(scratch, "vexengine", "Side.cpp"), "w") as f:
            f.write('#include "show/SlideShow.h"\n')
        run = subprocess.run([sys.executable, os.path.abspath(__file__), scratch], capture_output=True, text=True)
        expected = [
            'foundation/Planted.cpp:3: #include "imaging/Effects.h" (foundation may not include imaging)',
            'vexengine/Side.cpp:1: #include "show/SlideShow.h" (vexengine may not include show)',
        ]
        lines = run.stdout.splitlines()
        ok = run.returncode == 1 and all(e in lines for e in expected) and len(lines) == len(expected)
        if not ok:
            print("the planted includes were not reported as expected:")
            print(run.stdout + run.stderr)
            return 1
        # And the tree without them passes.
        os.remove(os.path.join(scratch, "foundation", "Planted.cpp"))
        os.remove(os.path.join(scratch, "vexengine", "Side.cpp"))
        if subprocess.run([sys.executable, os.path.abspath(__file__), scratch]).returncode != 0:
            print("a clean tree was refused")
            return 1
    print("layer check self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if not faults:
        print("layers: every include goes down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
