#!/usr/bin/env python3
"""How long velmo-mouse takes to end after SIGTERM, sent at given moments after it is up (its settings
file written at start, the tray icon following at once): a first start each time, no tracking
service. The start-up check's two-second wait once held the exit up.
  tests/support/with-xvfb.sh --tray python3 bench/e2e/quit_time.py BUILD_DIR [SECONDS ...]
(defaults: 0 0.3 1 1.9 3, three starts each)."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from e2e_latency import fresh_app


def quit_after(build, delay):
    workdir = tempfile.mkdtemp(prefix="velmo-quit.")
    try:
        runtime = os.path.join(workdir, "runtime")
        os.makedirs(runtime, mode=0o700)
        program = fresh_app(build, workdir)
        appdir = os.path.dirname(program)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        prog = subprocess.Popen([program], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=env, cwd=appdir)
        deadline = time.monotonic() + 60
        while not os.path.exists(os.path.join(appdir, "velmo.dat")):
            if time.monotonic() > deadline or prog.poll() is not None:
                prog.kill()
                raise RuntimeError("velmo-mouse did not come up")
            time.sleep(0.005)
        time.sleep(delay)
        sent = time.monotonic()
        prog.send_signal(signal.SIGTERM)
        prog.wait(timeout=60)
        return (time.monotonic() - sent) * 1000.0
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    delays = [float(x) for x in sys.argv[2:]] or [0.0, 0.3, 1.0, 1.9, 3.0]
    print("| SIGTERM after it is up (s) | exit took (ms), three starts |")
    print("|---|---|")
    for delay in delays:
        print("| %.1f | %s |" % (delay, " ".join("%.0f" % quit_after(build, delay) for _ in range(3))), flush=True)


if __name__ == "__main__":
    main()
