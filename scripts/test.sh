#!/usr/bin/env bash
# Instala o que falta, compila e roda todos os testes.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/install-deps.sh"
bash "$raiz/scripts/build.sh"
build="${VEXILO_BUILD:-$raiz/build}"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
