#!/usr/bin/env bash
# Compila e roda as medições de desempenho (bench/). Não faz parte dos testes.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/install-deps.sh"
bash "$raiz/scripts/build.sh"
build="${VEXILO_BUILD:-$raiz/build}"
cmake --build "$build" --target benches
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
