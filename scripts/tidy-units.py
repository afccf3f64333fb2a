#!/usr/bin/env python3
"""Picks the translation units clang-tidy is to check, for scripts/tidy.sh.

    tidy-units.py BUILD_DIR OUT_DIR ROOT all|CHANGED_LIST

Reads BUILD_DIR/compile_commands.json and writes OUT_DIR/compile_commands.json
with the same units, their commands cleaned of what clang cannot read (GCC's
precompiled header, GCC-only warning switches). Prints the units to check, one
a line: every unit of ours with `all`, else those that compile or include a
file named in CHANGED_LIST (absolute paths, one a line). A unity batch counts
as changed when one of its files is; a header counts through the compiler's
own dependency lists (ninja -t deps), so a header's change reaches every unit
that reads it, directly or not.
"""

import json
import os
import re
import subprocess
import sys

build, out, root, which = sys.argv[1:5]
ours = tuple(os.path.join(root, d) + os.sep for d in ("src", "tests", "bench"))

with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
    entries = json.load(f)

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def members(entry):
    """The files a unit compiles: a unity batch's sources, or the file itself."""
    path = entry["file"]
    if "/Unity/unity_" not in path:
        return [path]
    with open(path, encoding="utf-8") as f:
        return include.findall(f.read())


def dependencies():
    """Object file -> the headers it read, as ninja recorded them."""
    text = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                          check=True).stdout
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = []
        elif current is not None:
            deps[current].append(os.path.realpath(os.path.join(build, line.strip())))
    return deps


def cleaned(command):
    command = re.sub(r" -include \S*cmake_pch\.hxx", "", command)
    for switch in ("-Winvalid-pch", "-Wno-maybe-uninitialized"):
        command = command.replace(" " + switch, "")
    return command


units = []
for entry in entries:
    files = [os.path.realpath(m) for m in members(entry)]
    if not any(f.startswith(ours) for f in files):
        continue  # generated code and the precompiled header
    entry["command"] = cleaned(entry["command"])
    units.append((entry, files))

os.makedirs(out, exist_ok=True)
with open(os.path.join(out, "compile_commands.json"), "w", encoding="utf-8") as f:
    json.dump([entry for entry, _ in units], f, indent=1)

if which == "all":
    chosen = [entry for entry, _ in units]
else:
    with open(which, encoding="utf-8") as f:
        changed = {os.path.realpath(line.strip()) for line in f if line.strip()}
    deps = dependencies()
    chosen = []
    for entry, files in units:
        read = set(files) | set(deps.get(entry.get("output", ""), []))
        if read & changed:
            chosen.append(entry)

for entry in chosen:
    print(entry["file"])
