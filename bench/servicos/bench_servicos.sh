#!/usr/bin/env bash
# Medição do vexilo-servicos (fora da CI e do scripts/bench.sh). Na mesma execução, na
# mesma máquina:
#  1. aberturas (pixel) por segundo, cada uma confirmada no banco antes da resposta
#     (sincronia NORMAL; SINCRONIA=FULL para o modo com fsync por lote), com o wrk
#     em loopback, contra um nginx-light servindo um GIF estático de 43 bytes; a razão
#     vexilo/nginx (meta: >= 0,5) e o p99 da latência sob essa carga. RODADAS rodadas
#     (padrão 3), nginx e vexilo alternados, e vale a mediana. Depois de cada rodada o
#     serviço para com SIGTERM e a contagem do banco é conferida com o que o wrk recebeu;
#  2. validação de 1.000.000 de endereços em 20.000 domínios, com um dnsmasq local como
#     servidor de nomes, em endereços por segundo.
# Uso: bench/servicos/bench_servicos.sh [segundos de wrk] [conexões]
#   PARTES=pixel ou PARTES=validacao mede só uma das duas; SERVICOS_BIN=programa mede outro
#   vexilo-servicos em vez do compilado aqui; COMPARAR=programa mede também outro (uma
#   versão anterior), alternado com este em cada rodada.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="${VEXILO_BUILD:-$raiz/build}"
segundos="${1:-10}"
conexoes="${2:-64}"
linhas_wrk="${LINHAS_WRK:-4}"
rodadas="${RODADAS:-3}"
agente='Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148'
partes="${PARTES:-tudo}"

faltando=()
for p in wrk nginx-light dnsmasq-base; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltando+=("$p")
done
if [ ${#faltando[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -q --no-install-recommends "${faltando[@]}"
fi
bash "$raiz/scripts/build.sh" >/dev/null
programa="${SERVICOS_BIN:-$build/bin/vexilo-servicos}"

tmp="$(mktemp -d /tmp/bench-servicos-XXXXXX)"
# O mktemp cria a pasta só para o dono, e os processos do nginx que atendem rodam como
# nobody: sem isto o nginx responde 404 a tudo (e a comparação vale contra páginas de erro).
chmod 755 "$tmp"
pids=()
limpar() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap limpar EXIT

porta_livre() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# ---- nginx com o GIF -------------------------------------------------------------------
mkdir -p "$tmp/nginx/www/tag/img"
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;' > "$tmp/nginx/www/tag/img/index.gif"
pn="$(porta_livre)"
cat > "$tmp/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/error.log;
daemon off;
events { worker_connections 4096; }
http {
  access_log $tmp/nginx/access.log combined buffer=64k;
  client_body_temp_path $tmp/nginx; proxy_temp_path $tmp/nginx; fastcgi_temp_path $tmp/nginx;
  uwsgi_temp_path $tmp/nginx; scgi_temp_path $tmp/nginx;
  server {
    listen 127.0.0.1:$pn;
    root $tmp/nginx/www;
    location /tag/img/ { default_type image/gif; add_header Cache-Control "no-cache, no-store"; try_files /tag/img/index.gif =404; }
  }
}
CONF
nginx -c "$tmp/nginx/nginx.conf" -p "$tmp/nginx" & pids+=($!)

# ---- vexilo-servicos -----------------------------------------------------------------
esperar_http() { for _ in $(seq 200); do curl -sf -o /dev/null "$1" && return 0; sleep 0.05; done; return 1; }
esperar_http "http://127.0.0.1:$pn/tag/img/" || { echo "o nginx não serve o GIF:"; tail -3 "$tmp/nginx/error.log"; exit 1; }

medir() { # url arquivo -> "pedidos/s p99 total"
  # Com o user agent de um leitor de verdade, para a classificação do aparelho entrar na
  # conta (o wrk sozinho não manda nenhum); o nginx recebe o mesmo.
  wrk -t"$linhas_wrk" -c"$conexoes" -d"${segundos}s" --latency -H "User-Agent: $agente" "$1" > "$2"
  if grep -q "Non-2xx" "$2"; then echo "respostas que não são 200 em $1:" >&2; cat "$2" >&2; exit 1; fi
  local rps p99 total
  rps="$(awk '/Requests\/sec/ {print $2}' "$2")"
  p99="$(awk '$1=="99%" {print $2}' "$2")"
  total="$(awk '/requests in/ {print $1}' "$2")"
  echo "$rps $p99 $total"
}
ms() { # "1.23ms" / "850.00us" / "1.20s" -> milissegundos
  awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /us$/) n /= 1000; else if (v ~ /[0-9]s$/) n *= 1000; printf "%.2f", n }'
}
mediana() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Um serviço novo a cada medição, com dados próprios; no fim, parada limpa e a contagem
# do banco conferida com as respostas que o wrk recebeu.
medir_servico() { # programa rótulo -> "pedidos/s p99 respondidas gravadas"
  local pv pid_serv id rps p99 total gravados
  pv="$(porta_livre)"
  mkdir -p "$tmp/$2"
  cat > "$tmp/$2/servicos.conf" <<CONF
endereco = 127.0.0.1
porta = $pv
dados = $tmp/$2/dados
sincronia = ${SINCRONIA:-NORMAL}
linhas = $((conexoes + 16))
limite_cadastros_ip_hora = 0
CONF
  "$1" --config "$tmp/$2/servicos.conf" > "$tmp/$2/servicos.log" 2>&1 &
  pid_serv=$!; pids+=("$pid_serv")
  esperar_http "http://127.0.0.1:$pv/" || { echo "o serviço não subiu: $(tail -3 "$tmp/$2/servicos.log")" >&2; exit 1; }
  id="$(curl -sf -F action=4 "http://127.0.0.1:$pv/tag/proc.php" | head -1 | tr -d '\r')"
  read -r rps p99 total < <(medir "http://127.0.0.1:$pv/tag/img/?id=$id&idparam=bench" "$tmp/$2/wrk.txt")
  # O que conta é o que ficou no arquivo: só depois da parada.
  kill -TERM "$pid_serv"; wait "$pid_serv" || { echo "o serviço não saiu com 0" >&2; exit 1; }
  gravados="$(sqlite3 "$tmp/$2/dados/servicos.db" 'select count(*) from eventos')"
  # O wrk não conta as respostas que chegam depois do fim da medição: o banco pode ter
  # um pouco mais (até uma por conexão), nunca menos.
  if [ "$gravados" -lt "$total" ] || [ "$gravados" -gt $((total + conexoes)) ]; then
    echo "contagem do banco ($gravados) não confere com o wrk ($total)" >&2; exit 1
  fi
  echo "$rps $p99 $total $gravados"
}

