#!/usr/bin/env bash
# Real-time figures of the standalone application under JACK.
#
# Starts a private Xvfb and two JACK servers with the dummy driver (48000 Hz,
# period 256): one for Corvane, one with nobody on it. On each server a client
# that does nothing counts late cycles (xrun_counter.cpp). Corvane runs with
# CORVANE_CALLBACK_STATS=1 and plays its default pattern while xdotool clicks
# grid cells, drags knobs and switches modes through the real window, at
# random (seeded). Both servers run at the same time, so the reference server
# sees the same machine load as Corvane's: its count is the baseline.
#
# usage: tools/rt-figures/rt-figures.sh [--seconds N] [--build DIR] [--seed S] [--out DIR]
#   --seconds  length of the measured run (default 600)
#   --build    build folder holding host/corvane (default build/release)
#   --seed     seed of the random actions (default 1)
#   --out      folder for the logs and summary.txt (default a new /tmp/corvane-rt-*)
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=600
build=build/release
seed=1
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

corvane="${build}/host/corvane"
if [ ! -x "${corvane}" ]; then
  echo "no ${corvane}: build it first (cmake --build ${build} --target corvane)" >&2
  exit 2
fi
for tool in Xvfb jackd jack_lsp jack_wait xdotool g++ pkg-config; do
  command -v "${tool}" >/dev/null || { echo "missing ${tool} (scripts/setup installs it)" >&2; exit 2; }
done
if [ -z "${out}" ]; then out=$(mktemp -d /tmp/corvane-rt-XXXXXX); fi
mkdir -p "${out}"

# Everything started here is stopped on exit, by its own process id.
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for p in "${pids[@]}"; do wait "${p}" 2>/dev/null || true; done
}
trap cleanup EXIT

g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic tools/rt-figures/xrun_counter.cpp \
  $(pkg-config --cflags --libs jack) -o "${out}/xrun_counter"

# Machine load, every 10 s, for the report.
(while true; do cut -d' ' -f1 /proc/loadavg; sleep 10; done) >"${out}/load.txt" &
pids+=($!)

# A private X server.
rm -f "${out}/display"
mkfifo "${out}/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"${out}/display" >"${out}/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 number <"${out}/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":${number}"

# The two JACK servers. Fixed names: a jackd that dies (of SIGPIPE, when a
# client goes as it shuts down) leaves its entry in the machine's table of
# eight JACK servers, which only a server of the same name takes back.
server="corvane-rt"
reference="corvane-rt-reference"
jackd -n "${server}" -d dummy -r 48000 -p 256 >"${out}/jackd.log" 2>&1 &
pids+=($!)
jackd -n "${reference}" -d dummy -r 48000 -p 256 >"${out}/jackd-reference.log" 2>&1 &
pids+=($!)
jack_wait -s "${server}" -w -t 10 >/dev/null
jack_wait -s "${reference}" -w -t 10 >/dev/null

# Corvane on the JACK driver, playing its default pattern.
export XDG_DATA_HOME="${out}/data"
mkdir -p "${XDG_DATA_HOME}/Corvane"
printf '[audio]\ndriver=1\nindev=Default Device\noutdev=Default Device\nbuffer=256\nsr=48000\n[midi]\nindev=off\noutdev=off\n' \
  >"${XDG_DATA_HOME}/Corvane/settings.ini"
JACK_DEFAULT_SERVER="${server}" JACK_NO_START_SERVER=1 CORVANE_CALLBACK_STATS=1 \
  GDK_BACKEND=x11 NO_AT_BRIDGE=1 WAYLAND_DISPLAY= "${corvane}" >"${out}/corvane.log" 2>&1 &
app=$!
pids+=("${app}")

wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Corvane$' | head -n1)
for _ in $(seq 100); do
  if JACK_DEFAULT_SERVER="${server}" jack_lsp 2>/dev/null | grep -q '^Corvane:'; then break; fi
  sleep 0.1
done
JACK_DEFAULT_SERVER="${server}" jack_lsp -c >"${out}/jack-ports.txt" 2>&1 || true
eval "$(xdotool getwindowgeometry --shell "${wid}")"
# The editor (1130 x 840) fills the client area under the menu bar.
ex=${X}
ey=$((Y + HEIGHT - 840))

