#!/usr/bin/env python3
"""Compiles every header under src/ on its own and fails when one does not.

Usage: scripts/check_headers.py BUILD_DIR [-j JOBS]

The flags come from BUILD_DIR/compile_commands.json (the ui library's, which see every include folder).

Parsing Qt and Boost.JSON is nearly all of what a header costs alone (two to four seconds each), so the check
precompiles them, but only what the header would read anyway. It follows each header's own includes through the
project's headers to the library headers they name, and gives the header a precompiled header made of a few heavy
library headers ("anchors"), each of which reads nothing that one of those library includes does not read too. A
declaration the precompiled header supplies is then one the header sees without it, so a missing include fails here
as it fails in a build without precompiled headers.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")


def compile_flags(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    ui_dir = os.path.join(SRC, "ui") + os.sep
    for entry in entries:
        if entry["file"].startswith(ui_dir) and entry["file"].endswith(".cpp"):
            args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            break
    else:
        sys.exit(f"check_headers: no ui source in {build_dir}/compile_commands.json")
    # Skip the compiler launchers (ccache, the precompiled-header launcher) in front of the compiler.
    while args and not re.search(r"(clang\+\+|g\+\+|c\+\+)(-[0-9]+)?$", args[0]):
        args = args[1:]
    compiler, flags, rest = args[0], [], args[1:]
    i = 0
    while i < len(rest):
        arg = rest[i]
        if arg in ("-isystem", "-I", "-D"):
            flags += [arg, rest[i + 1]]
            i += 2
            continue
        if arg.startswith(("-D", "-I", "-std=")):
            flags.append(arg)
        i += 1
    return compiler, flags


def run(cmd, stdin_text):
    return subprocess.run(cmd, input=stdin_text, capture_output=True, text=True)


def included_files(compiler, flags, name):
    """Every file a translation unit of one library include reads, as real paths."""
    r = run([compiler, *flags, "-x", "c++", "-M", "-"], f"#include <{name}>\n")
    if r.returncode != 0:
        return None
    deps = r.stdout.replace("\\\n", " ").split(":", 1)[1].split()
    return {os.path.realpath(p) for p in deps if p != "-"}


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|endif)\b")


def direct_includes(path):
    """(project headers, library headers) a header includes outside any #if."""
    project, library, depth = [], [], 0
    here = os.path.dirname(path)
    with open(path, encoding="utf-8") as f:
        for line in f:
            c = CONDITIONAL.match(line)
            if c:
                depth += -1 if c.group(1) == "endif" else 1
                continue
            m = INCLUDE.match(line)
            if not m or depth:
                continue
            kind, name = m.groups()
            for base in ([here] if kind == '"' else []) + [SRC]:
                candidate = os.path.normpath(os.path.join(base, name))
                if os.path.isfile(candidate):
                    project.append(candidate)
                    break
            else:
                if kind == "<":
                    library.append(name)
    return project, library


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("-j", "--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--anchors", type=int, default=6)
    options = parser.parse_args()
    compiler, flags = compile_flags(options.build_dir)
    headers = sorted(os.path.relpath(os.path.join(d, f), SRC)
                     for d, _, files in os.walk(SRC) for f in files if f.endswith(".h"))
    pool = concurrent.futures.ThreadPoolExecutor(options.jobs)

    # The library headers each header reaches through its own includes and the project headers they name.
    reached = {}
    def library_of(path, seen=()):
        if path not in reached:
            project, library = direct_includes(path)
            names = set(library)
            for other in project:
                if other not in seen:
                    names |= library_of(other, seen + (path,))
            reached[path] = names
        return reached[path]
    libraries = {rel: library_of(os.path.join(SRC, rel)) for rel in headers}
    names = sorted(set().union(*libraries.values()))
    anchor_closure = {n: c for n, c in zip(names, pool.map(lambda n: included_files(compiler, flags, n), names)) if c}

    # An anchor is usable for a header when all it reads is read by one of the header's library includes anyway.
    # A few anchors, picked by the bytes of library code they spare the headers, keep the number of precompiled
    # headers small.
    usable = {}
    for rel, libs in libraries.items():
        reach = [anchor_closure[n] for n in libs if n in anchor_closure]
        usable[rel] = [a for a, c in anchor_closure.items() if any(c <= r for r in reach)]
    size = {}
    def weight(files):
        return sum(size.setdefault(p, os.path.getsize(p)) for p in files)
    covered = {rel: set() for rel in headers}
    chosen = []
    while len(chosen) < options.anchors:
        gains = collections.Counter()
        for rel in headers:
            for a in usable[rel]:
                if a not in chosen:
                    gains[a] += weight(anchor_closure[a] - covered[rel])
        if not gains or gains.most_common(1)[0][1] == 0:
            break
        best = gains.most_common(1)[0][0]
        chosen.append(best)
        for rel in headers:
            if best in usable[rel]:
                covered[rel] |= anchor_closure[best]
    groups = collections.defaultdict(list)
    for rel in headers:
        mine = [a for a in chosen if a in usable[rel]]
        # Leave out anchors that another usable anchor already reads.
        key = tuple(sorted(a for a in mine if not any(b != a and anchor_closure[a] < anchor_closure[b] for b in mine)))
        groups[key].append(rel)
    failures = []

    with tempfile.TemporaryDirectory(prefix="check_headers.") as tmp:
        def precompile(index, anchors):
            if not anchors:
                return index, None, ""
            header = os.path.join(tmp, f"anchors_{index}.h")
            with open(header, "w") as f:
                f.write("".join(f"#include <{a}>\n" for a in anchors))
            pch = header + ".pch"
            r = run([compiler, *flags, "-x", "c++-header", header, "-o", pch], "")
            return index, (pch if r.returncode == 0 else None), r.stderr

        def check(rel, pch):
            cmd = [compiler, *flags, "-fsyntax-only", "-Wall", "-Wextra", "-Wno-unused-parameter", "-x", "c++", "-"]
            if pch:
                cmd[1:1] = ["-include-pch", pch]
            r = run(cmd, f'#include "{rel}"\n')
            return rel, r.returncode, r.stderr

        keys = list(groups)
        pchs = {}
        for index, pch, error in pool.map(lambda k: precompile(*k), enumerate(keys)):
            if keys[index] and pch is None:
                # Precompiling library headers alone cannot fail unless the set-up is broken: check without.
                print(f"check_headers: could not precompile {keys[index]}:\n{error}", file=sys.stderr)
            pchs[keys[index]] = pch
        work = [(rel, pchs[key]) for key in keys for rel in groups[key]]
        for rel, code, error in pool.map(lambda w: check(*w), work):
            if code != 0:
                failures.append((rel, error))

    for rel, error in sorted(failures):
        print(f"check_headers: src/{rel} does not compile on its own:\n{error}", file=sys.stderr)
    print(f"check_headers: {len(headers) - len(failures)} of {len(headers)} headers compile on their own "
          f"({len(groups)} sets of precompiled library headers: {', '.join(chosen)}).")
    if failures:
        print(f"check_headers: {len(failures)} headers lean on includes they do not make.", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
