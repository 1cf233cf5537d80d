# shellcheck shell=bash
# What the scripts in bench/ share: building, installing, the private
# display and demo, clean-up on exit, medians and their spread, and the
# closing ratio.
# Sourced after `set -euo pipefail`; sets root, and build, work as asked.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Processes and the scratch folder to end on exit, however the script ends.
pids=()
work=""
sway_dir=""
cleanup() {
  # shellcheck disable=SC2046 # one pid a word
  kill $(jobs -p) "${pids[@]}" 2>/dev/null || true
  rm -rf "$work" "$sway_dir"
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

# The display the benchmark runs on: BENCH_SESSION=sway runs the programs
# natively on Wayland under sway on its headless backend (as an ordinary
# user, which sway insists on); by default a private Xvfb display. Both
# also start what start_session's other flags name.
start_display() {
  if [ "${BENCH_SESSION:-xvfb}" = sway ]; then
    start_sway
    start_session "$@"
  else
    start_session --xvfb "$@"
  fi
}

# sway, headless, with one 1920 × 1080 output; sets WAYLAND_DISPLAY and
# XDG_RUNTIME_DIR for the programs, unsets DISPLAY, and SWAY_USER_RUN to
# run a command as sway's user (swaymsg).
start_sway() {
  local dir user=65534
  # Its own folder, which sway's user reaches (the scratch folder is root's).
  sway_dir="$(mktemp -d -t quorin-bench-sway.XXXXXX)"
  dir="$sway_dir"
  printf 'output HEADLESS-1 mode 1920x1080\n' >"$dir/config"
  chown -R "$user:$user" "$dir"
  setpriv --reuid="$user" --regid="$user" --clear-groups env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$dir/config" >"$dir/log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$dir/wayland-1" ] && ls "$dir"/sway-ipc.* >/dev/null 2>&1 && break; sleep 0.1; done
  [ -S "$dir/wayland-1" ] || { echo "sway did not start: $(tail -3 "$dir/log")" >&2; exit 1; }
  unset DISPLAY
  export WAYLAND_DISPLAY=wayland-1 XDG_RUNTIME_DIR="$dir"
  export SWAY_USER_RUN="setpriv --reuid=$user --regid=$user --clear-groups env SWAYSOCK=$(ls "$dir"/sway-ipc.*)"
}
