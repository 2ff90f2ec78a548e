"""The benchmark's corpora: built once per scale into a cache folder, reused after.

A corpus is complete when its .json description exists; it is written last, so
an interrupted build is simply redone on the next run.
"""
import json
import os
import random
import shutil
import subprocess
import zipfile
from dataclasses import asdict, dataclass

from pool import Pool

RECIPE = 1  # bump when a recipe changes so old caches are not reused
SEED = 20260701
PASSWORD = "Tervane-bench-1"
MIB = 1024 * 1024
FIXED_TIME = 1704067200  # 2024-01-01 00:00 UTC, so archives do not depend on when they were made


@dataclass
class Corpus:
    name: str
    label: str
    kind: str  # "extract", "list" or "recover"
    archive: str
    files: int  # regular files the extraction must produce
    bytes: int  # their total size
    password: str = ""
    reference: str = ""  # archive whose item names a listing must show in full


def _tree_size(root):
    files = total = 0
    for dirpath, _, names in os.walk(root):
        for n in names:
            files += 1
            total += os.path.getsize(os.path.join(dirpath, n))
    return files, total


def _sorted_files(root):
    out = []
    for dirpath, dirnames, names in os.walk(root):
        dirnames.sort()
        out += [os.path.relpath(os.path.join(dirpath, n), root) for n in sorted(names)]
    return out


def _freeze_times(root):
    for dirpath, _, names in os.walk(root):
        for n in names + [""]:
            os.utime(os.path.join(dirpath, n), (FIXED_TIME, FIXED_TIME))


def _zip_info(root, archive, extra):
    """Info-ZIP zip over the sorted file list; extra picks method and encryption."""
    names = "\n".join(_sorted_files(root)) + "\n"
    subprocess.run(["zip", "-q", "-X", *extra, os.path.abspath(archive), "-@"],
                   cwd=root, input=names.encode(), check=True)


def _zip_7zip_aes(root, archive):
    lst = archive + ".list"
    with open(lst, "w") as f:
        f.write("\n".join(_sorted_files(root)) + "\n")
    subprocess.run(["7zz", "a", "-bso0", "-bsp0", "-tzip", "-mx=5", "-mtc=off", "-mem=AES256",
                    f"-p{PASSWORD}", os.path.abspath(archive), f"@{os.path.abspath(lst)}"],
                   cwd=root, check=True)
    os.remove(lst)


# Trees -------------------------------------------------------------------------

def _big_tree(pool, root, scale):
    rng = random.Random(SEED + 1)
    for i in range(4):
        pool.write_file(rng, os.path.join(root, f"payload/part{i + 1}.bin"), int(150 * MIB * scale))


PROGRAM_FOLDERS = ("bin", "lib", "lib/plugins", "lib/plugins/imaging", "lib/plugins/sql",
                   "share/translations", "share/help", "resources")
TEXT_EXTENSIONS = (".xml", ".json", ".txt", ".qm", ".html")


def _program_tree(pool, root, scale):
    rng = random.Random(SEED + 2)
    count = max(10, round(300 * scale))
    weights = [rng.lognormvariate(0, 1.6) for _ in range(count)]  # a few large modules, many small ones
    total = 157_000_000 * scale
    for i, w in enumerate(weights):
        folder = PROGRAM_FOLDERS[rng.randrange(len(PROGRAM_FOLDERS))]
        text = folder.startswith("share") or rng.random() < 0.1
        ext = TEXT_EXTENSIONS[i % len(TEXT_EXTENSIONS)] if text else (".so" if "lib" in folder else "")
        size = max(1, int(total * w / sum(weights)))
        pool.write_file(rng, os.path.join(root, folder, f"module{i:03d}{ext}"), size, text)


def _small_tree(pool, root, scale):
    rng = random.Random(SEED + 3)
    for i in range(max(100, round(20000 * scale))):
        path = os.path.join(root, f"d{i // 200:03d}", f"f{i:05d}.dat")
        pool.write_file(rng, path, rng.randint(1024, 16 * 1024))


# Archives made without a tree on disk ---------------------------------------------

