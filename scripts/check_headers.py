#!/usr/bin/env python3
"""Compiles every header and every source file on its own include lines and fails when one does not.

Usage: scripts/check_headers.py BUILD_DIR [-j JOBS] [--sets N] [--report FILE] [--only PATH...]
       scripts/check_headers.py BUILD_DIR --self-test

The scripts' builds use precompiled headers (Qt, Boost.JSON, QtTest, the standard library), which hide a file that
uses a declaration without its include; a build without them (a packager's plain `cmake --build`) then stops there.
This check catches that file first. It compiles (syntax only):
- every header under src/, tests/, bench/ and fuzz/ (in a build with the fuzz targets), alone, with the flags of its
  library's sources;
- every source file that BUILD_DIR builds under src/, tests/, bench/ and fuzz/, with its own flags from
  BUILD_DIR/compile_commands.json (generated files, such as a test's .moc, come from that build), and the sources
  of demo/, which no build compiles, with the ui library's flags.

Parsing Qt and Boost.JSON is much of what a file costs this way, so the check precompiles them, but only what the
file would read anyway. It follows each file's own includes through the project's headers to the library headers
they name (outside any #if), and gives the file a precompiled header of library headers ("anchors") all of whose
files are among those its own includes read (a file that only includes another, as Qt's <QString> does, left
aside). A declaration the precompiled header supplies is then one the file sees without it, so a missing include
fails here as it fails in a build without precompiled headers: the file checked is parsed first (alone, or first in
its source), and a header it includes is checked where that header is parsed first. The units share a few sets of
anchors, each grown to spare its units the most library code, made while that outweighs what making it costs. What no
precompiled header can spare (a file's own code, the project's headers and the templates instantiated for them) is
most of what is left: about one and a half processor-seconds for a header or a source with its header, three to five
for a test program.

A header that a source includes first is checked in that source's compilation, not alone: the source then gets only
the anchors the header may use, so the header, parsed first, sees what it would see alone. Most headers have
such a source (a test program may be it: its own moc folder finds nothing the header includes), which saves most
of the headers' compilations. A header that reads little library code (a list of routes, a small fixture) is still
compiled alone when that lets its source use a much richer set.

A source that BUILD_DIR compiles without a precompiled header in every one of its compile commands (the picture
decoders, the news body's sources in the fuzz build, the programs' mains, the fuzz targets), or only with one made of
library headers whose every file its own includes read anyway (most sources: pch_tiers in CMakeLists.txt gives each
such a header), has been compiled on its own includes by that build: it is not compiled again here, nor the header it
includes first, when the build's precompiled header hides nothing from that header either.

--self-test runs the check over a few files written for it, with the flags of BUILD_DIR's ui library: a header and
a source that use QTimer after including only QWidget (the build's precompiled <QtCore> would supply it), and a
header that does so but is included first by a source that includes QTimer after it, and such a source built with a
precompiled <QtCore>, must fail; the same files with their include must pass; a source built with a precompiled
<QWidget>, which it reads, is not compiled again. It makes every set of anchors that spares a file anything, QTimer
with QWidget among them.

--report FILE writes what each compilation and each precompiled header cost (processor and wall seconds, the anchors
it got); the summary printed at the end gives the same by kind of unit and by set of anchors.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import resource
import shlex
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TREES = ("src", "tests", "bench", "demo", "fuzz")
WARNINGS = ["-Wall", "-Wextra", "-Wno-unused-parameter"]


def under(path, tree):
    return path.startswith(os.path.join(ROOT, tree) + os.sep)


def command_args(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def build_pch(entry):
    """The library headers a compile command's precompiled header was made of: () for a command without one, None
    for a forced header this check cannot read (it may hide anything)."""
    args = command_args(entry)
    names = ()
    for i, a in enumerate(args):
        if not a.startswith("-include"):
            continue
        if a != "-include-pch" or i + 1 == len(args) or not args[i + 1].endswith(".pch"):
            return None
        # CMake's prefix header beside its precompiled form: "#include <name>" lines.
        try:
            with open(os.path.join(entry.get("directory", ""), args[i + 1][:-len(".pch")]), encoding="utf-8") as f:
                included = [INCLUDE.match(line) for line in f if line.lstrip().startswith("#")]
        except OSError:
            return None
        names += tuple(m.group(2) for m in included if m and m.group(1) == "<")
        if any(m and m.group(1) != "<" for m in included):
            return None
    return names


def parse_command(entry):
    """(compiler, flags) of one compile command: the compiler, then its -D, -I, -isystem and -std flags."""
    args = command_args(entry)
    # Skip the compiler launchers (ccache, the precompiled-header launcher) in front of the compiler.
    while args and not re.search(r"(clang\+\+|g\+\+|c\+\+)(-[0-9]+)?$", args[0]):
        args = args[1:]
    compiler, flags, rest = args[0], [], args[1:]
    i = 0
    while i < len(rest):
        arg = rest[i]
        if arg == "-isystem":
            flags += [arg, rest[i + 1]]
            i += 2
            continue
        if arg in ("-I", "-D"):
            flags.append(arg + rest[i + 1])
            i += 2
            continue
        if arg.startswith(("-D", "-I", "-std=")):
            flags.append(arg)
        i += 1
    return compiler, flags


def project_dirs(flags):
    """The -I folders: the project's own (src, tests, generated headers, a test's moc output)."""
    return tuple(f[2:] for f in flags if f.startswith("-I"))


def library_flags(flags):
    """What a precompiled header of library headers depends on: the libraries' macros, the system folders and the
    standard. A unit may define more (its export macro, a folder path); clang accepts a precompiled header built
    without them."""
    out, i = [], 0
    while i < len(flags):
        f = flags[i]
        if f == "-isystem":
            out += flags[i:i + 2]
            i += 2
            continue
        if f.startswith("-std=") or re.match(r"-D(QT|BOOST)_\w+$", f):
            out.append(f)
        i += 1
    return tuple(out)


Result = collections.namedtuple("Result", "returncode stdout stderr wall cpu")


def run(cmd, stdin_text=""):
    """Runs a command; its output, and its own wall and processor time (user and system, from the kernel's
    account of that process alone, so that a report is right however many run at once)."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        start = time.monotonic()
        p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=out, stderr=err, text=True)
        try:
            p.stdin.write(stdin_text)
        except BrokenPipeError:
            pass
        p.stdin.close()
        _, status, usage = os.wait4(p.pid, 0)
        # Popen reaps nothing more: the process is gone.
        p.returncode = os.waitstatus_to_exitcode(status)
        wall = time.monotonic() - start
        out.seek(0)
        err.seek(0)
        return Result(p.returncode, out.read(), err.read(), wall, usage.ru_utime + usage.ru_stime)


