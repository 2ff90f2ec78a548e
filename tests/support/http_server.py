#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the tests, with fault injection.

Serves the files below ROOT. A request path may start with a fault prefix:
  /fault/404/...         answers 404
  /fault/500/...         answers 500
  /fault/truncate/...    announces the full length, sends half, closes
  /fault/slow/...        sends the body (or the range) in 4096-byte pieces, 50 ms apart
  /fault/redirect-loop/  redirects to itself forever
  /fault/redirect/...    redirects once to the same path without the prefix
  /fault/endless/...     a body without a length that never ends (until the client
                         goes, or after 256 MiB or 30 seconds)
  /fault/redirect-to/SCHEME/HOST:PORT/...  redirects to SCHEME://HOST:PORT/...
  /fault/two-locations/SCHEME/HOST:PORT/... redirects with two Location headers:
                         SCHEME://HOST:PORT/... first, then the same path on this server
  /fault/300/...         answers 300 with a body and no Location
  /fault/204/...         answers 204 (no content)
  /fault/no-range/...    ignores Range: always the whole file (200)
  /fault/range-501/...   answers 501 to any request with Range
  /fault/range-shifted/... answers a range with the right Content-Range but the bytes
                         that follow one byte later (a lie only the content shows)
  /fault/range-malformed/... answers a range with its bytes but a Content-Range
                         without the size ("bytes A-B")
  /fault/range-other/... answers a range with the bytes and Content-Range of the
                         range one byte later
  /fault/range-shifted-once/... answers the first range that can be shifted as
                         range-shifted does, every other one as asked
  /fault/replaced/...    answers a range as asked, then puts FILE.next (when there is
                         one) in the file's place: the next request finds another file
Files are served with a strong ETag (of their content) and Last-Modified. A single
range "bytes=A-B", "A-" or "-N" is answered 206 (honouring If-Range), one that
cannot be satisfied 416, several ranges 200 with the whole file.
Every request is appended to ROOT/../requests.log as "METHOD PATH USER-AGENT", and
ROOT/../bytes.log gets "STATUS BODY-BYTES-SENT PATH RANGE" for each file answer.

With --rate=BYTES (bytes a second), every body is sent in 64 KiB pieces at that rate
at most, shared by all answers, and each piece sent is appended to ROOT/../sent.log as
"OFFSET LENGTH PATH" (its place in the file): what a client cut off has really had.

