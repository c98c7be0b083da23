#!/usr/bin/env bash
# Runs the README's commands as a newcomer types them after scripts/run, against the build under test.
#
# Usage: ReadmeCommands.sh SOURCE_DIR PROGRAM_DIR [MPIEXEC]
#
# Every ```sh block of SOURCE_DIR/README.md runs as written, in order, as one
# bash script with -e and pipefail, from a working directory laid out as the
# repository's top is: build-release/ and scripts/ hold stand-ins described
# below, ../shared is SOURCE_DIR/../shared. A ```text block is shown text and
# runs nothing; any other block, an unclosed block, or a command indented as
# a code block outside a fence is an error, so that no command escapes the
# run. Then the whole README is checked: every build-release/ path names a
# program of the build, no path names build/ (scripts/run builds none), and
# every option it names is one that fractal-render --help or
# fractal-viewer --help lists, or one of another program's listed below.
#
# The stand-ins make each command its cheap form, and each is a listed
# exception to running it exactly:
# - build-release/fractal-render and fractal-render-mpi: the build's program
#   with --width=64 --height=48 appended (the last --width and --height given
#   stand), so posters and videos render small;
# - build-release/fractal-viewer: the build's viewer without a display. Its
#   options are read before any window opens, so it must exit 0 (--help) or
#   fail only at opening the display; a refused option exits 2 and fails;
# - scripts/run: the viewer stand-in with the script's arguments, once the
#   real script is seen to build into build-release/;
# - scripts/test, scripts/fuzz: not run (they run this test, and for hours);
#   scripts/build-windows, scripts/test-windows: not run (MinGW-w64, Wine and
#   minutes of building the libraries). Each must exist and parse (bash -n);
# - mpirun: the real one, with at most 2 ranks and --oversubscribe (and
#   OpenMPI's run-as-root variables when run as root); skipped, with a line
#   that says so, where the build has no fractal-render-mpi;
# - srun (no Slurm here): its command as one rank, with SLURM_CPUS_PER_TASK=2
#   and SLURM_SUBMIT_DIR the working directory.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 SOURCE_DIR PROGRAM_DIR [MPIEXEC]" >&2
  exit 2
fi
SOURCE="$(cd "$1" && pwd)"
PROGRAMS="$(cd "$2" && pwd)"
MPIEXEC="${3:-}"
README="$SOURCE/README.md"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
top="$work/main"
mkdir -p "$top/build-release" "$top/scripts" "$work/path" "$work/blocks"
ln -s "$SOURCE/../shared" "$work/shared"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- The stand-ins -----------------------------------------------------------

# build-release/NAME for each program the build puts at its top, as
# scripts/run's build does (tests and benchmarks live in folders of their own,
# which scripts/run does not build).
for program in "$PROGRAMS"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  case "$name" in
  fractal-render | fractal-render-mpi)
    printf '#!/usr/bin/env bash\nexec %q "$@" --width=64 --height=48\n' "$program" \
      >"$top/build-release/$name"
    ;;
  fractal-viewer)
    cat >"$top/build-release/$name" <<EOF
#!/usr/bin/env bash
# Without a display the viewer stops at opening one, after reading its options.
out="\$(env -u DISPLAY $(printf '%q' "$program") "\$@" 2>&1)"
status=\$?
printf '%s\n' "\$out"
[ \$status -eq 0 ] && exit 0
if [ \$status -eq 1 ] && printf '%s' "\$out" | grep -qi 'display'; then
  echo "(options accepted; the viewer stopped at opening a display, as the README test means it to)"
  exit 0
fi
echo "fractal-viewer refused its command line (status \$status)" >&2
exit 1
EOF
    ;;
  *)
    printf '#!/usr/bin/env bash\necho "the README test knows no cheap form of build-release/%s: add one to %s" >&2\nexit 1\n' \
      "$name" "tests/readme/ReadmeCommands.sh" >"$top/build-release/$name"
    ;;
  esac
  chmod +x "$top/build-release/$name"
done

