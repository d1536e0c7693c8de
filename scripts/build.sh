#!/usr/bin/env bash
# Configure and build into build/ with the benchmarks; programs land in build/bin.
# Arguments name the targets to build (all when none); JOBS sets the job count.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIMBARRO_BENCHMARKS=ON "${launcher[@]}"
targets=()
for t in "$@"; do
  targets+=(--target "$t")
done
cmake --build build -j"${JOBS:-$(nproc)}" "${targets[@]}"
