#!/usr/bin/python3
# Local SMTP server for the mail tests: listens on 127.0.0.1 on a free port,
# prints the port, and writes every message it receives to the given folder
# as a JSON file (envelope sender, recipients, whether TLS was on, data).
import asyncio, json, os, ssl, sys, uuid
from aiosmtpd.smtp import SMTP, AuthResult

carpeta = sys.argv[1]
certificado = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None
clave = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else None
credencial = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else None


class Manejador:
    async def handle_DATA(self, server, session, envelope):
        datos = envelope.content.decode("utf-8", "replace") if isinstance(envelope.content, bytes) else envelope.content
        salida = {
            "de": envelope.mail_from,
            "para": list(envelope.rcpt_tos),
            "tls": session.ssl is not None,
            "autenticado": bool(getattr(session, "authenticated", False)),
            "datos": datos,
        }
        ruta = os.path.join(carpeta, uuid.uuid4().hex + ".json")
        with open(ruta + ".tmp", "w") as f:
            json.dump(salida, f)
        os.rename(ruta + ".tmp", ruta)
        return "250 OK"


def autenticador(server, session, envelope, mechanism, auth_data):
    if credencial is None:
        return AuthResult(success=False, handled=False)
    usuario, _, secreto = credencial.partition(":")
    ok = auth_data.login.decode() == usuario and auth_data.password.decode() == secreto
    return AuthResult(success=ok, handled=False, auth_data=auth_data.login if ok else None)


def fabrica():
    contexto = None
    if certificado:
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(certificado, clave)
    return SMTP(Manejador(), tls_context=contexto, require_starttls=False,
                authenticator=autenticador if credencial else None,
                auth_require_tls=False, auth_exclude_mechanism=["CRAM-MD5"] if credencial else None,
                hostname="localhost")


async def principal():
    loop = asyncio.get_running_loop()
    servidor = await loop.create_server(fabrica, "127.0.0.1", 0)
    print(servidor.sockets[0].getsockname()[1], flush=True)
    # ends when the test closes our standard input
    await loop.run_in_executor(None, sys.stdin.read)
    servidor.close()


asyncio.run(principal())
