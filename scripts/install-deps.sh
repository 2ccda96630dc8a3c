#!/usr/bin/env bash
# Instala, com apt-get, tudo o que o Vexilo precisa para compilar, rodar e testar.
# Pode ser rodado várias vezes: só instala o que falta.
set -euo pipefail

PACOTES=(
  # compilação
  build-essential cmake ninja-build pkg-config git
  # Qt 6: janelas, D-Bus, editor HTML, gráficos, plugins de plataforma (offscreen, xcb)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-webengine-dev qt6-webengine-dev-tools
  qt6-charts-dev libgl-dev libxkbcommon-dev
  # diálogos do Qt (abrir arquivo, cores) em português
  qt6-translations-l10n
  # bibliotecas
  libsqlite3-dev libgmime-3.0-dev libcurl4-openssl-dev libssl-dev libzip-dev libfreexl-dev
  libdeflate-dev
  # DNS assíncrono (verificação dos domínios da lista)
  libc-ares-dev
  # testes e servidores de teste
  libgtest-dev libgmock-dev libcpp-httplib-dev python3 python3-aiosmtpd python3-pyftpdlib python3-openssl openssl
  # um projeto salvo tem de abrir em qualquer ferramenta de ZIP (teste e medição)
  zip unzip
  # vexilo-servicos: GeoIP opcional (cidade, estado e país dos eventos) e o servidor de
  # nomes local dos testes da validação
  libmaxminddb-dev dnsmasq-base
  e2fsprogs
  sqlite3
  # tela virtual e fontes, para rodar as janelas sem monitor
  xvfb xauth fonts-dejavu-core fonts-liberation2 dbus
)

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

if [ ${#faltando[@]} -eq 0 ]; then
  exit 0
fi

echo "Instalando: ${faltando[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${faltando[@]}"