def included_files(compiler, flags, name):
    """Every file a translation unit of one library include reads, as real paths."""
    r = run([compiler, *flags, "-x", "c++", "-M", "-"], f"#include <{name}>\n")
    if r.returncode != 0:
        return None
    deps = r.stdout.replace("\\\n", " ").split(":", 1)[1].split()
    return frozenset(os.path.realpath(p) for p in deps if p != "-")


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CONDITIONAL = re.compile(r"^\s*#\s*(if|ifdef|ifndef|endif)\b")


def resolve(kind, name, here, dirs):
    """The project file an include names: looked up beside the including file (quoted includes only), then in the
    project's include folders; None for a library header."""
    for base in ([here] if kind == '"' else []) + list(dirs):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def direct_includes(path, dirs):
    """(project files, library headers) a file includes outside any #if."""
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
            found = resolve(kind, name, here, dirs)
            if found:
                project.append(found)
            elif kind == "<":
                library.append(name)
    return project, library


_reached = {}


def library_names(path, dirs, seen=()):
    """The library headers a file's own includes name, followed through the project's headers (outside any #if)."""
    key = (path, dirs)
    if key not in _reached:
        project, library = direct_includes(path, dirs)
        names = set(library)
        for other in project:
            if other not in seen:
                names |= library_names(other, dirs, seen + (path,))
        _reached[key] = names
    return _reached[key]


