#!/usr/bin/env python3
"""Fake web service for the tests and the demo programs.

HTTPS (and plain HTTP) on 127.0.0.1, free ports; Python's standard library
only, certificates from a test CA made here with openssl.

    servicio_falso.py CARPETA [--grabaciones DIR] [--sin-control]

CARPETA keeps the certificates (made when missing or about to expire):
  ca.pem            the test CA (trust it)
  otra.pem          an unrelated CA (trusting it must fail)
  srv.pem/srv.key   the server, for 127.0.0.1 and localhost
  otro.pem          a server certificate of the test CA for "otro.invalid"
  cliente.p12       a client certificate of the test CA
  cliente_otra.p12  a client certificate of the unrelated CA
  cliente.clave     the password of both PKCS#12 files
and pedidos.jsonl, one line per request received (method, path, operation,
headers, body in base64, client certificate subject).

The first line printed is {"https": PORT, "http": PORT}. Then orders are
read from standard input, one JSON object per line, and each is answered by
one JSON line ({"ok": true, ...} or {"ok": false, "error": "..."}). The
service ends when standard input closes (with --sin-control: on SIGINT or
SIGTERM).

Orders:
  {"orden": "fijar", "clave": K, "respuesta": R}      answer R to K every time
  {"orden": "encolar", "clave": K, "respuestas": [R]} answer these to K, once each, in order
  {"orden": "olvidar"}                                forget the requests received
  {"orden": "reiniciar"}                              forget requests and answers
  {"orden": "exigir_certificado", "valor": BOOL}      demand a client certificate of the test CA
  {"orden": "certificado", "nombre": "srv"|"otro"}    server certificate of new connections
  {"orden": "grabaciones", "carpeta": DIR}            load DIR/grabaciones.json
  {"orden": "cuentas"}                                requests received per key

A key K is a SOAP operation (the last segment of SOAPAction, the action of a
SOAP 1.2 Content-Type, or the first element of the Body), a path (with or
without its query) or "*" (any request). A request takes the first queued
answer of the first key it matches, in that order, else its fixed answer;
with none, a 404.

An answer R: {"estado": 200, "tipo": "text/xml; charset=utf-8" (null: no
Content-Type), "cabeceras": [[name, value]], "cuerpo": text, "codificacion":
"utf-8" (any Python codec: "latin-1", "utf-16", "utf-8-sig" ...),
"cuerpo64": raw bytes in base64, "archivo": a file of bytes (relative to the
recordings folder), "relleno": N filler bytes as the body, "sin_largo": no
Content-Length (the body ends when the connection closes), "demora": seconds
before answering, "cortar": close the connection without answering, "ecos":
[[mark, pattern]]: in a text body each mark becomes the first group of the
regular expression pattern found in the request's body, as a real service
names what it was sent; a pattern not found leaves the mark; "eco":
[element names]: each such element of the answer takes the text the request
gives the element of that local name, as a service echoes the request's
identifiers}.

grabaciones.json maps keys to an answer (fixed) or a list of answers
(queued).
"""
import base64
import json
import os
import re
import secrets
import signal
import socket
import ssl
import subprocess
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

carpeta = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 and not sys.argv[1].startswith('--') else None
if not carpeta:
    sys.stderr.write(__doc__)
    sys.exit(2)

parar = threading.Event()
cerrojo = threading.Lock()
fijas = {}
colas = {}
cuentas = {}
numero = [0]
exigir = [False]
nombre_certificado = ['srv']
carpeta_grabaciones = [None]
contextos = {}


def ruta(n):
    return os.path.join(carpeta, n)


# ---------------------------------------------------------------- certificates

