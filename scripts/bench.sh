#!/usr/bin/env bash
# Compila e roda as medições de desempenho (bench/). Não faz parte dos testes.
#
#   scripts/bench.sh [--rapido] [ARGUMENTOS...]   todas as medições
#   scripts/bench.sh bench_NOME [ARGUMENTOS...]   só uma, com os argumentos dela
#
# --rapido: a entrega da caixa de saída (bench_caixa_saida) na forma reduzida, de cerca
# de um minuto. Os ARGUMENTOS vão para as medições que recebem números posicionais
# (bench_exclusao, bench_lista, bench_log); a da caixa de saída tem opções próprias
# (veja o começo de bench/bench_caixa_saida.cpp) e só as recebe quando chamada pelo nome.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/install-deps.sh"
bash "$raiz/scripts/build.sh"
build="${VEXILO_BUILD:-$raiz/build}"
cmake --build "$build" --target benches

if [ $# -gt 0 ] && [[ "$1" == bench_* ]]; then
  nome="$1"
  shift
  exec "$build/bench/$nome" "$@"
fi

rapido=()
if [ "${1:-}" = "--rapido" ]; then
  rapido=(--rapido)
  shift
fi
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    bench_caixa_saida) "$b" ${rapido[@]+"${rapido[@]}"} ;;
    *) "$b" "$@" ;;
  esac
done
