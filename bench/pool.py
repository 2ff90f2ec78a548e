"""Program-like bytes cut from this machine's own executables and text files.

The pool is every ELF file under the binary roots and every text file under the
text roots, in sorted order, so one machine always yields the same pool; a
seeded random.Random then decides which chunks are taken.
"""
import os
import stat

BINARY_ROOTS = ("/usr/bin", "/usr/lib", "/usr/libexec")
TEXT_ROOTS = ("/usr/include", "/usr/share/perl", "/usr/lib/python3")
MIN_FILE = 16 * 1024
CHUNK_MIN, CHUNK_MAX = 4 * 1024, 64 * 1024
BINARY_SHARE = 0.75  # an installation is mostly executables and libraries


def _regular_files(roots):
    for root in roots:
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames.sort()
            for name in sorted(filenames):
                path = os.path.join(dirpath, name)
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                if stat.S_ISREG(st.st_mode) and st.st_size >= MIN_FILE:
                    yield path, st.st_size


def _head(path):
    try:
        with open(path, "rb") as f:
            return f.read(512)
    except OSError:
        return b""


def _is_text(head):
    if not head or b"\0" in head:
        return False
    try:
        head.decode("utf-8")
    except UnicodeDecodeError as e:
        return e.start >= len(head) - 3  # a character cut at the end
    return True


class Pool:
    def __init__(self):
        self.binaries = [f for f in _regular_files(BINARY_ROOTS) if _head(f[0]).startswith(b"\x7fELF")]
        self.texts = [f for f in _regular_files(TEXT_ROOTS) if _is_text(_head(f[0]))]
        if not self.binaries or not self.texts:
            raise SystemExit("bench: no executables or text files found to build corpora from")

    def chunk(self, rng, size, text=None):
        """Up to size bytes from one file; text=None lets the seeded mix decide."""
        if text is None:
            text = rng.random() >= BINARY_SHARE
        files = self.texts if text else self.binaries
        path, file_size = files[rng.randrange(len(files))]
        size = min(size, file_size)
        offset = rng.randrange(file_size - size + 1)
        with open(path, "rb") as f:
            return os.pread(f.fileno(), size, offset)

    def fill(self, rng, size, text=None):
        """Exactly size bytes made of chunks of 4-64 KiB."""
        parts, have = [], 0
        while have < size:
            want = min(size - have, rng.randint(CHUNK_MIN, CHUNK_MAX))
            part = self.chunk(rng, want, text)
            parts.append(part)
            have += len(part)
        return b"".join(parts)

    def write_file(self, rng, path, size, text=None):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            left = size
            while left > 0:
                block = self.fill(rng, min(left, 8 << 20), text)
                out.write(block)
                left -= len(block)
