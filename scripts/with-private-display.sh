#!/usr/bin/env bash
# Runs a command with a private X server of its own on DISPLAY, always: an
# inherited DISPLAY (a desktop session) is never used, so that tests that open
# windows cannot type and click into the user's session. Exits with the
# command's exit code.
#   scripts/with-private-display.sh COMMAND [ARGS...]
set -euo pipefail

display_file=$(mktemp)
# -noreset: the server would otherwise reset, refusing connections for a
# moment, each time the last client disconnects.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "with-private-display.sh: the private X server did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$display_file")"
unset XAUTHORITY WAYLAND_DISPLAY

status=0
"$@" || status=$?
exit "$status"