def first_include(path, dirs):
    """The project header a file includes before anything else (only blank and // comment lines above it)."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            text = line.strip()
            if not text or text.startswith("//"):
                continue
            m = INCLUDE.match(line)
            return resolve(*m.groups(), os.path.dirname(path), dirs) if m else None
    return None


class Unit:
    """One file to compile: a header (included alone) or a source (compiled as it is)."""

    def __init__(self, path, compiler, flags, header, widest, build_pchs=(None,)):
        self.path, self.compiler, self.flags, self.header = path, compiler, flags, header
        # What the build's precompiled header was made of in each of this source's compile commands (() for none,
        # None for one this check cannot read). A source the build compiled with none, or only with headers it reads
        # anyway, has been compiled on its own includes: it is not compiled here.
        self.build_pchs = [None] if header else list(build_pchs)
        self.built_plain = all(p == () for p in self.build_pchs)
        self.built_sound = False  # choose_anchors finds it out: whether no build_pchs entry hides anything
        # The precompiled headers are built with the tests' library flags, which name every library folder and
        # every library's macro, so that the libraries and the tests share them: a unit with fewer macros gets a
        # few more defined, which only QtTest's headers read, and only tests include those. A unit whose flags
        # are not among them gets precompiled headers of its own.
        mine = library_flags(flags)
        self.family = widest if compiler == widest[0] and set(mine) <= set(widest[1]) else (compiler, mine)
        self.dirs = project_dirs(flags)
        self.covers = None  # the header this source includes first, checked with it

    def command(self, pch):
        cmd = [self.compiler, *self.flags, "-fsyntax-only", *WARNINGS]
        if pch:
            cmd += ["-include-pch", pch]
        if self.header:
            return cmd + ["-x", "c++", "-"], f'#include "{self.path}"\n'
        return cmd + [self.path], ""


def collect_units(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    commands, pchs = {}, collections.defaultdict(list)
    for entry in entries:
        path = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        if path.endswith(".cpp") and any(under(path, t) for t in TREES):
            commands[path] = parse_command(entry)
            pchs[path].append(build_pch(entry))

    def flags_of(tree, sub=""):
        for path, command in sorted(commands.items()):
            if under(path, os.path.join(tree, sub) if sub else tree):
                return command
        sys.exit(f"check_headers: no source of {tree}/{sub} in {build_dir}/compile_commands.json")

    # A header is compiled with the flags of its library: src's with the ui library's (which see every include
    # folder of src), tests' with the test support library's, the benchmarks' with a benchmark's.
    header_flags = {"src": flags_of("src", "ui"), "tests": flags_of("tests", "support"), "bench": flags_of("bench")}
    # The fuzz targets' headers with a fuzz target's flags, in a build that makes them (-DBUILD_FUZZ=ON).
    if any(under(path, "fuzz") for path in commands):
        header_flags["fuzz"] = flags_of("fuzz")
    widest = (header_flags["tests"][0], library_flags(header_flags["tests"][1]))
    units = []
    for tree in TREES:
        for d, _, files in os.walk(os.path.join(ROOT, tree)):
            for name in sorted(files):
                path = os.path.join(d, name)
                if name.endswith(".h") and tree in header_flags:
                    units.append(Unit(path, *header_flags[tree], True, widest))
                elif name.endswith(".cpp"):
                    if path in commands:
                        units.append(Unit(path, *commands[path], False, widest, pchs[path]))
                    elif tree == "demo":
                        units.append(Unit(path, *header_flags["src"], False, widest))
    return units


# The precompiled header's weight against what it spares: making one parses its library headers and writes them
# out, which costs about twice what parsing the same headers spares one compilation that reads it (measured with
# clang 16: a precompiled <QWidget> with Boost.JSON took 5 to 6 processor-seconds and spared 2.5 to 3 of each
# page that used it). A set of anchors is made only when what it spares all its units outweighs that.
PRECOMPILE_FACTOR = 2.0
# Bytes of library code whose parsing costs a unit about a second (Qt's and Boost.JSON's headers parse at about
# 0.3 to 0.45 processor-seconds a megabyte).
SPLIT_GAIN = 2_500_000
_forwarders = {}


def forwarder(path):
    """Whether a library file only includes another (Qt's <QString> names "qstring.h"): it declares nothing, so a
    precompiled header that read it gives a file no declaration that the file it forwards to does not."""
    if path not in _forwarders:
        lines = []
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = [line for line in f.read(4096).splitlines() if line.strip()]
        except OSError:
            pass
        _forwarders[path] = len(lines) == 1 and bool(INCLUDE.match(lines[0]))
    return _forwarders[path]


def same_sources(header_dirs, source_dirs):
    """Whether a source's include folders find what a header's do: the same folders of the source tree, in the
    same order, and besides only generated ones."""
    def of_tree(dirs):
        return [d for d in dirs if any(under(os.path.join(d, ""), t) for t in TREES)]
    return set(header_dirs) <= set(source_dirs) and of_tree(header_dirs) == of_tree(source_dirs)


def choose_anchors(units, limit, pool, factor=PRECOMPILE_FACTOR):
    """Per family of flags, the sets of library headers ("anchors") to precompile and, for each set, the units
    that use it: each unit gets the set of most library code among those all of whose files it reads anyway.

    A unit reads the library headers that its own includes name, followed through the project's headers (outside
    any #if); a set is usable for it when every file the set reads is one of those (files that only forward to
    another left aside). A source that includes a header first is checked with it, so it may use only what that
    header reads. Sets are grown greedily, each to spare its units the most library code beyond what the sets
    made before spare them, and made while that outweighs making them (FACTOR times the code a set reads), at
    most LIMIT a family."""
    libraries = {u: library_names(u.path, u.dirs) for u in units}
    families = collections.defaultdict(list)
    for u in units:
        families[u.family].append(u)
    # The library headers the units name, and those the build's precompiled headers were made of.
    wanted = [(family, n) for family, members in families.items()
              for n in sorted(set().union(*(libraries[u] for u in members),
                                          *(p for u in members for p in u.build_pchs if p)))]
    closure = {}
    for (family, n), files in zip(wanted, pool.map(lambda w: included_files(w[0][0], w[0][1], w[1]), wanted)):
        if files:
            closure[(family, n)] = frozenset(p for p in files if not forwarder(p))

    # Files as bits of an integer: a set's files are a union, "usable" a subset test.
    bit, size = {}, []

    def bits(files):
        value = 0
        for p in files:
            if p not in bit:
                bit[p] = len(size)
                size.append(os.path.getsize(p))
            value |= 1 << bit[p]
        return value

    def weight(value):
        total = 0
        while value:
            low = value & -value
            total += size[low.bit_length() - 1]
            value ^= low
        return total

    groups = collections.defaultdict(list)
    chosen_by_family = {}
    for family, members in families.items():
        anchors = {n: bits(c) for (f, n), c in closure.items() if f == family}
        reach = {}
        for u in members:
            reach[u] = 0
            for n in libraries[u]:
                reach[u] |= anchors.get(n, 0)
        # A header that a source includes first is checked as part of that source, which then may use only what
        # the header reads: the header is parsed first, seeing nothing it does not read itself, as it does alone.
        # The source may see more include folders than the header's library, if only generated ones (a test's moc
        # output), where the header's own includes find nothing. Most headers have such a source, which halves the
        # compilations.
        headers = {u.path: u for u in members if u.header}

        # The build's precompiled header hides nothing from a file when every file it was made of is one the file
        # reads anyway: it supplies no declaration the file would not see without it.
        def hides_nothing(pch, value):
            if pch is None or any(n not in anchors for n in pch):
                return False
            return all(anchors[n] & ~value == 0 for n in pch)

        alone = {}  # a source with its header -> what the source alone reads
        with_source = set()
        for u in sorted((u for u in members if not u.header), key=lambda u: u.path):
            u.built_sound = all(hides_nothing(p, reach[u]) for p in u.build_pchs)
            h = headers.get(first_include(u.path, u.dirs))
            if h is None or h.path in with_source or not same_sources(h.dirs, u.dirs):
                continue
            if u.built_sound:
                # The header, parsed first after the build's precompiled header, was compiled on its own includes
                # too if that header hides nothing from it either; else it is checked alone or in another source.
                if all(hides_nothing(p, reach[h]) for p in u.build_pchs):
                    with_source.add(h.path)
                    u.covers = h
                continue
            with_source.add(h.path)
            u.covers = h
            alone[u] = reach[u]
            reach[u] &= reach[h]
        # What the build compiled on its own includes (without a precompiled header, or with one that hides
        # nothing) is not compiled again, nor the header such a source includes first.
        members = [u for u in members if u.path not in with_source and not u.built_sound]
        # The units as bits too: those that may use an anchor, and those whose best set so far spares as much.
        may_use = {n: sum(1 << i for i, u in enumerate(members) if c & ~reach[u] == 0) for n, c in anchors.items() if c}
        may_use = {n: m for n, m in may_use.items() if m}
        everyone = (1 << len(members)) - 1
        spared = {0: everyone}  # weight of library code spared -> the units it spares
        chosen = []  # (names, files, weight)
        while len(chosen) < limit:
            # Grow a set one anchor at a time, keeping the one that spares most beyond the sets already made.
            names, files, w, users = (), 0, 0, everyone
            top = (0, (), 0, 0)
            while True:
                step = None
                for n, m in may_use.items():
                    mine = users & m
                    if n in names or not mine:
                        continue
                    grown_w = w + weight(anchors[n] & ~files)
                    if grown_w == w:
                        continue
                    gain = sum((mine & s).bit_count() * (grown_w - level) for level, s in spared.items() if level < grown_w)
                    if step is None or gain > step[0]:
                        step = (gain, n, grown_w, mine)
                if step is None:
                    break
                gain, n, w, users = step
                names += (n,)
                files |= anchors[n]
                if gain > top[0]:
                    top = (gain, names, files, w)
            gain, names, files, w = top
            if not names or gain < factor * w:
                break
            chosen.append((tuple(sorted(names)), files, w))
            users = everyone
            for n in names:
                users &= may_use[n]
            for level in list(spared):
                if level < w:
                    moved = spared[level] & users
                    spared[level] &= ~moved
                    spared[w] = spared.get(w, 0) | moved
        chosen_by_family[family] = [names for names, _, _ in chosen]

        def best(value):
            return max([(w, names) for names, files, w in chosen if files & ~value == 0], default=(0, ()))

        # A header that reads little library code beyond its set (a list of routes, a fixture of a few values) is
        # checked alone, for a few tenths of a second, when that gives the source it restricts a set richer by more
        # than a second of parsing (SPLIT_GAIN).
        for u in [u for u in members if u in alone]:
            h = u.covers
            if weight(reach[u]) - best(reach[u])[0] < SPLIT_GAIN / 2 and best(alone[u])[0] - best(reach[u])[0] > SPLIT_GAIN:
                u.covers = None
                reach[u] = alone[u]
                members.append(h)
        for u in members:
            groups[(family, best(reach[u])[1])].append(u)
    return groups, chosen_by_family


def check(units, jobs, limit, factor=PRECOMPILE_FACTOR):
    """Compiles the units; returns (failures as (unit, error), the number of compilations, the sets of precompiled
    headers, the anchors chosen)."""
    pool = concurrent.futures.ThreadPoolExecutor(jobs)
    groups, chosen = choose_anchors(units, limit, pool, factor)
    failures = []
    # What each precompiled header and each compilation cost.
    made, compiled = [], []

    with tempfile.TemporaryDirectory(prefix="check_headers.") as tmp:
        def precompile(index, family, anchors):
            if not anchors:
                return None
            header = os.path.join(tmp, f"anchors_{index}.h")
            with open(header, "w") as f:
                f.write("".join(f"#include <{a}>\n" for a in anchors))
            pch = header + ".pch"
            # The templates that the library headers use themselves are instantiated once, in the precompiled
            # header, not again in each unit (a third of a test program's compilation): they are the same
            # instantiations the unit would make at its end, from code it reads.
            r = run([family[0], *family[1], "-fpch-instantiate-templates", "-x", "c++-header", header, "-o", pch])
            made.append(Made(family, anchors, r.wall, r.cpu))
            if r.returncode != 0:
                # Precompiling library headers alone cannot fail unless the set-up is broken: check without.
                print(f"check_headers: could not precompile {anchors}:\n{r.stderr}", file=sys.stderr)
                return None
            return pch

        def compile_unit(unit, pch, anchors):
            cmd, stdin_text = unit.command(pch)
            r = run(cmd, stdin_text)
            compiled.append(Compiled(unit, anchors if pch else (), r.wall, r.cpu))
            return unit, r.returncode, r.stderr

        # The biggest sets first; each set's files are queued as soon as its precompiled header is there.
        keys = sorted(groups, key=lambda k: -len(groups[k]))
        pending = {pool.submit(precompile, i, *key): key for i, key in enumerate(keys)}
        checks = []
        for done in concurrent.futures.as_completed(pending):
            checks += [pool.submit(compile_unit, u, done.result(), pending[done][1]) for u in groups[pending[done]]]
        for future in checks:
            unit, code, error = future.result()
            if code != 0:
                failures.append((unit, error))
    pool.shutdown()
    return failures, Costs(made, compiled), groups, chosen


Costs = collections.namedtuple("Costs", "precompiled compiled")
Made = collections.namedtuple("Made", "family anchors wall cpu")
Compiled = collections.namedtuple("Compiled", "unit anchors wall cpu")


def kind(unit):
    if unit.header:
        return "header"
    return "source with its header" if unit.covers else "source"


def report_costs(costs, path):
    """Prints where the check's processor time went; writes one line per compilation to PATH (tab-separated:
    processor seconds, wall seconds, kind, file, family, anchors) when given."""
    families = sorted({f for f, *_ in costs.precompiled} | {u.family for u, *_ in costs.compiled}, key=str)
    pch_cpu = sum(c for *_, c in costs.precompiled)
    unit_cpu = sum(c for *_, c in costs.compiled)
    print(f"check_headers: {len(families)} families of flags, {len(costs.precompiled)} precompiled headers "
          f"({pch_cpu:.0f} processor-seconds), {len(costs.compiled)} compilations ({unit_cpu:.0f} processor-seconds, "
          f"{unit_cpu / max(len(costs.compiled), 1):.2f} each).")
    by_kind = collections.defaultdict(list)
    for unit, anchors, _, cpu in costs.compiled:
        by_kind[kind(unit)].append(cpu)
        if not anchors:
            by_kind["without anchors"].append(cpu)
    for name, cpus in sorted(by_kind.items()):
        print(f"check_headers:   {name}: {len(cpus)}, {sum(cpus):.0f} processor-seconds, {sum(cpus) / len(cpus):.2f} each")
    by_set = collections.defaultdict(list)
    for unit, anchors, _, cpu in costs.compiled:
        by_set[anchors].append(cpu)
    made = {anchors: cpu for _, anchors, _, cpu in costs.precompiled}
    for anchors, cpus in sorted(by_set.items(), key=lambda kv: -sum(kv[1])):
        print(f"check_headers:   {', '.join(anchors) or 'no anchors'}: {len(cpus)} compilations, {sum(cpus):.0f} "
              f"processor-seconds ({sum(cpus) / len(cpus):.2f} each), precompiled in {made.get(anchors, 0):.1f}")
    if path:
        with open(path, "w") as f:
            for unit, anchors, wall, cpu in sorted(costs.compiled, key=lambda c: -c[3]):
                f.write(f"{cpu:.2f}\t{wall:.2f}\t{kind(unit)}\t{os.path.relpath(unit.path, ROOT)}\t"
                        f"{families.index(unit.family)}\t{' '.join(anchors)}\n")
            for family, anchors, wall, cpu in costs.precompiled:
                f.write(f"{cpu:.2f}\t{wall:.2f}\tprecompiled\t-\t{families.index(family)}\t{' '.join(anchors)}\n")


def self_test(build_dir, jobs):
    """Checks files written to fail: each uses QTimer after including only QWidget, which does not read QTimer's
    header. The build's precompiled <QtCore> supplies it; a plain build stops there, and so must this check. Every
    set of anchors that spares a file anything is made, so that each file gets the most it may; among them QTimer
    with QWidget, which the files that forget QTimer's include must not get."""
    units = collect_units(build_dir)
    ui = next(u for u in units if u.header and under(u.path, os.path.join("src", "ui")))
    widest = (ui.compiler, library_flags(ui.flags))
    use = "inline int interval_of(const QTimer &timer) { return timer.interval(); }\n"
    files = {
        # A header alone, and a source.
        "forgets.h": "#pragma once\n#include <QWidget>\n" + use,
        "forgets_source.cpp": "#include <QWidget>\n" + use,
        # A header checked first in a source that includes the missing header after it.
        "forgets_first.h": "#pragma once\n#include <QWidget>\n" + use.replace("interval_of", "first_interval_of"),
        "forgets_first.cpp": '#include "forgets_first.h"\n#include <QTimer>\nint f(QTimer &t) { return first_interval_of(t); }\n',
        # The same with their includes.
        "keeps.h": "#pragma once\n#include <QTimer>\n#include <QWidget>\n" + use,
        "keeps.cpp": '#include "keeps.h"\nint g(QWidget &w, QTimer &t) { return w.width() + interval_of(t); }\n',
        "keeps_source.cpp": "#include <QTimer>\n#include <QWidget>\n" + use,
        # Built with a precompiled <QtCore>, which hides QTimer's include: checked here, and fails.
        "forgets_built.cpp": "#include <QWidget>\n" + use.replace("interval_of", "built_interval_of"),
        # Built with a precompiled <QWidget>, which it reads anyway: the build compiled it on its own includes.
        "built_sound.cpp": "#include <QWidget>\nint width_of(const QWidget &w) { return w.width(); }\n",
    }
    build_pchs = {"forgets_built.cpp": [("QtCore",)], "built_sound.cpp": [("QWidget",)]}
    with tempfile.TemporaryDirectory(prefix="check_headers_self_test.") as tmp:
        for name, text in files.items():
            with open(os.path.join(tmp, name), "w") as f:
                f.write(text)
        flags = ui.flags + [f"-I{tmp}"]
        made = [Unit(os.path.join(tmp, n), ui.compiler, flags, n.endswith(".h"), widest, build_pchs.get(n, [None]))
                for n in sorted(files)]
        # The source that includes a header first has a generated include folder of its own (as a test has its
        # moc output), and still checks that header.
        generated = os.path.join(tmp, "generated")
        os.mkdir(generated)
        first = next(u for u in made if u.path.endswith("forgets_first.cpp"))
        first.dirs += (generated,)
        first.flags = first.flags + [f"-I{generated}"]
        failures, costs, _, chosen = check(made, jobs, len(made), factor=0)
        failed = {os.path.basename(u.path) for u, _ in failures}
        compiled = {os.path.basename(c.unit.path) for c in costs.compiled}
        # A header checked in its source fails as that source.
        expected = {"forgets.h", "forgets_source.cpp", "forgets_first.cpp", "forgets_built.cpp"}
        anchors = "; ".join(" + ".join(names) for sets in chosen.values() for names in sets) or "none"
        if "built_sound.cpp" in compiled:
            print("check_headers: self-test: a source the build compiled with a precompiled header of what it reads "
                  "was compiled again", file=sys.stderr)
            return 1
        if failed != expected:
            for unit, error in failures:
                print(f"check_headers: self-test: {os.path.basename(unit.path)}:\n{error}", file=sys.stderr)
            print(f"check_headers: self-test: failed {sorted(failed)}, expected {sorted(expected)} "
                  f"(anchors: {anchors})", file=sys.stderr)
            return 1
        print(f"check_headers: self-test: the files that forget an include fail ({', '.join(sorted(failed))}), "
              f"those that make it pass, one built on its own includes is not compiled again (anchors: {anchors}).")
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("-j", "--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--sets", type=int, default=24, help="at most N precompiled headers per family of flags")
    parser.add_argument("--only", nargs="*", help="check only these files (a header is checked in its source when both"
                        " are named)")
    parser.add_argument("--report", metavar="FILE", help="write each compilation's processor and wall time to FILE")
    parser.add_argument("--self-test", action="store_true",
                        help="check that files written to lack an include fail, and only those")
    options = parser.parse_args()
    if options.self_test:
        return self_test(options.build_dir, options.jobs)
    units = collect_units(options.build_dir)
    if options.only:
        wanted = {os.path.realpath(p) for p in options.only}
        units = [u for u in units if u.path in wanted]
    failures, costs, groups, chosen = check(units, options.jobs, options.sets)
    compiled = len(costs.compiled)

    def name(unit):
        rel = os.path.relpath(unit.path, ROOT)
        if unit.covers:
            rel += f" (with {os.path.relpath(unit.covers.path, ROOT)}, which it includes first)"
        return rel

    for unit, error in sorted(failures, key=lambda f: f[0].path):
        print(f"check_headers: {name(unit)} does not compile on its own includes:\n{error}", file=sys.stderr)
    headers = sum(u.header for u in units)
    plain = [u for u in units if u.built_plain]
    sound = [u for u in units if u.built_sound and not u.built_plain]
    with_built = sum(1 for u in plain + sound if u.covers)
    in_source = sum(1 for u in units if u.covers and not u.built_sound)
    anchors = ["+".join(names) for sets in chosen.values() for names in sets]
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = usage.ru_utime + usage.ru_stime
    print(f"check_headers: {headers} headers and {len(units) - headers} sources in {compiled} compilations "
          f"({compiled - len(failures)} passed; {headers - in_source - with_built} headers alone, {in_source} first "
          f"in their source; the build compiled {len(plain)} sources without a precompiled header and {len(sound)} "
          f"with one made only of headers they read, and {with_built} headers they include first: not compiled "
          f"again), {len(anchors)} sets of precompiled library headers: "
          f"{', '.join(anchors) or 'none'}; {cpu:.0f} processor-seconds.")
    report_costs(costs, options.report)
    print(f"check_headers: the rest (reading which library headers each include reads): "
          f"{cpu - sum(c.cpu for c in costs.precompiled) - sum(c.cpu for c in costs.compiled):.0f} processor-seconds.")
    if failures:
        print(f"check_headers: {len(failures)} compilations fail: a file leans on includes it does not make.",
              file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