if [ "$partes" != validacao ]; then
  # COMPARAR=programa mede também outra versão, alternada com esta em cada rodada: numa
  # máquina com carga variável, só a comparação na mesma rodada vale alguma coisa.
  programas=("$programa"); rotulos=("vexilo")
  [ -n "${COMPARAR:-}" ] && { programas+=("$COMPARAR"); rotulos+=("comparado"); }
  declare -A razoes=() rps_v=() p99_v=()
  rps_n=(); p99_n=()
  echo "== Pixel (wrk -t$linhas_wrk -c$conexoes -d${segundos}s, loopback, $(nproc) núcleos, $rodadas rodadas, sincronia ${SINCRONIA:-NORMAL})"
  for r in $(seq "$rodadas"); do
    read -r a_rps a_p99 _ < <(medir "http://127.0.0.1:$pn/tag/img/?id=1&idparam=bench" "$tmp/wrk-nginx-$r.txt")
    linha="$(printf 'rodada %d: nginx %7.0f/s p99 %-8s' "$r" "$a_rps" "$a_p99")"
    rps_n+=("$a_rps"); p99_n+=("$(ms "$a_p99")")
    for i in "${!programas[@]}"; do
      rot="${rotulos[$i]}"
      read -r b_rps b_p99 b_total b_grav < <(medir_servico "${programas[$i]}" "$rot-$r")
      [ -n "$b_grav" ] || exit 1
      razao="$(echo "$b_rps / $a_rps" | bc -l)"
      linha+="$(printf ' | %s %7.0f/s p99 %-8s razão %.2f (respondidas %d, gravadas %d)' \
        "$rot" "$b_rps" "$b_p99" "$razao" "$b_total" "$b_grav")"
      razoes[$rot]+="$razao "; rps_v[$rot]+="$b_rps "; p99_v[$rot]+="$(ms "$b_p99") "
    done
    echo "$linha"
  done
  printf 'mediana nginx-light, GIF estático: %8.0f pedidos/s   p99 %s ms\n' "$(mediana "${rps_n[@]}")" "$(mediana "${p99_n[@]}")"
  for rot in "${rotulos[@]}"; do
    # shellcheck disable=SC2086
    printf 'mediana %-9s                  %8.0f pedidos/s   p99 %s ms   razão %.2f (meta >= 0,50)\n' "$rot" \
      "$(mediana ${rps_v[$rot]})" "$(mediana ${p99_v[$rot]})" "$(mediana ${razoes[$rot]})"
  done
