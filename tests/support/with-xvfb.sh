#!/usr/bin/env bash
# Runs a command under a private Xvfb server (and optionally a tray host, or a whole desktop's
# window manager and panel), then stops them.
# Usage: with-xvfb.sh [--tray | --wm] [--size WxH] [--no-glx] command args...
# --tray: trayer, a bare tray host, and no window manager.
# --wm: an EWMH window manager (xfwm4, compositor off) and a panel (xfce4-panel) with a task list
#   and a tray, as on a user's desktop; the command starts once the window manager runs and the
#   tray is there. They read and write nothing of the user's: folders of their own, their settings
#   from xfce4-panel.xml beside this script, and a private session bus that only they use. The
#   command, as always, gets no bus at all, so its tray icon goes to the panel's tray by XEmbed.
# --no-glx: a server without OpenGL (GLX), as on a display where GL cannot run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tray=0
wm=0
size=1920x1080
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tray) tray=1; shift ;;
    --wm) wm=1; shift ;;
    --size) size=$2; shift 2 ;;
    --no-glx) extra+=(-extension GLX); shift ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--tray | --wm] [--size WxH] [--no-glx] command..." >&2; exit 2; }

fifo=$(mktemp -u /tmp/velmo-xvfb.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "${extra[@]}" 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 num <"$fifo"
rm -f "$fifo"
if [ -z "${num:-}" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=":$num"
unset WAYLAND_DISPLAY
# No bus of the desktop this runs on, and none started through this server (libdbus does when the
# address is unset): the command's Qt then runs no D-Bus thread of its own and its tray icon goes to
# this server's tray host.
no_bus=unix:path=/dev/null/velmo-no-bus
export DBUS_SESSION_BUS_ADDRESS=$no_bus DBUS_SYSTEM_BUS_ADDRESS=$no_bus
pids=()
desk=""
stop() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  [ -z "$desk" ] || rm -rf "$desk"
}
# until SECONDS COMMAND...: true once the command succeeds, tried every 0.1 s.
until_ok() {
  local end=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}
wm_shows() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# A tray host owns the screen's tray selection (no X tool here asks for a selection's owner).
tray_shows() {
  /usr/bin/python3 -c 'import ctypes as c, sys
x = c.CDLL("libX11.so.6")
x.XOpenDisplay.restype = c.c_void_p
x.XInternAtom.argtypes, x.XInternAtom.restype = [c.c_void_p, c.c_char_p, c.c_int], c.c_ulong
x.XGetSelectionOwner.argtypes, x.XGetSelectionOwner.restype = [c.c_void_p, c.c_ulong], c.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S0", 0)) else 1)'
}
if [ "$tray" = 1 ]; then
  trayer --edge top --align right --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.3
fi
if [ "$wm" = 1 ]; then
  desk=$(mktemp -d /tmp/velmo-desktop.XXXXXX)
  mkdir -p "$desk/config/xfce4/xfconf/xfce-perchannel-xml" "$desk/run"
  chmod 700 "$desk/run"
  cp "$here/xfce4-panel.xml" "$desk/config/xfce4/xfconf/xfce-perchannel-xml/"
  bus=unix:path=$desk/run/bus
  # Settings in memory, no accessibility bus: nothing else is started on their behalf.
  deskenv=(env HOME="$desk" XDG_CONFIG_HOME="$desk/config" XDG_CACHE_HOME="$desk/cache"
    XDG_DATA_HOME="$desk/data" XDG_RUNTIME_DIR="$desk/run" DBUS_SESSION_BUS_ADDRESS="$bus"
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 GTK_A11Y=none)
  "${deskenv[@]}" dbus-daemon --session --nofork --nopidfile --address="$bus" >/dev/null 2>&1 &
  pids+=($!)
  if until_ok 20 test -S "$desk/run/bus"; then
    "${deskenv[@]}" xfwm4 --compositor=off >/dev/null 2>&1 &
    pids+=($!)
    "${deskenv[@]}" xfce4-panel >/dev/null 2>&1 &
    pids+=($!)
  fi
  if ! until_ok 30 wm_shows || ! until_ok 30 tray_shows; then
    echo "with-xvfb: the window manager or the panel did not start" >&2
    stop
    exit 1
  fi
fi
"$@"
rc=$?
stop
exit $rc
