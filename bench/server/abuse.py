#!/usr/bin/env python3
"""Abuse cases against a talebound-cloud binary: oversized and hostile requests, slow and idle
clients, a malformed-body flood, a large tree read many times at once. Prints one line per case
with what the server answered and its peak memory (VmHWM) so far. Only 127.0.0.1 is used.

    bench/server/abuse.py BINARY [--store URL] [--cpus 0,1] [--quick]
"""
import argparse, json, os, re, select, shutil, signal, socket, subprocess, sys, tempfile, threading, time

def rss_mb(pid, field="VmHWM"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0

class Server:
    def __init__(self, binary, args, cpus):
        self.dir = tempfile.mkdtemp(prefix="abuse-")
        cmd = ["taskset", "-c", cpus, binary, "--listen", "127.0.0.1:0", "--data-dir", self.dir] + args
        self.err = open(os.path.join(self.dir, "stderr.log"), "w")
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=self.err, text=True)
        line = self.proc.stdout.readline()
        m = re.search(r":(\d+) \(", line)
        if not m:
            raise SystemExit("server did not start: " + open(self.err.name).read())
        self.port = int(m.group(1))

    def log_lines(self):
        self.err.flush()
        return sum(1 for _ in open(self.err.name, errors="replace"))

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

def connect(port, timeout=30):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s

def read_reply(s):
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        m = re.search(rb"content-length: *(\d+)", head, re.I)
        n = int(m.group(1)) if m else 0
        while len(body) < n:
            chunk = s.recv(65536)
            if not chunk:
                break
            body += chunk
        status = int(head.split(b" ")[1]) if head.startswith(b"HTTP/") else 0
        return status, body[:n].decode(errors="replace")
    except (ConnectionError, socket.timeout, OSError):
        return 0, ""

def request(port, method, path, body=b"", token=None, extra=b""):
    s = connect(port)
    head = f"{method} {path} HTTP/1.1\r\nHost: t\r\nContent-Length: {len(body)}\r\n".encode()
    if token:
        head += f"Authorization: Bearer {token}\r\n".encode()
    s.sendall(head + extra + b"\r\n" + body)
    r = read_reply(s)
    s.close()
    return r

def stream(port, head, chunk, total):
    """Sends head, then chunk repeatedly up to total bytes or until the server answers/closes."""
    s = connect(port)
    s.sendall(head)
    sent = 0
    try:
        while sent < total:
            r, _, _ = select.select([s], [], [], 0)
            if r:
                break
            s.sendall(chunk)
            sent += len(chunk)
    except (ConnectionError, OSError):
        pass
    status, body = read_reply(s)
    s.close()
    return status, sent

def code_of(body):
    try:
        return json.loads(body)["error"]["code"]
    except Exception:
        return "-"

def signup(port, email):
    status, body = request(port, "POST", "/v1/accounts/signup",
                           json.dumps({"email": email, "password": "secret-pw"}).encode())
    j = json.loads(body)
    return j["idToken"], j["uid"]

