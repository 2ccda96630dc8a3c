#!/usr/bin/python3
"""Servidor SMTP de verdade para os testes do Vexilo (aiosmtpd), só em 127.0.0.1.

Dois usos:

  servidor_smtp.py certificados PASTA
      Cria em PASTA uma autoridade de teste (ca.pem) e dois certificados assinados
      por ela: servidor.pem/.key (nomes 127.0.0.1 e localhost) e outro.pem/.key (só
      o nome outro.vexilo.invalid, para o caso do "nome errado").

  servidor_smtp.py servir --pasta PASTA --certificados PASTA_CERT [opções]
      Escuta em 127.0.0.1 numa porta livre e, pronto, escreve "PORTA <n>" na saída.
      --modo starttls|implicito   starttls: texto puro com STARTTLS obrigatório;
                                  implicito: TLS desde o primeiro byte.
      --certificado servidor|outro
      --usuario NOME:SENHA        (repetível) tabela de usuários
      --mecanismos LISTA          AUTH anunciados, ex. PLAIN,LOGIN,CRAM-MD5 (também
                                  XOAUTH2, que o servidor anuncia mas sempre recusa)
      --exigir-auth               MAIL sem autenticação recebe 530
      --falha F                   (repetível) defeitos ligados nesta execução:
          saudacao=CODIGO   responde CODIGO no lugar da saudação e fecha (ex. 421)
          auth=CODIGO       toda autenticação termina com CODIGO, mesmo com a senha
                            certa (ex. 535, 454)
          login-recusado    o mesmo que auth=535
          mail=CODIGO       responde CODIGO ao MAIL FROM (ex. 550, 553, 554)
          rcpt=CODIGO       responde CODIGO a todo RCPT (ex. 450, 550)
          rcpt-para=ENDERECO:CODIGO
                            (repetível) responde CODIGO só ao RCPT desse endereço
          dados=CODIGO      responde CODIGO ao fim dos dados (ex. 554, 451)
          linha-longa       como os servidores de verdade: "500 5.5.2 Line too long"
                            ao fim dos dados quando alguma linha passou de 998 octetos
                            (sem o CR LF), e a mensagem não é guardada
          queda-dados       derruba a conexão no meio do DATA
          mudo              aceita a conexão e nunca diz nada
          mudo-dados        nunca responde ao fim dos dados
          lento-dados=MS    espera MS milissegundos antes de responder ao fim dos dados
                            (um servidor lento: o teste tem tempo de agir no meio)
      CODIGO é só o número (o texto vem da tabela de cada fase) ou a resposta inteira,
      ex. "mail=550 5.4.5 Daily user sending quota exceeded".
      Sem linha-longa o servidor aceita linhas de qualquer tamanho: o que o cliente
      mandou fica guardado para o teste conferir.
      --limite SEGUNDOS           encerra sozinho depois disso (padrão 60); também
                                  encerra quando a entrada padrão fecha (o teste morreu)
      --porta N                   escuta nesta porta em vez de uma livre (padrão 0: livre)
      --reuseport                 SO_REUSEPORT: vários processos na mesma porta, o
                                  sistema reparte as conexões entre eles (a medição de
                                  vazão sobe um primeiro com --porta 0 e os outros na
                                  porta que ele disse)
      --descartar                 para medir vazão: nada é gravado por mensagem nem por
                                  conexão; cada mensagem aceita vira uma linha em
                                  PASTA/chegadas.txt (ver abaixo), levada ao disco a cada
                                  200 ms e no fim

  "STARTTLS só numa porta que não é a 587" é o modo starttls na porta livre que o
  sistema deu: o cliente do Vexilo tenta TLS implícito nela primeiro.

Registros em PASTA:
  conexoes.jsonl        um objeto JSON por linha: {"conexao": n, "evento": ...}
                        eventos: aceita (TCP aceito, antes de qualquer TLS), aberta
                        (com "tls": implicito|nenhum; no implícito só depois do
                        aperto de mão), starttls, auth ("mecanismo", "usuario", "ok"),
                        mensagem ("arquivo"), recusada ("motivo": linha-longa),
                        quit (o cliente se despediu), fechada. "aberta" no implícito e "starttls" levam "retomada":
                        true quando o cliente retomou uma sessão TLS anterior.
  mensagens/NNNN.json   envelope: remetente, destinatarios, conexao, tls, mecanismo,
                        usuario; gravado antes do .eml
  mensagens/NNNN.eml    os bytes exatamente como chegaram (sem os pontos de
                        transparência). Só mensagens aceitas (250) são gravadas.
  chegadas.txt          só com --descartar (e então só ele): uma linha por mensagem
                        aceita, campos separados por tabulação: instante da chegada
                        (segundos desde a época, time.time()), conexão, 1 quando a
                        sessão TLS foi retomada (senão 0), remetente, destinatários
                        separados por vírgula, tamanho em bytes.
"""

