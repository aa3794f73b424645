#!/usr/bin/env python3
"""A test run by ctest on a desktop reaches none of the desktop's buses.

Runs a Qt test of the build through ctest, as a contributor does, once per way a desktop offers its
session bus; the bus is a listening socket that counts the processes that connect.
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
work = tempfile.mkdtemp(prefix="velmo-bus-")
run = os.path.join(work, "run")
os.mkdir(run, 0o700)
bus_path = os.path.join(run, "bus")
bus = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
bus.bind(bus_path)
bus.listen(64)
foreign = [0]
probed = threading.Event()


def serve():
    while True:
        conn, _ = bus.accept()
        pid = struct.unpack("3i", conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))[0]
        if pid == os.getpid():
            probed.set()
        else:
            foreign[0] += 1
        conn.close()


def settle():
    """Every connection made so far is counted: they are accepted in order, this one last."""
    probed.clear()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        probe.connect(bus_path)
        if not probed.wait(30):
            sys.exit("FAIL the counting bus does not answer")


threading.Thread(target=serve, daemon=True).start()
# ctest on a copy of the build's test lists (the same programs): its logs stay out of the build
# tree, where the ctest running this script keeps its own.
tree = os.path.join(work, "tree")
for root, _, files in os.walk(build):
    if "CTestTestfile.cmake" in files:
        os.makedirs(os.path.join(tree, os.path.relpath(root, build)), exist_ok=True)
        shutil.copy(os.path.join(root, "CTestTestfile.cmake"), os.path.join(tree, os.path.relpath(root, build)))

# (how the desktop offers its bus, the environment that says so; None removes a variable)
rows = [
    ("an address, as dbus-launch exports it", {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + bus_path}),
    ("a user bus in the runtime folder", {"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": run}),
]
failures = 0
settle()
for name, changes in rows:
    env = {k: v for k, v in {**os.environ, **changes}.items() if v is not None}
    before = foreign[0]
    result = subprocess.run(["ctest", "--test-dir", tree, "-R", "^%s$" % test, "--output-on-failure"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    settle()
    reached = foreign[0] - before
    ok = result.returncode == 0 and reached == 0
    failures += 0 if ok else 1
    print("%s %s: %s exit %d, %d connection(s) to the bus" % ("PASS" if ok else "FAIL", name, test,
                                                               result.returncode, reached))
    if not ok:
        print(result.stdout)
shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failures else 0)
