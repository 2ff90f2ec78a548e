"""The differential download against the whole one; started by bench/differential after the build.

    differential.py UPDATER    (the optimised TervaneUpdater)

An installation of release 1.0.0 of the program-update corpus is updated,
unattended, to release 1.0.1: the same tree with 1 %, 5 % and 50 % of its
files changed. The release is signed with a key made for the run and served by
the local HTTP server, which honours single ranges, sends at a limited rate and
logs every piece it sends. For each share: the bytes sent and the time to the
updater's exit, with the item list (the differential download) and without it
(the whole archive). Then a differential transfer is cut by SIGKILL when about
half of its bytes have been sent, and the updater runs again: the bytes of the
second run, and those sent twice. After every update the installation must hold
the release byte for byte.
Settings: BENCH_SCALE, BENCH_RUNS, BENCH_DIR and BENCH_OUT as for bench/run, and
BENCH_RATE, the server's rate in bytes a second (default 4 MB/s).
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

import packing
from corpora import Corpora
from downtime import Servers, _setting
from trees import sorted_files

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# 20 % besides the three asked for: at 50 % more than 70 % of the archive
# changes, and the updater rightly takes the whole archive.
SHARES = (1, 5, 20, 50)
SEED = 26
ARCHIVE_PATH = "/zel/aggiorna.zip"
# Tervane itself: ended by nobody (it is not running), started after the update.
STAND_IN = "#!/bin/sh\nexit 0\n"
UPDATER_FILES = ("tervane.exe", "TervaneUpdater.release")


def _changed_release(base_tree, tree, share):
    """Copies base_tree to tree with share % of its files changed (at least one):
    a deterministic choice, each changed by 64 bytes overwritten in its middle."""
    shutil.copytree(base_tree, tree)
    names = sorted_files(tree)
    rng = random.Random(SEED * 100 + share)
    chosen = sorted(rng.sample(names, max(1, round(len(names) * share / 100))))
    for name in chosen:
        path = os.path.join(tree, name)
        with open(path, "r+b") as f:
            size = f.seek(0, os.SEEK_END)
            f.seek(max(0, size // 2 - 32))
            f.write(bytes(rng.randrange(256) for _ in range(64)))
    return chosen


def _expected_bytes(archive, changed):
    """What a differential download must fetch of the archive: the changed
    items' local headers, data and descriptors, and the directory to the end."""
    with zipfile.ZipFile(archive) as z:
        infos = sorted(z.infolist(), key=lambda i: i.header_offset)
        directory = os.path.getsize(archive) - z.start_dir
        ends = [i.header_offset for i in infos[1:]] + [z.start_dir]
        items = sum(end - i.header_offset for i, end in zip(infos, ends) if i.filename in changed)
    return items, directory


class Release:
    """Release 1.0.1 for one share, signed twice: with its item list and without."""

    def __init__(self, work, base_tree, share, key):
        self.share = share
        self.tree = os.path.join(work, f"release-{share}")
        self.changed = set(_changed_release(base_tree, self.tree, share))
        self.signed = {}
        for mode, extra in (("differential", []), ("whole", ["--without-items"])):
            folder = os.path.join(work, f"publish-{share}-{mode}")
            os.makedirs(folder)
            archive = os.path.join(folder, "aggiorna.zip")
            if not self.signed:
                packing.info_zip(self.tree, archive, ["-6"])
            else:
                shutil.copy(self.signed["differential"], archive)
            subprocess.run([os.path.join(REPO, "scripts", "sign-release"), *extra, archive, "1.0.1", key],
                           check=True)
            self.signed[mode] = archive
        self.items_bytes, self.directory_bytes = _expected_bytes(self.signed["differential"], self.changed)

    def publish(self, web, mode):
        target = os.path.join(web, "zel")
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(os.path.dirname(self.signed[mode]), target)


