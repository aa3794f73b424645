#!/usr/bin/env python3
"""A test run on a desktop reaches none of the desktop's buses.

Runs a Qt test of the build through ctest, as a contributor does, with a bus of the desktop in
reach, once per way a desktop offers one; the bus is a listening socket that counts who connects.
Usage: test_session_bus_isolation.py BUILD_DIR [TEST_NAME]
"""

import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading

build = os.path.abspath(sys.argv[1])
test = sys.argv[2] if len(sys.argv) > 2 else "keyboard"


class Bus:
    """A socket where a bus would listen; counts the connections of other processes."""

    def __init__(self, path):
        self.path = path
        self.connections = 0
        self.probed = threading.Event()
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.bind(path)
        self.sock.listen(64)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            pid = struct.unpack("3i", conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))[0]
            if pid == os.getpid():
                self.probed.set()
            else:
                self.connections += 1
            conn.close()

    def settle(self):
        """Every connection made so far is counted (connections are accepted in order)."""
        self.probed.clear()
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        probe.connect(self.path)
        ok = self.probed.wait(30)
        probe.close()
        return ok


def ctest_copy(into):
    # ctest on a copy of the build's test lists (the same programs): its logs stay out of the build
    # tree, where the ctest running this script keeps its own.
    for root, _, files in os.walk(build):
        if "CTestTestfile.cmake" in files:
            dest = os.path.join(into, os.path.relpath(root, build))
            os.makedirs(dest, exist_ok=True)
            shutil.copy(os.path.join(root, "CTestTestfile.cmake"), dest)


def main():
    work = tempfile.mkdtemp(prefix="velmo-bus-")
    try:
        tree = os.path.join(work, "tree")
        run = os.path.join(work, "run")
        os.makedirs(run, mode=0o700)
        ctest_copy(tree)
        bus = Bus(os.path.join(run, "bus"))
        if not bus.settle():
            print("FAIL the counting bus does not answer")
            return 1

        # (how the desktop offers its bus, the environment that says so)
        rows = [
            ("a session bus address, as dbus-launch exports it", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + bus.path}),
            ("a user bus in the runtime folder", {"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": run}),
        ]
        failures = 0
        for name, changes in rows:
            env = dict(os.environ)
            for key, value in changes.items():
                if value is None:
                    env.pop(key, None)
                else:
                    env[key] = value
            before = bus.connections
            result = subprocess.run(["ctest", "--test-dir", tree, "-R", "^%s$" % test, "--output-on-failure"],
                                    env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if not bus.settle():
                print("FAIL the counting bus stopped answering")
                return 1
            reached = bus.connections - before
            if result.returncode != 0 or reached:
                failures += 1
                print("FAIL %s: test %s exit %d, %d connection(s) to the desktop's bus\n%s" %
                      (name, test, result.returncode, reached, result.stdout))
            else:
                print("PASS %s" % name)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


sys.exit(main())
