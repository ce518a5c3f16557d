#!/usr/bin/env python3
"""A stand-in for the maker's web site on loopback: serves a folder over HTTPS
and writes "<status> <path>" for every request to a log.

    update_site.py <folder> <certificate chain> <key> <log> [<port>]

The folder is looked up at every request, so a symbolic link can switch what
the site holds while it runs. Prints "ready" once it listens."""
import functools
import http.server
import ssl
import sys

folder, chain, key, log = sys.argv[1:5]
port = int(sys.argv[5]) if len(sys.argv) > 5 else 443


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        with open(log, "a", encoding="utf-8") as out:
            out.write(f"{int(code)} {self.path}\n")

    def log_message(self, format, *args):
        pass


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(chain, key)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
server.socket = context.wrap_socket(server.socket, server_side=True)
print("ready", flush=True)
server.serve_forever()