class Sent:
    """The pieces the server logs as sent, from a mark on."""

    def __init__(self, work):
        self.log = os.path.join(work, "sent.log")
        self.mark = 0

    def reset(self):
        self.mark = os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def pieces(self):
        """(offset, length, path) of each piece since the mark."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            f.seek(self.mark)
            rows = [line.split(" ", 2) for line in f.read().splitlines()]
        return [(int(o), int(n), p.strip()) for o, n, p in rows]

    def total(self, path=None):
        return sum(n for _, n, p in self.pieces() if path is None or p == path)


def _twice(first, second):
    """Bytes of the archive that both lists of pieces hold."""
    def spans(pieces):
        merged = []
        for start, end in sorted((o, o + n) for o, n, p in pieces if p == ARCHIVE_PATH):
            if merged and start <= merged[-1][1]:
                merged[-1][1] = max(merged[-1][1], end)
            else:
                merged.append([start, end])
        return merged

    total = 0
    for a0, a1 in spans(first):
        for b0, b1 in spans(second):
            total += max(0, min(a1, b1) - max(a0, b0))
    return total


def _files_of(folder):
    return {name for name in sorted_files(folder)
            if name not in UPDATER_FILES and not name.startswith("download" + os.sep)}


def _check_installed(installation, tree):
    expected, found = set(sorted_files(tree)), _files_of(installation)
    if expected != found:
        raise RuntimeError(f"the installation's files differ from the release's: {sorted(expected ^ found)[:5]}")
    for name in expected:
        with open(os.path.join(tree, name), "rb") as a, open(os.path.join(installation, name), "rb") as b:
            if a.read() != b.read():
                raise RuntimeError(f"{name} differs from the release's")


class Installation:
    """An installation of release 1.0.0 and the updater's settings for it."""

    def __init__(self, updater, root, base_archive, ini_extra, servers):
        self.updater = updater
        self.folder = os.path.join(root, "tervane")
        self.base_archive = base_archive
        self.config = os.path.join(root, "config")
        self.ini = os.path.join(root, "TervaneUpdater.ini")
        with open(self.ini, "w") as f:
            f.write(f"[database]\nhost = 127.0.0.1\nport = {servers.env['TERVANE_TEST_DB_PORT']}\n"
                    f"[web]\nhost = 127.0.0.1:{servers.http_port}\n"
                    f"[install]\nfallback_folder = {self.folder}\n" + ini_extra)

    def reset(self):
        """Release 1.0.0 as installed, with no download held and no release remembered."""
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.config, ignore_errors=True)
        os.makedirs(self.folder)
        subprocess.run(["unzip", "-q", self.base_archive, "-d", self.folder], check=True)
        stand_in = os.path.join(self.folder, "tervane.exe")
        with open(stand_in, "w") as f:
            f.write(STAND_IN)
        os.chmod(stand_in, 0o755)

    def start(self, output):
        env = {**os.environ, "TERVANE_UPDATER_INI": self.ini, "XDG_CONFIG_HOME": self.config}
        return subprocess.Popen([self.updater, "--unattended"], env=env, stdout=output,
                                stderr=subprocess.STDOUT)

    def update(self):
        """One run to its end: (wall time in s, what it said)."""
        with tempfile.TemporaryFile(mode="w+") as output:
            began = time.monotonic()
            run = self.start(output)
            run.wait()
            wall = time.monotonic() - began
            output.seek(0)
            said = output.read()
        if run.returncode != 0 or "Aggiornamento effettuato" not in said:
            raise RuntimeError(f"the update failed ({run.returncode}): {said}")
        return wall, said


def _measure(installation, release, web, sent, mode, runs):
    release.publish(web, mode)
    walls, sent_bytes, archive_bytes = [], [], []
    for _ in range(runs):
        installation.reset()
        sent.reset()
        wall, _ = installation.update()
        _check_installed(installation.folder, release.tree)
        walls.append(wall)
        sent_bytes.append(sent.total())
        archive_bytes.append(sent.total(ARCHIVE_PATH))
    return walls, sent_bytes, archive_bytes


def _cut_and_resume(installation, release, web, sent, cut_at):
    """A differential update killed once cut_at bytes of the archive were sent,
    then run again: (archive bytes of the first run, of the second, sent twice, said)."""
    release.publish(web, "differential")
    installation.reset()
    sent.reset()
    with tempfile.TemporaryFile(mode="w+") as output:
        run = installation.start(output)
        while run.poll() is None and sent.total(ARCHIVE_PATH) < cut_at:
            time.sleep(0.01)
        if run.poll() is not None:
            raise RuntimeError("the update ended before its transfer was cut")
        run.kill()
        run.wait()
    time.sleep(0.5)  # the piece in flight reaches the log
    first = sent.pieces()
    sent.reset()
    _, said = installation.update()
    _check_installed(installation.folder, release.tree)
    second = sent.pieces()
    total = lambda pieces: sum(n for _, n, p in pieces if p == ARCHIVE_PATH)
    return total(first), total(second), _twice(first, second), said


