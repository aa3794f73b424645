#!/bin/sh
# The gesture evaluator's full corpus: every scenario at the three controller positions, with both
# hands, in VARIANTS seeded variations each (hand scale 0.8-1.2, pinch time 0.1-0.4 s, noise
# 0-1.5 mm), then each real-hands recording once; then every scenario and recording under the
# standard perturbations (noise, scale, speed, lost frames, height, a sweep as the fingers open, a
# drop-out, a hand leaving or arriving pinched), the random ones over 20 seeds. Prints a table per
# scenario family, the totals, a line per recording and a row per perturbation (docs/gesture-eval.md).
#   bench/gesture-eval.sh [BUILD-DIR] [VARIANTS] [SEED]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
eval="$build/tools/gesture-eval/velmo-gesture-eval"
recordings="$here/tools/gesture-eval/recordings"
corpus="$here/tools/gesture-eval/corpus"
status=0
env QT_QPA_PLATFORM=offscreen DISPLAY= "$eval" --variants "${2:-6}" --seed "${3:-1}" --verbose \
    --recordings "$recordings" "$corpus" || status=1
echo
env QT_QPA_PLATFORM=offscreen DISPLAY= "$eval" --perturb all --seeds 20 --seed "${3:-1}" --verbose \
    --recordings "$recordings" "$corpus" || status=1
exit $status
