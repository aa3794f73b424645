#!/usr/bin/env python3
"""User-space instructions and heap allocations per frame of velmo-mouse beside the C floor client.

Each subject runs under valgrind's callgrind (every thread, user space only) while the simulator
plays bench/e2e/scenario.txt at FPS, the same scenario as bench/e2e-latency.sh. Instrumentation is
switched on 8 s into the play (start-up left out, as there), counted up to the still hand (the
moving hand) and over the still hand to the end. A frame is a frame the subject handled: for
velmo-mouse a line its service client decoded, for the floor client a frame it flushed to X. Counts
are exact and do not depend on the machine's load, but a subject slowed down by valgrind must still
keep up with the frames (the frames written in the window are shown beside the ones handled).
Run through bench/e2e-instructions.sh, which gives it an X server and a tray host."""

import glob
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_latency import fresh_app

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIO = os.path.join(HERE, "scenario.txt")
SKIP_S = 8.0  # start-up, as in e2e_latency.py
STILL_S = 3.5  # the still hand at the end, as there

# What a frame is, per subject: the function called once for each frame handled.
FRAME_FUNCTION = {"velmo-mouse": "Leap::protocol::decode", "floor": "XFlush",
                  "floor changed-only": "XFlush"}
ALLOCATORS = ("malloc", "calloc", "realloc", "aligned_alloc", "posix_memalign", "memalign")


def scenario_seconds(path):
    total = 0.0
    for line in open(path):
        line = line.split("#")[0]
        m = re.search(r"(?:^\s*wait|\bover)\s+([0-9.]+)s", line)
        if m:
            total += float(m.group(1))
    return total


