#!/usr/bin/env bash
# Smoke test of the standalone program: it starts on a virtual display with a
# throw-away home folder, stays up, and quits cleanly when asked, leaving its
# window/audio settings file behind. The first start shows the audio and MIDI
# settings dialog (and quits cleanly with it open); a second start does not.
#
# A third start is used as a user would: a screenshot of the window, then
# commands from the menu bar and by their keys (xdotool: views, edits, undo
# and redo, whole patches, appearance, feedback, dialogs), each checked by
# what it shows (a dialog window, the patch view's or the scopes' pixels) or
# plays, and a quit by the Close Window key. Screenshots come from Xvfb's own copy of the screen
# (-fbdir): xwd cannot read this window, because the OpenGL child window has
# its own visual and no colormap and xwd's many-visuals path asks the server
# for that colormap's colours (BadColor).
#
# Usage: run_standalone.sh <path to the "Pelko V" program> [folder for screenshots]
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
#
# The driven start has a sound card of the test's own: ~/.asoundrc in the
# throw-away home defines an ALSA PCM of type `file` over the `null` PCM,
# with a hint, so JUCE's ALSA device list offers it, and the settings file
# selects it. The `file` PCM writes the samples the program plays into a
# named pipe, where record_levels.py reads them at the pace of real time and
# logs their levels. A note is played on the on-screen keyboard (the mouse
# held on a key), the toolbar's volume knob dragged, and the change undone by
# Ctrl+Z, each time measuring the note's level.
set -euo pipefail

source "$(dirname "$0")/../support/private_xvfb.sh"

program=${1:?usage: run_standalone.sh <program> [screenshot folder]}
shots=${2:-}
[ -z "${shots}" ] || mkdir -p "${shots}"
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
for tool in xwininfo xdotool xrefresh xwdtopnm pnmcut pnmtopng ppmhist python3; do
  if ! command -v "${tool}" >/dev/null; then
    echo "standalone: ${tool} not found (scripts/install-deps.sh installs x11-utils, xdotool, x11-xserver-utils, netpbm and python3)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pelko-standalone.XXXXXX")
xvfb_pid=
app_pid=
recorder_pid=

