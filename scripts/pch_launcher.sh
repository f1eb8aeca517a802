#!/usr/bin/env bash
# Compiler launcher of the builds with precompiled headers: pch_launcher.sh ccache COMPILER ARGS...
#
# Runs the command. After it builds a precompiled header, it writes beside it (<header>.pch.sum) a checksum of what
# went into it: the command and every header it read, by content, with the clone's folder cut out of the paths.
# ccache hashes that checksum in place of the precompiled header (pch_external_checksum, scripts/build_env.sh),
# whose bytes name the clone's folder: the objects of another clone of the same sources then come from the cache.
# The precompiled header itself is never shared between clones (its command names the clone's folder, so ccache
# keeps a clone's own): clang reads the files a precompiled header names by their absolute paths, and one from a
# clone that was since deleted would fail every compilation that the cache does not serve.
set -uo pipefail
out='' depfile='' emit_pch=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -emit-pch) emit_pch=1 ;;
    -o) out=${args[i + 1]:-} ;;
    -MF) depfile=${args[i + 1]:-} ;;
  esac
done
if [ "$emit_pch" = 0 ] || [ -z "$out" ] || [ -z "$depfile" ]; then
  exec "$@"
fi

rm -f "$out.sum"
"$@" || exit $?
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
{
  # The compiler itself: the same path may hold another version tomorrow.
  "${args[1]}" --version 2>/dev/null
  for a in "${args[@]:1}"; do printf '%s\n' "${a//"$root"/}"; done
  # The dependency file (make syntax) lists every file the header read; ninja reads it once this command ends.
  deps=$(sed -e 's/\\$//' -e 's/^[^:]*: *//' "$depfile" | tr ' ' '\n' | grep -v '^$' | sort -u | xargs -d '\n' sha256sum)
  printf '%s\n' "${deps//"$root"/}"
} | sha256sum | cut -d' ' -f1 >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
exit 0