def _kb(n):
    return f"{n / 1e3:,.0f}"


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    updater = os.path.abspath(argv[1])
    scale = _setting("BENCH_SCALE", 1.0, float)
    runs = max(1, _setting("BENCH_RUNS", 3, int))
    rate = _setting("BENCH_RATE", 4_000_000, int)
    cache = _setting("BENCH_DIR", os.path.join(tempfile.gettempdir(), "tervane-bench"))
    out_dir = _setting("BENCH_OUT", os.path.join(REPO, "bench", "out"))
    corpus = Corpora(cache, scale).program()

    work = tempfile.mkdtemp(dir=cache)
    servers = None
    try:
        key = os.path.join(work, "release-key.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True,
                       capture_output=True)
        public = subprocess.run(["openssl", "pkey", "-in", key, "-pubout"], check=True, capture_output=True,
                                text=True).stdout
        public_key = "".join(line for line in public.splitlines() if not line.startswith("-----"))
        base_tree = os.path.join(work, "release-1.0.0")
        os.makedirs(base_tree)
        subprocess.run(["unzip", "-q", corpus.archive, "-d", base_tree], check=True)
        releases = [Release(work, base_tree, share, key) for share in SHARES]

        servers = Servers(work, corpus.archive, rate)
        web = os.path.join(work, "web")
        sent = Sent(work)
        installation = Installation(updater, work, corpus.archive, f"[security]\npublic_key = {public_key}\n",
                                    servers)

        rows, differential = [], {}
        for release in releases:
            measured = {mode: _measure(installation, release, web, sent, mode, runs)
                        for mode in ("whole", "differential")}
            goal = release.items_bytes + release.directory_bytes
            whole_walls, _, whole_archive = measured["whole"]
            walls, sent_all, archive = measured["differential"]
            off = max(archive, key=lambda a: abs(a - goal))
            differential[release.share] = statistics.median(archive)
            rows.append(f"| {release.share} % ({len(release.changed)} of {corpus.files}) | "
                        f"{_kb(statistics.median(whole_archive))} | {statistics.median(whole_walls):.2f} | "
                        f"{_kb(statistics.median(archive))} | {_kb(statistics.median(sent_all))} | "
                        f"{statistics.median(walls):.2f} | {_kb(goal)} | {(off - goal) / goal * 100:+.2f} % |")
            print(rows[-1], flush=True)

        cuts = []
        for release in releases[-2:]:
            first, second, twice, said = _cut_and_resume(installation, release, web, sent,
                                                          differential[release.share] // 2)
            kind = "whole" if "file modificati" not in said else "differential"
            cuts.append(f"| {release.share} % | {kind} | {_kb(differential[release.share])} | {_kb(first)} | "
                        f"{_kb(second)} | {_kb(first + second)} | {twice:,} |")
            print(cuts[-1], flush=True)
    finally:
        if servers:
            servers.stop()
        shutil.rmtree(work, ignore_errors=True)

    text = (f"Release 1.0.1 of the {corpus.label} (scale {scale:g}) over an installation of 1.0.0, "
            f"the server sending at most {rate / 1e6:g} MB/s; median of {runs} runs, each checked "
            "byte for byte against the release. Bytes are those the server sent; \"archive\" counts "
            "the archive's bytes, \"all\" adds the manifest, its signature and the item list. The goal: "
            "the changed items' local headers, data and descriptors plus the directory.\n\n"
            "| files changed | whole: archive (kB) | whole: time (s) | differential: archive (kB) | "
            "all (kB) | time (s) | goal (kB) | off the goal, worst run |\n"
            "|---|---:|---:|---:|---:|---:|---:|---:|\n" + "\n".join(rows) + "\n\n"
            "An update killed (SIGKILL) once about half of its archive bytes were sent, then run again "
            "to its end (archive bytes, kB):\n\n"
            "| files changed | download | one whole run | first run, killed | second run | both | "
            "bytes sent twice |\n|---|---|---:|---:|---:|---:|---:|\n" + "\n".join(cuts) + "\n")
    print("\n" + text)
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "differential.md"), "w") as f:
        f.write(text)
    print(f"bench: wrote {os.path.join(out_dir, 'differential.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
