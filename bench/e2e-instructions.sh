#!/usr/bin/env bash
# User-space instructions and heap allocations per frame of the running program, beside the C floor
# client of bench/e2e-latency.sh (posting every frame, and only changed positions) in the same run,
# counted by valgrind's callgrind over the same scenario. Prints a markdown table.
#   bench/e2e-instructions.sh [BUILD_DIR [FPS]]   (defaults: build, 120; a Release build)
# Needs valgrind and the targets velmo-mouse, velmo-handsim and e2e-floor-client; starts its own Xvfb
# and tray host (tests/support/with-xvfb.sh). Takes about two minutes.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
exec "$here/tests/support/with-xvfb.sh" --tray python3 "$here/bench/e2e/e2e_instructions.py" "${1:-build}" "${2:-120}"