for script in "$SOURCE"/scripts/*; do
  [ -f "$script" ] || continue
  name="$(basename "$script")"
  stand_in="$top/scripts/$name"
  case "$name" in
  run)
    cat >"$stand_in" <<EOF
#!/usr/bin/env bash
grep -q '"\$ROOT/build-release"' $(printf '%q' "$script") &&
  grep -q 'build-release/fractal-viewer' $(printf '%q' "$script") || {
  echo "scripts/run no longer builds into build-release/, which the README's commands name" >&2
  exit 1
}
exec "\$(dirname "\$0")/../build-release/fractal-viewer" "\$@"
EOF
    ;;
  test | fuzz | build-windows | test-windows)
    cat >"$stand_in" <<EOF
#!/usr/bin/env bash
bash -n $(printf '%q' "$script") || exit 1
echo "scripts/$name: not run by the README test (a listed exception); it exists and parses"
EOF
    ;;
  *)
    printf '#!/usr/bin/env bash\necho "the README test knows no cheap form of scripts/%s: add one to %s" >&2\nexit 1\n' \
      "$name" "tests/readme/ReadmeCommands.sh" >"$stand_in"
    ;;
  esac
  chmod +x "$stand_in"
done

cat >"$work/path/mpirun" <<EOF
#!/usr/bin/env bash
if [ -z $(printf '%q' "$MPIEXEC") ] || [ ! -x $(printf '%q' "$PROGRAMS/fractal-render-mpi") ]; then
  echo "SKIPPED (listed exception): this build has no fractal-render-mpi, so mpirun \$* is not run"
  exit 0
fi
args=()
while [ \$# -gt 0 ]; do
  case "\$1" in
  -np | -n) [ "\$2" -gt 2 ] && args+=("\$1" 2) || args+=("\$1" "\$2"); shift 2 ;;
  *) args+=("\$1"); shift ;;
  esac
done
if [ "\$(id -u)" -eq 0 ]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
exec $(printf '%q' "$MPIEXEC") --oversubscribe "\${args[@]}"
EOF
cat >"$work/path/srun" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
chmod +x "$work/path/mpirun" "$work/path/srun"

# --- The blocks ----------------------------------------------------------------

# Splits the README into numbered blocks: blocks/N.sh for each ```sh block,
# and a line on standard output for each problem found.
awk -v dir="$work/blocks" '
  function problem(text) { print "README.md:" NR ": " text }
  !inside && /^```/ {
    info = substr($0, 4)
    gsub(/[ \t]/, "", info)
    inside = 1; start = NR; count++
    if (info == "sh") { file = dir "/" sprintf("%03d", count) ".sh"; printf "" > file }
    else { file = "" }
    if (info != "sh" && info != "text")
      problem("a code block of kind \"" info "\": make it sh (run by this test) or text (shown only)")
    next
  }
  inside && /^```[ \t]*$/ { inside = 0; if (file != "") close(file); next }
  inside { if (file != "") print > file; next }
  /^    +(build-release\/|build\/|scripts\/|mpirun |srun |fractal-)/ {
    problem("a command outside a ```sh block, which this test would not run: " $0)
  }
  END { if (inside) problem("the code block opened at line " start " is not closed") }
' "$README" >"$work/problems"
while IFS= read -r line; do
  fail "$line"
done <"$work/problems"

blocks=("$work"/blocks/*.sh)
if [ ! -e "${blocks[0]}" ]; then
  fail "README.md has no \`\`\`sh block to run"
  blocks=()
fi
for block in "${blocks[@]}"; do
  log="${block%.sh}.log"
  if (cd "$top" &&
      PATH="$work/path:$PATH" SLURM_CPUS_PER_TASK=2 SLURM_SUBMIT_DIR="$top" \
        timeout 300 bash -e -o pipefail -x "$block") >"$log" 2>&1 </dev/null; then
    echo "ok: README block $(basename "$block" .sh): $(grep -v '^#' "$block" | grep -m1 -v '^[[:space:]]*$')"
  else
    fail "README block $(basename "$block" .sh) failed:"
    sed 's/^/    | /' "$block"
    echo "  its output:"
    sed 's/^/    > /' "$log"
  fi
done

# --- The whole text ------------------------------------------------------------

if grep -nE '(^|[^A-Za-z0-9_-])build/' "$README" >"$work/build-paths"; then
  while IFS= read -r line; do
    fail "README.md:$line: names build/, which scripts/run does not make (it builds build-release/)"
  done <"$work/build-paths"
fi

grep -noE 'build-release/[A-Za-z0-9_./-]*[A-Za-z0-9_-]' "$README" | sort -u -t: -k2 >"$work/programs"
while IFS=: read -r number path; do
  [ -x "$top/$path" ] && [ ! -d "$top/$path" ] ||
    fail "README.md:$number: $path is no program of a scripts/run build"
done <"$work/programs"

# Options of other programs that the README names: mpirun's, srun's and the
# #SBATCH lines' (Slurm's sbatch).
foreign=(--oversubscribe --mpi --job-name --nodes --ntasks-per-node --cpus-per-task --time)
"$PROGRAMS/fractal-render" --help >"$work/render-help" 2>&1 ||
  fail "fractal-render --help did not exit 0"
if ! env -u DISPLAY "$PROGRAMS/fractal-viewer" --help >"$work/viewer-help" 2>&1; then
  fail "fractal-viewer --help did not exit 0, so the viewer's own options cannot be checked"
fi
known="$(cat "$work/render-help" "$work/viewer-help" | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)"
grep -noE -- '--[a-z][a-z0-9-]*' "$README" | sort -u -t: -k2 >"$work/options"
while IFS=: read -r number option; do
  printf '%s\n' "$known" | grep -qxF -- "$option" && continue
  printf '%s\n' "${foreign[@]}" | grep -qxF -- "$option" && continue
  fail "README.md:$number: $option is an option neither fractal-render --help nor fractal-viewer --help lists"
done <"$work/options"

if [ "$failures" -gt 0 ]; then
  echo "$failures problem(s) with the README's commands"
  exit 1
fi
echo "every README command ran, and every program and option it names exists"
