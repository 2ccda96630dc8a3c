#!/usr/bin/env bash
# Compila o Vexilo em build/ (reaproveita a pasta quando já existe).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${VEXILO_BUILD:-$raiz/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
