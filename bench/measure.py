"""Runs one command through timed_run and reads back its time and peak memory."""
import subprocess
from dataclasses import dataclass


@dataclass
class Run:
    seconds: float
    peak_rss_kib: int
    status: int  # exit status, or minus the signal number
    why: str = ""  # set when the command failed or was stopped

    @property
    def ok(self):
        return not self.why


class Runner:
    def __init__(self, timed_run, timeout, out_file, err_file):
        self.timed_run = timed_run
        self.timeout = timeout
        self.out_file = out_file
        self.err_file = err_file

    def run(self, argv, keep_output=False, any_status=False):
        """keep_output sends stdout to out_file instead of /dev/null;
        any_status accepts a non-zero exit status (the caller judges the output)."""
        out = self.out_file if keep_output else "/dev/null"
        report = subprocess.run([self.timed_run, str(max(1, round(self.timeout))), out, self.err_file, *argv],
                                capture_output=True, text=True, check=True).stdout.split()
        seconds, rss, status, timed_out = float(report[0]), int(report[1]), int(report[2]), report[3] == "1"
        why = ""
        if timed_out:
            why = f"stopped after {self.timeout:g} s"
        elif status == 127:
            why = f"cannot start {argv[0]}"
        elif status < 0 or (status != 0 and not any_status):
            why = f"exit status {status}: {self.message()}"
        return Run(seconds, rss, status, why)

    def message(self):
        """The line of stderr most likely to say why: a Python traceback ends with it."""
        try:
            with open(self.err_file, errors="replace") as f:
                lines = [line.strip() for line in f if line.strip()]
        except OSError:
            return ""
        if not lines:
            return "(no message)"
        return (lines[-1] if lines[0].startswith("Traceback") else lines[0])[:120]
