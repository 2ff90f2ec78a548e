"""The folder trees the extraction corpora are packed from.

Each maker draws from its own seeded random.Random, so a tree depends only on
the scale and on the machine's pool of executables and text.
"""
import os
import random

SEED = 20260701
MIB = 1024 * 1024
FIXED_TIME = 1704067200  # 2024-01-01 00:00 UTC, so archives do not depend on when they were made


def big_tree(pool, root, scale):
    rng = random.Random(SEED + 1)
    for i in range(4):
        pool.write_file(rng, os.path.join(root, f"payload/part{i + 1}.bin"), int(150 * MIB * scale))


PROGRAM_FOLDERS = ("bin", "lib", "lib/plugins", "lib/plugins/imaging", "lib/plugins/sql",
                   "share/translations", "share/help", "resources")
TEXT_EXTENSIONS = (".xml", ".json", ".txt", ".qm", ".html")


def program_tree(pool, root, scale):
    rng = random.Random(SEED + 2)
    count = max(10, round(300 * scale))
    weights = [rng.lognormvariate(0, 1.6) for _ in range(count)]  # a few large modules, many small ones
    unit = 157_000_000 * scale / sum(weights)
    for i, w in enumerate(weights):
        folder = PROGRAM_FOLDERS[rng.randrange(len(PROGRAM_FOLDERS))]
        text = folder.startswith("share") or rng.random() < 0.1
        ext = TEXT_EXTENSIONS[i % len(TEXT_EXTENSIONS)] if text else (".so" if "lib" in folder else "")
        size = max(1, int(unit * w))
        pool.write_file(rng, os.path.join(root, folder, f"module{i:03d}{ext}"), size, text)


def small_tree(pool, root, scale):
    rng = random.Random(SEED + 3)
    for i in range(max(100, round(20000 * scale))):
        path = os.path.join(root, f"d{i // 200:03d}", f"f{i:05d}.dat")
        pool.write_file(rng, path, rng.randint(1024, 16 * 1024))


def freeze_times(root):
    for dirpath, _, names in os.walk(root):
        for n in names + [""]:
            os.utime(os.path.join(dirpath, n), (FIXED_TIME, FIXED_TIME))


def sorted_files(root):
    out = []
    for dirpath, dirnames, names in os.walk(root):
        dirnames.sort()
        out += [os.path.relpath(os.path.join(dirpath, n), root) for n in sorted(names)]
    return out


def tree_size(root):
    """Regular files and their total size."""
    files = total = 0
    for dirpath, _, names in os.walk(root):
        for n in names:
            p = os.path.join(dirpath, n)
            if os.path.isfile(p) and not os.path.islink(p):
                files += 1
                total += os.path.getsize(p)
    return files, total