import argparse
import asyncio
import hmac
import json
import logging
import os
import secrets
import ssl
import subprocess
import sys
import time
import warnings

from aiosmtpd.smtp import MISSING, SMTP, AuthResult

warnings.filterwarnings("ignore")

# Os textos de cada código, por fase; o que falta vem de TEXTOS.
TEXTOS_FASE = {
    "mail": {
        "421": "4.7.0 Muitas conexoes desta conta, tente mais tarde (teste-421)",
        "451": "4.3.0 Erro local no remetente (teste-451)",
        "550": "5.4.5 Daily user sending quota exceeded (teste-550)",
        "553": "5.7.1 Sender address rejected: not owned by user (teste-553)",
        "554": "5.7.1 Remetente bloqueado por abuso (teste-554)",
    },
    "auth": {
        "454": "4.7.0 Temporary authentication failure (teste-454)",
        "534": "5.7.9 Please log in with your web browser (teste-534)",
        "535": "5.7.8 Authentication credentials invalid",
    },
}

TEXTOS = {
    "421": "4.3.2 Servico temporariamente indisponivel (teste-421)",
    "450": "4.2.1 Caixa postal ocupada, tente mais tarde (teste-450)",
    "451": "4.3.0 Erro local no processamento (teste-451)",
    "452": "4.3.1 Espaco insuficiente no servidor (teste-452)",
    "454": "4.7.0 Falha temporaria (teste-454)",
    "550": "5.1.1 Caixa postal inexistente (teste-550)",
    "552": "5.3.4 Mensagem grande demais (teste-552)",
    "553": "5.1.3 Endereco recusado (teste-553)",
    "554": "5.7.1 Mensagem recusada pelo filtro de conteudo (teste-554)",
}


def resposta(codigo, fase=None):
    # "550" vira a resposta da tabela; "550 5.4.5 texto" já é a resposta inteira.
    if " " in codigo:
        return codigo
    texto = TEXTOS_FASE.get(fase, {}).get(codigo) or TEXTOS.get(codigo)
    return f"{codigo} {texto or 'Falha de teste (teste-' + codigo + ')'}"


def ler_falhas(lista):
    """{nome: valor} das falhas, e {endereço: código} das recusas por endereço."""
    falhas, por_endereco = {}, {}
    for f in lista:
        nome, _, valor = f.partition("=")
        if nome == "rcpt-para":
            endereco, _, codigo = valor.rpartition(":")
            por_endereco[endereco.strip().lower()] = codigo.strip()
        else:
            falhas[nome] = valor
    if "login-recusado" in falhas:
        falhas.setdefault("auth", "535")
    return falhas, por_endereco


def sessao_retomada(ssl_object):
    return bool(ssl_object is not None and getattr(ssl_object, "session_reused", False))


# --------------------------------------------------------------------------- certificados


def openssl(*args, pasta):
    subprocess.run(["openssl", *args], cwd=pasta, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)


def gerar_certificados(pasta):
    os.makedirs(pasta, exist_ok=True)
    curva = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *curva, "-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
            "-subj", "/CN=Vexilo Teste CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", pasta=pasta)
    nomes = {"servidor": "DNS:localhost,IP:127.0.0.1", "outro": "DNS:outro.vexilo.invalid"}
    for nome, alternativos in nomes.items():
        with open(os.path.join(pasta, nome + ".ext"), "w") as f:
            f.write("basicConstraints=CA:FALSE\n"
                    "keyUsage=critical,digitalSignature\n"
                    "extendedKeyUsage=serverAuth\n"
                    f"subjectAltName={alternativos}\n")
        openssl("req", "-new", *curva, "-keyout", nome + ".key", "-out", nome + ".csr",
                "-subj", "/CN=" + alternativos.split(",")[0].split(":")[1], pasta=pasta)
        openssl("x509", "-req", "-in", nome + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-days", "3", "-extfile", nome + ".ext",
                "-out", nome + ".pem", pasta=pasta)


