"""Tervane's downtime during an update; started by bench/downtime after the build.

    downtime.py UPDATER    (the optimised TervaneUpdater)

A stand-in Tervane runs in an installation of the program-update corpus; the
updater, unattended, downloads the same corpus as release 1.0.1 from the local
HTTP server, stages it and swaps it in. The downtime runs from the moment the
stand-in dies (seen through a pidfd) to the moment the updater starts it again
(the stand-in's own clock reading). Settings: BENCH_SCALE, BENCH_RUNS,
BENCH_DIR and BENCH_OUT as for bench/run.
"""
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from corpora import Corpora

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAND_IN = """#!/bin/bash
echo "$(date +%s%N) $$" >> "$(dirname "$0")/starts.log"
exec -a tervane.exe sleep 600
"""


def _setting(name, default, kind=str):
    value = os.environ.get(name, "")
    return kind(value) if value else default


class Servers:
    """A throwaway MariaDB server holding release 1.0.1, and the HTTP server
    (sending at most rate bytes a second, when given)."""

    def __init__(self, work, archive, rate=0):
        self.db_dir = os.path.join(work, "mariadb")
        out = subprocess.run([os.path.join(REPO, "scripts", "mariadb-server"), "start", self.db_dir],
                             check=True, capture_output=True, text=True).stdout
        self.env = dict(line[len("export "):].split("=", 1) for line in out.splitlines()
                        if line.startswith("export "))
        sql = ("INSERT INTO ultimaversione (procedura, versione, cliente, programma, titolo) "
               "VALUES ('zel', '1.0.1', 'zel', 'tervane', 'Tervane')")
        subprocess.run(["mariadb", "--no-defaults", "--socket=" + self.env["TERVANE_TEST_DB_SOCKET"],
                        "-u" + self.env["TERVANE_TEST_DB_ADMIN_USER"], "aggiornaclienti", "-e", sql],
                       env={**os.environ, "MYSQL_PWD": self.env["TERVANE_TEST_DB_ADMIN_PASSWORD"]}, check=True)
        web = os.path.join(work, "web")
        os.makedirs(os.path.join(web, "zel"))
        shutil.copy(archive, os.path.join(web, "zel", "aggiorna.zip"))
        port_file = os.path.join(work, "http.port")
        rate_option = [f"--rate={rate}"] if rate else []
        self.http = subprocess.Popen([sys.executable, os.path.join(REPO, "tests", "support", "http_server.py"),
                                      *rate_option, web, port_file])
        for _ in range(100):
            if os.path.exists(port_file) and os.path.getsize(port_file) > 0:
                break
            time.sleep(0.1)
        with open(port_file) as f:
            self.http_port = f.read().strip()

    def stop(self):
        self.http.kill()
        self.http.wait()
        subprocess.run([os.path.join(REPO, "scripts", "mariadb-server"), "stop", self.db_dir],
                       capture_output=True)


def _starts(installation):
    try:
        with open(os.path.join(installation, "starts.log")) as f:
            return [line.split() for line in f if line.strip()]
    except FileNotFoundError:
        return []


def _wait_for_starts(installation, count, seconds=60):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        starts = _starts(installation)
        if len(starts) >= count:
            return starts
        time.sleep(0.005)
    raise RuntimeError(f"the stand-in was not started {count} times")


def _prepare(installation, archive):
    shutil.rmtree(installation, ignore_errors=True)
    os.makedirs(installation)
    subprocess.run(["unzip", "-q", archive, "-d", installation], check=True)
    stand_in = os.path.join(installation, "tervane.exe")
    with open(stand_in, "w") as f:
        f.write(STAND_IN)
    os.chmod(stand_in, 0o755)


