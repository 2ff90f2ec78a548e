"""Measures every tool on every corpus: one warm-up, then the timed runs."""
import os
import re
import shutil
import statistics
import zipfile
from dataclasses import dataclass, field

from corpora import Corpus
from measure import Runner
from tools import Job, Tool
from trees import tree_size


@dataclass
class Result:
    corpus: Corpus
    tool: Tool
    seconds: list = field(default_factory=list)
    peak_rss_kib: int = 0
    why: str = ""  # set when the tool was left out of this corpus

    @property
    def ok(self):
        return not self.why

    @property
    def median(self):
        return statistics.median(self.seconds)


def _fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    os.sync()  # the previous run's writeback must not land in the next timing


def _listing_gap(listing_file, reference):
    """What a listing lacks: every item name of the reference must appear in it."""
    with open(listing_file, errors="replace") as f:
        words = set(re.findall(r"[^\s\"',]+", f.read()))  # names may come quoted, as in JSON
    names = [n for n in zipfile.ZipFile(reference).namelist() if not n.endswith("/")]
    found = sum(n in words for n in names)
    return "" if found == len(names) else f"listed {found} of {len(names)} items"


def _line_gap(listing_file, items):
    """What a listing without reference lacks: a line for every item."""
    with open(listing_file, "rb") as f:
        lines = sum(1 for _ in f)
    return "" if lines >= items else f"listed {lines} lines for {items} items"


class Comparison:
    def __init__(self, timed_run, work_dir, out_dir, runs, timeout):
        self.runs = runs
        self.work_dir = work_dir
        os.makedirs(work_dir, exist_ok=True)
        self.out_dir = out_dir
        self.runner = Runner(timed_run, timeout, os.path.join(work_dir, "stdout.txt"),
                             os.path.join(work_dir, "stderr.txt"))

    def _job(self, corpus):
        job = Job(corpus.archive, self.out_dir, corpus.password)
        if corpus.password:
            job.password_file = os.path.join(self.work_dir, "password.txt")
            with open(job.password_file, "w") as f:
                f.write(corpus.password)
        return job

    def measure(self, corpus, tool):
        job = self._job(corpus)
        extracting = corpus.kind == "extract"
        argv = (tool.extract if extracting else tool.list)(job)
        if argv is None:
            return None
        result = Result(corpus, tool)
        # A recovery scan may end in an error for the missing directory; its listing decides.
        any_status = corpus.kind == "recover"
        for attempt in range(self.runs + 1):  # the first is the warm-up and is not kept
            warm_up = attempt == 0
            # A corpus extracted over existing files finds what the warm-up made.
            if extracting and (warm_up or not corpus.over_existing):
                _fresh_folder(self.out_dir)
            elif extracting:
                os.sync()
            run = self.runner.run(argv, keep_output=warm_up and not extracting, any_status=any_status)
            result.why = run.why or (self._check(corpus, run) if warm_up else "")
            if result.why:
                break
            if attempt > 0:
                result.seconds.append(run.seconds)
                result.peak_rss_kib = max(result.peak_rss_kib, run.peak_rss_kib)
        shutil.rmtree(self.out_dir, ignore_errors=True)
        return result

    def _check(self, corpus, run):
        if corpus.kind == "extract":
            got = tree_size(self.out_dir)
            if got != (corpus.files, corpus.bytes):
                return f"wrong output: {got[0]} files, {got[1]} bytes"
            return ""
        gap = (_listing_gap(self.runner.out_file, corpus.reference) if corpus.reference
               else _line_gap(self.runner.out_file, corpus.files))
        if gap and run.status:
            gap += f", exit status {run.status}: {self.runner.message()}"
        return gap

    def all(self, corpora, tools, progress=print):
        results = []
        for corpus in corpora:
            for tool in tools:
                r = self.measure(corpus, tool)
                if r is None:
                    continue
                progress(f"bench: {corpus.name:10} {tool.name:8} " +
                         (f"{r.median:.3f} s" if r.ok else f"left out ({r.why})"))
                results.append(r)
        return results
