#!/usr/bin/python3
"""Servidor FTP de verdade para os testes do Vexilo (pyftpdlib), só em 127.0.0.1.

  servidor_ftp.py --raiz PASTA --registro ARQUIVO [opções]
      Escuta em 127.0.0.1 numa porta livre e, pronto, escreve "PORTA <n>" na saída.
      A pasta raiz é o "/" que o usuário vê depois de entrar.
      --usuario NOME:SENHA        (repetível) tabela de usuários (leitura e escrita)
      --modo nenhum|explicito|implicito
                                  nenhum: FTP puro, o servidor não conhece AUTH (recusa
                                  com 500, como os servidores sem TLS);
                                  explicito: AUTH TLS depois de conectar;
                                  implicito: TLS desde o primeiro byte.
      --certificados PASTA        onde estão servidor.pem e servidor.key (os da CA de
                                  teste de servidor_smtp.py)
      --sem-mlsd                  o servidor não conhece MLST nem MLSD (nem os anuncia
                                  no FEAT): o cliente tem de listar com LIST
      --sem-passivo               recusa EPSV e PASV (500), como atrás de certos
                                  firewalls: só o modo ativo (PORT/EPRT) funciona
      --mudo COMANDO              (repetível) o servidor engole esse comando e nunca
                                  responde (ex. MLSD, LIST, STOR)
      --limite SEGUNDOS           encerra sozinho depois disso (padrão 120); também
                                  encerra quando a entrada padrão fecha (o teste morreu)

  ARQUIVO de registro: um objeto JSON por linha, {"conexao": n, "comando": "USER",
  "argumento": "...", "tls": true|false}, um por comando recebido, na ordem. O argumento
  do PASS é gravado como veio: o teste confere que ele nunca passou às claras.
"""

import argparse
import json
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler

try:
    from pyftpdlib.handlers import TLS_DTPHandler
except ImportError:
    TLS_DTPHandler = None
from pyftpdlib.servers import FTPServer

try:
    from OpenSSL import SSL
except ImportError:  # sem python3-openssl só o modo nenhum funciona
    SSL = None


class Registro:
    def __init__(self, arquivo):
        self.arquivo = arquivo
        self.trava = threading.Lock()
        self.conexoes = 0

    def nova_conexao(self):
        with self.trava:
            self.conexoes += 1
            return self.conexoes

    def gravar(self, objeto):
        with self.trava:
            with open(self.arquivo, "a", encoding="utf-8") as f:
                f.write(json.dumps(objeto, ensure_ascii=False) + "\n")


if TLS_DTPHandler is not None:
    class DadosTls(TLS_DTPHandler):
        # O pyftpdlib só lê a conexão de dados depois do comando (STOR, LIST); antes disso,
        # qualquer byte que chega é tomado por desconexão e ela é fechada. Os clientes que
        # fazem o aperto de mão TLS logo ao conectar (a libcurl, entre outros) perdiam a
        # conexão de dados: durante o aperto de mão ela precisa ser lida.
        def readable(self):
            if self._ssl_accepting or self._ssl_want_read:
                return True
            return super().readable()


def montar_classe(base, opcoes, registro):
    mudos = {m.upper() for m in opcoes.mudo}
    cmds = dict(base.proto_cmds)
    if opcoes.sem_mlsd:
        cmds.pop("MLSD", None)
        cmds.pop("MLST", None)
    if opcoes.sem_passivo:
        cmds.pop("PASV", None)
        cmds.pop("EPSV", None)

    class Tratador(base):
        proto_cmds = cmds
        if base is not FTPHandler:
            dtp_handler = DadosTls

        def on_connect(self):
            self.numero_conexao = registro.nova_conexao()

        def pre_process_command(self, line, cmd, arg):
            tls = SSL is not None and isinstance(self.socket, SSL.Connection)
            registro.gravar({"conexao": getattr(self, "numero_conexao", 0),
                             "comando": cmd, "argumento": arg or "", "tls": tls})
            if cmd in mudos:
                return  # nunca responde
            super().pre_process_command(line, cmd, arg)

    if opcoes.modo == "implicito":
        class Implicito(Tratador):
            # TLS antes de qualquer palavra: a saudação só sai depois do aperto de mão.
            def handle(self):
                self.numero_conexao = registro.nova_conexao()
                self.secure_connection(self.ssl_context)

            def on_connect(self):
                pass

            def handle_ssl_established(self):
                FTPHandler.handle(self)

        return Implicito
    return Tratador


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--raiz", required=True)
    p.add_argument("--registro", required=True)
    p.add_argument("--usuario", action="append", default=[])
    p.add_argument("--modo", default="nenhum", choices=["nenhum", "explicito", "implicito"])
    p.add_argument("--certificados", default="")
    p.add_argument("--sem-mlsd", action="store_true")
    p.add_argument("--sem-passivo", action="store_true")
    p.add_argument("--mudo", action="append", default=[])
    p.add_argument("--limite", type=float, default=120)
    opcoes = p.parse_args()

    autorizador = DummyAuthorizer()
    for u in opcoes.usuario:
        nome, senha = u.split(":", 1)
        autorizador.add_user(nome, senha, opcoes.raiz, perm="elradfmwMT")

    registro = Registro(opcoes.registro)
    if opcoes.modo == "nenhum":
        base = FTPHandler
    else:
        if SSL is None:
            print("python3-openssl não instalado", file=sys.stderr)
            return 2
        base = TLS_FTPHandler
        base.certfile = os.path.join(opcoes.certificados, "servidor.pem")
        base.keyfile = os.path.join(opcoes.certificados, "servidor.key")
    classe = montar_classe(base, opcoes, registro)
    classe.authorizer = autorizador
    classe.banner = "Servidor FTP de teste do Vexilo"
    # Nomes com acentos chegam e saem em UTF-8.
    classe.encoding = "utf8"

    servidor = FTPServer(("127.0.0.1", 0), classe)
    porta = servidor.socket.getsockname()[1]
    print(f"PORTA {porta}", flush=True)

    def vigiar_entrada():
        try:
            while os.read(sys.stdin.fileno(), 4096):
                pass
        except OSError:
            pass
        os._exit(0)

    threading.Thread(target=vigiar_entrada, daemon=True).start()
    threading.Timer(opcoes.limite, lambda: os._exit(0)).start()
    servidor.serve_forever(handle_exit=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
