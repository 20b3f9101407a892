#!/usr/bin/env bash
# Smoke test of the standalone program: it starts on a virtual display with a
# throw-away home folder, stays up, and quits cleanly when asked, leaving its
# window/audio settings file behind. The first start shows the audio and MIDI
# settings dialog (and quits cleanly with it open); a second start does not.
#
# Usage: run_standalone.sh <path to the "Pelko V" program>
#
# What the program writes, so what is checked:
#  - JUCE's standalone wrapper keeps "$HOME/.config/Pelko V.settings" (XML:
#    window position, audio setup, input muting). It is written when the
#    program quits, not while it runs.
#  - The processor's own store "$HOME/.config/Pelko V/PelkoV.xml" is written
#    only after a setting changes, which this test does not do; it is not
#    required here.
#
# Quitting: JUCE apps on Linux turn SIGINT into a clean quit (exit status 0,
# settings saved). SIGTERM is left at its default and kills the program
# outright (status 143, nothing saved), so it would not test a clean quit.
#
# No audio device is needed: with none (CI has no sound card) the program
# still starts and shows its window.
set -euo pipefail

source "$(dirname "$0")/../support/private_xvfb.sh"

program=${1:?usage: run_standalone.sh <program>}
run_seconds=5
quit_seconds=10

if [ ! -x "${program}" ]; then
  echo "standalone: ${program} is not an executable" >&2
  exit 1
fi
if ! command -v Xvfb >/dev/null; then
  echo "standalone: Xvfb not found (scripts/install-deps.sh installs xvfb)" >&2
  exit 1
fi
for tool in xwininfo xdotool; do
  if ! command -v "${tool}" >/dev/null; then
    echo "standalone: ${tool} not found (scripts/install-deps.sh installs x11-utils and xdotool)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pelko-standalone.XXXXXX")
xvfb_pid=
app_pid=

cleanup() {
  # Only the two processes started here are ended.
  if [ -n "${app_pid}" ] && kill -0 "${app_pid}" 2>/dev/null; then
    kill -KILL "${app_pid}" 2>/dev/null || true
    wait "${app_pid}" 2>/dev/null || true
  fi
  if [ -n "${xvfb_pid}" ] && kill -0 "${xvfb_pid}" 2>/dev/null; then
    kill -TERM "${xvfb_pid}" 2>/dev/null || true
    wait "${xvfb_pid}" 2>/dev/null || true
  fi
  rm -rf "${work}"
}
trap cleanup EXIT

fail() {
  echo "standalone: FAILED: $*" >&2
  echo "--- program output ---" >&2
  cat "${work}/program.log" >&2 2>/dev/null || true
  echo "--- files under the test home ---" >&2
  (cd "${work}/home" 2>/dev/null && find . -type f) >&2 || true
  exit 1
}

# A private X server even when DISPLAY is set: the window stays off the
# developer's screen. It finds a free display of its own, so parallel runs
# cannot collide, and no xauth is needed.
mkdir -p "${work}/home"
if ! start_private_xvfb "${work}"; then
  cat "${work}/xvfb.log" >&2 2>/dev/null || true
  fail "Xvfb did not start"
fi

# Everything the program might write under the user's folders goes to the
# throw-away home. Job control gives the program its own process group, so
# it does not start with SIGINT ignored, as plain background jobs do.
home="${work}/home"

# Starts the program, keeps it up for run_seconds (noting its top-level
# window titles at the end in `windows`), runs the optional command given,
# asks the program to quit and waits for a clean exit; sets quit_ms.
run_once() {
  local started asked deadline status
  set -m
  env HOME="${home}" \
      XDG_CONFIG_HOME="${home}/.config" \
      XDG_CACHE_HOME="${home}/.cache" \
      XDG_DATA_HOME="${home}/.local/share" \
      DISPLAY=":${display}" \
      "${program}" >"${work}/program.log" 2>&1 &
  app_pid=$!
  set +m
  started=$(date +%s%N)

  # Staying up for the whole run, polled so an early crash is reported at once.
  deadline=$((started + run_seconds * 1000000000))
  while [ "$(date +%s%N)" -lt "${deadline}" ]; do
    if ! kill -0 "${app_pid}" 2>/dev/null; then
      status=0
      wait "${app_pid}" || status=$?
      app_pid=
      fail "the program exited after $(( ($(date +%s%N) - started) / 1000000 )) ms with status ${status}"
    fi
    sleep 0.2
  done
  windows=$(list_windows)
  "$@"

  # Clean quit on request, also with a dialog open.
  kill -INT "${app_pid}"
  asked=$(date +%s%N)
  deadline=$((asked + quit_seconds * 1000000000))
  while kill -0 "${app_pid}" 2>/dev/null; do
    if [ "$(date +%s%N)" -ge "${deadline}" ]; then
      fail "the program did not quit within ${quit_seconds} s of SIGINT"
    fi
    sleep 0.1
  done
  status=0
  wait "${app_pid}" || status=$?
  app_pid=
  quit_ms=$(( ($(date +%s%N) - asked) / 1000000 ))
  if [ "${status}" -ne 0 ]; then
    fail "the program quit with status ${status}"
  fi
}

list_windows() {
  DISPLAY=":${display}" xwininfo -root -tree 2>/dev/null | grep -o '^ *0x[0-9a-f]* "[^"]*"' || true
}

# Escape closes the settings dialog (its close key); the program carries on.
close_settings_dialog() {
  local dialog
  dialog=$(DISPLAY=":${display}" xdotool search --name '^Audio/MIDI Settings$' | head -n 1)
  [ -n "${dialog}" ] || fail "a fresh start showed no Audio/MIDI Settings dialog"
  DISPLAY=":${display}" xdotool windowfocus --sync "${dialog}" key Escape
  sleep 1
  if grep -q '"Audio/MIDI Settings"' <<<"$(list_windows)"; then
    fail "Escape did not close the Audio/MIDI Settings dialog"
  fi
  if ! kill -0 "${app_pid}" 2>/dev/null; then
    fail "the program ended when its settings dialog closed"
  fi
}

# The first start opens the audio and MIDI settings dialog by itself.
run_once
if ! grep -q '"Audio/MIDI Settings"' <<<"${windows}"; then
  echo "${windows}" >&2
  fail "the first start showed no Audio/MIDI Settings dialog"
fi
first_quit_ms=${quit_ms}

settings="${home}/.config/Pelko V.settings"
if [ ! -s "${settings}" ]; then
  fail "no settings file at ${settings}"
fi
if ! grep -q '<PROPERTIES' "${settings}" || ! grep -q 'name="windowX"' "${settings}"; then
  cat "${settings}" >&2
  fail "the settings file does not hold the window settings"
fi

# Later starts do not. A third start, from a fresh home again, has the dialog
# closed from the keyboard before it quits.
run_once
if grep -q '"Audio/MIDI Settings"' <<<"${windows}"; then
  fail "the second start showed the Audio/MIDI Settings dialog again"
fi
if ! grep -q '"Pelko V"' <<<"${windows}"; then
  echo "${windows}" >&2
  fail "the second start showed no window"
fi

rm -rf "${home}"
mkdir -p "${home}"
run_once close_settings_dialog

echo "standalone: stayed up ${run_seconds} s three times, quit in ${first_quit_ms} ms with the first-start settings dialog open and ${quit_ms} ms after Escape closed it, status 0, wrote ${settings#"${home}"/}"
