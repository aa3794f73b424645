#!/usr/bin/env bash
# Runs a test as two machines on one computer: in a network namespace of its own (loopback up), with
# two private X servers and tray hosts, $DISPLAY for the test and the source machine and
# $VELMO_DEST_DISPLAY (1280x1024) for the destination. The test links a second namespace to this
# one itself. Exits 77 (skipped) where no network namespace can be made.
# Usage: with-relay-hosts.sh command args...
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${VELMO_IN_NETNS:-}" ]; then
  # A mount namespace too: the X servers' socket files go to a folder of this test's own. A server
  # in another network namespace cannot see the abstract sockets by which servers pick a free
  # display, so in the shared folder it would take over another server's socket file.
  for flags in -nm -rnm; do
    if unshare $flags true 2>/dev/null; then
      exec unshare $flags env VELMO_IN_NETNS=1 "$0" "$@"
    fi
  done
  echo "with-relay-hosts: cannot make a network namespace" >&2
  exit 77
fi
[ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
mount -t tmpfs -o mode=1777 velmo-x11-unix /tmp/.X11-unix || exit 1
ip link set lo up || exit 1
exec "$here/with-xvfb.sh" --tray --size 1280x1024 \
  bash -c 'VELMO_DEST_DISPLAY=$DISPLAY exec "$0" --tray "$@"' "$here/with-xvfb.sh" "$@"
