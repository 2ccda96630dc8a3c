#!/usr/bin/env bash
# Passeio de fotos: abre cada janela do Vexilo numa tela X virtual de 1366 × 768 (a mais
# baixa que os usuários têm), com um gerenciador de janelas quando há (openbox), e salva
# uma foto da tela inteira por janela na pasta dada. Quem abre as janelas é o teste
# JanelasNaTela (tests/app), que também confere que cada uma ficou dentro da tela.
#
#   scripts/tour.sh PASTA_DAS_FOTOS
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "uso: $0 PASTA_DAS_FOTOS" >&2
  exit 2
fi
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${VEXILO_BUILD:-$raiz/build}"
mkdir -p "$1"
pasta="$(cd "$1" && pwd)"

falta=()
command -v xvfb-run >/dev/null || falta+=("xvfb-run (pacote xvfb)")
command -v import >/dev/null || falta+=("import (pacote imagemagick)")
if [ ${#falta[@]} -gt 0 ]; then
  echo "Faltam programas para o passeio: ${falta[*]}" >&2
  echo "Instale com: sudo apt-get install -y --no-install-recommends xvfb imagemagick openbox" >&2
  exit 1
fi

teste="$build/tests/testes_app"
if [ ! -x "$teste" ]; then
  VEXILO_BUILD="$build" bash "$raiz/scripts/build.sh"
fi

gerenciador=""
if command -v openbox >/dev/null; then
  gerenciador="openbox"
else
  echo "Aviso: sem openbox, as janelas ficam sem moldura nas fotos." >&2
fi

# Dentro da tela virtual: o gerenciador de janelas primeiro, depois o teste, que fotografa.
dentro=$(cat <<'FIM'
set -u
if [ -n "$GERENCIADOR" ]; then
  "$GERENCIADOR" >/dev/null 2>&1 &
  ger=$!
  # O gerenciador está pronto quando assume a tela (a propriedade do ICCCM).
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
QT_QPA_PLATFORM=xcb VEXILO_TOUR_PASTA="$PASTA" "$TESTE" \
  --gtest_filter='JanelasNaTela.*' --gtest_color=no
r=$?
[ -n "${ger:-}" ] && kill "$ger" 2>/dev/null
exit $r
FIM
)

GERENCIADOR="$gerenciador" PASTA="$pasta" TESTE="$teste" \
  xvfb-run -a -s "-screen 0 1366x768x24" bash -c "$dentro"
echo "Fotos em $pasta:"
ls "$pasta"
