#!/usr/bin/env python3
"""A promotion server for the tests, on 127.0.0.1 only: `promo_server.py PICTURE` listens on a
free port, prints the port and its process id on the first line of its output and serves until
the test stops it (or two minutes have passed).

The first part of the path picks the behaviour, so each test uses its own base address
(http://127.0.0.1:PORT/NAME); the game adds /gmg/vorp-promo.php?id=40 after it.
  good, good-slow  a reply naming /pic/good.png and two more fields (slow: the picture comes 1.5 s later)
  blank, blank-slow  a reply of blanks only (slow: after 1.5 s)
  missing          404
  slow             a reply that takes 5 s (the tests' time-out is shorter)
  big              a reply of 10 000 bytes
  file, ftp        a reply naming a file:// or ftp:// picture
  damaged          a reply naming /pic/damaged.png, which is not a picture
  hits             how many promotion requests came so far"""

import http.server
import os
import socketserver
import sys
import threading
import time

PICTURE = open(sys.argv[1], "rb").read()
HITS = {"count": 0}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, code, body, kind="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        parts = self.path.split("/")
        name = parts[1] if len(parts) > 1 else ""
        if self.path.startswith("/pic/"):
            if name == "pic" and parts[2].startswith("good"):
                if "slow" in self.path:
                    time.sleep(1.5)
                return self.reply(200, PICTURE, "image/png")
            return self.reply(200, b"\x89PNG\r\n\x1a\n" + b"\x00\x00\x00\rIHDR" + b"\x00\x00\x01\x00" * 2 + os.urandom(200),
                              "image/png")
        if name == "hits":
            return self.reply(200, str(HITS["count"]).encode())
        if "/gmg/vorp-promo.php" not in self.path:
            return self.reply(404, b"no such page")
        HITS["count"] += 1
        if name == "good":
            return self.reply(200, (base + "/pic/good.png,KEGLARO 2,store").encode())
        if name == "good-slow":
            return self.reply(200, (base + "/pic/good-slow.png,KEGLARO 2").encode())
        if name == "blank":
            return self.reply(200, b"  \n\t ")
        if name == "blank-slow":
            time.sleep(1.5)
            return self.reply(200, b"   ")
        if name == "slow":
            time.sleep(5)
            return self.reply(200, (base + "/pic/good.png").encode())
        if name == "big":
            return self.reply(200, (base + "/pic/good.png,").encode() + b"x" * 10000)
        if name == "file":
            return self.reply(200, b"file:///etc/passwd,x")
        if name == "ftp":
            return self.reply(200, b"ftp://127.0.0.1/pic/good.png")
        if name == "damaged":
            return self.reply(200, (base + "/pic/damaged.png").encode())
        return self.reply(404, b"no such page")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], os.getpid(), flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    time.sleep(120)
    server.shutdown()


if __name__ == "__main__":
    main()
