"""The benchmark's corpora: built once per scale into a cache folder, reused after.

A corpus is complete when its .json description exists; it is written last, so
an interrupted build is simply redone on the next run.
"""
import json
import os
import shutil
import zipfile
from dataclasses import asdict, dataclass

import packing
import trees
from pool import Pool

RECIPE = 1  # bump when a recipe changes so old caches are not reused
PASSWORD = "Tervane-bench-1"


@dataclass
class Corpus:
    name: str
    label: str
    kind: str  # "extract", "list" or "recover"
    archive: str
    files: int  # regular files the extraction must produce
    bytes: int  # their total size
    password: str = ""
    reference: str = ""  # archive whose item names a listing must show in full; none: files lines
    over_existing: bool = False  # timed runs extract over the files the warm-up made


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
            trees.freeze_times(root + ".tmp")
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
        files, total = trees.tree_size(root)
        return self._save(Corpus(name, label.format(out=_mb(total), files=f"{files:,}"),
                                 "extract", archive, files, total, password))

    def all(self):
        os.makedirs(self._path("work"), exist_ok=True)
        s = self.scale
        big = ("big", trees.big_tree)
        out = [
            self._from_tree("deflated", f"4 × {150 * s:g} MiB deflated ({{out}} out)", *big,
                            lambda r, a: packing.info_zip(r, a, ["-6"])),
            self.program(),
            self._from_tree("small", "{files} files of 1–16 KiB", "small", trees.small_tree,
                            lambda r, a: packing.info_zip(r, a, ["-6"])),
            self._from_tree("stored", "{out} stored", *big, lambda r, a: packing.info_zip(r, a, ["-0"])),
            self._from_tree("aes256", "AES-256 (7-Zip made), {out} out", *big,
                            lambda r, a: packing.seven_zip_aes(r, a, PASSWORD), PASSWORD),
            self._from_tree("zipcrypto", "ZipCrypto, {out} out", *big,
                            lambda r, a: packing.info_zip(r, a, ["-6", "-P", PASSWORD]), PASSWORD),
            self._list_corpus(),
            self._recover_corpus(),
            self._hostile_scan_corpus(),
            self._one_name_corpus(),
            self._over_tree_corpus(),
        ]
        shutil.rmtree(self._path("work"))  # the trees are only needed to pack the archives
        return out

    def program(self):
        """The program update; alone, for the updater's benchmark, or as one of all()."""
        os.makedirs(self._path("work"), exist_ok=True)
        return self._from_tree("program", "{files}-file program update, {out}", "program", trees.program_tree,
                               lambda r, a: packing.info_zip(r, a, ["-6"]))

    def _list_corpus(self):
        corpus = self._load("list")
        if corpus:
            return corpus
        print("bench: building corpus list", flush=True)
        archive = self._path("list.zip")
        count = packing.list_archive(self.pool(), archive, self.scale)
        return self._save(Corpus("list", f"open and list {count:,} items", "list", archive, count, 0,
                                 reference=archive))

    def _recover_corpus(self):
        corpus = self._load("recover")
        if corpus:
            return corpus
        print("bench: building corpus recover", flush=True)
        source = self._load("program")
        archive = self._path("recover.zip")
        packing.cut_directory(source.archive, archive)
        label = f"recovery scan, {_mb(os.path.getsize(archive))} without directory"
        return self._save(Corpus("recover", label, "recover", archive, source.files, 0,
                                 reference=source.archive))

    def _hostile_scan_corpus(self):
        corpus = self._load("hostile-scan")
        if corpus:
            return corpus
        print("bench: building corpus hostile-scan", flush=True)
        archive = self._path("hostile-scan.zip")
        count = packing.back_to_back_headers(archive, self.scale)
        label = f"recovery scan of {count:,} back-to-back local headers ({_mb(os.path.getsize(archive))})"
        return self._save(Corpus("hostile-scan", label, "recover", archive, count, 0))

    def _one_name_corpus(self):
        corpus = self._load("one-name")
        if corpus:
            return corpus
        print("bench: building corpus one-name", flush=True)
        archive = self._path("one-name.zip")
        count, size = packing.one_name_archive(self.pool(), archive, self.scale)
        return self._save(Corpus("one-name", f"{count:,} items of one name, each replacing the last",
                                 "extract", archive, 1, size, over_existing=True))

    def _over_tree_corpus(self):
        corpus = self._load("over-tree")
        if corpus:
            return corpus
        print("bench: building corpus over-tree", flush=True)
        archive = self._path("over-tree.zip")
        count = packing.list_archive(self.pool(), archive, self.scale)
        with zipfile.ZipFile(archive) as z:
            size = sum(i.file_size for i in z.infolist())
        return self._save(Corpus("over-tree", f"{count:,} files over an existing tree", "extract",
                                 archive, count, size, over_existing=True))
