"""Python's zipfile as a benchmark peer.

    zipfile_peer.py extract ARCHIVE DIR [PASSWORD_FILE]
    zipfile_peer.py list ARCHIVE
"""
import sys
import zipfile


def main(argv):
    if len(argv) == 3 and argv[1] == "list":
        with zipfile.ZipFile(argv[2]) as z:
            for info in z.infolist():
                print(f"{info.file_size:12}  {info.filename}")
        return 0
    if len(argv) in (4, 5) and argv[1] == "extract":
        pwd = None
        if len(argv) == 5:
            with open(argv[4], "rb") as f:
                pwd = f.read().rstrip(b"\r\n")
        with zipfile.ZipFile(argv[2]) as z:
            z.extractall(argv[3], pwd=pwd)
        return 0
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
