"""A server on 127.0.0.1 that every host name but the site's is mapped to: it answers nothing
and records which host each connection asked for (the TLS server name, or the HTTP Host
header), and counts UDP datagrams (QUIC) sent to its port."""

import socket
import struct
import threading


def tls_server_name(hello):
    """The server name of a TLS ClientHello record, '' when it has none, None when `hello` is
    no complete ClientHello."""
    try:
        if hello[0] != 0x16 or hello[5] != 0x01:
            return None
        pos = 5 + 4 + 2 + 32  # record header, handshake header, version, random
        pos += 1 + hello[pos]  # session id
        pos += 2 + struct.unpack("!H", hello[pos:pos + 2])[0]  # cipher suites
        pos += 1 + hello[pos]  # compression methods
        end = pos + 2 + struct.unpack("!H", hello[pos:pos + 2])[0]
        pos += 2
        while pos + 4 <= end:
            kind, size = struct.unpack("!HH", hello[pos:pos + 4])
            pos += 4
            if kind == 0:  # server_name: list length, name type, name length, name
                length = struct.unpack("!H", hello[pos + 3:pos + 5])[0]
                return hello[pos + 5:pos + 5 + length].decode("ascii", "replace")
            pos += size
        return ""
    except (IndexError, struct.error):
        return None


def http_host(head):
    """The Host header (or the request target of a CONNECT) of a plain HTTP request head."""
    lines = head.split(b"\r\n")
    parts = lines[0].split()
    if len(parts) >= 2 and parts[0] == b"CONNECT":
        return parts[1].decode("ascii", "replace")
    for line in lines[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"host":
            return value.strip().decode("ascii", "replace")
    return None


class CatchAll:
    def __init__(self):
        self._lock = threading.Condition()
        self._hosts = []
        self.datagrams = 0
        self._tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._tcp.bind(("127.0.0.1", 0))
        self.port = self._tcp.getsockname()[1]
        self._udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._udp.bind(("127.0.0.1", self.port))
        self._tcp.listen(64)
        self._stopped = False
        for target in (self._accept, self._receive):
            threading.Thread(target=target, daemon=True).start()

    def hosts(self):
        with self._lock:
            return list(self._hosts)

    def wait_for_host(self, timeout):
        """Whether any host was asked for, waiting up to |timeout| s for the first."""
        with self._lock:
            return self._lock.wait_for(lambda: self._hosts, timeout)

    def _note(self, host):
        with self._lock:
            self._hosts.append(host)
            self._lock.notify_all()

    def _accept(self):
        while not self._stopped:
            try:
                conn, _ = self._tcp.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        data = b""
        conn.settimeout(5)
        try:
            while len(data) < 16384:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                data += chunk
                name = tls_server_name(data) if data[:1] == b"\x16" else None
                if name is not None:
                    self._note(name or "(TLS without a server name)")
                    return
                if data[:1] != b"\x16" and b"\r\n\r\n" in data:
                    self._note(http_host(data) or "(HTTP without a host)")
                    return
            self._note("(unreadable: %r)" % data[:40])
        except OSError:
            if data:
                self._note("(unreadable: %r)" % data[:40])
        finally:
            conn.close()

    def _receive(self):
        while not self._stopped:
            try:
                self._udp.recvfrom(65536)
            except OSError:
                return
            with self._lock:
                self.datagrams += 1

    def stop(self):
        self._stopped = True
        for s in (self._tcp, self._udp):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()


if __name__ == "__main__":
    import sys
    import time
    catch = CatchAll()
    print(catch.port, flush=True)
    seen = 0
    try:
        while True:
            time.sleep(0.5)
            hosts = catch.hosts()
            for h in hosts[seen:]:
                print("asked for", h, flush=True)
            seen = len(hosts)
    except KeyboardInterrupt:
        print("datagrams", catch.datagrams, file=sys.stderr)
