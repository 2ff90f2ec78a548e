#!/usr/bin/env python3
"""Runs the Linux and the Windows zipread on the same archives and compares.

Archives are made here, on the host: by four archivers, with both kinds of
encryption, and damaged or hostile ones. Each is listed (plain and JSON),
tested and extracted by both programs, from twin working folders, so that the
same relative paths appear in both outputs. Standard output, standard error,
the exit status and the extracted tree (names, kinds, bytes, modification
times) must be the same. Usage:

    same_on_windows.py LINUX_ZIPREAD WINDOWS_ZIPREAD [EMULATOR]

The Windows program runs through EMULATOR (Wine). The time zone is set to one
with summer time, so that the local-time conversion of item stamps shows.
Exits 1 and prints every difference when the programs disagree.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
import zipfile

PASSWORD = "Segreto-42"
TIME_ZONE = "Europe/Rome"


def write_tree(folder):
    """A small tree with a summer and a winter stamp, an empty file, an empty
    folder, a non-ASCII name and a file large enough to deflate in chunks."""
    files = {
        "readme.txt": b"Tervane\r\nline two\n",
        "bin/program.exe": bytes(range(256)) * 300,
        "dati/vuoto.dat": b"",
        "dati/caffè.txt": "perché sì\n".encode(),
        "dati/grande.log": b"".join(b"riga %06d di prova\n" % i for i in range(20000)),
    }
    stamps = {"readme.txt": (2021, 7, 14, 10, 30, 0), "bin/program.exe": (2019, 1, 5, 23, 59, 58)}
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        y, mo, d, h, mi, s = stamps.get(name, (2024, 3, 31, 2, 30, 0))
        t = time.mktime((y, mo, d, h, mi, s, 0, 0, -1))
        os.utime(path, (t, t))
    os.makedirs(os.path.join(folder, "vuota"), exist_ok=True)


def run(command, cwd, check=True):
    result = subprocess.run(command, cwd=cwd, capture_output=True)
    if check and result.returncode != 0:
        raise RuntimeError(f"{command}: {result.stderr.decode(errors='replace')}")
    return result


def make_archives(folder, tree):
    made = {}

    def target(name):
        path = os.path.join(folder, name)
        made[name] = path
        return path

    run(["zip", "-qrX", target("infozip.zip"), "."], tree)
    run(["7zz", "a", "-tzip", "-bd", "-bso0", "-bsp0", target("7zip.zip"), "."], tree)
    run(["bsdtar", "--format", "zip", "-cf", target("bsdtar.zip"), "."], tree)
    with zipfile.ZipFile(target("python.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for root, dirs, files in os.walk(tree):
            for name in sorted(dirs + files):
                path = os.path.join(root, name)
                z.write(path, os.path.relpath(path, tree))
    with zipfile.ZipFile(target("zip64.zip"), "w", zipfile.ZIP_STORED, allowZip64=True) as z:
        with z.open("forced.txt", "w", force_zip64=True) as f:
            f.write(b"zip64 sizes\n")
    run(["zip", "-qrX", "-P", PASSWORD, target("traditional.zip"), "."], tree)
    run(["7zz", "a", "-tzip", "-bd", "-bso0", "-bsp0", "-mem=AES256", "-p" + PASSWORD,
         target("aes256.zip"), "."], tree)
    make_hostile(folder, target)
    return made


def dos_stamp(year, month, day, hour, minute, second):
    return ((hour << 11) | (minute << 5) | (second // 2),
            ((year - 1980) << 9) | (month << 5) | day)


def stored_item(name, data, crc, stamp):
    """One stored item's local header, unplaced."""
    encoded = name.encode()
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, *stamp, crc,
                        len(data), len(data), len(encoded), 0) + encoded + data
    return encoded, local


def zip_of(items, comment=b""):
    """A stored archive of (name, data, crc[, stamp]) items, laid out in order;
    a crc of None is the data's own."""
    body, directory = b"", b""
    for name, data, crc, *stamp in items:
        crc = zlib.crc32(data) if crc is None else crc
        stamp = dos_stamp(*stamp[0]) if stamp else dos_stamp(2024, 1, 1, 11, 17, 2)
        encoded, local = stored_item(name, data, crc, stamp)
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, *stamp, crc, len(data), len(data), len(encoded), 0, 0, 0,
                                 0, 0, len(body)) + encoded
        body += local
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(items), len(items), len(directory),
                      len(body), len(comment)) + comment
    return body + directory + end


