#!/usr/bin/env bash
# KOBRIX developer entry: installs what is missing, builds, then starts the
# program (./dev.sh start), runs every test (./dev.sh test), or starts the
# program in a demo folder with simulated instruments (./dev.sh demo);
# ./dev.sh fuzz [SECONDS] builds the fuzz targets with clang and runs each
# for a while.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
caller="$PWD"
build="${KOBRIX_BUILD_DIR:-$here/build}"

packages=(cmake g++ make qt6-base-dev qt6-serialport-dev libgtest-dev libgl-dev locales xvfb xauth poppler-utils)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the given packages that are not installed yet.
install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

install_missing() {
  install_packages "${packages[@]}"
  # The tests check that numbers stay in the C form under a German locale.
  if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: de_DE.UTF-8 locale not available"
  fi
}

configure_and_build() {
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

# The demo: a working folder whose COMn links lead to the instrument
# simulators (sim/tool), so the whole program can be tried without
# instruments. What the folder already holds is kept; only what is missing
# is made. The program itself is not told: it only sees its COMn links.
demo_sim_pid=""
demo_links=()

demo_stop_simulators() {
  if [ -n "$demo_sim_pid" ]; then
    kill -TERM "$demo_sim_pid" 2>/dev/null || true
    wait "$demo_sim_pid" 2>/dev/null || true
    demo_sim_pid=""
    echo "Simulators stopped."
  fi
  # The simulators remove their links as they end; a killed one cannot.
  local link
  for link in "${demo_links[@]}"; do
    if [ -L "$link" ] && [[ "$(readlink "$link")" == /dev/pts/* ]]; then rm -f "$link"; fi
  done
  demo_links=()
}

# The sub-folder of $1 named $2 in any letter case (as the program finds it),
# made in capitals when there is none.
demo_subfolder() {
  local found
  found="$(find "$1" -mindepth 1 -maxdepth 1 -type d -iname "$2" -print 2>/dev/null | LC_ALL=C sort | head -n 1)"
  if [ -d "$1/$2" ]; then found="$1/$2"; fi
  if [ -z "$found" ]; then
    mkdir "$1/$2"
    found="$1/$2"
    echo "  made $found" >&2
  fi
  printf '%s\n' "$found"
}

# Copies $1 to $2 unless $2 exists; with a third argument, the line
# "TrayDescriptorFile?=" gets that path.
demo_place() {
  [ -e "$2" ] && return 0
  if [ $# -ge 3 ]; then
    demo_tray="$3" awk '/^TrayDescriptorFile\?=/ { print "TrayDescriptorFile?=" ENVIRON["demo_tray"] "\r"; next } { print }' "$1" >"$2"
  else
    cp "$1" "$2"
  fi
  echo "  made $2"
}

# Line $2 of the preferences file $1: the number after its "=", if it is a port.
demo_prefs_port() {
  local v
  v="$(sed -n "${2}p" "$1" | tr -d '\r' | sed 's/^[^=]*=//')"
  [[ "$v" =~ ^[1-4]$ ]] && printf '%s\n' "$v"
}

run_demo() {
  local check_only=0
  if [ "${1:-}" = "--check" ]; then check_only=1; shift; fi
  local folder="${1:-${KOBRIX_DEMO_DIR:-$build/demo}}"
  # Real seconds per device second: reads, time drives, arm travel and pump
  # strokes take a quarter of their time; the wire keeps 9600 baud.
  local scale="${KOBRIX_DEMO_SCALE:-0.25}"
  local sim="$build/kobrix-sim" program="$build/KOBRIX"
  if ! [[ "$scale" =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)$ ]]; then
    echo "demo: KOBRIX_DEMO_SCALE must be a number of real seconds per device second" >&2
    return 2
  fi

  mkdir -p "$folder"
  folder="$(cd "$folder" && pwd)"
  case "$folder" in
    *$'\n'* | *$'\r'*) echo "demo: the folder's name cannot go into KOBRIX.PRF: $folder" >&2; return 2 ;;
  esac
  echo "Demo working folder: $folder"

  local methods tray prefs="$folder/KOBRIX.PRF"
  demo_subfolder "$folder" DATA >/dev/null
  methods="$(demo_subfolder "$folder" METHODS)"
  tray="$methods/RACK48.TGF"
  demo_place "$here/demo/RACK48.TGF" "$tray"
  demo_place "$here/demo/Demo Cuvette.mth" "$methods/Demo Cuvette.mth"
  demo_place "$here/demo/Demo Tray.mth" "$methods/Demo Tray.mth" "$tray"
  if [ ! -e "$prefs" ]; then
    # LS-50B on COM1, dilutor on COM3, autosampler on COM2 and fitted,
    # printer on (without one, prints are kept as PDF files in the folder).
    printf '%s\r\n' "Fluorimeter?=LS-50B" "FlComPort?=1" "DilComPort?=3" "AutoSampComPort?=2" \
      "Printer?=1" "AutoSampler?=-1" "BaseDirectoryPath?=$folder" "TrayGeometryFile?=$tray" >"$prefs"
    echo "  made $prefs"
  else
    echo "  keeping $prefs"
  fi

  # The simulators go where the preferences say the devices are.
  local fl as dil
  fl="$(demo_prefs_port "$prefs" 2)" && dil="$(demo_prefs_port "$prefs" 3)" && as="$(demo_prefs_port "$prefs" 4)" || {
    echo "demo: $prefs names no ports 1 to 4 in its lines 2 to 4; use another folder" >&2
    return 2
  }
  # Ports shared by two devices get one simulator, the fluorimeter first.
  [ "$as" = "$fl" ] && as=0
  { [ "$dil" = "$fl" ] || [ "$dil" = "$as" ]; } && dil=0

  # A COMn that is not a link left by a simulator may be a real device's:
  # the demo does not replace it.
  local n link
  for n in "$fl" "$as" "$dil"; do
    [ "$n" = 0 ] && continue
    link="$folder/COM$n"
    if [ -e "$link" ] || [ -L "$link" ]; then
      if ! [ -L "$link" ] || [[ "$(readlink "$link")" != /dev/pts/* ]]; then
        echo "demo: $link exists and is not a simulator's link; move it away or use another folder" >&2
        return 2
      fi
      if [ -e "$link" ]; then
        echo "demo: $link leads to $(readlink "$link"): is a demo running there? If not, remove the link" >&2
        return 2
      fi
    fi
    demo_links+=("$link")
  done

  trap demo_stop_simulators EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  "$sim" --folder "$folder" --fluorimeter "$fl" --autosampler "$as" --dilutor "$dil" \
    --scale "$scale" --pace &
  demo_sim_pid=$!
  local tries=0
  for link in "${demo_links[@]}"; do
    while ! [ -e "$link" ]; do
      if ! kill -0 "$demo_sim_pid" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "demo: the simulators did not start" >&2
        return 1
      fi
      tries=$((tries + 1))
      sleep 0.1
    done
  done

  local rc=0
  if [ "$check_only" -eq 1 ]; then
    # The links lead to terminals, and go when the simulators end.
    for link in "${demo_links[@]}"; do
      [ -c "$link" ] || { echo "demo: $link leads to no terminal" >&2; rc=1; }
    done
    kill -TERM "$demo_sim_pid"
    wait "$demo_sim_pid" || rc=1
    demo_sim_pid=""
    for link in "${demo_links[@]}"; do
      if [ -L "$link" ]; then echo "demo: $link was left behind" >&2; rc=1; fi
    done
  else
    (cd "$folder" && exec "$program") || rc=$?
  fi
  demo_stop_simulators
  trap - EXIT HUP INT TERM
  echo "The demo folder stays: $folder"
  return "$rc"
}

# The fuzz targets: clang and its libFuzzer runtime, a build folder of their
# own, each target run on its corpus (seeded from the fixtures) for the given
# seconds, at most KOBRIX_FUZZ_JOBS (default 4, fewer on a smaller machine)
# at a time.
fuzz_build="${KOBRIX_FUZZ_BUILD_DIR:-$here/build-fuzz}"

install_fuzz_tools() {
  install_packages clang
  # The runtime's name follows the clang now installed.
  local major
  major="$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)"
  install_packages "libclang-rt-${major}-dev"
}

run_fuzzers() {
  local seconds="$1"
  case "$seconds" in ''|*[!0-9]*) echo "fuzz: SECONDS must be a whole number" >&2; exit 2 ;; esac
  CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -DKOBRIX_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$fuzz_build" -j "$(nproc)" --target kobrix_fuzzers
  echo "Fuzzing each target for ${seconds} s"
  local cores jobs
  cores="$(nproc)"
  jobs="${KOBRIX_FUZZ_JOBS:-$((cores < 4 ? cores : 4))}"
  xargs -P "$jobs" -L 1 "$here/dev.sh" fuzz-one "$seconds" < "$fuzz_build/fuzz_targets.txt"
  echo "No target failed."
}

# One target: fuzz-one SECONDS TARGET SEED_FOLDER... (called by run_fuzzers).
fuzz_one() {
  local seconds="$1" target="$2"
  shift 2
  local corpus="$fuzz_build/corpus/$target" found="$fuzz_build/found/$target/" log="$fuzz_build/logs/$target.log"
  mkdir -p "$corpus" "$found" "$(dirname "$log")"
  # Short allocation stacks: the fast unwinder reads junk past a frame of the
  # Qt libraries (built without frame pointers), and every junk stack kept
  # costs memory and time.
  if ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=3}" "$fuzz_build/fuzz/$target" "$corpus" "$@" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -print_final_stats=1 -artifact_prefix="$found" >"$log" 2>&1 </dev/null; then
    echo "$target: $(sed -n 's/^stat::number_of_executed_units: //p' "$log") runs, nothing found"
  else
    echo "$target FAILED; the input is in $found, the log in $log:" >&2
    grep -A 30 -m 1 -E '^==[0-9]+==|ERROR: libFuzzer|runtime error' "$log" >&2 || tail -n 30 "$log" >&2
    return 1  # xargs runs the others, then fails
  fi
}

case "${1:-}" in
  start)
    install_missing
    configure_and_build
    cd "$caller"
    exec "$build/KOBRIX"
    ;;
  test)
    install_missing
    configure_and_build
    cd "$build"
    ctest --output-on-failure -j "$(nproc)" --timeout 120
    # The window tests once more on a real X server: the offscreen platform
    # hides what a desktop does with keys, focus and window frames.
    echo "Window tests on a real X server (xvfb-run, QT_QPA_PLATFORM=xcb):"
    status=0
    while IFS= read -r program; do
      [ -n "$program" ] || continue
      echo "  $(basename "$program")"
      timeout 600 xvfb-run -a env QT_QPA_PLATFORM=xcb "$program" --gtest_brief=1 || status=1
    done < "$build/tests/window_tests.txt"
    exit "$status"
    ;;
  demo)
    install_missing
    configure_and_build
    shift
    cd "$caller"
    run_demo "$@"
    ;;
  fuzz)
    install_missing
    install_fuzz_tools
    run_fuzzers "${2:-300}"
    ;;
  fuzz-one)
    shift
    fuzz_one "$@"
    ;;
  *)
    echo "usage: ./dev.sh start | test | demo [--check] [FOLDER] | fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
