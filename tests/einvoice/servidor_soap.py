#!/usr/bin/env python3
"""Fake SOAP service for the tests: HTTPS on 127.0.0.1, a free port.

argv: folder cert key. Each request is appended to folder/pedidos.jsonl
(path, headers, body; the raw body in base64 too); the answer comes from folder/respuesta.json
({"estado": 200, "cuerpo": "...", "demora": 0.0}), read per request.
Prints the port on the first line; ends when stdin closes.
"""
import base64, json, os, ssl, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

carpeta, cert, clave = sys.argv[1], sys.argv[2], sys.argv[3]
cerrojo = threading.Lock()


class Manejador(BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def do_POST(self):
        n = int(self.headers.get('Content-Length', '0'))
        crudo = self.rfile.read(n)
        cuerpo = crudo.decode('utf-8', 'replace')
        with cerrojo:
            with open(os.path.join(carpeta, 'pedidos.jsonl'), 'a') as f:
                f.write(json.dumps({'ruta': self.path, 'cabeceras': dict(self.headers.items()),
                                    'cuerpo': cuerpo,
                                    'cuerpo64': base64.b64encode(crudo).decode('ascii')}) + '\n')
            with open(os.path.join(carpeta, 'respuesta.json')) as f:
                r = json.load(f)
        if r.get('demora'):
            time.sleep(r['demora'])
        datos = r.get('cuerpo', '').encode('utf-8')
        try:
            self.send_response(r.get('estado', 200))
            self.send_header('Content-Type', r.get('tipo', 'text/xml; charset=utf-8'))
            self.send_header('Content-Length', str(len(datos)))
            self.end_headers()
            self.wfile.write(datos)
        except (BrokenPipeError, ConnectionResetError):
            pass


servidor = ThreadingHTTPServer(('127.0.0.1', 0), Manejador)
servidor.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, clave)
servidor.socket = ctx.wrap_socket(servidor.socket, server_side=True)
threading.Thread(target=servidor.serve_forever, daemon=True).start()
print(servidor.server_address[1], flush=True)
sys.stdin.read()
servidor.shutdown()
