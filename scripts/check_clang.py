#!/usr/bin/env python3
"""Checks that clang accepts the sources of some targets of a gcc build folder.

    check_clang.py <compile_commands.json> <targets file> [--clang clang++-14] [--jobs N]

The fuzzing build (`make fuzz`) is made with clang, the normal builds with gcc, and the two
accept different parts of C++20 (clang 14 has no parenthesised aggregate initialisation, for
one). This compiles every source of the listed targets (one target name a line, as the build
writes them) with the flags the gcc build uses, syntax only, so `make test` fails where the
fuzzing build would. Warnings are left to the gcc builds, which treat them as errors.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Flags of the gcc command line clang is given as they are; the rest (output, warnings,
# optimisation) do not change what is accepted.
KEEP_PREFIXES = ("-I", "-D", "-U", "-std=", "-f", "-m", "-include")
TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")


def arguments(entry):
    return shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])


def output_of(entry):
    args = arguments(entry)
    return next((b for a, b in zip(args, args[1:]) if a == "-o"), "")


def clang_command(entry, clang):
    args = arguments(entry)
    out = [clang, "-fsyntax-only", "-w"]
    it = iter(args[1:])
    for a in it:
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            next(it, None)
        elif a in ("-isystem", "-include", "-I"):
            out += [a, next(it, "")]
        elif a.startswith(KEEP_PREFIXES) and not a.startswith("-fsanitize"):
            out.append(a)
    out.append(entry["file"])
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("database")
    parser.add_argument("targets")
    parser.add_argument("--clang", default="clang++-14")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    if not shutil.which(args.clang):
        print(f"{args.clang} is missing (packages.txt lists it)", file=sys.stderr)
        return 1
    with open(args.targets, encoding="utf-8") as f:
        targets = {line.strip() for line in f if line.strip()}
    with open(args.database, encoding="utf-8") as f:
        database = json.load(f)
    chosen, seen = [], set()
    for entry in database:
        m = TARGET.search(entry.get("output") or output_of(entry))
        if not (m and m.group(1) in targets and os.path.isfile(entry["file"])):
            continue
        # A source built again with other values of the same definitions (a harness per picture
        # extension) is checked once; other definitions choose other code and are checked each.
        key = (entry["file"], tuple(sorted(a.split("=")[0] for a in arguments(entry) if a.startswith("-D"))))
        if key not in seen:
            seen.add(key)
            chosen.append(entry)
    if not chosen:
        print("no sources of the listed targets in the compile database", file=sys.stderr)
        return 1

    def check(entry):
        r = subprocess.run(clang_command(entry, args.clang), cwd=entry["directory"], capture_output=True, text=True)
        return entry["file"], r.returncode, r.stderr

    failed = []
    with ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for name, code, err in pool.map(check, chosen):
            if code != 0:
                failed.append(name)
                sys.stderr.write(err)
    print(f"{len(chosen)} sources checked with {args.clang}, {len(failed)} rejected")
    for name in failed:
        print("clang rejects", name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
