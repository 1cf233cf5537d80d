# shellcheck shell=bash
# What the scripts in bench/ share: building, installing, the private
# display and demo, clean-up on exit, medians and their spread, and the
# closing ratio.
# Sourced after `set -euo pipefail`; sets root, and build, work as asked.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Processes and the scratch folder to end on exit, however the script ends.
pids=()
work=""
cleanup() {
  # shellcheck disable=SC2046 # one pid a word
  kill $(jobs -p) "${pids[@]}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Configures DIR as a Release build, the tests ON or OFF, and builds TARGETs.
build_in() {
  local dir="$1" tests="$2"; shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORIN_TESTS="$tests" >/dev/null
  cmake --build "$dir" -j2 --target "$@" >/dev/null
}

# Sets build: BUILD_DIR, used as it is (an existing build to measure, such
# as another tree's), else build-bench here with TARGETs built; the
# benchmarks need no test, so that build leaves them out.
build_targets() {
  build="${BUILD_DIR:-$root/build-bench}"
  [ -n "${BUILD_DIR:-}" ] || build_in "$build" OFF "$@"
}

# Makes the scratch folder work, in TMPDIR.
make_work() { work="$(mktemp -d -t quorin-bench.XXXXXX)"; }

# Installs the build into work/tree, laid out as a package lays it out.
install_tree() { cmake --install "$build" --prefix "$work/tree" >/dev/null; }

# Starts what session.py's flags name (--xvfb, --operator-demo); sets
# DISPLAY and OPERATOR_HOST. They end on exit.
start_session() {
  local session p
  session="$(python3 "$root/tests/e2e/support/session.py" start "$@")"
  eval "$session"
  for p in $SESSION_PIDS; do pids+=("$p"); done
}

# The middle of the numbers on stdin, one a line (the lower middle one for
# an even count).
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One line on how far the runs of one figure spread, so that a reader can
# tell a change from noise: "LABEL: min A, median M, max B (N runs)" for
# the numbers on stdin, one a line; the median is median's.
spread() {
  sort -n | awk -v label="$1" '{a[NR]=$1} END {
    if (NR == 0) { printf "%s: no runs\n", label; exit }
    printf "%s: min %s, median %s, max %s (%d runs)\n", label, a[1], a[int((NR+1)/2)], a[NR], NR }'
}

# "NAME R": a figure that is one median ÷ another.
named_ratio() { awk -v n="$1" -v o="$2" -v b="$3" 'BEGIN { printf "%s %.2f\n", n, o / b }'; }
# The closing line of the benchmarks against a baseline: "ratio R", ours ÷ it.
ratio() { named_ratio ratio "$1" "$2"; }
