#!/usr/bin/env bash
# Idle cost of the standalone program's window: the program on a private
# virtual display (no GPU, as on a machine without one), a factory patch
# chosen by a click on its bank row, no note played, and the program's CPU
# use measured by pidstat (package sysstat) in the matrix view and then in the
# editor view, with the wake-ups of its threads a second, plus the time from
# start until the window shows.
#
# Usage: bench/standalone_idle.sh <path to the "Pelko V" program> [seconds] [bank slot]
# (defaults: 20 seconds per view, slot 10, "Silk Strings", whose LFO moves
# one knob pointer).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "${here}/../tests/support/private_xvfb.sh"

program=${1:?usage: standalone_idle.sh <program> [seconds] [bank slot]}
seconds=${2:-20}
slot=${3:-10}
for tool in Xvfb xdotool xwininfo pidstat; do
  command -v "${tool}" >/dev/null || { echo "standalone_idle: ${tool} not found" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pelko-idle.XXXXXX")
xvfb_pid=
app_pid=
recorder_pid=
cleanup() {
  if [ -n "${app_pid}" ] && kill -0 "${app_pid}" 2>/dev/null; then
    kill -INT "${app_pid}" 2>/dev/null || true
    sleep 2
    kill -KILL "${app_pid}" 2>/dev/null || true
  fi
  if [ -n "${recorder_pid}" ] && kill -0 "${recorder_pid}" 2>/dev/null; then
    kill -TERM "${recorder_pid}" 2>/dev/null || true
    wait "${recorder_pid}" 2>/dev/null || true
  fi
  if [ -n "${xvfb_pid}" ] && kill -0 "${xvfb_pid}" 2>/dev/null; then
    kill -TERM "${xvfb_pid}" 2>/dev/null || true
    wait "${xvfb_pid}" 2>/dev/null || true
  fi
  rm -rf "${work}"
}
trap cleanup EXIT

start_private_xvfb "${work}" || { echo "standalone_idle: Xvfb did not start" >&2; exit 1; }
x() { DISPLAY=":${display}" "$@"; }

# A home that has seen its first run, so no settings dialog opens.
home="${work}/home"
mkdir -p "${home}/.config/Pelko V"
cat >"${home}/.config/Pelko V/PelkoV.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="DidFirstRun" val="1"/>
</PROPERTIES>
EOF

# A sound card that plays at the pace of real time, so the engine runs and
# the patch's LFO moves (the standalone test's recorder: an ALSA `file` PCM
# into a pipe that is read no faster than real time).
mkfifo "${work}/sound.pipe"
cat >"${home}/.asoundrc" <<EOF
pcm.pelko_idle_sink {
  type file
  slave.pcm "null"
  file "${work}/sound.pipe"
  format "raw"
  hint { show on; description "Pelko idle sink" }
}
EOF
cat >"${home}/.config/Pelko V.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup"><DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Pelko idle sink" audioInputDeviceName="" audioDeviceRate="48000" audioDeviceBufferSize="512"/></VALUE>
</PROPERTIES>
EOF
python3 "${here}/../tests/standalone/record_levels.py" "${work}/sound.pipe" /dev/null 48000 2 2>/dev/null &
recorder_pid=$!

started=$(date +%s%N)
env HOME="${home}" XDG_CONFIG_HOME="${home}/.config" DISPLAY=":${display}" "${program}" >"${work}/program.log" 2>&1 &
app_pid=$!

main=
for _ in $(seq 1 200); do
  main=$(x xdotool search --name '^Pelko V$' 2>/dev/null | head -n 1) || true
  if [ -n "${main}" ] && [ "$(x xwininfo -id "${main}" | sed -n 's/^ *Map State: //p')" = IsViewable ]; then
    break
  fi
  sleep 0.05
done
[ -n "${main}" ] || { echo "standalone_idle: no window" >&2; exit 1; }
shown=$(date +%s%N)
echo "window shown after $(( (shown - started) / 1000000 )) ms"

# The editor (1250 x 768) sits at the bottom of the window; the bank list's
# rows (22 pixels high) start 56 pixels below its top.
sleep 2
geometry=$(x xwininfo -id "${main}")
h=$(sed -n 's/^ *Height: //p' <<<"${geometry}")
left=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"${geometry}")
top=$(( $(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"${geometry}") + h - 768 ))
row_x=$((left + 80))
row_y=$((top + 56 + slot * 22 + 11))
x xdotool mousemove "${row_x}" "${row_y}" click 1

# Without a window manager the keys go to the window under the pointer; then
# the pointer leaves the window, so no hover bubble or highlight is drawn.
# The program's threads' wake-ups so far (voluntary context switches): each
# costs the kernel a switch in and out, which on a virtual machine is most of
# an idle program's time.
wakeups() {
  cat /proc/"${app_pid}"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'
}
view() {
  x xdotool mousemove "${row_x}" "${row_y}" sleep 0.3 key "$1" sleep 0.3 mousemove 1279 799
  sleep 3
  local before
  before=$(wakeups)
  pidstat -h -p "${app_pid}" "${seconds}" 1 | awk -v what="$2" '$1 !~ /^#/ && $3 ~ /^[0-9]+$/ { printf "%s: %s %% of a core", what, $8 }'
  echo ", $(( ($(wakeups) - before) / seconds )) wake-ups a second"
}
view ctrl+i "matrix view"
view ctrl+e "editor view"