def openssl(*args):
    p = subprocess.run(['openssl'] + list(args), capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError('openssl ' + ' '.join(args[:2]) + ': ' + p.stderr)


def vigente(pem):
    if not os.path.exists(pem):
        return False
    return subprocess.run(['openssl', 'x509', '-checkend', '86400', '-noout', '-in', pem],
                          capture_output=True).returncode == 0


def certificados():
    os.makedirs(carpeta, exist_ok=True)
    necesarios = ['ca.pem', 'otra.pem', 'srv.pem', 'otro.pem', 'cliente.p12', 'cliente_otra.p12', 'cliente.clave']
    if all(os.path.exists(ruta(n)) for n in necesarios) and vigente(ruta('ca.pem')) and vigente(ruta('srv.pem')):
        return
    viejo = os.umask(0o077)
    try:
        curva = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes']
        for ca, cn in (('ca', 'CA de prueba'), ('otra', 'Otra CA')):
            openssl('req', '-x509', *curva, '-keyout', ruta(ca + '.key'), '-out', ruta(ca + '.pem'),
                    '-days', '30', '-subj', '/CN=' + cn,
                    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign')
        with open(ruta('srv.ext'), 'w') as f:
            f.write('subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n')
        with open(ruta('otro.ext'), 'w') as f:
            f.write('subjectAltName=DNS:otro.invalid\nextendedKeyUsage=serverAuth\n')
        with open(ruta('cliente.ext'), 'w') as f:
            f.write('extendedKeyUsage=clientAuth\n')
        clave = secrets.token_hex(12)
        with open(ruta('cliente.clave'), 'w') as f:
            f.write(clave)
        for nombre, cn, ca, ext in (('srv', '127.0.0.1', 'ca', 'srv'), ('otro', 'otro.invalid', 'ca', 'otro'),
                                    ('cliente', 'Cliente de prueba', 'ca', 'cliente'),
                                    ('cliente_otra', 'Cliente ajeno', 'otra', 'cliente')):
            openssl('req', *curva, '-keyout', ruta(nombre + '.key'), '-out', ruta(nombre + '.csr'), '-subj', '/CN=' + cn)
            openssl('x509', '-req', '-in', ruta(nombre + '.csr'), '-CA', ruta(ca + '.pem'), '-CAkey', ruta(ca + '.key'),
                    '-CAcreateserial', '-out', ruta(nombre + '.pem'), '-days', '30', '-extfile', ruta(ext + '.ext'))
        for nombre, ca in (('cliente', 'ca'), ('cliente_otra', 'otra')):
            openssl('pkcs12', '-export', '-inkey', ruta(nombre + '.key'), '-in', ruta(nombre + '.pem'),
                    '-certfile', ruta(ca + '.pem'), '-out', ruta(nombre + '.p12'), '-passout', 'pass:' + clave)
    finally:
        os.umask(viejo)


def contexto():
    clave = (nombre_certificado[0], exigir[0])
    with cerrojo:
        if clave not in contextos:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(ruta(clave[0] + '.pem'), ruta(clave[0] + '.key'))
            if clave[1]:
                ctx.verify_mode = ssl.CERT_REQUIRED
                ctx.load_verify_locations(ruta('ca.pem'))
            contextos[clave] = ctx
        return contextos[clave]


# ---------------------------------------------------------------- answers

def operaciones(cabeceras, cuerpo):
    """Operation names of a request, most specific first."""
    r = []
    accion = cabeceras.get('SOAPAction', '').strip().strip('"')
    if accion:
        r.append(re.split(r'[/#]', accion)[-1] or accion)
    m = re.search(r'action\s*=\s*"?([^";]+)', cabeceras.get('Content-Type', ''))
    if m:
        r.append(re.split(r'[/#]', m.group(1).strip())[-1])
    m = re.search(rb'<(?:[\w.-]+:)?Body\b[^>]*>\s*<(?:[\w.-]+:)?([\w.-]+)', cuerpo[:65536])
    if m:
        r.append(m.group(1).decode('ascii', 'replace'))
    return r


def claves(metodo, ruta_pedida, ops):
    return ops + [ruta_pedida, ruta_pedida.split('?')[0], '*']


def elegir(candidatas):
    with cerrojo:
        for k in candidatas:
            if colas.get(k):
                return colas[k].pop(0)
            if k in fijas:
                return fijas[k]
    return {'estado': 404, 'tipo': 'text/plain; charset=utf-8', 'cuerpo': 'sin respuesta para este pedido'}


def bytes_de(r, pedido=b''):
    if 'cuerpo64' in r:
        return base64.b64decode(r['cuerpo64'])
    if 'archivo' in r:
        a = r['archivo']
        if not os.path.isabs(a) and carpeta_grabaciones[0]:
            a = os.path.join(carpeta_grabaciones[0], a)
        with open(a, 'rb') as f:
            return f.read()
    cuerpo = r.get('cuerpo', '')
    texto = pedido.decode('utf-8', 'replace')
    for marca, patron in r.get('ecos', []):
        m = re.search(patron, texto)
        if m:
            cuerpo = cuerpo.replace(marca, m.group(1))
    return cuerpo.encode(r.get('codificacion', 'utf-8'))


def eco(datos, pedido, nombres):
    for n in nombres:
        local = rb'(<(?:[\w.-]+:)?' + re.escape(n.encode('utf-8')) + rb'>)([^<]*)(</)'
        m = re.search(local, pedido)
        if m:
            datos = re.sub(local, lambda x: x.group(1) + m.group(2) + x.group(3), datos)
    return datos


def cargar_grabaciones(dir_):
    with open(os.path.join(dir_, 'grabaciones.json'), encoding='utf-8') as f:
        g = json.load(f)
    with cerrojo:
        carpeta_grabaciones[0] = os.path.abspath(dir_)
        for k, v in g.items():
            if isinstance(v, list):
                colas.setdefault(k, []).extend(v)
            else:
                fijas[k] = v


def registrar(e, ops):
    with cerrojo:
        numero[0] += 1
        e['n'] = numero[0]
        for k in set(ops + [e['ruta'].split('?')[0]]):
            cuentas[k] = cuentas.get(k, 0) + 1
        with open(ruta('pedidos.jsonl'), 'a', encoding='utf-8') as f:
            f.write(json.dumps(e, ensure_ascii=False) + '\n')


class Manejador(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    timeout = 60

    def log_message(self, *a):
        pass

    def leer_cuerpo(self):
        if 'chunked' in self.headers.get('Transfer-Encoding', '').lower():
            partes = []
            while True:
                largo = int(self.rfile.readline().split(b';')[0].strip() or b'0', 16)
                if largo == 0:
                    while self.rfile.readline().strip():
                        pass
                    return b''.join(partes)
                partes.append(self.rfile.read(largo))
                self.rfile.readline()
        n = int(self.headers.get('Content-Length', '0') or 0)
        return self.rfile.read(n) if n > 0 else b''

    def atender(self):
        cuerpo = self.leer_cuerpo()
        cab = {k: v for k, v in self.headers.items()}
        ops = operaciones(cab, cuerpo)
        sujeto = ''
        if isinstance(self.connection, ssl.SSLSocket):
            c = self.connection.getpeercert()
            if c:
                sujeto = ', '.join('%s=%s' % x for rdn in c.get('subject', ()) for x in rdn)
        registrar({'metodo': self.command, 'ruta': self.path, 'operacion': ops[0] if ops else '',
                   'cabeceras': [[k, v] for k, v in self.headers.items()],
                   'cuerpo64': base64.b64encode(cuerpo).decode('ascii'), 'certificado': sujeto,
                   'tls': isinstance(self.connection, ssl.SSLSocket)}, ops)
        r = elegir(claves(self.command, self.path, ops))
        if r.get('demora') and parar.wait(float(r['demora'])):
            return
        if r.get('cortar'):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        relleno = int(r.get('relleno', 0) or 0)
        datos = b'' if relleno else bytes_de(r, cuerpo)
        if r.get('eco'):
            datos = eco(datos, cuerpo, r['eco'])
        largo = relleno or len(datos)
        try:
            self.send_response(int(r.get('estado', 200)))
            tipo = r.get('tipo', 'text/xml; charset=utf-8')
            if tipo is not None:
                self.send_header('Content-Type', tipo)
            for n, v in r.get('cabeceras', []):
                self.send_header(n, v)
            if r.get('sin_largo'):
                self.send_header('Connection', 'close')
                self.close_connection = True
            else:
                self.send_header('Content-Length', str(largo))
            self.end_headers()
            if relleno:
                trozo = b'x' * 65536
                enviados = 0
                while enviados < relleno and not parar.is_set():
                    n = min(len(trozo), relleno - enviados)
                    self.wfile.write(trozo[:n])
                    enviados += n
            else:
                self.wfile.write(datos)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True

    do_GET = atender
    do_POST = atender
    do_PUT = atender
    do_DELETE = atender


class Servidor(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, tls):
        self.tls = tls
        super().__init__(('127.0.0.1', 0), Manejador)

    def finish_request(self, request, client_address):
        # the TLS handshake runs in the connection's own thread: a client
        # that never completes it holds up nobody else
        if self.tls:
            request.settimeout(30)
            try:
                request = contexto().wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                try:
                    request.close()
                except OSError:
                    pass
                return
        try:
            self.RequestHandlerClass(request, client_address, self)
        finally:
            if self.tls:
                try:
                    request.close()
                except OSError:
                    pass


def orden(o):
    k = o.get('orden')
    if k == 'fijar':
        with cerrojo:
            fijas[o['clave']] = o['respuesta']
    elif k == 'encolar':
        with cerrojo:
            colas.setdefault(o['clave'], []).extend(o['respuestas'])
    elif k == 'olvidar':
        with cerrojo:
            open(ruta('pedidos.jsonl'), 'w').close()
            cuentas.clear()
    elif k == 'reiniciar':
        with cerrojo:
            open(ruta('pedidos.jsonl'), 'w').close()
            cuentas.clear()
            fijas.clear()
            colas.clear()
            exigir[0] = False
            nombre_certificado[0] = 'srv'
    elif k == 'exigir_certificado':
        exigir[0] = bool(o.get('valor', True))
    elif k == 'certificado':
        if o.get('nombre') not in ('srv', 'otro'):
            raise ValueError('certificado desconocido')
        nombre_certificado[0] = o['nombre']
    elif k == 'grabaciones':
        cargar_grabaciones(o['carpeta'])
    elif k == 'cuentas':
        with cerrojo:
            return {'ok': True, 'cuentas': dict(cuentas)}
    else:
        raise ValueError('orden desconocida: %r' % k)
    return {'ok': True}


def main():
    certificados()
    open(ruta('pedidos.jsonl'), 'w').close()
    if '--grabaciones' in sys.argv:
        cargar_grabaciones(sys.argv[sys.argv.index('--grabaciones') + 1])
    seguro, plano = Servidor(True), Servidor(False)
    for s in (seguro, plano):
        threading.Thread(target=s.serve_forever, daemon=True).start()
    print(json.dumps({'https': seguro.server_address[1], 'http': plano.server_address[1]}), flush=True)
    if '--sin-control' in sys.argv:
        signal.signal(signal.SIGTERM, lambda *a: parar.set())
        try:
            parar.wait()
        except KeyboardInterrupt:
            pass
    else:
        for linea in sys.stdin:
            if not linea.strip():
                continue
            try:
                r = orden(json.loads(linea))
            except Exception as e:  # the controller gets the reason
                r = {'ok': False, 'error': str(e)}
            print(json.dumps(r), flush=True)
    parar.set()
    for s in (seguro, plano):
        s.shutdown()


if __name__ == '__main__':
    main()