cleanup() {
  # Only the processes started here are ended; the recorder after the
  # program, which must never write into a pipe that nobody reads.
  if [ -n "${app_pid}" ] && kill -0 "${app_pid}" 2>/dev/null; then
    kill -KILL "${app_pid}" 2>/dev/null || true
    wait "${app_pid}" 2>/dev/null || true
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

fail() {
  echo "standalone: FAILED: $*" >&2
  # What the screen showed when the check gave up.
  if [ -n "${shots:-}" ] && [ -e "${work}/fb/Xvfb_screen0" ]; then
    screenshot "${shots}/standalone-failed.png" || true
  fi
  echo "--- program output ---" >&2
  cat "${work}/program.log" >&2 2>/dev/null || true
  echo "--- files under the test home ---" >&2
  (cd "${work}/home" 2>/dev/null && find . -type f) >&2 || true
  exit 1
}

# A private X server even when DISPLAY is set: the window stays off the
# developer's screen. It finds a free display of its own, so parallel runs
# cannot collide, and no xauth is needed.
mkdir -p "${work}/home" "${work}/fb"
if ! start_private_xvfb "${work}" "${work}/fb"; then
  cat "${work}/xvfb.log" >&2 2>/dev/null || true
  fail "Xvfb did not start"
fi

# Everything the program might write under the user's folders goes to the
# throw-away home. Job control gives the program its own process group, so
# it does not start with SIGINT ignored, as plain background jobs do.
home="${work}/home"

# Starts the program, keeps it up for up_seconds (run_seconds unless set;
# noting its top-level window titles at the end in `windows`), runs the
# optional command given, asks the program to quit and waits for a clean
# exit; sets quit_ms.
run_once() {
  local started asked deadline status up=${up_seconds:-${run_seconds}}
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
  deadline=$((started + up * 1000000000))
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

  # Clean quit on request, also with a dialog open (unless the command run
  # has already asked for it).
  if [ -z "${quit_asked:-}" ]; then
    kill -INT "${app_pid}"
    asked=$(date +%s%N)
  fi
  quit_asked=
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

# What a first start shows: the settings dialog, or, on a machine without an
# audio output device (CI has no sound card), the message that says so.
first_start_windows='"Audio/MIDI Settings"|"No audio output device"'

# Escape closes the settings dialog (its close key) or the message; the
# program carries on.
close_settings_dialog() {
  local dialog
  dialog=$(DISPLAY=":${display}" xdotool search --name '^(Audio/MIDI Settings|No audio output device)$' | head -n 1)
  [ -n "${dialog}" ] || fail "a fresh start showed neither the Audio/MIDI Settings dialog nor the no-device message"
  DISPLAY=":${display}" xdotool windowfocus --sync "${dialog}" key Escape
  sleep 1
  if grep -Eq "${first_start_windows}" <<<"$(list_windows)"; then
    fail "Escape did not close the first start's dialog"
  fi
  if ! kill -0 "${app_pid}" 2>/dev/null; then
    fail "the program ended when its settings dialog closed"
  fi
}

# --- Driving the program as a user does ------------------------------------

# The screen as PNG (from Xvfb's framebuffer file).
screenshot() {
  xwdtopnm "${work}/fb/Xvfb_screen0" 2>/dev/null | pnmtopng >"$1" 2>/dev/null
}

# The pixels (PPM) of a region of the editor: left, top, width, height, from
# the editor's top left corner.
editor_region() {
  xwdtopnm "${work}/fb/Xvfb_screen0" 2>/dev/null \
    | pnmcut "$((editor_x + $1))" "$((editor_y + $2))" "$3" "$4" 2>/dev/null
}

# The patch view's pixels (toolbar, bank list, status bar and meters left
# out), so view switches and patch edits can be compared: saved to a file of
# their own, whose name is printed.
view_print() { save_region 200 50 1040 640; }
# (Called in subshells, so each file gets a name of its own from mktemp.)
save_region() {
  local file
  file=$(mktemp "${work}/view.XXXXXX")
  editor_region "$@" >"${file}"
  echo "${file}"
}
# Whether two saved views show the same. The same view drawn after different
# repaints (another patch before it, another set of dirty regions) is not
# always the same to the bit: antialiased edge pixels come out a few units
# apart (over ten runs, at most 235 bytes by at most 3 units in the patch
# view, 36 bytes by at most 7 in the bank list). So up to 512 bytes may
# differ, by at most 12 units each; anything more is another picture. The
# smallest real change the drive makes (a patch, a view, an edit) changes
# tens of thousands of bytes, and one changed digit of a value's text moves
# some dozens by far more than 12.
same_pictures() {
  cmp -s "$1" "$2" && return 0
  [ "$(stat -c %s "$1")" = "$(stat -c %s "$2")" ] || return 1
  # (From a process substitution: awk stops at the first real difference,
  # and cmp's status does not count.)
  awk '
    function octal(s,   i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 8 + substr(s, i, 1); return v }
    { d = octal($2) - octal($3); if (d < 0) d = -d
      if (d > 12 || ++n > 512) { big = 1; exit } }
    END { exit big }' < <(cmp -l "$1" "$2" 2>/dev/null)
}
# Whether the view now shows what a saved one showed.
same_view() { same_pictures "$(view_print)" "$1"; }

# Polls `test` (a shell expression) for up to `seconds`; fails with `what`.
wait_for() {
  local what=$1 test=$2 seconds=${3:-10} deadline
  deadline=$(( $(date +%s%N) + seconds * 1000000000 ))
  until eval "${test}"; do
    if [ "$(date +%s%N)" -ge "${deadline}" ]; then
      [ -n "${shots}" ] && screenshot "${shots}/standalone-failed.png"
      fail "${what} (waited ${seconds} s)"
    fi
    sleep 0.1
  done
}

# A view that has stopped changing (repaints come on timers).
settled_view() {
  local a b
  a=$(view_print)
  for _ in $(seq 1 50); do
    sleep 0.2
    b=$(view_print)
    same_pictures "${a}" "${b}" && { echo "${a}"; return; }
    a=${b}
  done
  echo "${a}"
}

keys() { DISPLAY=":${display}" xdotool key --delay 150 "$@"; }

# Opens a menu of the editor's menu bar by its title and picks an item with
# the keyboard: Down (or Up) steps over disabled items and separators.
# The keys wait for the menu's window, and the next step for it to close: a
# click while a menu is open only closes the menu. The menu bar takes a click
# only once it has finished with its last menu, which a busy program may not
# have: a click that opened nothing is given again.
menu() {
  local x title=$1 deadline
  case "$1" in
    File) x=25 ;; Edit) x=77 ;; View) x=134 ;; Help) x=195 ;;
  esac
  shift
  for _ in 1 2 3; do
    DISPLAY=":${display}" xdotool mousemove "$((editor_x + x))" "$((editor_y + 11))" click 1
    deadline=$(( $(date +%s%N) + 3000000000 ))
    until menu_shown || [ "$(date +%s%N)" -ge "${deadline}" ]; do
      sleep 0.1
    done
    menu_shown && break
  done
  wait_for "the ${title} menu did not open" menu_shown 1
  keys "$@" Return
  wait_for "the ${title} menu did not close" '! menu_shown'
  # Without a compositor the menu's shadow can leave a faint line of pixels
  # behind until the window is next exposed: expose it, as a desktop would.
  DISPLAY=":${display}" xrefresh
}
menu_shown() { grep -q '"menu"' <<<"$(list_windows)"; }

