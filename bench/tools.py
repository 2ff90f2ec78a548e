"""The extractors being compared and how each is asked to extract or list.

To add a peer, append a Tool: `extract` and `list` take a Job and return the
command line, or None when the tool is not asked to do that job at all. A tool
that is asked but cannot read a corpus is left out by its exit status.
"""
import os
import sys
from dataclasses import dataclass
from typing import Callable, Optional

HERE = os.path.dirname(os.path.abspath(__file__))


@dataclass
class Job:
    archive: str
    out_dir: str = ""
    password: str = ""
    password_file: str = ""


Command = Optional[list]


@dataclass
class Tool:
    name: str
    extract: Callable[[Job], Command]
    list: Callable[[Job], Command]
    ours: bool = False  # ours is measured against the peers, never counted as one


def _if(flag, *args):
    return list(args) if flag else []


def tools(zipread, libzip_extract):
    py = [sys.executable, os.path.join(HERE, "zipfile_peer.py")]
    return [
        Tool("zipread",
             lambda j: [zipread, "extract", j.archive, "-d", j.out_dir, "--overwrite", "always",
                        *_if(j.password, "--password-file", j.password_file)],
             lambda j: [zipread, "list", j.archive],
             ours=True),
        Tool("bsdtar",
             lambda j: ["bsdtar", "-xf", j.archive, "-C", j.out_dir, *_if(j.password, "--passphrase", j.password)],
             lambda j: ["bsdtar", "-tf", j.archive]),
        Tool("7-Zip",
             lambda j: ["7zz", "x", "-y", "-bd", "-bso0", "-bsp0", f"-o{j.out_dir}",
                        *_if(j.password, f"-p{j.password}"), j.archive],
             lambda j: ["7zz", "l", "-bd", j.archive]),
        Tool("unzip",
             lambda j: ["unzip", "-qq", "-o", *_if(j.password, "-P", j.password), j.archive, "-d", j.out_dir],
             lambda j: ["unzip", "-l", j.archive]),
        Tool("Python",
             lambda j: [*py, "extract", j.archive, j.out_dir, *_if(j.password, j.password_file)],
             lambda j: [*py, "list", j.archive]),
        Tool("libzip",
             lambda j: [libzip_extract, *_if(j.password, "-p", j.password_file), j.archive, j.out_dir],
             lambda j: [libzip_extract, "-l", j.archive]),
    ]
