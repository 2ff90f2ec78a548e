"""Compares zipread with its peers; started by bench/run after the builds.

    bench.py BUILD_DIR    (zipread and bench/run's helpers are built there)

Settings come from the environment (see `## Benchmarks` in the README).
"""
import datetime
import os
import platform
import subprocess
import sys

import report
from compare import Comparison
from corpora import Corpora
from tools import tools

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _setting(name, default, kind=str):
    value = os.environ.get(name, "")
    return kind(value) if value else default


def _first_line(argv):
    try:
        out = subprocess.run(argv, capture_output=True, text=True, timeout=30).stdout
    except OSError:
        return "not found"
    return next((line.strip() for line in out.splitlines() if line.strip()), "")


def _cpu():
    with open("/proc/cpuinfo") as f:
        names = [line.split(":", 1)[1].strip() for line in f if line.startswith("model name")]
    return f"{names[0] if names else platform.processor()}, {os.cpu_count()} cores"


def _header(scale, runs):
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    versions = "; ".join([
        _first_line(["bsdtar", "--version"]),
        _first_line(["7zz"]).split(":")[0].strip(),
        _first_line(["unzip", "-v"]).split(",")[0],
        "Python " + platform.python_version(),
        "libzip " + _first_line(["pkg-config", "--modversion", "libzip"]),
    ])
    return (f"Measured {when} on {_cpu()}, Linux {platform.release()}. "
            f"Scale {scale:g}, median of {runs} runs after one warm-up.\n\n"
            f"Peers: {versions}.\n")


def _pick(items, setting, key):
    wanted = {w.strip() for w in os.environ.get(setting, "").split(",") if w.strip()}
    return [i for i in items if not wanted or key(i) in wanted]


def _default_extract_dir(cache):
    """A folder on a memory file system when there is one with room, else in the cache.

    Every run extracts into a folder just emptied. On a disk file system that
    folder's new files can take longer than the extraction itself: ext4
    without a journal, as on some virtual machines, passes over every inode
    freed in the last minute (six while its table is unwritten) each time it
    makes a file, so 20,000 files made just after 20,000 were removed cost
    seconds of kernel time, the same for every tool.
    """
    shm = "/dev/shm"
    try:
        st = os.statvfs(shm)
        if st.f_bavail * st.f_frsize >= 4 << 30:
            return os.path.join(shm, "tervane-bench-out")
    except OSError:
        pass
    return os.path.join(cache, "run", "out")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    scale = _setting("BENCH_SCALE", 1.0, float)
    runs = max(1, _setting("BENCH_RUNS", 5, int))
    cache = _setting("BENCH_DIR", "/tmp/tervane-bench")
    out_dir = _setting("BENCH_OUT", os.path.join(REPO, "bench", "out"))
    timeout = _setting("BENCH_TIMEOUT", 120.0, float)
    extract_dir = _setting("BENCH_EXTRACT_DIR", _default_extract_dir(cache))

    build = os.path.abspath(argv[1])
    helper = os.path.join(build, "bench")
    corpora = _pick(Corpora(cache, scale).all(), "BENCH_CORPORA", lambda c: c.name)
    peers = _pick(tools(os.path.join(build, "tools", "zipread", "zipread"), os.path.join(helper, "libzip_extract")),
                  "BENCH_TOOLS", lambda t: t.name)
    comparison = Comparison(os.path.join(helper, "timed_run"), os.path.join(cache, "run"), extract_dir, runs,
                            timeout)
    results = comparison.all(corpora, peers)

    text = report.write(results, out_dir, _header(scale, runs))
    print("\n" + text)
    print(f"bench: wrote {os.path.join(out_dir, 'results.md')} and ratios.png")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
