# Sourced by the other scripts: the compiler, the compiler cache and the phase clock they share.
#
# Debian's clang 16 builds the client: GCC 12 miscompiles C++20 coroutines (see CMakeLists.txt), and clang 14
# cannot emit debug information for coroutines under AddressSanitizer.
export CC=${CC:-clang-16}
export CXX=${CXX:-clang++-16}
# One compiler cache in the home folder for every clone: CI's fresh clone in another folder reuses what was
# compiled here. The base directory makes the paths in each command relative to the clone, and hash_dir=false
# keeps the clone's folder out of the key (debug info then names relative paths).
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# Precompiled headers halve the cost of a cold build, which is what a fresh machine with two cores pays on every CI
# run. The cache serves them only when it may ignore the macros a precompiled header defines, the time macros and
# the headers' file times (a fresh clone has new times); clang is told to record no times (CMakeLists.txt).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# A precompiled header names its clone's folder; ccache hashes the checksum beside it instead, which does not
# (scripts/pch_launcher.sh writes it), so a clone in another folder compiles from the cache.
export CCACHE_PCH_EXTSUM=1
# On a miss ccache would run the preprocessor over every unit a second time to look it up by its preprocessed text
# (about half a second a unit here, a sixth of a cold build); the depend mode keys on the files the compiler itself
# lists (-MD, which Ninja's builds pass) instead. A second clone still hits: the key is the same.
export CCACHE_DEPEND=1
CMAKE_COMMON=(-G Ninja -DUSE_PCH=ON)
JOBS=${JOBS:-$(nproc)}

PHASES=()
# phase NAME COMMAND...: runs the command and remembers its wall time for print_phases.
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  PHASES+=("$(printf '%-34s %5d s' "$name" $((SECONDS - start)))")
}
print_phases() {
  echo
  echo "Wall time by phase:"
  printf '  %s\n' "${PHASES[@]}"
  command -v ccache >/dev/null && ccache --show-stats 2>/dev/null | grep -iE '^ *(hits|misses|cacheable calls)' | sed 's/^ */  ccache: /' || true
}

# The demo platform's own download page ("软件下载" and "立即更新"), beside its API address.
demo_download_url() {
  echo "${1%/api}/download.html"
}
# Configures the build that scripts/run.sh starts: the client and the demo platform, every flavour's address
# and the download page pointing at the demo on loopback, plus the benchmarks when asked.
configure_demo() {
  local build=$1 url=$2 bench=${3:-OFF}
  cmake -S . -B "$build" "${CMAKE_COMMON[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DBUILD_TESTING=OFF -DBUILD_BENCH="$bench" \
    -DPLATFORM_PRODUCTION_URL="$url" -DPLATFORM_STAGING_URL="$url" -DPLATFORM_DEVELOP_URL="$url" \
    -DPLATFORM_DOWNLOAD_URL="$(demo_download_url "$url")" >/dev/null
  # Ninja's automoc step does not notice a Q_OBJECT header that arrived with a merge; make it rescan.
  rm -f "$build"/src/*_autogen/timestamp "$build"/tests/*_autogen/timestamp
}
