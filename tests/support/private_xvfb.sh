# Sourced by the scripts that need a private X server. start_private_xvfb
# <work dir> [framebuffer dir] starts Xvfb on a free display from :100 up and
# sets `display` and `xvfb_pid`; with a framebuffer dir the screen is also
# kept there as an XWD file (Xvfb_screen0), readable at any moment. The
# screen is 1280 x 800 unless PELKO_XVFB_SCREEN names another (WxHxDepth).
# It never takes :0, the display JUCE opens when DISPLAY is unset: tests that
# run without one must not connect to a server that another test starts and
# stops meanwhile.
start_private_xvfb() {
  local work=$1 n
  for n in $(seq 100 399); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    Xvfb ":${n}" -nolisten tcp -screen 0 "${PELKO_XVFB_SCREEN:-1280x800x24}" ${2:+-fbdir "$2"} >"${work}/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      if ! kill -0 "${xvfb_pid}" 2>/dev/null; then
        break # lost the display to another server: try the next one
      fi
      if [ -S "/tmp/.X11-unix/X${n}" ] && grep -qs "^ *${xvfb_pid}\$" "/tmp/.X${n}-lock"; then
        display=${n}
        return 0
      fi
      sleep 0.1
    done
    kill -TERM "${xvfb_pid}" 2>/dev/null || true
    wait "${xvfb_pid}" 2>/dev/null || true
    xvfb_pid=
  done
  return 1
}
