#!/usr/bin/env bash
# Install what the program needs, build it, create the delivered database when none
# exists, and start the program.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  # Wait for another package manager's lock instead of failing at once.
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $(grep -v '^#' .ci/packages)
fi
# Only what starting needs; scripts/test.sh builds the tests and benchmarks.
scripts/build.sh qimbarro fenlock qimbarro-mkdb
bin=build/bin
mkdir -p "$bin/data"
cp -rn data/. "$bin/data/" 2>/dev/null || true
if [ ! -f "$bin/data/data.mdb" ]; then
  "$bin/qimbarro-mkdb" create "$bin"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$bin/qimbarro" "$@"
fi
exec "$bin/qimbarro" "$@"