# How many colours the editor shows (a drawn editor has hundreds).
editor_colours() { editor_region 0 0 1250 700 | ppmhist -noheader 2>/dev/null | wc -l; }

# Top-level windows of the program, named or not (the About box has no name).
program_windows() {
  DISPLAY=":${display}" xwininfo -root -tree 2>/dev/null | grep -c '("Pelko V" "Pelko V")' || true
}
settings_dialog_shown() { grep -q '"Audio/MIDI Settings"' <<<"$(list_windows)"; }

# Escape to the settings dialog's own window (without a window manager the
# keyboard focus stays where it was). A key sent before the program has seen
# the focus arrive is lost, so it is sent again while the dialog stays.
escape_settings_dialog() {
  local what=$1 dialog
  for _ in $(seq 1 10); do
    dialog=$(DISPLAY=":${display}" xdotool search --onlyvisible --name '^Audio/MIDI Settings$' | head -n 1)
    [ -n "${dialog}" ] || return 0
    DISPLAY=":${display}" xdotool windowfocus --sync "${dialog}" sleep 0.3 key Escape 2>/dev/null || true
    for _ in $(seq 1 10); do
      settings_dialog_shown || return 0
      sleep 0.1
    done
  done
  fail "Escape did not close the Audio/MIDI Settings dialog opened ${what}"
}

# A click on a row of the bank list (1-based; rows are 22 pixels high from
# 56 pixels below the editor's top; the pointer then leaves the list).
click_row() {
  DISPLAY=":${display}" xdotool mousemove "$((editor_x + 80))" "$((editor_y + 56 + ($1 - 1) * 22 + 11))" click 1
}
# The bank list's pixels, saved as view_print saves the patch view's.
list_print() { save_region 0 56 190 500; }
chooser_shown() { grep -q '"Import patch"' <<<"$(list_windows)"; }
# Without a compositor a closed window's shadow can stay on the editor until
# it is next exposed: expose it, as a desktop would.
exposed() { DISPLAY=":${display}" xrefresh 2>/dev/null || true; }

# Escape to a window found by its name (a regular expression), sent again
# while the window stays (as escape_settings_dialog).
escape_window() {
  local name=$1 what=$2 window
  for _ in $(seq 1 10); do
    window=$(DISPLAY=":${display}" xdotool search --onlyvisible --name "${name}" | head -n 1)
    [ -n "${window}" ] || { exposed; return 0; }
    DISPLAY=":${display}" xdotool windowfocus --sync "${window}" sleep 0.3 key Escape 2>/dev/null || true
    for _ in $(seq 1 10); do
      [ -n "$(DISPLAY=":${display}" xdotool search --onlyvisible --name "${name}" | head -n 1)" ] || { exposed; return 0; }
      sleep 0.1
    done
  done
  fail "Escape did not close ${what}"
}

