#!/usr/bin/env python3
"""The Windows TervaneUpdater.exe, unattended, under Wine against the real
database server and a local HTTP server, on an installation folder whose name
has accented letters and a space.

Usage: unattended_under_wine.py UPDATER_EXE STAND_IN_EXE WINE SCHEMA_SQL SIGN_RELEASE

The database is the one the test environment names (TERVANE_TEST_DB_*); the
test is skipped (status 77) without it unless TERVANE_TEST_REQUIRE_DB is set.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

SKIPPED = 77
INSTALLATION_NAME = "Tervanè Più"
RELEASE_FILE = "TervaneUpdater.release"
HERE = os.path.dirname(os.path.abspath(__file__))
HTTP_SERVER = os.path.join(HERE, "..", "..", "support", "http_server.py")

updater_exe, stand_in_exe, wine, schema_sql, sign_release = sys.argv[1:6]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)


def windows_path(path):
    # Wine shows the host's root as drive Z:.
    return "Z:" + path.replace("/", "\\")


def database_environment():
    names = ["HOST", "PORT", "DATABASE", "USER", "PASSWORD", "ADMIN_USER", "ADMIN_PASSWORD"]
    values = {n: os.environ.get("TERVANE_TEST_DB_" + n) for n in names}
    if None in values.values():
        if os.environ.get("TERVANE_TEST_REQUIRE_DB"):
            sys.exit("the database server is not given (TERVANE_TEST_DB_*)")
        print("skipped: no database server given")
        sys.exit(SKIPPED)
    return values


class Database:
    def __init__(self, db, name):
        self.db, self.name = db, name
        statements = ["DROP DATABASE IF EXISTS %s;" % name, "CREATE DATABASE %s;" % name,
                      "USE %s;" % name, open(schema_sql, encoding="utf-8").read(),
                      "GRANT SELECT, UPDATE ON %s.ultimaversione TO '%s'@'%%';" % (name, db["USER"]),
                      "GRANT INSERT ON %s.newversiontest TO '%s'@'%%';" % (name, db["USER"])]
        self.run("\n".join(statements), use=False)

    def run(self, sql, use=True):
        command = ["mariadb", "--no-defaults", "-h", self.db["HOST"], "-P", self.db["PORT"],
                   "-u", self.db["ADMIN_USER"], "-p" + self.db["ADMIN_PASSWORD"], "-N", "-B"]
        if use:
            command.append(self.name)
        return subprocess.run(command, input=sql, text=True, check=True,
                              capture_output=True).stdout.strip()

    def drop(self):
        self.run("DROP DATABASE IF EXISTS %s;" % self.name, use=False)


def tree_of(folder, skipped=("download",)):
    state = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if os.path.relpath(os.path.join(root, d), folder) not in skipped]
        for f in files:
            path = os.path.join(root, f)
            with open(path, "rb") as data:
                state[os.path.relpath(path, folder)] = hashlib.sha256(data.read()).hexdigest()
    return state


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def scenario(db, name, tamper):
    folder = tempfile.mkdtemp(prefix="tervane-wine-")
    database = Database(db, "tervane_wine_" + name)
    server = None
    try:
        installation = os.path.join(folder, "programmi", INSTALLATION_NAME)
        shutil.copyfile(stand_in_exe, os.path.join(os.makedirs(installation) or installation,
                                                   "tervane.exe"))
        write(os.path.join(installation, "doc", "leggimi.txt"), b"vecchio\n")
        write(os.path.join(installation, RELEASE_FILE), b"1.0.0.0\n")

        # Release 1.0.1: the same stand-in, a changed file, a new one in a new folder.
        release = os.path.join(folder, "release")
        shutil.copyfile(stand_in_exe, os.path.join(os.makedirs(release) or release, "tervane.exe"))
        write(os.path.join(release, "doc", "leggimi.txt"), b"nuovo\r\n")
        write(os.path.join(release, "dati", "città.txt"), "dati della 1.0.1\n".encode())
        web = os.path.join(folder, "web", "zel")
        os.makedirs(web)
        archive = os.path.join(web, "aggiorna.zip")
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            for path in sorted(tree_of(release)):
                z.write(os.path.join(release, path), path)
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out",
                        os.path.join(folder, "vendor.pem")], check=True, capture_output=True)
        public = subprocess.run(["openssl", "pkey", "-in", os.path.join(folder, "vendor.pem"),
                                 "-pubout"], check=True, capture_output=True, text=True).stdout
        subprocess.run([sign_release, archive, "1.0.1", os.path.join(folder, "vendor.pem")],
                       check=True)
        if tamper:
            data = bytearray(open(archive, "rb").read())
            data[len(data) // 2] ^= 0x01
            write(archive, bytes(data))
        database.run("INSERT INTO ultimaversione (procedura, versione, cliente, programma, titolo) "
                      "VALUES ('zel', '1.0.1', 'zel', 'tervane', 'Tervane');")

        port_file = os.path.join(folder, "port")
        server = subprocess.Popen([sys.executable, HTTP_SERVER, os.path.join(folder, "web"),
                                   port_file])
        for _ in range(500):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            time.sleep(0.02)
        port = open(port_file).read().strip()

        public_key = "".join(l for l in public.splitlines() if "-----" not in l)
        ini = os.path.join(folder, "updater.ini")
        write(ini, ("[database]\nhost = %s\nport = %s\ndatabase = %s\nuser = %s\npassword = %s\n"
                    "[web]\nhost = 127.0.0.1:%s\n[install]\nfallback_folder = %s\n"
                    "[security]\npublic_key = %s\n" %
                    (db["HOST"], db["PORT"], database.name, db["USER"], db["PASSWORD"], port,
                     windows_path(installation), public_key)).encode("utf-8"))
        before = tree_of(installation)
        environment = dict(os.environ, TERVANE_UPDATER_INI=windows_path(ini))
        # Output to files: the restarted Tervane would hold pipes open.
        with open(os.path.join(folder, "out.txt"), "wb") as out_file, \
                open(os.path.join(folder, "err.txt"), "wb") as err_file:
            run = subprocess.run([wine, updater_exe, "--unattended"], env=environment,
                                 stdout=out_file, stderr=err_file, timeout=240,
                                 stdin=subprocess.DEVNULL)
        out = open(os.path.join(folder, "out.txt"), "rb").read().decode("utf-8", "replace")
        err = open(os.path.join(folder, "err.txt"), "rb").read().decode("utf-8", "replace")
        print("--- %s: status %d\n%s%s" % (name, run.returncode, out, err))
        after = tree_of(installation)
        stray = [p for p in os.listdir(os.path.join(folder, "programmi")) if p != INSTALLATION_NAME]
        check(not stray, "%s: nothing is made beside the installation, found %s" % (name, stray))
        if tamper:
            check(run.returncode == 2, "tampered: the run fails with status 2")
            check(after == before, "tampered: the installation is unchanged")
            check("1.0.1" not in open(os.path.join(installation, RELEASE_FILE)).read(),
                  "tampered: the release record stays 1.0.0.0")
        else:
            check(run.returncode == 0, "signed: the run succeeds")
            expected = tree_of(release)
            expected[RELEASE_FILE] = hashlib.sha256(b"1.0.1\n").hexdigest()
            check(after == expected, "signed: the installation is release 1.0.1 whole")
            check("Aggiornamento effettuato" in out, "signed: the update is reported")
            check(err == "", "signed: nothing on standard error")
            check(database.run("SELECT COUNT(*) FROM newversiontest;") == "1",
                  "signed: the check is recorded in the database")
    finally:
        if server:
            server.terminate()
            server.wait()
        database.drop()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    db = database_environment()
    scenario(db, "signed", tamper=False)
    scenario(db, "tampered", tamper=True)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("passed")


main()