def make_hostile(folder, target):
    def write(name, data):
        with open(target(name), "wb") as f:
            f.write(data)

    write("traversal.zip", zip_of([("../fuori.txt", b"x", None), ("/assoluto.txt", b"y", None),
                                   ("C:/disco.txt", b"z", None), ("buono.txt", b"ok", None)]))
    write("bad_crc.zip", zip_of([("rotto.txt", b"contenuto", 0x12345678),
                                 ("sano.txt", b"sano", None)]))
    whole = zip_of([("primo.txt", b"a" * 5000, None), ("secondo.txt", b"b" * 5000, None)])
    write("truncated.zip", whole[: len(whole) // 2])
    write("duplicates.zip", zip_of([("doppio.txt", b"uno", None), ("doppio.txt", b"due", None)]))
    write("not_a_zip.zip", b"this is not an archive\n" * 10)
    write("empty.zip", zip_of([]))
    # Local times that do not exist (the spring jump) or exist twice (autumn).
    write("summer_time.zip", zip_of([("salto.txt", b"1", None, (2024, 3, 31, 2, 30, 0)),
                                     ("doppia.txt", b"2", None, (2024, 10, 27, 2, 30, 0)),
                                     ("estate.txt", b"3", None, (2024, 7, 1, 12, 0, 0))]))
    # A prefix before the archive, as a self-extracting stub has.
    write("prefixed.zip", b"MZ" + b"\0" * 4094 + zip_of([("dopo.txt", b"dopo lo stub", None)]))


def snapshot(root):
    entries = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            info = os.lstat(path)
            if os.path.isdir(path):
                entries[relative] = ("folder",)
            else:
                with open(path, "rb") as f:
                    entries[relative] = ("file", f.read(), int(info.st_mtime))
    return entries


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    linux = [os.path.abspath(sys.argv[1])]
    windows = ([sys.argv[3]] if len(sys.argv) == 4 else []) + [os.path.abspath(sys.argv[2])]
    os.environ["TZ"] = TIME_ZONE
    time.tzset()
    work = tempfile.mkdtemp(prefix="zipread-same-")
    try:
        tree = os.path.join(work, "tree")
        write_tree(tree)
        archives = os.path.join(work, "archives")
        os.makedirs(archives)
        made = make_archives(archives, tree)
        with open(os.path.join(archives, "password.txt"), "w") as f:
            f.write(PASSWORD + "\n")
        differences = compare(work, made, linux, windows)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for line in differences:
        print(line)
    print(f"{len(made)} archives, {len(differences)} differences")
    return 1 if differences else 0


def compare(work, made, linux, windows):
    differences = []
    password = "../archives/password.txt"
    for name in sorted(made):
        archive = "../archives/" + name
        commands = [
            ["list", archive],
            ["list", "--json", archive],
            ["test", archive, "--password-file", password],
            ["extract", archive, "-d", "out", "--password-file", password],
        ]
        for arguments in commands:
            outcomes = []
            for side, program in (("linux", linux), ("windows", windows)):
                cwd = os.path.join(work, side)
                shutil.rmtree(cwd, ignore_errors=True)
                os.makedirs(cwd)
                result = run(program + arguments, cwd, check=False)
                outcomes.append((result.returncode, result.stdout, result.stderr,
                                 snapshot(os.path.join(cwd, "out"))))
            for what, index in (("exit status", 0), ("standard output", 1),
                                ("standard error", 2), ("extracted files", 3)):
                if outcomes[0][index] != outcomes[1][index]:
                    shown = [o[index] if index != 3 else summary(o[3]) for o in outcomes]
                    differences.append(f"{' '.join(arguments)}: {what} differs\n"
                                       f"  linux:   {shown[0]!r}\n  windows: {shown[1]!r}")
    return differences


def summary(entries):
    return {name: (kind[0], len(kind[1]), kind[2]) if kind[0] == "file" else kind
            for name, kind in entries.items()}


if __name__ == "__main__":
    sys.exit(main())
