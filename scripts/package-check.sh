#!/usr/bin/env bash
# Builds the Debian package as docs/installing.md says (cd BUILD && cpack -G DEB), lints it with
# lintian (any error or warning fails; informational tags are shown only), then checks the
# package's files with scripts/install-check.sh.
# Usage: scripts/package-check.sh [BUILD_DIR]      (default: build)
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

rm -f "$build"/velmo-mouse_*.deb
if ! (cd "$build" && cpack -G DEB) >"$log" 2>&1; then
  cat "$log"
  echo "package-check: cpack -G DEB failed" >&2
  exit 1
fi
deb=$(ls "$build"/velmo-mouse_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$log"; echo "package-check: cpack made no package" >&2; exit 1; }
echo "package-check: built ${deb#$build/}"
lintian --allow-root --display-info --fail-on error,warning "$deb"
rc=$?
[ "$rc" = 0 ] || { echo "package-check: lintian found errors or warnings in ${deb#$build/} (exit $rc)" >&2; exit 1; }
echo "package-check: lintian found no error or warning"
exec "$here/scripts/install-check.sh" "$build" "$deb"
