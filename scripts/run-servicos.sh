#!/usr/bin/env bash
# Compila e roda o vexilo-servicos nesta máquina, com uma configuração local embutida:
# http://127.0.0.1:8080, dados em build/servicos-dados. Argumentos extras vão para o
# programa (por exemplo: scripts/run-servicos.sh --porta 9090).
# Para o Vexilo usar: no config_links.txt da pasta do programa, uma linha por serviço:
#   servico_descadastro=http://127.0.0.1:8080   (e servico_rastreamento=, servico_validacao=,
#   servico_imagens= com o mesmo endereço)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/install-deps.sh"
bash "$raiz/scripts/build.sh"
build="${VEXILO_BUILD:-$raiz/build}"
config="$build/servicos-local.conf"
cat > "$config" <<CONF
endereco = 127.0.0.1
porta = 8080
dados = $build/servicos-dados
sincronia = NORMAL
CONF
exec "$build/bin/vexilo-servicos" --config "$config" "$@"
