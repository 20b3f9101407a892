#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb that exists only for it.
# Each run finds a free display of its own, so parallel runs cannot collide.
# Usage: with_xvfb.sh <command> [arguments...]
set -euo pipefail

source "$(dirname "$0")/private_xvfb.sh"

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

if ! start_private_xvfb "${work}"; then
  cat "${work}/xvfb.log" >&2 2>/dev/null || true
  echo "with_xvfb: Xvfb did not start" >&2
  exit 1
fi

status=0
DISPLAY=":${display}" "$@" || status=$?
exit "${status}"