# Both counters start together once Corvane plays; both stop together. JACK
# keys a client's notification socket by the client name alone, so clients of
# the two servers need different names.
JACK_DEFAULT_SERVER="${server}" "${out}/xrun_counter" xruns-corvane-$$ $((seconds + 60)) >"${out}/xruns-corvane.txt" &
counter=$!
pids+=("${counter}")
JACK_DEFAULT_SERVER="${reference}" "${out}/xrun_counter" xruns-reference-$$ $((seconds + 60)) >"${out}/xruns-reference.txt" &
refcounter=$!
pids+=("${refcounter}")
cpu_start=$(awk '{print $14 + $15}' "/proc/${app}/stat")
sleep 1

# Editor geometry (pixels from the editor's top left corner).
column_x() { local j=$1; echo $((134 + j * 53 + 12 * (j / 4) + 16)); }
click() { xdotool mousemove --sync $((ex + $1)) $((ey + $2)) click 1; }
drag() { # x y dy: press, move in five steps, release
  local x=$((ex + $1)) y=$((ey + $2)) dy=$3 step
  step=$((dy / 5))
  xdotool mousemove --sync "${x}" "${y}" mousedown 1
  for _ in 1 2 3 4 5; do xdotool mousemove_relative --sync -- 0 "${step}"; sleep 0.02; done
  xdotool mouseup 1
}
knobs=("360 80" "460 80" "560 80" "660 80" "760 80" "860 80" "122 217" "711 240")
# Stop, Host Sync, Key Sync, Internal Sync, Midi Play; mostly back to Internal Sync.
modes=(0 1 2 3 4 3 3 3)

RANDOM=${seed}
actions=0 cells=0 drags=0 switches=0
end=$((SECONDS + seconds))
while [ ${SECONDS} -lt ${end} ]; do
  kill -0 "${app}" 2>/dev/null || { echo "corvane ended during the run" >&2; break; }
  r=$((RANDOM % 10))
  if [ $r -lt 5 ]; then
    # A key cell (rows 0..12) or a step property cell (rows 0..4).
    j=$((RANDOM % 16))
    if [ $((RANDOM % 3)) -eq 0 ]; then
      click "$(column_x $j)" $((665 + (RANDOM % 5) * 23 + 11))
    else
      click "$(column_x $j)" $((361 + (RANDOM % 13) * 23 + 11))
    fi
    cells=$((cells + 1))
    what="cell column $j"
  elif [ $r -lt 8 ]; then
    read -r kx ky <<<"${knobs[RANDOM % ${#knobs[@]}]}"
    drag "${kx}" "${ky}" $(((RANDOM % 121) - 60))
    drags=$((drags + 1))
    what="knob at ${kx},${ky}"
  else
    m=${modes[RANDOM % ${#modes[@]}]}
    click $((361 + m * 102)) 811
    switches=$((switches + 1))
    what="mode button $m"
  fi
  actions=$((actions + 1))
  echo "${SECONDS} ${actions} ${what}" >>"${out}/actions.log"
  sleep 0.2
done
# End in Internal Sync.
click $((361 + 3 * 102)) 811

cpu_end=$(awk '{print $14 + $15}' "/proc/${app}/stat" 2>/dev/null || echo "${cpu_start}")
kill -TERM "${counter}" "${refcounter}"
wait "${counter}" "${refcounter}" || true
kill -TERM "${app}"
status=0
wait "${app}" || status=$?

ticks=$(getconf CLK_TCK)
load=$(awk '{s += $1; if ($1 > m) m = $1} END {if (NR) printf "mean %.2f, max %.2f over %d samples", s / NR, m, NR}' "${out}/load.txt")
{
  echo "run: ${seconds} s, seed ${seed}, jackd -d dummy -r 48000 -p 256, $(nproc) cores"
  echo "actions: ${actions} (${cells} grid cell clicks, ${drags} knob drags, ${switches} mode switches)"
  echo "corvane exit status: ${status}"
  echo "corvane CPU: $(awk -v a="${cpu_start}" -v b="${cpu_end}" -v t="${ticks}" -v s="${seconds}" 'BEGIN {printf "%.1f %% of one core", 100 * (b - a) / t / s}')"
  echo "with Corvane:   $(cat "${out}/xruns-corvane.txt")"
  echo "reference only: $(cat "${out}/xruns-reference.txt")"
  echo "jackd xrun lines (Corvane's server / reference): $(grep -ci xrun "${out}/jackd.log" || true) / $(grep -ci xrun "${out}/jackd-reference.log" || true)"
  echo "$(grep '^corvane: audio callbacks' "${out}/corvane.log" || echo 'corvane: no callback statistics')"
  echo "load average (1 min): ${load}"
  echo "logs: ${out}"
} | tee "${out}/summary.txt"