# --- Sound ------------------------------------------------------------------

# The recorder's device as ALSA sees it (~/.asoundrc) and as JUCE lists it
# (the hint's description is the device name in the settings file).
recorder_name="Pelko test recorder"
recorder_rate=48000

# Defines the recorder device in the home, selects it in the settings file
# the earlier starts left there, and starts reading its pipe.
start_recorder() {
  mkfifo "${work}/sound.pipe"
  cat >"${home}/.asoundrc" <<EOF
pcm.pelko_test_recorder {
  type file
  slave.pcm "null"
  file "${work}/sound.pipe"
  format "raw"
  hint { show on; description "${recorder_name}" }
}
EOF
  local setup="<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"${recorder_name}\" audioInputDeviceName=\"\" audioDeviceRate=\"${recorder_rate}\" audioDeviceBufferSize=\"512\"/></VALUE>"
  sed -i "s|<VALUE name=\"audioSetup\" val=\"\"/>|${setup}|" "${settings}"
  grep -q "audioOutputDeviceName=\"${recorder_name}\"" "${settings}" \
    || fail "the settings file has no empty audio setup to replace"
  : >"${work}/levels"
  python3 "$(dirname "$0")/record_levels.py" "${work}/sound.pipe" "${work}/levels" "${recorder_rate}" 2 \
    2>"${work}/recorder.log" &
  recorder_pid=$!
}

levels_logged() { wc -l <"${work}/levels"; }

# Holds a key of the on-screen keyboard until the recorder has logged 1.3 s
# of sound since the press and sets the variable named to the level (dB,
# power mean) of the windows 0.55 to 1.3 s after it: past the samples still
# in the pipeline (the pipe and the device buffer hold well under 0.1 s) and
# the note's attack. The same key, at the same spot, gives the same velocity
# each time. A command given runs while the key is still held. The window
# takes the keyboard focus first: without a window manager it stays with a
# closed dialog or menu, and the first click then moves it, which releases
# the key the click has just pressed. The X server moves the focus at once
# (--sync), the program takes it a moment later: on a busy machine a press
# straight after it was released at once, and the note only blipped.
note_level() {
  local name=$1 from level
  shift
  DISPLAY=":${display}" xdotool windowfocus --sync "${main}" sleep 0.3
  scopes_at_press=$(scope_print)
  from=$(levels_logged)
  DISPLAY=":${display}" xdotool mousemove "$((editor_x + 400))" "${key_y}" mousedown 1
  wait_for "no sound reached the recorder while a key was held" \
    '[ "$(levels_logged)" -ge $((from + 26)) ]' 20
  level=$(awk -v from="${from}" 'NR > from + 11 && NR <= from + 26 { sum += 10 ^ ($2 / 10); n++ }
    END { printf "%.2f", n ? 10 * log(sum / n) / log(10) : -200 }' "${work}/levels")
  if awk -v l="${level}" 'BEGIN { exit !(l < -70) }'; then
    fail "a held key played nothing the recorder heard (${level} dB; levels from the press on:
$(tail -n +"$((from + 1))" "${work}/levels" | head -n 40 | tr '\n' ' ')
recorder: $(cat "${work}/recorder.log"))"
  fi
  "$@"
  DISPLAY=":${display}" xdotool mouseup 1
  printf -v "${name}" '%s' "${level}"
}

# Fingerprint of the scopes (top right of the editor), which trace the
# played signal while feedback is shown; note_level takes one at the press.
scope_print() { editor_region 1050 56 200 80 | md5sum | cut -c1-32; }
scopes_move() {
  wait_for "the scopes showed nothing of a held note with feedback shown" \
    '[ "$(scope_print)" != "${scopes_at_press}" ]' 5
}
scopes_stay() {
  [ "$(scope_print)" = "${scopes_at_press}" ] || fail "the scopes traced a held note with feedback disabled"
}

