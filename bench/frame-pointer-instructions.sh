#!/usr/bin/env bash
# Instructions per call (user space, callgrind) of a standalone frame's desktop work in
# bench_desktop's BM_LocalFramePointerWork, beside the X post itself in the same run:
#   ActionMgr::pointerSpace      the pointer space the engine asks for at each frame's start
#   ActionMgr::MousePointerMove  the move with its edge check (two more pointer-space queries)
#   X11Backend::moveTo           the motion request and flush alone (the baseline)
# Usage: bench/frame-pointer-instructions.sh [build/bench/bench_desktop]
# Measured (Debian 12, RelWithDebInfo): pointerSpace 1189 -> 129, MousePointerMove 2953 -> 1018,
# moveTo 435 -> 435, when the displays were enumerated at every query and when only at a change.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$here/build/bench/bench_desktop}
out=$(mktemp /tmp/velmo-callgrind.XXXXXX)
trap 'rm -f "$out"' EXIT
"$here/tests/support/with-xvfb.sh" valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
  "--toggle-collect=ActionMgr::pointerSpace(int*, int*)" \
  "--toggle-collect=ActionMgr::MousePointerMove(int, int, int, int)" \
  "$bench" --benchmark_filter=BM_LocalFramePointerWork --benchmark_min_time=0.2 >/dev/null 2>&1
python3 - "$out" <<'PY'
import re, sys
names, calls, inclusive, callee = {}, {}, {}, None
lines = open(sys.argv[1]).read().split("\n")
for i, line in enumerate(lines):
    m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
    if m:
        if m.group(3):
            names[m.group(2)] = m.group(3)
        callee = m.group(2) if m.group(1) == "cfn" else None
        continue
    m = re.match(r"^calls=(\d+)", line)
    if m and callee:
        calls[callee] = calls.get(callee, 0) + int(m.group(1))
        inclusive[callee] = inclusive.get(callee, 0) + int(lines[i + 1].split()[1])
        callee = None
for want in ("ActionMgr::pointerSpace", "ActionMgr::MousePointerMove", "X11Backend::moveTo"):
    for key, name in names.items():
        if name.startswith(want + "(") and calls.get(key):
            print(f"{want}: {inclusive[key] / calls[key]:.0f} instructions a call ({calls[key]} calls)")
PY
