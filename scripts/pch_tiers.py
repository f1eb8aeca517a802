#!/usr/bin/env python3
"""Picks, for each source file, the precompiled header its build uses: the first of the tiers given whose library
headers the file's own includes all name (followed through the project's headers, outside any #if, as
scripts/check_headers.py follows them), or none. A tier that the project header the file includes first names too
is preferred: that header, parsed first after the precompiled one, is then compiled on its own includes as well.

Usage: scripts/pch_tiers.py --dirs DIR... --tier NAME=HEADER,HEADER... [--tier ...] -- SOURCE...
Prints one line a source: "SOURCE=NAME", NAME empty where no tier fits.

A precompiled header made only of headers a file reads anyway supplies no declaration the file would not see without
it, so the build of that file is itself a compilation on its own includes: the include check (check_headers.py)
confirms this on what each header really reads and does not compile the file again. A richer precompiled header
would hide a forgotten include, and the check would have to parse the file a second time. Which tier a file gets
only changes what the build and the check cost, never what passes: a tier chosen wrongly (a header's includes
changed since the build was configured) is found out by the check, which then compiles that file itself.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_headers import first_include, library_names  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dirs", nargs="+", required=True, help="the project's include folders, in order")
    parser.add_argument("--tier", action="append", default=[], help="NAME=HEADER,HEADER...: richest first")
    parser.add_argument("sources", nargs="+")
    options = parser.parse_args()
    tiers = []
    for spec in options.tier:
        name, _, headers = spec.partition("=")
        tiers.append((name, set(h.strip("<>") for h in headers.split(",") if h)))
    dirs = tuple(os.path.realpath(d) for d in options.dirs)
    for source in options.sources:
        path = os.path.realpath(source)
        names = library_names(path, dirs)
        first = first_include(path, dirs)
        read_first = library_names(first, dirs) if first else names
        tier = next((name for name, headers in tiers if headers <= read_first), "") or \
            next((name for name, headers in tiers if headers <= names), "")
        print(f"{source}={tier}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
