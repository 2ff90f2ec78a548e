"""Making the corpus archives: from a tree with zip or 7-Zip, or directly."""
import os
import random
import shutil
import struct
import subprocess
import warnings
import zipfile

from trees import MIB, SEED, sorted_files


def info_zip(root, archive, extra):
    """Info-ZIP zip over the sorted file list; extra picks method and encryption."""
    names = "\n".join(sorted_files(root)) + "\n"
    subprocess.run(["zip", "-q", "-X", *extra, os.path.abspath(archive), "-@"],
                   cwd=root, input=names.encode(), check=True)


def seven_zip_aes(root, archive, password):
    lst = archive + ".list"
    with open(lst, "w") as f:
        f.write("\n".join(sorted_files(root)) + "\n")
    subprocess.run(["7zz", "a", "-bso0", "-bsp0", "-tzip", "-mx=5", "-mtc=off", "-mem=AES256",
                    f"-p{password}", os.path.abspath(archive), f"@{os.path.abspath(lst)}"],
                   cwd=root, check=True)
    os.remove(lst)


def list_archive(pool, archive, scale):
    """Many tiny text items, written by zipfile: no tree of 100,000 files on disk."""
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


def back_to_back_headers(archive, scale):
    """Empty local headers of a one-letter name and nothing else: no directory, and
    the most items a recovery scan can find in a file of this size."""
    count = max(10_000, round(1_000_000 * scale))
    header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, 0, 0, 0, 1, 0) + b"a"
    with open(archive, "wb") as f:
        for _ in range(count // 10_000):
            f.write(header * 10_000)
    return count - count % 10_000


def one_name_archive(pool, archive, scale):
    """Many small items of one name, as an archive appended to over the years holds them.

    Returns the item count and the size of the last item, the one that stays.
    """
    rng = random.Random(SEED + 5)
    text = pool.fill(rng, MIB, text=True)
    count = max(1000, round(200_000 * scale))
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            info = zipfile.ZipInfo("config/settings.xml", (2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            start = rng.randrange(len(text) - 1024)
            data = text[start:start + rng.randint(256, 1024)]
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")  # the duplicate name is the point
                z.writestr(info, data)
    return count, len(data)


def cut_directory(source, archive):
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
