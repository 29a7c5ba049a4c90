#!/usr/bin/env python3
"""A bounded load test of the daily board on the loopback (docs/board.md).

Records RUNS real daily dives of today (UTC) with the game, headless, lasting from about one
to five minutes of play, starts `seaward board` on a free port with the store asked for, and
has CLIENTS players submit SUBMISSIONS runs each, as fast as the board answers. It stops by
itself and prints the throughput of verified submissions (per second, and per second of one
core of the machine's), the p50 and p99 latency, and the board's CPU time.

    tools/board/load.py [--store sqlite|postgresql] [--clients 200] [--submissions 10]
"""
import argparse, concurrent.futures, http.client, json, os, pwd, random, shutil, socket
import subprocess, sys, tempfile, threading, time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GAME = os.path.join(ROOT, "build", "release", "seaward")


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def record(dir, i, day):
    """A daily dive that stands a while on the first ladder (one to five minutes in all), then
    jumps every four seconds until its hearts are gone."""
    wait = 60 + (i % 5) * 3600
    lines = []
    f = wait
    for _ in range(60):
        lines += [f"{f} down 540 900", f"{f + 20} up"]
        f += 240
    script = os.path.join(dir, f"in{i}.txt")
    open(script, "w").write("\n".join(lines) + "\n")
    out = os.path.join(dir, f"run{i}.replay")
    subprocess.run([GAME, "--headless", "--daily", day, "--seed", str(i + 1), "--data-dir",
                    os.path.join(dir, f"d{i}"), "--input", script, "--frames", str(wait + 3600),
                    "--record", out], check=True, env=dict(os.environ, SDL_VIDEODRIVER="dummy",
                                                            SDL_AUDIODRIVER="dummy"))
    return open(out, "rb").read()


def start_postgres(dir):
    bins = sorted(d for d in os.listdir("/usr/lib/postgresql"))
    bin = f"/usr/lib/postgresql/{bins[-1]}/bin"
    data = os.path.join(dir, "pg")
    as_user = []
    if os.geteuid() == 0:
        pw = pwd.getpwnam("postgres")
        os.chown(dir, pw.pw_uid, pw.pw_gid)
        as_user = ["runuser", "-u", "postgres", "--"]
    port = free_port()
    subprocess.run(as_user + [f"{bin}/initdb", "-D", data, "-A", "trust", "-U", "seaward"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(as_user + [f"{bin}/pg_ctl", "-D", data, "-l", os.path.join(dir, "pg.log"), "-w",
                              "-o", f"-k {dir} -p {port} -c listen_addresses=127.0.0.1", "start"],
                   check=True, stdout=subprocess.DEVNULL)
    stop = as_user + [f"{bin}/pg_ctl", "-D", data, "-m", "fast", "stop"]
    return f"postgresql://seaward@127.0.0.1:{port}/postgres", stop


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--store", default="sqlite", choices=["sqlite", "postgresql"])
    ap.add_argument("--clients", type=int, default=200)
    ap.add_argument("--submissions", type=int, default=10)
    ap.add_argument("--runs", type=int, default=10, help="distinct recorded runs")
    ap.add_argument("--workers", type=int, default=os.cpu_count())
    a = ap.parse_args()
    day = time.strftime("%Y-%m-%d", time.gmtime())
    dir = tempfile.mkdtemp(prefix="seaward-load-")
    os.chmod(dir, 0o755)
    print(f"recording {a.runs} daily dives of {day}...", flush=True)
    runs = [record(dir, i, day) for i in range(a.runs)]
    frames = [json.loads(r.rstrip(b"\n").rsplit(b"\n", 1)[1])["end"] for r in runs]
    stop_pg = None
    if a.store == "sqlite":
        store = "sqlite:" + os.path.join(dir, "board.sqlite")
    else:
        store, stop_pg = start_postgres(dir)
    port = free_port()
    board = subprocess.Popen([GAME, "board", "--listen", f"127.0.0.1:{port}", "--store", store,
                              "--workers", str(a.workers), "--per-player", "0", "--per-address",
                              "0"], stdout=subprocess.DEVNULL)
    for _ in range(200):
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
            c.request("GET", "/v1/health")
            if c.getresponse().status == 200:
                break
        except OSError:
            time.sleep(0.05)
    latencies, statuses, lock = [], {}, threading.Lock()

    def client(n):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        pid = f"{n:032x}"
        for k in range(a.submissions):
            i = (n + k) % len(runs)
            t0 = time.perf_counter()
            c.request("POST", f"/v1/daily/{day}/runs", body=runs[i], headers={
                "X-Seaward-Player": pid, "X-Seaward-Token": "f" * 64,
                "X-Seaward-Name": f"Load {n}"})
            r = c.getresponse()
            r.read()
            dt = time.perf_counter() - t0
            with lock:
                latencies.append(dt)
                statuses[r.status] = statuses.get(r.status, 0) + 1

    cpu0 = os.times()
    t0 = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(a.clients) as ex:
        list(ex.map(client, range(a.clients)))
    wall = time.perf_counter() - t0
    board.terminate()
    board.wait()
    cpu = os.times()
    board_cpu = (cpu.children_user - cpu0.children_user) + (cpu.children_system - cpu0.children_system)
    if stop_pg:
        subprocess.run(stop_pg, stdout=subprocess.DEVNULL)
    shutil.rmtree(dir, ignore_errors=True)
    latencies.sort()
    n = len(latencies)
    ok = statuses.get(200, 0)
    mean_frames = sum(frames[(c + k) % len(runs)] for c in range(a.clients)
                      for k in range(a.submissions)) / n
    print(json.dumps({
        "store": a.store, "clients": a.clients, "submissions": n, "statuses": statuses,
        "run_frames": [min(frames), max(frames)], "wall_s": round(wall, 2),
        "verified_per_s": round(ok / wall, 1),
        "board_cpu_s": round(board_cpu, 2),
        "verified_per_core_s": round(ok / board_cpu, 1) if board_cpu else None,
        "cpu_ms_per_3min_run": round(board_cpu / ok * 1000 * 10800 / mean_frames, 1) if ok else None,
        "p50_ms": round(latencies[n // 2] * 1000, 1),
        "p99_ms": round(latencies[min(n - 1, int(n * 0.99))] * 1000, 1)}))
    return 0 if ok == n else 1


if __name__ == "__main__":
    sys.exit(main())