# Drags the toolbar's volume knob down by 30 pixels in small steps. The knob
# speeds up long moves (a move of 17 pixels or more counts five steps a
# pixel), so when a busy program takes the steps as one move, 50 pixels took
# the start-up volume of 160 to 0 and the note went silent; 30 pixels leave
# it above 0 however the steps arrive.
drag_volume_down() {
  local steps=()
  for _ in $(seq 1 6); do
    steps+=(mousemove_relative 0 5 sleep 0.04)
  done
  DISPLAY=":${display}" xdotool mousemove "$((editor_x + 18))" "$((editor_y + 40))" mousedown 1 \
    "${steps[@]}" mouseup 1
}

# A note at the start-up volume, after the volume knob was dragged down, and
# after Ctrl+Z: the drag is a clear drop, its undo brings the level back.
# Feedback is disabled: the scopes stay still with the first note.
# The patch is first reset (Ctrl+Shift+R) to the plain sine of an empty
# patch, whose notes have one level: the start-up patch varies from note to
# note by design.
measure_sound() {
  local drop back start
  start=$(settled_view)
  keys ctrl+shift+r
  wait_for "Ctrl+Shift+R (Reset Patch) did not change the patch" '! same_view "${start}"'
  note_level level_before scopes_stay
  drag_volume_down
  note_level level_dragged
  keys ctrl+z
  note_level level_undone
  drop=$(awk -v a="${level_before}" -v b="${level_dragged}" 'BEGIN { printf "%.2f", a - b }')
  back=$(awk -v a="${level_before}" -v c="${level_undone}" 'BEGIN { d = a - c; printf "%.2f", d < 0 ? -d : d }')
  awk -v d="${drop}" 'BEGIN { exit !(d >= 3) }' \
    || fail "dragging the volume knob down changed the note's level by only ${drop} dB (${level_before} to ${level_dragged} dB)"
  awk -v d="${back}" 'BEGIN { exit !(d <= 1) }' \
    || fail "Ctrl+Z after the volume drag left the note's level ${back} dB from where it was (${level_before} dB, then ${level_undone} dB)"
  # Nothing is left to undo once the reset is undone too.
  keys ctrl+z
  wait_for "Ctrl+Z did not bring back the patch from before the reset" 'same_view "${start}"'
}

