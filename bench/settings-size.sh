#!/usr/bin/env bash
# Start-up and the options dialog with outsized settings files, each beside the ordinary file
# measured in the same run (its baseline). For every case the program starts from a copy of the
# build's program folder holding that velmo.dat, under a private X server with a tray host:
#   start s    exec to the splash window shown (the tray window shows it once the settings are read)
#   RSS MB     resident memory then, and its peak (VmHWM)
#   options s  the menu's "Options" entry chosen to the options dialog shown (">60": not within a minute)
#   saved      velmo.dat's size after quitting (SIGTERM saves), and whether a velmo.dat.bak was kept
# Cases: "normal" (the 46 default lines), "junk" (the same + 100 MB of Base64 junk lines),
# "actions N" (the 43 parameter lines + N keyboard actions; 3 is the baseline). The simulator runs
# without a hand and the settings turn the gestures window off, so that no balloon or window comes
# up over the tray menu.
#   bench/settings-size.sh [BUILD_DIR [ROUNDS]]     (defaults: build, 2; the best of the rounds)
# Takes about a minute a round.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
rounds=${2:-2}

if [ "${VELMO_BENCH_INNER:-}" != 1 ]; then
  export VELMO_BENCH_INNER=1
  exec "$here/tests/support/with-xvfb.sh" --tray "$0" "$build" "$rounds"
fi

work=$(mktemp -d /tmp/velmo-settings-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/home/run QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
. "$here/scripts/tray-icon.sh"

now() { date +%s.%N; }
# window_over_64 PID TRIES: a visible window of PID larger than 64 x 64 (at start, the splash shown
# once the settings are read), looking every 10 ms.
window_over_64() {
  local w
  for _ in $(seq "$2"); do
    kill -0 "$1" 2>/dev/null || return 0
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
      if [ "${WIDTH:-0}" -gt 64 ] && [ "${HEIGHT:-0}" -gt 64 ]; then echo "$w"; return 0; fi
    done
    sleep 0.01
  done
}
# The program's folder as the build makes it: the program and its resources beside it.
app_copy() {
  rm -rf "$work/app" && mkdir "$work/app"
  cp "$build/src/app/velmo-mouse" "$work/app/"
  cp -r "$build/src/app/resources" "$work/app/"
}
b64() { while IFS= read -r line; do printf '%s' "$line" | base64 -w0; echo; done; }

# menu_open PID: the tray menu (a visible window of PID between 100 x 150 and 400 x 400; the icon,
# the splash and the balloon are not) shows within a second.
menu_open() {
  local w
  for _ in $(seq 20); do
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
      [ "${WIDTH:-0}" -ge 100 ] && [ "${WIDTH:-0}" -le 400 ] && [ "${HEIGHT:-0}" -ge 150 ] &&
        [ "${HEIGHT:-0}" -le 400 ] && return 0
    done
    sleep 0.05
  done
  return 1
}

echo "wait 3600s" >"$work/idle.txt"
"$build/tools/handsim/velmo-handsim" "$work/idle.txt" >"$work/handsim.log" 2>&1 &
sim=$!
trap 'kill "$sim"; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/velmo-tracking.sock" ] && break; sleep 0.1; done

# The default file: what the program writes when there is none.
app_copy
"$work/app/velmo-mouse" >/dev/null 2>&1 &
pid=$!
[ -n "$(tray_icon "$pid" 300)" ] || { echo "settings-size: the program did not start" >&2; exit 1; }
kill -TERM "$pid"; wait "$pid" || true
[ -s "$work/app/velmo.dat" ] || { echo "settings-size: no default settings file" >&2; exit 1; }
sed -i "$((5 + 1))s/.*/$(printf 1.000000 | base64)/" "$work/app/velmo.dat"  # DisableTutorial
head -43 "$work/app/velmo.dat" >"$work/params"
cp "$work/app/velmo.dat" "$work/normal"
cp "$work/normal" "$work/junk"
head -c 75000000 /dev/urandom | base64 -w 76 >>"$work/junk"
for n in 3 1000 4000; do
  cp "$work/params" "$work/actions-$n"
  seq "$n" | sed 's/.*/ACTION &\t0\tCtrl+F5/' | b64 >>"$work/actions-$n"
done

# run CASE: prints "start rss peak options saved-bytes backup".
run() {
  app_copy
  cp "$work/$1" "$work/app/velmo.dat"
  local t0 t1 t1o t2 icon splash rss peak dlg pid
  t0=$(now)
  "$work/app/velmo-mouse" >"$work/log" 2>&1 &
  pid=$!
  splash=$(window_over_64 "$pid" 3000)
  t1=$(now)
  icon=$(tray_icon "$pid" 100)
  rss=$(awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$pid/status")
  peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$pid/status")
  # The tray menu, clicked again until it shows (the icon moves while the tray host packs it).
  for _ in 1 2 3 4 5; do
    xdotool mousemove --window "$icon" 8 8 click 1
    menu_open "$pid" && break
    xdotool key Escape
  done
  sleep 0.2
  # "&Online Help" shares the mnemonic: the second o reaches "&Options".
  xdotool key o
  sleep 0.2
  xdotool key o
  sleep 0.2
  t1o=$(now)
  xdotool key Return
  dlg=""
  local deadline=$((SECONDS + 60))
  while [ -z "$dlg" ] && [ "$SECONDS" -lt "$deadline" ]; do
    dlg=$(xdotool search --onlyvisible --name "^Velmo Mouse Options$" 2>/dev/null | head -1)
    [ -n "$dlg" ] || sleep 0.01
  done
  t2=$(now)
  [ -n "$dlg" ] || t2=never
  xdotool key --window "$dlg" Escape 2>/dev/null || true
  kill -TERM "$pid"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null && echo "settings-size: $1: killed, not ended by SIGTERM within 30 s" >&2
  wait "$pid" || true
  local opened=">60"
  [ "$t2" = never ] || opened=$(printf '%.2f' "$(echo "$t2 - $t1o" | bc)")
  echo "$(echo "$t1 - $t0" | bc) $rss $peak $opened $(stat -c %s "$work/app/velmo.dat") \
$([ -e "$work/app/velmo.dat.bak" ] && echo yes || echo no)"
}

printf '| case | start s | RSS MB | peak RSS MB | options s | start + options s | velmo.dat after | .bak |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for c in normal junk actions-3 actions-1000 actions-4000; do
  best=""
  for _ in $(seq "$rounds"); do
    r=$(run "$c")
    if [ -z "$best" ] || [ "$(echo "$(echo "$r" | cut -d' ' -f1) < $(echo "$best" | cut -d' ' -f1)" | bc)" = 1 ]; then
      best=$r
    fi
  done
  set -- $best
  total=">60"
  [ "$4" = ">60" ] || total=$(printf '%.2f' "$(echo "$1 + $4" | bc)")
  printf '| %s (%s bytes) | %.2f | %s | %s | %s | %s | %s | %s |\n' "$c" "$(stat -c %s "$work/$c")" "$1" "$2" "$3" "$4" \
    "$total" "$5" "$6"
done