# --------------------------------------------------------------------------- servidor


class Registro:
    def __init__(self, pasta):
        self.pasta = pasta
        self.pasta_mensagens = os.path.join(pasta, "mensagens")
        os.makedirs(self.pasta_mensagens, exist_ok=True)
        self.arquivo = open(os.path.join(pasta, "conexoes.jsonl"), "a", encoding="utf-8")
        existentes = [n for n in os.listdir(self.pasta_mensagens) if n.endswith(".eml")]
        self.mensagens = len(existentes)
        self.conexoes = 0

    def evento(self, conexao, evento, **extra):
        self.arquivo.write(json.dumps({"conexao": conexao, "evento": evento, **extra}) + "\n")
        self.arquivo.flush()

    def guardar(self, envelope_json, conteudo):
        self.mensagens += 1
        base = os.path.join(self.pasta_mensagens, f"{self.mensagens:04d}")
        # O .eml aparece por último, já inteiro: quem lê a pasta nunca vê meia mensagem.
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(envelope_json, f, ensure_ascii=False)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(conteudo)
        os.replace(base + ".eml.tmp", base + ".eml")
        return os.path.basename(base) + ".eml"

    def descarregar(self):
        pass


class RegistroDescarte(Registro):
    """Para medir vazão: o servidor não pode ser o gargalo. Nada de arquivo por mensagem
    nem de linha por evento; só a hora de chegada de cada mensagem, com buffer."""

    def __init__(self, pasta):
        os.makedirs(pasta, exist_ok=True)
        self.pasta = pasta
        self.mensagens = 0
        self.conexoes = 0
        self.chegadas = open(os.path.join(pasta, "chegadas.txt"), "a", encoding="utf-8")

    def evento(self, conexao, evento, **extra):
        pass

    def chegou(self, conexao, retomada, remetente, destinatarios, tamanho):
        self.mensagens += 1
        self.chegadas.write(f"{time.time():.6f}\t{conexao}\t{int(retomada)}\t{remetente}\t"
                            f"{','.join(destinatarios)}\t{tamanho}\n")

    def descarregar(self):
        self.chegadas.flush()


