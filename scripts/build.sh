#!/usr/bin/env bash
# Configure and build into build/ with the benchmarks; programs land in build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIMBARRO_BENCHMARKS=ON "$@"
cmake --build build -j"$(nproc)"
