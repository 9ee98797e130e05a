#!/usr/bin/env python3
"""The update service for the tests: serves the files of a folder over HTTPS on 127.0.0.1.

Usage: update_server.py ROOT CERT KEY
Prints the port on its first line once it listens. Besides plain files:
  /slow/NAME      headers at once, then nothing for 30 s (a stalled server)
  /nolength/NAME  the file without a Content-Length header
  /trickle/NAME   the file in pieces of 4096 bytes, 50 ms apart
"""

import http.server
import os
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        parts = [p for p in path.split("/") if p]
        mode = ""
        if parts and parts[0] in ("slow", "nolength", "trickle"):
            mode = parts.pop(0)
        if not parts or any(p in (".", "..") for p in parts):
            self.send_error(404)
            return
        file = os.path.join(self.server.root, *parts)
        if not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode != "nolength":
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.flush()
        try:
            if mode == "slow":
                time.sleep(30)
            elif mode == "trickle":
                for i in range(0, len(data), 4096):
                    self.wfile.write(data[i:i + 4096])
                    self.wfile.flush()
                    time.sleep(0.05)
                return
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


def main():
    root, cert, key = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = root
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
