#!/usr/bin/env bash
# Instala o que falta, compila e abre o Vexilo. Argumentos extras vão para o programa
# (por exemplo: scripts/run.sh --pasta /tmp/teste).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/install-deps.sh"
bash "$raiz/scripts/build.sh"
build="${VEXILO_BUILD:-$raiz/build}"
exec "$build/bin/vexilo" "$@"
