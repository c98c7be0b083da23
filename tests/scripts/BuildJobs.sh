#!/usr/bin/env bash
# scripts/common.sh's build: as many compile jobs as CMAKE_BUILD_PARALLEL_LEVEL
# asks for where it is set, one per processor where it is not.
#
# Usage: BuildJobs.sh SOURCE_DIR
set -uo pipefail

source "$1/scripts/common.sh" || exit 1

# cmake stands in as a function: only the arguments build() passes matter.
CALLS=""
cmake() { CALLS+="$*"$'\n'; }

failures=0
# expect LEVEL JOBS: with CMAKE_BUILD_PARALLEL_LEVEL=LEVEL (unset if empty),
# the build step asks for JOBS jobs.
expect() {
  local level="$1" jobs="$2" build_line
  CALLS=""
  if [ -n "$level" ]; then
    CMAKE_BUILD_PARALLEL_LEVEL="$level" build /nonexistent/build -DX=1
  else
    build /nonexistent/build -DX=1
  fi
  build_line="$(grep -- '--build' <<<"$CALLS")"
  if [ "$build_line" != "--build /nonexistent/build -j $jobs" ]; then
    echo "FAIL: CMAKE_BUILD_PARALLEL_LEVEL='$level': got '$build_line', want -j $jobs" >&2
    failures=$((failures + 1))
  fi
}

unset CMAKE_BUILD_PARALLEL_LEVEL
expect "" "$(nproc)"
expect 3 3
expect 1 1
[ "$failures" -eq 0 ] && echo "build jobs: all cases pass"
exit "$failures"
