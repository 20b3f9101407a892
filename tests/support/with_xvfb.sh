#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb that exists only for it.
# Xvfb picks a free display itself (-displayfd), so parallel runs cannot
# collide. Usage: with_xvfb.sh <command> [arguments...]
set -euo pipefail

if ! command -v Xvfb >/dev/null; then
  echo "with_xvfb: Xvfb not found (scripts/install-deps.sh installs xvfb)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pelko-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "${xvfb_pid}" ] && kill -0 "${xvfb_pid}" 2>/dev/null; then
    kill -TERM "${xvfb_pid}" 2>/dev/null || true
    wait "${xvfb_pid}" 2>/dev/null || true
  fi
  rm -rf "${work}"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"${work}/display" >"${work}/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "${work}/display" ] && break
  kill -0 "${xvfb_pid}" 2>/dev/null || break
  sleep 0.1
done
display=$(tr -d '[:space:]' <"${work}/display" 2>/dev/null || true)
if [ -z "${display}" ]; then
  cat "${work}/xvfb.log" >&2
  echo "with_xvfb: Xvfb did not start" >&2
  exit 1
fi

status=0
DISPLAY=":${display}" "$@" || status=$?
exit "${status}"
