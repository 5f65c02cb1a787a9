#!/bin/sh
# The wizard's gate under Wine: started without its start switch, Zenlo Server.exe says to run
# setup.exe, and once the box is answered with Enter it ends with status 3.
# Usage: wine_gate_test.sh WINE-RUN ZENLO-SERVER-EXE; skipped (77) without a display or xdotool.
set -u
wine_run=$1
wizard=$2
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || exit 77
journal=$(mktemp)
trap 'rm -f "$journal"' EXIT
ZENLO_UI_JOURNAL="Z:$(echo "$journal" | tr / '\\')" "$wine_run" "$wizard" </dev/null >/dev/null 2>&1 &
pid=$!
expected="msgbox	Zenlo Server	10	Please run setup.exe to install Zenlo 2.8 Server"
for _ in $(seq 1 300); do
  grep -q '^msgbox' "$journal" && break
  sleep 0.1
done
if ! grep -qx "$expected" "$journal"; then
  echo "no gate message; journal: $(cat "$journal")" >&2
  kill $pid 2>/dev/null
  exit 1
fi
# The box has the keyboard focus once it is shown; Enter answers OK.
for _ in $(seq 1 50); do
  xdotool key Return
  sleep 0.2
  kill -0 $pid 2>/dev/null || break
done
wait $pid
status=$?
[ $status -eq 3 ] || { echo "exit status $status, expected 3" >&2; exit 1; }
echo "gate: message shown, exit status 3"