def read_profile(path):
    """Total instructions and call counts by function name in one callgrind dump."""
    names, calls, total = {}, {}, 0
    callee = None
    with open(path) as f:
        for line in f:
            if line.startswith("cfn="):
                m = re.match(r"cfn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                callee = names.get(m.group(1))
            elif line.startswith("fn="):
                m = re.match(r"fn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if m.group(2):
                    names[m.group(1)] = m.group(2)
            elif line.startswith("calls=") and callee is not None:
                calls[callee] = calls.get(callee, 0) + int(line.split("=")[1].split()[0])
                callee = None
            elif line.startswith(("summary:", "totals:")):
                total = max(total, int(line.split()[1]))
    return total, calls


def called(calls, function):
    """Calls of a function by its name, whatever its parameters."""
    return sum(n for name, n in calls.items() if name == function or name.startswith(function + "("))


def control(pid, *args):
    subprocess.run(["callgrind_control", *args, str(pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)


def wait_for_dump(pattern, count, deadline):
    while time.monotonic() < deadline:
        files = sorted(glob.glob(pattern))
        if len(files) >= count:
            time.sleep(0.5)  # the dump is written whole before the next one is asked for
            return files
        time.sleep(0.1)
    return sorted(glob.glob(pattern))


def run(subject, build, fps, workdir):
    sock = os.path.join(workdir, "velmo-tracking.sock")
    stamps_path = os.path.join(workdir, "stamps.txt")
    out = os.path.join(workdir, "callgrind-%s.out" % subject.replace(" ", "-"))
    env = dict(os.environ, XDG_RUNTIME_DIR=workdir, QT_QPA_PLATFORM="xcb")
    if os.path.exists(sock):
        os.unlink(sock)
    if subject == "velmo-mouse":
        cmd = [fresh_app(build, workdir)]
    else:
        cmd = [os.path.join(build, "bench/e2e/e2e-floor-client")] + (["--changed-only"] if "changed" in subject else [])
        cmd.append(sock)
    sim = subprocess.Popen([os.path.join(build, "tools/handsim/velmo-handsim"), "--fps", str(fps), "--socket", sock,
                            "--stamp", stamps_path, SCENARIO], stderr=subprocess.PIPE, env=env, text=True)
    while not os.path.exists(sock):
        time.sleep(0.02)
    prog = subprocess.Popen(["valgrind", "--tool=callgrind", "--instr-atstart=no", "--callgrind-out-file=" + out + ".%p",
                             *cmd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=workdir)
    # The play starts when the subject connects.
    deadline = time.monotonic() + 120
    while True:
        ready, _, _ = select.select([sim.stderr], [], [], max(0.0, deadline - time.monotonic()))
        line = sim.stderr.readline() if ready else ""
        if "playing" in line:
            break
        if not ready or not line:
            sim.kill()
            prog.kill()
            raise RuntimeError("%s did not connect to the simulator" % subject)
    start = time.monotonic()
    length = scenario_seconds(SCENARIO)
    pattern = "%s.%d*" % (out, prog.pid)
    time.sleep(max(0.0, start + SKIP_S - time.monotonic()))
    t0 = time.monotonic_ns()
    control(prog.pid, "--instr=on")
    time.sleep(max(0.0, start + length - STILL_S - time.monotonic()))
    t1 = time.monotonic_ns()
    control(prog.pid, "--dump=moving")
    time.sleep(max(0.0, start + length - time.monotonic()))
    t2 = time.monotonic_ns()
    control(prog.pid, "--dump=still")
    files = wait_for_dump(pattern, 2, time.monotonic() + 120)
    sim.wait()
    prog.terminate()
    try:
        prog.wait(timeout=60)
    except subprocess.TimeoutExpired:
        prog.kill()
        prog.wait()
    stamps = [int(x) for x in open(stamps_path).read().split()]
    dumps = [f for f in files if not f.endswith(".%d" % prog.pid)][:2]
    if len(dumps) < 2:
        raise RuntimeError("callgrind_control did not reach %s (is vgdb usable here?)" % subject)
    result = {}
    for key, path, (a, b) in zip(("moving", "still"), dumps, ((t0, t1), (t1, t2))):
        total, calls = read_profile(path)
        result[key] = {"instructions": total, "frames": called(calls, FRAME_FUNCTION[subject]),
                       "allocations": sum(called(calls, name) for name in ALLOCATORS),
                       "written": sum(1 for s in stamps if a <= s < b)}
    keep = os.environ.get("VELMO_PROFILE_DIR")  # where to keep the dumps, for callgrind_annotate
    for f in files:
        if keep:
            shutil.copy(f, os.path.join(keep, os.path.basename(f)))
        os.unlink(f)
    return result


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    fps = int(sys.argv[2]) if len(sys.argv) > 2 else 120
    workdir = tempfile.mkdtemp(prefix="velmo-instr.")
    os.chmod(workdir, 0o700)
    subjects = ("velmo-mouse", "floor", "floor changed-only")
    try:
        results = {s: run(s, build, fps, workdir) for s in subjects}
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    def per_frame(s, phase, key):
        r = results[s][phase]
        return r[key] / r["frames"] if r["frames"] else float("nan")

    def ratio(a, b):
        return "%.2fx" % (a / b) if b else "-"
    for s in subjects:
        for phase in ("moving", "still"):
            r = results[s][phase]
            if r["frames"] < 0.95 * r["written"]:
                print("warning: %s handled %d of %d frames written (%s hand): slowed down too much by valgrind"
                      % (s, r["frames"], r["written"], phase), file=sys.stderr)
    print("%d fps; frames handled / written: %s" % (fps, ", ".join(
        "%s moving %d/%d still %d/%d" % (s, results[s]["moving"]["frames"], results[s]["moving"]["written"],
                                         results[s]["still"]["frames"], results[s]["still"]["written"])
        for s in subjects)))
    print("| measure | velmo-mouse | C floor client | ratio | floor, changed moves only | ratio |")
    print("|---|---|---|---|---|---|")
    # The floor allocates nothing a frame: allocations get no ratio.
    for name, phase, key, fmt in (("user-space instructions per frame, moving hand", "moving", "instructions", "%.0f"),
                                  ("user-space instructions per frame, still hand", "still", "instructions", "%.0f"),
                                  ("heap allocations per frame, moving hand", "moving", "allocations", "%.2f"),
                                  ("heap allocations per frame, still hand", "still", "allocations", "%.2f")):
        v, c, q = (per_frame(s, phase, key) for s in subjects)
        rc, rq = (ratio(v, c), ratio(v, q)) if key == "instructions" else ("-", "-")
        print("| %s | %s | %s | %s | %s | %s |" % (name, fmt % v, fmt % c, rc, fmt % q, rq))


if __name__ == "__main__":
    main()
