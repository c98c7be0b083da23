#!/usr/bin/env bash
# The layer check on small trees: which includes it lets through and which it stops.
set -euo pipefail
ROOT=$1
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0

# check NAME EXPECT FILE INCLUDED...: a tree of FILE including each of
# INCLUDED (which exist, empty), checked; EXPECT is pass, or a text the
# check's failure must name.
check() {
  local name=$1 expect=$2 file=$3
  shift 3
  local tree="$SCRATCH/$name"
  mkdir -p "$tree/$(dirname "$file")"
  : >"$tree/$file"
  for included in "$@"; do
    mkdir -p "$tree/$(dirname "$included")"
    [ -e "$tree/$included" ] || : >"$tree/$included"
    echo "#include \"$included\"" >>"$tree/$file"
  done
  local out status=0
  out=$(cmake -DSOURCE_DIR="$tree" -P "$ROOT/cmake/CheckLayers.cmake" 2>&1) || status=$?
  if [ "$expect" = pass ]; then
    [ $status -eq 0 ] && return
    echo "FAIL $name: refused a tree it should take:"; echo "$out"
  else
    [ $status -ne 0 ] && grep -qF -- "$expect" <<<"$out" && return
    echo "FAIL $name: expected a failure naming '$expect', got status $status:"; echo "$out"
  fi
  failures=$((failures + 1))
}

check down pass fractal/deep/Walk.h fractal/precise/PreciseView.h fractal/engine/Engine.h
check through-layers pass app/Main.cpp fractal/numbers/FloatExp.h tool/ViewText.h display/GL.h
check own-layer pass fractal/deep/lanes/Loop.h fractal/deep/Runs.h
check system-headers pass fractal/View.h
check up "fractal/numbers/FloatExp.h (layer platform) includes fractal/deep/BlaTable.h" \
  fractal/numbers/FloatExp.h fractal/deep/BlaTable.h
check engine-up "includes fractal/kernels/EscapeKernels.h (layer kernels" \
  fractal/engine/TexelFeed.cpp fractal/kernels/EscapeKernels.h
check viewer-to-renderer "snapshot/Snapshot.cpp (layer viewer) includes tool/ViewText.h" \
  snapshot/Snapshot.cpp tool/ViewText.h
check renderer-to-viewer "includes fractal/FractalViewer.h (layer viewer" \
  tool/RenderToFiles.cpp fractal/FractalViewer.h
check core-to-display "includes display/RenderSurface.h (layer viewer" \
  fractal/SteeredView.h display/RenderSurface.h
check unplaced "newfolder/Thing.h belongs to no layer" \
  tool/newfolder/Thing.h

# A table whose layer stands on one listed after it is refused: that
# layer's reach would be taken before it is known.
mkdir -p "$SCRATCH/table" "$SCRATCH/empty"
cp "$ROOT/cmake/CheckLayers.cmake" "$SCRATCH/table/"
sed 's|^  platform \(.*\) ""$|  platform \1 "base"|' "$ROOT/cmake/Layers.cmake" >"$SCRATCH/table/Layers.cmake"
if out=$(cmake -DSOURCE_DIR="$SCRATCH/empty" -P "$SCRATCH/table/CheckLayers.cmake" 2>&1) ||
   ! grep -q "layer platform stands on base" <<<"$out"; then
  echo "FAIL a table out of order was taken: $out"
  failures=$((failures + 1))
fi

# The project's own tree keeps to its layers.
if ! out=$(cmake -DSOURCE_DIR="$ROOT" -P "$ROOT/cmake/CheckLayers.cmake" 2>&1); then
  echo "FAIL the source tree: $out"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "layer check: all cases as expected"
exit $failures