Usage: http_server.py [--address=A] [--rate=BYTES] ROOT PORTFILE [CERT KEY]   (listens on
A, default 127.0.0.1; writes the chosen port to PORTFILE; with a certificate and its key,
in PEM files, it speaks https)
"""
import email.utils
import hashlib
import http.server
import os
import re
import socketserver
import ssl
import sys
import threading
import time

ADDRESS = "127.0.0.1"
RATE = 0
while sys.argv[1].startswith("--"):
    option, value = sys.argv.pop(1).split("=", 1)
    if option == "--address":
        ADDRESS = value
    elif option == "--rate":
        RATE = int(value)
    else:
        sys.exit("http_server.py: unknown option " + option)
ROOT = os.path.abspath(sys.argv[1])
PORTFILE = sys.argv[2]
LOG = os.path.join(os.path.dirname(ROOT), "requests.log")
BYTES_LOG = os.path.join(os.path.dirname(ROOT), "bytes.log")
SENT_LOG = os.path.join(os.path.dirname(ROOT), "sent.log")
RATE_PIECE = 65536


class Pacer:
    """The shared line: hands out the moments at which pieces may go."""

    def __init__(self, rate):
        self.rate = rate
        self.lock = threading.Lock()
        self.free_at = time.monotonic()

    def wait_for(self, length):
        with self.lock:
            start = max(self.free_at, time.monotonic())
            self.free_at = start + length / self.rate
        time.sleep(max(0.0, start - time.monotonic()))


PACER = Pacer(RATE) if RATE > 0 else None


# What range-shifted-once has shifted: once anything, nothing more.
SHIFTED = []


def local_of(path):
    return os.path.normpath(os.path.join(ROOT, path.lstrip("/")))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write("GET %s %s\n" % (self.path, self.headers.get("User-Agent", "")))
        path = self.path.split("?", 1)[0]
        fault = ""
        if path.startswith("/fault/"):
            _, _, fault, rest = path.split("/", 3)
            path = "/" + rest
        if fault == "redirect-loop":
            return self.answer(302, b"", [("Location", self.path)])
        if fault == "redirect":
            return self.answer(302, b"", [("Location", path)])
        if fault == "redirect-to":
            scheme, hostport, rest = path.lstrip("/").split("/", 2)
            return self.answer(302, b"", [("Location", "%s://%s/%s" % (scheme, hostport, rest))])
        if fault == "two-locations":
            scheme, hostport, rest = path.lstrip("/").split("/", 2)
            return self.answer(302, b"", [("Location", "%s://%s/%s" % (scheme, hostport, rest)),
                                          ("Location", "/" + rest)])
        if fault in ("404", "500"):
            return self.answer(int(fault), b"error\n")
        if fault == "300":
            return self.answer(300, b"choose one\n")
        if fault == "204":
            return self.answer(204, b"")
        if fault == "endless":
            return self.endless()
        local = local_of(path)
        if not local.startswith(ROOT + os.sep) or not os.path.isfile(local):
            return self.answer(404, b"not found\n")
        with open(local, "rb") as f:
            body = f.read()
        etag = '"%s"' % hashlib.sha256(body).hexdigest()[:32]
        modified = email.utils.formatdate(os.path.getmtime(local), usegmt=True)
        asked = self.headers.get("Range")
        if asked is not None and fault == "range-501":
            return self.answer(501, b"no ranges\n")
        if asked is not None and fault != "no-range":
            if_range = self.headers.get("If-Range")
            if if_range is None or if_range in (etag, modified):
                return self.part(asked, body, etag, modified, fault, path)
        # Counted before anything is sent: a client that has its answer finds it counted.
        self.count(200, len(body) // 2 if fault == "truncate" else len(body), path, asked)
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Type", "application/zip")
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        if fault == "truncate":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if fault == "slow":
            for at in range(0, len(body), 4096):
                self.wfile.write(body[at:at + 4096])
                self.wfile.flush()
                time.sleep(0.05)
            return
        self.send_body(body, 0, path)

    def send_body(self, data, offset, path):
        """Writes data, the file's bytes from offset on, at the rate when one is set."""
        if PACER is None:
            self.wfile.write(data)
            return
        for at in range(0, len(data), RATE_PIECE):
            piece = data[at:at + RATE_PIECE]
            PACER.wait_for(len(piece))
            try:
                self.wfile.write(piece)
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True  # the client went: what it had is logged
                return
            with open(SENT_LOG, "a") as log:
                log.write("%d %d %s\n" % (offset + at, len(piece), path))

    def count(self, status, sent, path, asked):
        with open(BYTES_LOG, "a") as log:
            log.write("%d %d %s %s\n" % (status, sent, path, asked or "-"))

    def part(self, asked, body, etag, modified, fault, path):
        """Answers a single range of body; several ranges get the whole body."""
        match = re.fullmatch(r"bytes=(\d*)-(\d*)", asked.strip())
        size = len(body)
        if match is None or match.group(1) == match.group(2) == "":
            self.count(200, size, path, asked)
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.send_header("ETag", etag)
            self.end_headers()
            self.wfile.write(body)
            return
        if match.group(1) == "":
            first, last = max(0, size - int(match.group(2))), size - 1
        else:
            first = int(match.group(1))
            last = min(size - 1, int(match.group(2))) if match.group(2) else size - 1
        if first >= size or first > last:
            self.count(416, 0, path, asked)
            return self.answer(416, b"", [("Content-Range", "bytes */%d" % size)])
        named = (first, last)
        if fault == "range-shifted-once":
            fault = "range-shifted" if not SHIFTED and last + 1 < size else ""
            if fault:
                SHIFTED.append(path)
        if fault in ("range-shifted", "range-other") and last + 1 < size:
            first, last = first + 1, last + 1
            if fault == "range-other":
                named = (first, last)
        data = body[first:last + 1]
        self.count(206, len(data), path, asked)
        self.send_response(206)
        content_range = "bytes %d-%d/%d" % (named[0], named[1], size)
        if fault == "range-malformed":
            content_range = "bytes %d-%d" % named
        self.send_header("Content-Range", content_range)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.end_headers()
        if fault == "slow":
            for at in range(0, len(data), 4096):
                self.wfile.write(data[at:at + 4096])
                self.wfile.flush()
                time.sleep(0.05)
        else:
            self.send_body(data, first, path)
        self.wfile.flush()
        if fault == "replaced" and os.path.isfile(local_of(path) + ".next"):
            os.replace(local_of(path) + ".next", local_of(path))

    def endless(self):
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        piece = b"\0" * 65536
        until = time.monotonic() + 30
        try:
            for _ in range(4096):
                if time.monotonic() > until:
                    break
                self.wfile.write(piece)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server((ADDRESS, 0), Handler) as server:
    if len(sys.argv) == 5:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(PORTFILE + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(PORTFILE + ".tmp", PORTFILE)
    server.serve_forever()