class Manipulador:
    def __init__(self, opcoes, registro):
        self.opcoes = opcoes
        self.registro = registro
        self.falhas, self.recusas_rcpt = ler_falhas(opcoes.falha)
        self.usuarios = {}
        for u in opcoes.usuario:
            nome, _, senha = u.partition(":")
            self.usuarios[nome.encode()] = senha.encode()

    def autenticar(self, servidor, sessao, envelope, mecanismo, dados):
        ok = ("auth" not in self.falhas
              and self.usuarios.get(dados.login) == dados.password)
        return self.resultado(servidor, mecanismo, dados.login, ok)

    def resultado(self, servidor, mecanismo, login, ok):
        usuario = login.decode(errors="replace")
        self.registro.evento(servidor.vx_numero, "auth", mecanismo=mecanismo,
                             usuario=usuario, ok=ok)
        if ok:
            servidor.vx_mecanismo = mecanismo
            servidor.vx_usuario = usuario
            return AuthResult(success=True, handled=False)
        # Sem falha ligada: a resposta padrão do aiosmtpd (535 5.7.8).
        mensagem = resposta(self.falhas["auth"], "auth") if "auth" in self.falhas else None
        return AuthResult(success=False, handled=False, message=mensagem)

    async def auth_CRAM__MD5(self, servidor, args):
        desafio = f"<{secrets.randbelow(10**9)}.{int(time.time())}@vexilo.teste>".encode()
        resposta_cliente = await servidor.challenge_auth(desafio)
        if resposta_cliente is MISSING:
            return AuthResult(success=False, handled=True)
        login, _, resumo = resposta_cliente.partition(b" ")
        senha = self.usuarios.get(login)
        ok = ("auth" not in self.falhas and senha is not None
              and hmac.compare_digest(hmac.new(senha, desafio, "md5").hexdigest().encode(),
                                      resumo))
        return self.resultado(servidor, "CRAM-MD5", login, ok)

    async def auth_XOAUTH2(self, servidor, args):
        return self.resultado(servidor, "XOAUTH2", b"", False)

    def handle_STARTTLS(self, servidor, sessao, envelope):
        servidor.vx_tls = "starttls"
        ssl_object = (sessao.ssl or {}).get("ssl_object")
        self.registro.evento(servidor.vx_numero, "starttls",
                             retomada=sessao_retomada(ssl_object))
        return True

    async def handle_MAIL(self, servidor, sessao, envelope, endereco, opcoes):
        if "mail" in self.falhas:
            return resposta(self.falhas["mail"], "mail")
        envelope.mail_from = endereco
        envelope.mail_options.extend(opcoes)
        return "250 OK"

    async def handle_RCPT(self, servidor, sessao, envelope, endereco, opcoes):
        recusa = self.recusas_rcpt.get(endereco.strip().lower())
        if recusa:
            return resposta(recusa, "rcpt")
        if "rcpt" in self.falhas:
            return resposta(self.falhas["rcpt"], "rcpt")
        envelope.rcpt_tos.append(endereco)
        return "250 OK"

    async def handle_DATA(self, servidor, sessao, envelope):
        if "mudo-dados" in self.falhas:
            await asyncio.sleep(24 * 3600)
        if "lento-dados" in self.falhas:
            await asyncio.sleep(int(self.falhas["lento-dados"]) / 1000)
        if "linha-longa" in self.falhas:
            # 998 octetos por linha, sem o CR LF (RFC 5322 2.1.1, RFC 5321 4.5.3.1.6).
            maior = max((len(l) for l in envelope.original_content.split(b"\r\n")), default=0)
            if maior > 998:
                self.registro.evento(servidor.vx_numero, "recusada", motivo="linha-longa",
                                     tamanho=maior)
                return "500 5.5.2 Line too long"
        if "dados" in self.falhas:
            return resposta(self.falhas["dados"], "dados")
        if self.opcoes.descartar:
            self.registro.chegou(servidor.vx_numero, servidor.vx_retomada, envelope.mail_from,
                                 envelope.rcpt_tos, len(envelope.original_content))
            return "250 2.0.0 OK: mensagem aceita"
        arquivo = self.registro.guardar({
            "remetente": envelope.mail_from,
            "destinatarios": envelope.rcpt_tos,
            "conexao": servidor.vx_numero,
            "tls": servidor.vx_tls,
            "mecanismo": servidor.vx_mecanismo,
            "usuario": servidor.vx_usuario,
        }, envelope.original_content)
        self.registro.evento(servidor.vx_numero, "mensagem", arquivo=arquivo)
        return "250 2.0.0 OK: mensagem aceita"


class ServidorTeste(SMTP):
    """O SMTP do aiosmtpd com as falhas que precisam mexer na conversa em si."""

    # O aiosmtpd recusa sozinho linhas de mais de ~1000 octetos; aqui quem decide é a
    # falha linha-longa, e sem ela o que chegou fica guardado para o teste conferir.
    line_length_limit = 1 << 24

    def __init__(self, manipulador, numero, implicito, **kw):
        super().__init__(manipulador, **kw)
        self.vx_manipulador = manipulador
        self.vx_numero = numero
        self.vx_tls = "implicito" if implicito else "nenhum"
        self.vx_mecanismo = ""
        self.vx_usuario = ""
        self.vx_aberta = False
        self.vx_retomada = False

    def connection_made(self, transport):
        if not self.vx_aberta:
            self.vx_aberta = True
            extra = {}
            if self.vx_tls == "implicito":
                extra["retomada"] = sessao_retomada(transport.get_extra_info("ssl_object"))
                self.vx_retomada = extra["retomada"]
            self.vx_manipulador.registro.evento(self.vx_numero, "aberta", tls=self.vx_tls,
                                                **extra)
        super().connection_made(transport)

    def connection_lost(self, erro):
        self.vx_manipulador.registro.evento(self.vx_numero, "fechada")
        super().connection_lost(erro)

    async def _handle_client(self):
        falhas = self.vx_manipulador.falhas
        if "mudo" in falhas:
            await asyncio.sleep(24 * 3600)
            return
        if "saudacao" in falhas:
            await self.push(resposta(falhas["saudacao"], "saudacao"))
            self.transport.close()
            return
        await super()._handle_client()

    async def smtp_QUIT(self, arg):
        # O cliente só se despede depois de ler a resposta final: uma mensagem guardada
        # numa conexão sem "quit" é uma que o cliente pode nunca ter visto aceita.
        self.vx_manipulador.registro.evento(self.vx_numero, "quit")
        return await super().smtp_QUIT(arg)

    async def smtp_DATA(self, arg):
        if "queda-dados" not in self.vx_manipulador.falhas or not self.envelope.rcpt_tos:
            return await super().smtp_DATA(arg)
        await self.push("354 End data with <CR><LF>.<CR><LF>")
        await self._reader.readuntil(b"\r\n")
        # Queda seca, sem despedida: o que um servidor que cai faz.
        (self._original_transport or self.transport).abort()


