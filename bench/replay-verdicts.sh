#!/usr/bin/env bash
# The real-hands recordings through the whole program: each one replayed by velmo-handsim on its
# WebSocket server to a fresh velmo-mouse under a private X server with a tray host, and the X
# server as the witness (velmo-xwatch). Prints a line per recording: the presses and releases X saw
# by button, whether anything was still held a second after the recording's last frame, and the
# verdict against tools/gesture-eval/recordings/expectations.txt (a "press N" line: exactly that
# press and its release; "none": no press).
#   bench/replay-verdicts.sh [BUILD-DIR [RECORDINGS-FOLDER]]
# Takes the recordings' length plus about 4 s each.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
folder=$(cd "${2:-$here/tools/gesture-eval/recordings}" && pwd)
if [ -z "${VELMO_REPLAY_INNER:-}" ]; then
  VELMO_REPLAY_INNER=1 exec "$here/tests/support/with-xvfb.sh" --tray "$0" "$build" "$folder"
fi

work=$(mktemp -d /tmp/velmo-replay.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Waits up to $2 seconds for a line matching $3 in file $1.
wait_for() {
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    grep -q "$3" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

failed=0
for name in $(awk '!/^#/ && NF {print $1}' "$folder/expectations.txt" | uniq); do
  file=$(ls "$folder/$name".jsonl* 2>/dev/null | head -1)
  expect=$(awk -v n="$name" '$1 == n {print $3 == "press" ? $4 : 0; exit}' "$folder/expectations.txt")
  run="$work/$name"
  mkdir -p "$run/runtime"
  chmod 700 "$run/runtime"
  # A program of its own: its settings file lives beside it.
  cp "$build/src/app/velmo-mouse" "$run/"
  "$build/tools/xwatch/velmo-xwatch" --interval 20 >"$run/x.log" 2>&1 &
  xwatch=$!
  "$build/tools/handsim/velmo-handsim" --replay "$file" --websocket 0 2>"$run/sim.log" &
  sim=$!
  wait_for "$run/sim.log" 10 'ws://' || { echo "$name: the simulator did not start"; kill $xwatch $sim; failed=1; continue; }
  url=$(grep -o 'ws://[0-9.:]*/v6.json' "$run/sim.log" | head -1)
  XDG_RUNTIME_DIR="$run/runtime" "$run/velmo-mouse" --tracking "$url" >"$run/app.log" 2>&1 &
  app=$!
  wait_for "$run/sim.log" 30 'replaying' || { echo "$name: the program did not connect"; kill $xwatch $sim $app; failed=1; continue; }
  # The recording, then a second of frames without a hand.
  wait_for "$run/sim.log" 120 'recording played' || echo "$name: the recording did not end"
  sleep 1
  held=$("$build/tools/xwatch/velmo-xwatch" --held)
  kill $app $sim 2>/dev/null
  wait $app $sim 2>/dev/null
  kill $xwatch 2>/dev/null
  wait $xwatch 2>/dev/null
  summary=$(awk '$2 == "press" && $3 <= 3 {p[$3]++} $2 == "release" && $3 <= 3 {r[$3]++}
                 END {printf "presses left %d right %d middle %d, releases left %d right %d middle %d",
                      p[1], p[3], p[2], r[1], r[3], r[2]}' "$run/x.log")
  presses=$(awk '$2 == "press" && $3 <= 3' "$run/x.log" | wc -l)
  # X numbers the right button 3 and the middle 2.
  xbutton=$([ "$expect" = 2 ] && echo 3 || ([ "$expect" = 3 ] && echo 2 || echo "$expect"))
  wanted=$(awk -v b="$xbutton" '$2 == "press" && $3 == b' "$run/x.log" | wc -l)
  verdict=FAIL
  if [ "$held" = "buttons 0x0 keys" ]; then
    if [ "$expect" = 0 ]; then
      [ "$presses" = 0 ] && verdict=ok
    else
      [ "$presses" = 1 ] && [ "$wanted" = 1 ] && verdict=ok
    fi
  fi
  [ $verdict = ok ] || failed=1
  printf '  %-20s %-4s %s; held a second after the end: %s\n' "$name" "$verdict" "$summary" \
    "$([ "$held" = "buttons 0x0 keys" ] && echo nothing || echo "$held")"
done
exit $failed