def _one_update(updater, installation, ini):
    """One update of a running stand-in: (downtime in s, the updater's wall time in s)."""
    for name in ("TervaneUpdater.release", "starts.log"):
        if os.path.exists(os.path.join(installation, name)):
            os.remove(os.path.join(installation, name))
    tervane = subprocess.Popen([os.path.join(installation, "tervane.exe")], stdout=subprocess.DEVNULL)
    _wait_for_starts(installation, 1)
    time.sleep(0.05)  # the exec that names the process tervane.exe
    died = []
    pidfd = os.pidfd_open(tervane.pid)

    def watch():
        poll = select.poll()
        poll.register(pidfd, select.POLLIN)
        poll.poll()
        died.append(time.time_ns())

    watcher = threading.Thread(target=watch)
    watcher.start()
    # Output to a file: Tervane, started by the updater, would hold a pipe open.
    with tempfile.TemporaryFile(mode="w+") as output:
        began = time.monotonic()
        run = subprocess.run([updater, "--unattended"], env={**os.environ, "TERVANE_UPDATER_INI": ini},
                             stdout=output, stderr=subprocess.STDOUT)
        wall = time.monotonic() - began
        output.seek(0)
        said = output.read()
    if run.returncode != 0 or "Aggiornamento effettuato" not in said:
        tervane.kill()
        raise RuntimeError(f"the update failed ({run.returncode}): {said}")
    watcher.join()
    tervane.wait()
    os.close(pidfd)
    restarted = _wait_for_starts(installation, 2)[1]
    os.kill(int(restarted[1]), signal.SIGKILL)
    return (int(restarted[0]) - died[0]) / 1e9, wall


def _measure(updater, archive, servers, root, runs):
    installation = os.path.join(root, "tervane")
    ini = os.path.join(root, "TervaneUpdater.ini")
    with open(ini, "w") as f:
        f.write(f"[database]\nhost = 127.0.0.1\nport = {servers.env['TERVANE_TEST_DB_PORT']}\n"
                f"[web]\nhost = 127.0.0.1:{servers.http_port}\n[install]\nfallback_folder = {installation}\n")
    _prepare(installation, archive)
    _one_update(updater, installation, ini)  # warm-up
    results = [_one_update(updater, installation, ini) for _ in range(runs)]
    shutil.rmtree(installation, ignore_errors=True)
    return [d for d, _ in results], [w for _, w in results]


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    updater = os.path.abspath(argv[1])
    scale = _setting("BENCH_SCALE", 1.0, float)
    runs = max(1, _setting("BENCH_RUNS", 5, int))
    cache = _setting("BENCH_DIR", "/tmp/tervane-bench")
    out_dir = _setting("BENCH_OUT", os.path.join(REPO, "bench", "out"))
    corpus = Corpora(cache, scale).program()

    places = [("disk", os.path.join(cache, "downtime"))]
    if os.path.isdir("/dev/shm"):
        places.append(("memory file system", "/dev/shm/tervane-bench-downtime"))
    work = tempfile.mkdtemp(dir=cache)
    servers = Servers(work, corpus.archive)
    rows = []
    try:
        for label, root in places:
            os.makedirs(root, exist_ok=True)
            downtimes, walls = _measure(updater, corpus.archive, servers, root, runs)
            shutil.rmtree(root, ignore_errors=True)
            ms = [d * 1000 for d in downtimes]
            rows.append(f"| {label} | {corpus.label} | {min(ms):.0f} | {statistics.median(ms):.0f} | "
                        f"{max(ms):.0f} | {statistics.median(walls):.2f} |")
    finally:
        servers.stop()
        shutil.rmtree(work, ignore_errors=True)

    text = ("Tervane's downtime during an update: from its end to its restart by the updater, "
            f"median of {runs} runs after one warm-up.\n\n"
            "| installation on | release | downtime min (ms) | median (ms) | max (ms) | whole update, median (s) |\n"
            "|---|---|---:|---:|---:|---:|\n" + "\n".join(rows) + "\n")
    print("\n" + text)
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "downtime.md"), "w") as f:
        f.write(text)
    print(f"bench: wrote {os.path.join(out_dir, 'downtime.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