def wrk_get(port, token, path, seconds, connections=64):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cloud", "get.lua")
    env = dict(os.environ, TB_TOKEN=token, TB_PATH=path)
    out = subprocess.run(["wrk", "-t", "4", "-c", str(connections), "-d", f"{seconds}s", "--latency",
                          "-s", script, f"http://127.0.0.1:{port}"], env=env, capture_output=True,
                         text=True).stdout
    rps = re.search(r"Requests/sec:\s+([\d.]+)", out)
    p99 = re.search(r"^\s+99%\s+(\S+)", out, re.M)
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return (float(rps.group(1)) if rps else 0.0, p99.group(1) if p99 else "?",
            int(errors.group(1)) if errors else 0)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--store", default="")
    ap.add_argument("--cpus", default="0,1")
    ap.add_argument("--quick", action="store_true")
    a = ap.parse_args()
    args = ["--store", a.store] if a.store else []
    srv = Server(a.binary, args, a.cpus)
    port, pid = srv.port, srv.proc.pid
    big = 256 << 20 if not a.quick else 32 << 20
    ok = True
    def report(name, result, expect=None):
        nonlocal ok
        line = f"{name:<44} {result:<40} peak RSS {rss_mb(pid):7.1f} MB"
        if expect is not None and not expect:
            line += "   << UNEXPECTED"
            ok = False
        print(line, flush=True)

    token, uid = signup(port, "abuse@bench.test")
    base = f"/v1/db/users/{uid}"
    report("start", f"pid {pid}")

    s, body = request(port, "POST", "/v1/accounts/signup", b"\x1b" * 841, extra=b"Content-Encoding: br\r\n")
    report("841-byte brotli body to sign-up", f"{s} {code_of(body)}", s == 415)
    s, sent = stream(port, b"POST /v1/accounts/signup HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n",
                     b"10000\r\n" + b" " * 65536 + b"\r\n", big)
    report(f"{big >> 20} MiB chunked body", f"{s} after {sent >> 20} MiB sent", s == 413)
    s, sent = stream(port, b"POST /v1/accounts/signup HTTP/1.1\r\nHost: t\r\n\r\n", b"x" * 65536, big)
    report(f"{big >> 20} MiB body without length", f"{s} after {sent >> 20} MiB sent", s in (400, 431))
    s, sent = stream(port, b"GET /healthz HTTP/1.1\r\nHost: t\r\nX-Long: ", b"a" * 65536, big)
    report(f"{big >> 20} MiB header line", f"{s} after {sent >> 20} MiB sent", s == 431)
    s, sent = stream(port, b"GET /", b"a" * 65536, big)
    report(f"{big >> 20} MiB request line", f"{s} after {sent >> 20} MiB sent", s == 431)

    for name, raw, want in [
        ("two different Content-Length", b"Content-Length: 2\r\n", (400,)),
        ("Content-Length with chunked", b"Transfer-Encoding: chunked\r\n", (400,)),
        ("1,900 byte ranges", b"Range: bytes=" + b",".join(b"%d-%d" % (i, i) for i in range(1900)) + b"\r\n", (416, 431)),
    ]:
        sock = connect(port)
        sock.sendall(f"PUT {base}/r HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer {token}\r\nContent-Length: 1\r\n".encode() + raw + b"\r\n1")
        st, body = read_reply(sock)
        sock.close()
        report(name, f"{st} {code_of(body)} ({len(body)} bytes)", st in want)

    # A flood of malformed bodies: answers and how many log lines they cost.
    before = srv.log_lines()
    t_end = time.time() + (10 if not a.quick else 3)
    counts = {}
    while time.time() < t_end:
        for payload in (b"1e400", b'"\xff\xfe"'):
            st, _ = request(port, "PUT", f"{base}/bad", payload, token)
            counts[st] = counts.get(st, 0) + 1
    report("1e400 / invalid UTF-8 flood", f"{counts} log lines +{srv.log_lines() - before}",
           set(counts) == {400} and srv.log_lines() - before < 5)

    # Idle and slow clients held while wrk measures others.
    request(port, "PUT", f"{base}/data/diamonds", b"100", token)
    idle_n, slow_n = (10000, 500) if not a.quick else (2000, 200)
    held = []
    try:
        for _ in range(idle_n):
            held.append(connect(port))
        slow = []
        for _ in range(slow_n):
            c = connect(port)
            c.sendall(b"POST /v1/accounts/signin HTTP/1.1\r\nHost: t\r\n")
            slow.append(c)
        stop = threading.Event()
        def drip():
            n = 0
            while not stop.wait(5):
                n += 1
                for c in slow:
                    try:
                        c.sendall(f"X-Slow-{n}: a\r\n".encode())
                    except OSError:
                        pass
        t = threading.Thread(target=drip)
        t.start()
        rps, p99, errors = wrk_get(port, token, f"{base}/data/diamonds", 15 if not a.quick else 5)
        stop.set()
        t.join()
        report(f"{idle_n} idle + {slow_n} slow clients, GET", f"{rps:.0f}/s p99 {p99} non-2xx {errors}",
               errors == 0)
    finally:
        for c in held:
            c.close()
        for c in slow:
            c.close()

    # The largest tree the default quota allows, read eight times at once.
    # Up to the default quota exactly (the tree already holds one leaf), then one write past it.
    leaves = (100000 if not a.quick else 20000) - 1
    for start in range(0, leaves, 10000):
        chunk = {f"k{i}": i for i in range(start, min(leaves, start + 10000))}
        request(port, "PUT", f"{base}/tree/p{start}", json.dumps(chunk).encode(), token)
    results = []
    def reader():
        results.append(request(port, "GET", base, b"", token))
    threads = [threading.Thread(target=reader) for _ in range(8)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    sizes = sorted({len(b) for s, b in results})
    report(f"{leaves}-leaf tree read 8 times at once", f"{[s for s, _ in results].count(200)} x 200, {sizes[-1] >> 10} KiB each")
    st, body = request(port, "PUT", f"{base}/tree/over", json.dumps({f"o{i}": i for i in range(200)}).encode(), token)
    report("write past the leaf quota", f"{st} {code_of(body)}", st == 507 or a.quick)

    print(f"peak RSS over every case: {rss_mb(pid):.1f} MB; log lines: {srv.log_lines()}")
    srv.stop()
    sys.exit(0 if ok else 1)

if __name__ == "__main__":
    main()
