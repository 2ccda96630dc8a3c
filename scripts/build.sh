#!/usr/bin/env bash
# Compila o Vexilo em build/ (reaproveita a pasta quando já existe).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${VEXILO_BUILD:-$raiz/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
# Arquivos novos ou apagados: o moc automático nem sempre percebe cabeçalhos novos numa
# pasta de compilação reaproveitada; refazer só o que ele gera é barato.
lista="$(cd "$raiz" && find src tests watchdog bench -name '*.h' -o -name '*.cpp' 2>/dev/null | sort | md5sum)"
if [ "$(cat "$build/.lista-fontes" 2>/dev/null)" != "$lista" ]; then
  cmake -S "$raiz" -B "$build" >/dev/null
  find "$build" -type d -name '*_autogen' -prune -exec rm -rf {} +
  echo "$lista" > "$build/.lista-fontes"
fi
cmake --build "$build" --parallel "$(nproc)"