fi
[ "$partes" = pixel ] && exit 0

# ---- validação de 1.000.000 de endereços -----------------------------------------------
pd="$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
python3 - "$tmp" <<'PY'
import random, sys, zipfile
tmp = sys.argv[1]
random.seed(7)
dominios = [f"empresa{i}.com.br" for i in range(20000)]
with open(f"{tmp}/zona.conf", "w") as z:
    for i, d in enumerate(dominios):
        if i % 4 == 0:
            continue                       # 1 em 4 não existe (NXDOMAIN)
        if i % 4 == 1:
            z.write(f"host-record={d},127.0.1.{i % 250 + 1}\n")   # só A
        else:
            z.write(f"mx-host={d},mx.{d},10\n")
nomes = ["ana", "bruno", "carla", "daniel", "eduarda", "felipe", "gabriela", "henrique"]
with zipfile.ZipFile(f"{tmp}/lista.zip", "w", zipfile.ZIP_DEFLATED) as zf:
    linhas = ["email"]
    for i in range(1000000):
        linhas.append(f"{random.choice(nomes)}.{i}@{dominios[i % 20000]}")
    zf.writestr("tmpQuelvaro.txt", "\r\n".join(linhas) + "\r\n")
PY
cat > "$tmp/dnsmasq.conf" <<CONF
no-resolv
no-hosts
bind-interfaces
listen-address=127.0.0.1
port=$pd
local=/br/
cache-size=10000
dns-forward-max=1000
conf-file=$tmp/zona.conf
CONF
usuario=(); [ "$(id -u)" -eq 0 ] && usuario=(--user=root)
dnsmasq --keep-in-foreground --conf-file="$tmp/dnsmasq.conf" --pid-file="$tmp/dnsmasq.pid" "${usuario[@]}" \
  > "$tmp/dnsmasq.log" 2>&1 & pids+=($!)
sleep 0.5
pv2="$(porta_livre)"
cat > "$tmp/servicos2.conf" <<CONF
endereco = 127.0.0.1
porta = $pv2
dados = $tmp/dados2
dns = 127.0.0.1:$pd
limite_enderecos = 2000000
limite_upload_validacao_mb = 64
limite_zip_descompactado_mb = 128
limite_cadastros_ip_hora = 0
CONF
"$programa" --config "$tmp/servicos2.conf" > "$tmp/servicos2.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$pv2/" >/dev/null && break; sleep 0.1; done
resp="$(curl -sf -X POST -d actionID=41 "http://127.0.0.1:$pv2/proc.jsp")"
token="$(echo "$resp" | sed -n 1p | tr -d '\r')"; segredo="$(echo "$resp" | sed -n 2p | tr -d '\r')"
inicio="$(date +%s.%N)"
curl -sf -F actionID=1 -F soft=true -F token="$token" -F segredo="$segredo" \
  -F "file=@$tmp/lista.zip;type=application/octet-stream" "http://127.0.0.1:$pv2/proc.jsp" >/dev/null
while :; do
  estado="$(curl -sf "http://127.0.0.1:$pv2/proc.jsp?actionID=37&token=$token&segredo=$segredo")"
  primeira="$(echo "$estado" | sed -n 1p | tr -d '\r')"
  [ "$primeira" = DONE ] && break
  case "$primeira" in ERRO*) echo "validação falhou: $primeira"; exit 1;; esac
  sleep 0.05
done
fim="$(date +%s.%N)"
dominios_inexistentes="$(echo "$estado" | sed -n 12p | tr -d '\r')"
echo "== Validação (1.000.000 de endereços, 20.000 domínios, dnsmasq local)"
printf 'tempo total (envio + análise):      %10.2f s\n' "$(echo "$fim - $inicio" | bc -l)"
printf 'endereços por segundo:              %10.0f\n' "$(echo "1000000 / ($fim - $inicio)" | bc -l)"
echo "rejeitados por site inexistente: $dominios_inexistentes (esperado 250000)"