drive_commands() {
  local main geometry w h border matrix before redone count edited first second level_shown
  wait_for "no window named Pelko V" \
    '[ -n "$(DISPLAY=":${display}" xdotool search --name "^Pelko V\$" 2>/dev/null | head -n 1)" ]'
  main=$(DISPLAY=":${display}" xdotool search --name '^Pelko V$' | head -n 1)
  wait_for "the Pelko V window did not take the editor's size" \
    '[ "$(DISPLAY=":${display}" xwininfo -id "${main}" | sed -n "s/^ *Width: //p")" -ge 1250 ]'

  # The editor (1250 x 768) sits at the bottom of the window's frame.
  geometry=$(DISPLAY=":${display}" xwininfo -id "${main}")
  w=$(sed -n 's/^ *Width: //p' <<<"${geometry}")
  h=$(sed -n 's/^ *Height: //p' <<<"${geometry}")
  border=$(( (w - 1250) / 2 ))
  editor_x=$(( $(sed -n 's/^ *Absolute upper-left X: *//p' <<<"${geometry}") + border ))
  editor_y=$(( $(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"${geometry}") + h - border - 768 ))
  # The recorder is an output only: with no input open, no input banner
  # ("Audio input is muted to avoid feedback loop", 30 pixels) sits between
  # the title bar (26 pixels) and the editor.
  [ $((h - 768 - 2 * border)) -le 26 ] \
    || fail "the window is $((h - 768 - 2 * border)) pixels taller than its editor, title bar and border: an input banner with no input open?"

  # The keyboard is the editor's bottom 48 pixels; the screen may end inside it.
  key_y=$(DISPLAY=":${display}" xwininfo -root | sed -n 's/^ *Height: //p')
  key_y=$(( key_y - 4 < editor_y + 760 ? key_y - 4 : editor_y + 760 ))
  wait_for "the editor shows at most 100 colours: nothing drawn?" '[ "$(editor_colours)" -gt 100 ]'
  screenshot "${work}/start.png"
  [ -s "${work}/start.png" ] || fail "no screenshot could be taken"
  [ -n "${shots}" ] && cp "${work}/start.png" "${shots}/standalone-start.png"

  # The drive compares views with feedback disabled (View > Disable feedback,
  # the menu's last item): while it is shown, the signal view's wires keep
  # the levels last played.
  menu View Up
  measure_sound

  # View switch: Matrix View (Ctrl+I) and Editor View (Ctrl+E), then the same
  # from the View menu (Previous patch is disabled on the first patch).
  keys ctrl+i
  matrix=$(settled_view)
  keys ctrl+e
  wait_for "Ctrl+E (Editor View) did not change the view" '! same_view "${matrix}"'
  menu View Down Down
  wait_for "View > Matrix View did not show the matrix view" 'same_view "${matrix}"'
  menu View Down Down Down
  # (A knob there may now show the keyboard focus, so only the change counts.)
  wait_for "View > Editor View did not show the editor view" '! same_view "${matrix}"'
  keys ctrl+i
  wait_for "Ctrl+I (Matrix View) did not show the matrix view" 'same_view "${matrix}"'

  # An edit (Randomize Patch, Ctrl+Shift+N), its undo and redo by their keys
  # and from the Edit menu (Undo is disabled once everything is undone).
  before=$(settled_view)
  keys ctrl+shift+n
  wait_for "Ctrl+Shift+N (Randomize Patch) did not change the patch" '! same_view "${before}"'
  keys ctrl+z
  wait_for "Ctrl+Z (Undo) did not bring the patch back" 'same_view "${before}"'
  keys ctrl+shift+z
  wait_for "Ctrl+Shift+Z (Redo) did not redo the edit" '! same_view "${before}"'
  redone=$(settled_view)
  menu Edit Down
  wait_for "Edit > Undo did not bring the patch back" 'same_view "${before}"'
  menu Edit Down
  wait_for "Edit > Redo did not redo the edit" 'same_view "${redone}"'
  [ -n "${shots}" ] && screenshot "${shots}/standalone-edited.png"

  # Whole patches by their keys, seen in the patch view: Copy Patch
  # (Ctrl+Shift+C) of the edited patch, Next and Previous patch (Ctrl+Down,
  # Ctrl+Up; leaving a patch drops its unsaved edit), Paste Patch
  # (Ctrl+Shift+V) into the second patch and Save Patch (Ctrl+S) there.
  edited=$(settled_view)
  keys ctrl+shift+c ctrl+Down
  wait_for "Ctrl+Down (Next patch) did not change the patch" '! same_view "${edited}"'
  second=$(settled_view)
  keys ctrl+Up
  wait_for "Ctrl+Up (Previous patch) did not change the patch" '! same_view "${second}"'
  first=$(settled_view)
  ! same_pictures "${first}" "${edited}" || fail "leaving the first patch kept its unsaved edit"
  keys ctrl+Down
  wait_for "Ctrl+Down did not show the second patch again" 'same_view "${second}"'
  keys ctrl+shift+v
  wait_for "Ctrl+Shift+V (Paste Patch) did not paste the copied patch" 'same_view "${edited}"'
  keys ctrl+s ctrl+Up
  wait_for "Ctrl+Up did not show the first patch again" 'same_view "${first}"'
  keys ctrl+Down
  wait_for "Ctrl+S (Save Patch) did not keep the pasted patch in the second slot" \
    'same_view "${edited}"'

  # Appearance > Dark and > Light from the View menu (Right opens the
  # submenu on its first item).
  menu View Down Down Down Down Down Right Down
  wait_for "View > Appearance > Dark did not change the colours" '! same_view "${edited}"'
  [ -n "${shots}" ] && screenshot "${shots}/standalone-dark.png"
  menu View Down Down Down Down Down Right
  wait_for "View > Appearance > Light did not bring the light colours back" 'same_view "${edited}"'

  # Dialogs: Audio/MIDI Settings by Ctrl+, and from the File menu (two up from
  # its end); About from the Help menu. Escape closes each.
  keys ctrl+comma
  wait_for "Ctrl+, did not open the Audio/MIDI Settings dialog" settings_dialog_shown
  escape_settings_dialog "by Ctrl+,"
  menu File Up Up
  wait_for "File > Audio/MIDI Settings... did not open its dialog" settings_dialog_shown
  escape_settings_dialog "from the File menu"
  count=$(program_windows)
  menu Help Down
  wait_for "Help > About Pelko V showed no window" '[ "$(program_windows)" -gt "${count}" ]'
  [ -n "${shots}" ] && screenshot "${shots}/standalone-about.png"
  keys Escape
  wait_for "Escape did not close the About box" '[ "$(program_windows)" -eq "${count}" ]'

  # Ctrl+Down after a click in the bank list steps the patch, not the list's
  # highlight: a click on row 5 and Ctrl+Down twice show what a click on row
  # 7 shows, in the patch view and in the list. Then back to the second patch.
  click_row 7
  wait_for "a click on bank row 7 did not load its patch" '! same_view "${edited}"'
  row7=$(settled_view)
  list7=$(list_print)
  click_row 5
  wait_for "a click on bank row 5 did not load its patch" '! same_view "${row7}"'
  settled_view >/dev/null
  keys ctrl+Down ctrl+Down
  wait_for "Ctrl+Down twice after a click on row 5 did not play patch 7" 'same_view "${row7}"'
  wait_for "Ctrl+Down twice after a click on row 5 did not select row 7" 'same_pictures "$(list_print)" "${list7}"'
  click_row 2
  wait_for "a click on bank row 2 did not load the second patch" 'same_view "${edited}"'

  # File > Import Patch... by Ctrl+O opens the file chooser (JUCE's own, with
  # no desktop chooser installed) above the editor; Escape closes it and
  # changes nothing.
  keys ctrl+o
  wait_for "Ctrl+O (Import Patch...) opened no file chooser" chooser_shown
  [ -n "${shots}" ] && screenshot "${shots}/standalone-chooser.png"
  escape_window '^Import patch$' "the Import patch chooser"
  wait_for "the patch changed behind the cancelled chooser" 'same_view "${edited}"'

  # View > Show real-time feedback (third from the end): the scopes follow a
  # held note again, played on the start-up patch (a randomized one may be
  # silent).
  keys ctrl+Up
  wait_for "Ctrl+Up did not show the first patch" 'same_view "${first}"'
  menu View Up Up Up
  note_level level_shown scopes_move

  # Close Window (Ctrl+W) quits the program.
  asked=$(date +%s%N)
  keys ctrl+w
  quit_asked=1
}