def _list_archive(pool, archive, scale):
    rng = random.Random(SEED + 4)
    text = pool.fill(rng, MIB, text=True)
    count = max(1000, round(100_000 * scale))
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            info = zipfile.ZipInfo(f"items/g{i // 1000:03d}/item{i:06d}.txt", (2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            start = rng.randrange(len(text) - 256)
            z.writestr(info, text[start:start + rng.randint(0, 256)])
    return count


def _cut_directory(source, archive):
    """A copy of source ending where its central directory began."""
    with open(source, "rb") as f:
        f.seek(max(0, os.path.getsize(source) - 65557))
        tail = f.read()
    eocd = tail.rfind(b"PK\x05\x06")
    cd_offset = int.from_bytes(tail[eocd + 16:eocd + 20], "little")
    if eocd < 0 or cd_offset == 0xFFFFFFFF:
        raise SystemExit(f"bench: cannot find the central directory of {source}")
    shutil.copyfile(source, archive)
    os.truncate(archive, cd_offset)


# Catalogue ---------------------------------------------------------------------

def _mb(n):
    return f"{n / 1e6:,.0f} MB" if n >= 10e6 else f"{n / 1e6:,.1f} MB"


class Corpora:
    def __init__(self, cache_dir, scale):
        self.dir = os.path.join(cache_dir, f"corpora-r{RECIPE}-scale{scale:g}")
        self.scale = scale
        self._pool = None

    def _path(self, name):
        return os.path.join(self.dir, name)

    def _load(self, name):
        try:
            with open(self._path(name + ".json")) as f:
                corpus = Corpus(**json.load(f))
        except FileNotFoundError:
            return None
        # The cache folder may have moved since it was built.
        corpus.archive = self._path(os.path.basename(corpus.archive))
        if corpus.reference:
            corpus.reference = self._path(os.path.basename(corpus.reference))
        return corpus

    def _save(self, corpus):
        with open(self._path(corpus.name + ".json"), "w") as f:
            json.dump(asdict(corpus), f, indent=1)
        return corpus

    def pool(self):
        if self._pool is None:
            print("bench: scanning /usr for corpus material", flush=True)
            self._pool = Pool()
        return self._pool

    def _tree(self, name, maker):
        root = self._path("work/" + name)
        if not os.path.isdir(root):
            shutil.rmtree(root + ".tmp", ignore_errors=True)
            maker(self.pool(), root + ".tmp", self.scale)
            _freeze_times(root + ".tmp")
            os.rename(root + ".tmp", root)
        return root

    def _from_tree(self, name, label, tree, tree_maker, packer, password=""):
        corpus = self._load(name)
        if corpus:
            return corpus
        print(f"bench: building corpus {name}", flush=True)
        root = self._tree(tree, tree_maker)
        archive = self._path(name + ".zip")
        if os.path.exists(archive):
            os.remove(archive)
        packer(root, archive)
        files, total = _tree_size(root)
        return self._save(Corpus(name, label.format(out=_mb(total), files=f"{files:,}"),
                                 "extract", archive, files, total, password))

    def all(self):
        os.makedirs(self._path("work"), exist_ok=True)
        s = self.scale
        big = ("big", _big_tree)
        out = [
            self._from_tree("deflated", f"4 × {150 * s:g} MiB deflated ({{out}} out)", *big,
                            lambda r, a: _zip_info(r, a, ["-6"])),
            self._from_tree("program", "{files}-file program update, {out}", "program", _program_tree,
                            lambda r, a: _zip_info(r, a, ["-6"])),
            self._from_tree("small", "{files} files of 1–16 KiB", "small", _small_tree,
                            lambda r, a: _zip_info(r, a, ["-6"])),
            self._from_tree("stored", "{out} stored", *big, lambda r, a: _zip_info(r, a, ["-0"])),
            self._from_tree("aes256", "AES-256 (7-Zip made), {out} out", *big, _zip_7zip_aes, PASSWORD),
            self._from_tree("zipcrypto", "ZipCrypto, {out} out", *big,
                            lambda r, a: _zip_info(r, a, ["-6", "-P", PASSWORD]), PASSWORD),
            self._list_corpus(),
            self._recover_corpus(),
        ]
        shutil.rmtree(self._path("work"))  # the trees are only needed to pack the archives
        return out

    def _list_corpus(self):
        corpus = self._load("list")
        if corpus:
            return corpus
        print("bench: building corpus list", flush=True)
        archive = self._path("list.zip")
        count = _list_archive(self.pool(), archive, self.scale)
        return self._save(Corpus("list", f"open and list {count:,} items", "list", archive, count, 0,
                                 reference=archive))

    def _recover_corpus(self):
        corpus = self._load("recover")
        if corpus:
            return corpus
        print("bench: building corpus recover", flush=True)
        source = self._load("program")
        archive = self._path("recover.zip")
        _cut_directory(source.archive, archive)
        label = f"recovery scan, {_mb(os.path.getsize(archive))} without directory"
        return self._save(Corpus("recover", label, "recover", archive, source.files, 0,
                                 reference=source.archive))