async def servir(opcoes):
    laco = asyncio.get_running_loop()
    if opcoes.descartar:
        # Os avisos do aiosmtpd saem a cada conexão; numa medição só pesam.
        logging.getLogger("mail.log").setLevel(logging.ERROR)
    registro = RegistroDescarte(opcoes.pasta) if opcoes.descartar else Registro(opcoes.pasta)
    manipulador = Manipulador(opcoes, registro)

    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(os.path.join(opcoes.certificados, opcoes.certificado + ".pem"),
                             os.path.join(opcoes.certificados, opcoes.certificado + ".key"))
    implicito = opcoes.modo == "implicito"

    conhecidos = {"PLAIN", "LOGIN", "CRAM-MD5", "XOAUTH2"}
    anunciados = {m.strip().upper() for m in opcoes.mecanismos.split(",") if m.strip()}

    def fabrica():
        # Chamada quando o TCP é aceito, antes de qualquer TLS: um aperto de mão que
        # falha ainda deixa a conexão no registro.
        registro.conexoes += 1
        registro.evento(registro.conexoes, "aceita")
        return ServidorTeste(
            manipulador, registro.conexoes, implicito,
            hostname="vexilo-teste.invalid",
            tls_context=None if implicito else contexto,
            require_starttls=not implicito,
            auth_require_tls=not implicito,
            auth_required=opcoes.exigir_auth,
            auth_exclude_mechanism=conhecidos - anunciados,
            authenticator=manipulador.autenticar,
            timeout=opcoes.limite,
            loop=laco)

    servidor = await laco.create_server(fabrica, host="127.0.0.1", port=opcoes.porta,
                                        ssl=contexto if implicito else None,
                                        reuse_port=opcoes.reuseport or None,
                                        backlog=1024)
    porta = servidor.sockets[0].getsockname()[1]
    print(f"PORTA {porta}", flush=True)

    fim = laco.create_future()

    def encerrar():
        if not fim.done():
            fim.set_result(None)

    def ler_entrada():
        try:
            if not os.read(sys.stdin.fileno(), 4096):
                laco.remove_reader(sys.stdin.fileno())
                encerrar()
        except OSError:
            laco.remove_reader(sys.stdin.fileno())
            encerrar()

    laco.call_later(opcoes.limite, encerrar)

    def descarregar():
        registro.descarregar()
        laco.call_later(0.2, descarregar)

    descarregar()
    try:
        laco.add_reader(sys.stdin.fileno(), ler_entrada)
    except (OSError, ValueError):
        pass
    await fim
    servidor.close()
    registro.descarregar()


def main():
    argumentos = argparse.ArgumentParser(description="Servidor SMTP de teste do Vexilo")
    sub = argumentos.add_subparsers(dest="comando", required=True)
    cert = sub.add_parser("certificados")
    cert.add_argument("pasta")
    s = sub.add_parser("servir")
    s.add_argument("--pasta", required=True)
    s.add_argument("--certificados", required=True)
    s.add_argument("--modo", choices=["starttls", "implicito"], default="starttls")
    s.add_argument("--certificado", choices=["servidor", "outro"], default="servidor")
    s.add_argument("--usuario", action="append", default=[])
    s.add_argument("--mecanismos", default="PLAIN,LOGIN,CRAM-MD5")
    s.add_argument("--exigir-auth", action="store_true")
    s.add_argument("--falha", action="append", default=[])
    s.add_argument("--limite", type=float, default=60)
    s.add_argument("--porta", type=int, default=0)
    s.add_argument("--reuseport", action="store_true")
    s.add_argument("--descartar", action="store_true")
    opcoes = argumentos.parse_args()

    if opcoes.comando == "certificados":
        gerar_certificados(opcoes.pasta)
        print("OK", flush=True)
        return
    asyncio.run(servir(opcoes))


if __name__ == "__main__":
    main()