# The first start opens the audio and MIDI settings dialog by itself (or
# says that there is no output device to choose).
run_once
if ! grep -Eq "${first_start_windows}" <<<"${windows}"; then
  echo "${windows}" >&2
  fail "the first start showed neither the Audio/MIDI Settings dialog nor the no-device message"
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
if grep -Eq "${first_start_windows}" <<<"${windows}"; then
  fail "the second start showed the first start's dialog again"
fi
if ! grep -q '"Pelko V"' <<<"${windows}"; then
  echo "${windows}" >&2
  fail "the second start showed no window"
fi

# A start with settings in place, and the recorder as its audio device, is
# driven through its commands and quits by its Close Window key. It stays up
# all through the drive, so it starts driving as soon as its window is drawn.
start_recorder
up_seconds=1 run_once drive_commands
driven_quit_ms=${quit_ms}
# JUCE kept the device it opened.
grep -q "audioOutputDeviceName=\"${recorder_name}\"" "${settings}" \
  || fail "the driven start's settings no longer name the recorder device"

rm -rf "${home}"
mkdir -p "${home}"
run_once close_settings_dialog

echo "standalone: stayed up ${run_seconds} s three times, quit in ${first_quit_ms} ms with the first-start settings dialog open and ${quit_ms} ms after Escape closed it, status 0, wrote ${settings#"${home}"/}; a held key played at ${level_before} dB, ${level_dragged} dB after the volume drag, ${level_undone} dB after its undo; views, edits, undo, redo, patch copy, paste, next, previous, save and reset, Ctrl+Down after a bank list click, appearance, feedback, dialogs and the file chooser worked by key and menu, and Close Window quit in ${driven_quit_ms} ms of the driven run"
