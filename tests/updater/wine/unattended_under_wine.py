#!/usr/bin/env python3
"""The Windows TervaneUpdater.exe, unattended, under Wine against the real
database server and a local HTTP server, on an installation folder whose name
has accented letters and a space.

Usage: unattended_under_wine.py UPDATER_EXE KILLABLE_EXE STAND_IN_EXE WINE SCHEMA_SQL SIGN_RELEASE

The database is the one the test environment names (TERVANE_TEST_DB_*); the
test is skipped (status 77) without it unless TERVANE_TEST_REQUIRE_DB is set.
"""
import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import urllib.error
import urllib.request
import zipfile

from wine_installation import (INSTALLATION_NAME, RELEASE_FILE, Database, database_environment,
                               start_http_server, tamper_with_item, tree_of, windows_path,
                               write)

KILLED = 137  # the status TerminateProcess gives the killable updater
# Where the user's Internet settings keep the proxy (WinINet's binary form:
# a header, then the proxy list and the bypass list, each after its length).
CONNECTIONS_KEY = ("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"
                   "\\Connections")

updater_exe, killable_exe, stand_in_exe, wine, schema_sql, sign_release = sys.argv[1:7]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)


class Installation:
    """An installation of release 1.0.0.0 in a folder named INSTALLATION_NAME,
    release 1.0.1 signed and published on a local HTTP server, the database's
    row offering it, and the settings file naming all of them."""

    def __init__(self, db, name, tamper, path=None, deep=False):
        """`path`, when given, is the installation, found there as the
        default fallback folder (the settings name none). `deep` adds a file
        in folders nested past the classic 260-character path limit, in the
        installation and changed in the release."""
        self.name = name
        self.folder = tempfile.mkdtemp(prefix="tervane-wine-")
        self.database = Database(db, "tervane_wine_" + name, schema_sql)
        self.server = None
        nesting = ["cartella annidata %02d" % n for n in range(14)]
        self.path = path or os.path.join(self.folder, "programmi", *(nesting if deep else []),
                                         INSTALLATION_NAME)
        named = path is None
        shutil.copyfile(stand_in_exe, os.path.join(os.makedirs(self.path) or self.path,
                                                   "tervane.exe"))
        write(os.path.join(self.path, "doc", "leggimi.txt"), b"vecchio\n")
        write(os.path.join(self.path, RELEASE_FILE), b"1.0.0.0\n")
        nested = os.path.join(*nesting, "profondo.txt")
        if deep:
            write(os.path.join(self.path, nested), b"vecchio\n")

        # Release 1.0.1: the same stand-in, a changed file, a new one in a new folder.
        self.release = os.path.join(self.folder, "release")
        shutil.copyfile(stand_in_exe, os.path.join(os.makedirs(self.release) or self.release,
                                                   "tervane.exe"))
        write(os.path.join(self.release, "doc", "leggimi.txt"), b"nuovo\r\n")
        write(os.path.join(self.release, "dati", "città.txt"), "dati della 1.0.1\n".encode())
        if deep:
            write(os.path.join(self.release, nested), b"nuovo\n")
        web = os.path.join(self.folder, "web", "zel")
        os.makedirs(web)
        self.archive = os.path.join(web, "aggiorna.zip")
        with zipfile.ZipFile(self.archive, "w", zipfile.ZIP_DEFLATED) as z:
            for path in sorted(tree_of(self.release)):
                z.write(os.path.join(self.release, path), path)
        key = os.path.join(self.folder, "vendor.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True,
                       capture_output=True)
        public = subprocess.run(["openssl", "pkey", "-in", key, "-pubout"], check=True,
                                capture_output=True, text=True).stdout
        subprocess.run([sign_release, self.archive, "1.0.1", key], check=True)
        if tamper:
            tamper_with_item(self.archive, "dati/città.txt")
        self.database.run("INSERT INTO ultimaversione (procedura, versione, cliente, programma, "
                          "titolo) VALUES ('zel', '1.0.1', 'zel', 'tervane', 'Tervane');")

        self.server, port = start_http_server(self.folder)

        public_key = "".join(l for l in public.splitlines() if "-----" not in l)
        # Named in the environment through characters outside any ANSI code page.
        self.ini = os.path.join(self.folder, "impostazioni Ωμέγα 設定", "updater.ini")
        fallback = ("[install]\nfallback_folder = %s\n" % windows_path(self.path)) if named else ""
        write(self.ini, ("[database]\nhost = %s\nport = %s\ndatabase = %s\nuser = %s\n"
                         "password = %s\n[web]\nhost = 127.0.0.1:%s\n%s[security]\n"
                         "public_key = %s\n" %
                         (db["HOST"], db["PORT"], self.database.name, db["USER"],
                          db["PASSWORD"], port, fallback, public_key)).encode("utf-8"))

    def expected_release(self):
        expected = tree_of(self.release)
        expected[RELEASE_FILE] = hashlib.sha256(b"1.0.1\n").hexdigest()
        return expected

    def run(self, program=None, environment=None):
        """Runs the updater unattended; answers its status, output and errors."""
        env = dict(os.environ, TERVANE_UPDATER_INI=windows_path(self.ini), **(environment or {}))
        # Output to files: the restarted Tervane would hold pipes open.
        out_path = os.path.join(self.folder, "out.txt")
        err_path = os.path.join(self.folder, "err.txt")
        with open(out_path, "wb") as out_file, open(err_path, "wb") as err_file:
            run = subprocess.run([wine, program or updater_exe, "--unattended"], env=env,
                                 stdout=out_file, stderr=err_file, timeout=240,
                                 stdin=subprocess.DEVNULL)
        out = open(out_path, "rb").read().decode("utf-8", "replace")
        err = open(err_path, "rb").read().decode("utf-8", "replace")
        return run.returncode, out, err

    def check_nothing_beside(self):
        stray = [p for p in os.listdir(os.path.dirname(self.path)) if p != INSTALLATION_NAME]
        check(not stray, "%s: nothing is made beside the installation, found %s" %
              (self.name, stray))

    def close(self):
        if self.server:
            self.server.terminate()
            self.server.wait()
        self.database.drop()
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.path, ignore_errors=True)


def scenario(db, name, tamper, deep=False):
    installation = Installation(db, name, tamper, deep=deep)
    try:
        before = tree_of(installation.path)
        status, out, err = installation.run()
        print("--- %s: status %d\n%s%s" % (name, status, out, err))
        after = tree_of(installation.path)
        installation.check_nothing_beside()
        if tamper:
            check(status == 2, "tampered: the run fails with status 2")
            check(after == before, "tampered: the installation is unchanged")
            check("1.0.1" not in open(os.path.join(installation.path, RELEASE_FILE)).read(),
                  "tampered: the release record stays 1.0.0.0")
        else:
            check(status == 0, name + ": the run succeeds")
            check(after == installation.expected_release(),
                  name + ": the installation is release 1.0.1 whole")
            check("Aggiornamento effettuato" in out, name + ": the update is reported")
            check(err == "", name + ": nothing on standard error")
            check(installation.database.run("SELECT COUNT(*) FROM newversiontest;") == "1",
                  name + ": the check is recorded in the database")
    finally:
        installation.close()


def killed_swaps(db):
    """The update killed (TerminateProcess) after each step of its swap in
    turn: the next start finishes or undoes the swap, and the installation is
    then release 1.0.0.0 or release 1.0.1, byte for byte, never a mix."""
    installation = Installation(db, "killed", tamper=False)
    try:
        pristine = os.path.join(installation.folder, "pristine")
        shutil.copytree(installation.path, pristine)
        old = tree_of(installation.path)
        new = installation.expected_release()
        published = installation.archive + ".published"
        manifest = os.path.join(os.path.dirname(installation.archive), "aggiorna.manifest")
        rounds = {"rolled back": 0, "completed": 0}
        step = 1
        while step < 100:
            shutil.rmtree(installation.path)
            shutil.copytree(pristine, installation.path)
            if os.path.exists(published):
                os.rename(published, installation.archive)
                os.rename(manifest + ".published", manifest)
            status, out, err = installation.run(
                killable_exe, {"TERVANE_UPDATER_KILL_AFTER_SWAP_STEP": str(step)})
            if status == 0:
                break  # every step was taken
            where = "killed after step %d" % step
            if status != KILLED:
                check(False, "%s: status %d, not the kill's\n%s%s" % (where, status, out, err))
                break
            # The next start finishes the swap before anything else; with no
            # release to download it changes nothing after that (the parts
            # held in download would serve the same release again).
            os.rename(installation.archive, published)
            os.rename(manifest, manifest + ".published")
            status, out, err = installation.run()
            completed = "era già installato per intero: completata la pulizia" in out
            rolled_back = "Un aggiornamento interrotto è stato annullato" in out
            check(not (completed and rolled_back), "%s: both finished and undone" % where)
            now = tree_of(installation.path)
            check(now == (old if rolled_back else new),
                  "%s: the installation is release %s whole\n%s%s" %
                  (where, "1.0.0.0" if rolled_back else "1.0.1", out, err))
            left = set(os.listdir(os.path.join(installation.path, "download")))
            # Besides the swap's own files: the log, the lock, and what the
            # download of the second run fetched before the archive was missing.
            left -= {"aggiorna.zip", "aggiorna.manifest", "aggiorna.manifest.sig",
                     "aggiorna.items", "aggiorna.parti", "TervaneUpdater.log",
                     "TervaneUpdater.lock"}
            check(not left, "%s: the swap left %s in download" % (where, sorted(left)))
            rounds["rolled back" if rolled_back else "completed"] += rolled_back or completed
            step += 1
        installation.check_nothing_beside()
        print("--- killed: %d steps, %s" % (step, rounds))
        check(step >= 6, "killed: fewer steps than the release has files")
        check(rounds["rolled back"] > 0, "killed: some swap is undone")
        check(rounds["completed"] > 0, "killed: some swap is finished")
    finally:
        installation.close()


class ForwardingProxy(http.server.BaseHTTPRequestHandler):
    """An HTTP proxy that fetches what it is asked for and remembers the URLs."""
    seen = []
    direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    def do_GET(self):
        ForwardingProxy.seen.append(self.path)
        try:
            with self.direct.open(self.path, timeout=60) as answer:
                status, body = answer.status, answer.read()
        except urllib.error.HTTPError as error:
            status, body = error.code, error.read()
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


def set_system_proxy(proxy, bypass):
    settings = struct.pack("<III", 0x46, 1, 0x3)  # direct and a proxy
    for text in (proxy, bypass, ""):
        settings += struct.pack("<I", len(text)) + text.encode("ascii")
    settings += bytes(32)
    subprocess.run([wine, "reg", "add", CONNECTIONS_KEY, "/v", "DefaultConnectionSettings",
                    "/t", "REG_BINARY", "/d", settings.hex(), "/f"], check=True,
                   capture_output=True, stdin=subprocess.DEVNULL)


def clear_system_proxy():
    subprocess.run([wine, "reg", "delete", CONNECTIONS_KEY, "/v", "DefaultConnectionSettings",
                    "/f"], capture_output=True, stdin=subprocess.DEVNULL)


def through_system_proxy(db):
    """With a proxy in the user's Internet settings (loopback not bypassed),
    every file of the update is fetched through it."""
    installation = Installation(db, "proxied", tamper=False)
    proxy = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ForwardingProxy)
    threading.Thread(target=proxy.serve_forever, daemon=True).start()
    try:
        set_system_proxy("127.0.0.1:%d" % proxy.server_address[1], "<-loopback>")
        status, out, err = installation.run()
        print("--- proxied: status %d, through the proxy: %s\n%s%s" %
              (status, ForwardingProxy.seen, out, err))
        check(status == 0, "proxied: the run succeeds")
        check(tree_of(installation.path) == installation.expected_release(),
              "proxied: the installation is release 1.0.1 whole")
        fetched = [url.rsplit("/", 1)[-1] for url in ForwardingProxy.seen]
        # The proxy forwards no Range: the archive's first part comes whole.
        check(fetched == ["aggiorna.manifest", "aggiorna.manifest.sig", "aggiorna.items",
                          "aggiorna.zip"],
              "proxied: the manifest, its signature, the item list and the archive came "
              "through the proxy")
    finally:
        clear_system_proxy()
        proxy.shutdown()
        installation.close()


def in_default_fallback_folder(db):
    """With no installation beside the updater and none named by the
    settings, the installation in c:\\mysql\\tervane is updated."""
    drive_c = os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "drive_c")
    mysql = os.path.join(drive_c, "mysql")
    if os.path.exists(mysql):
        print("--- default fallback: not tried, %s is there already" % mysql)
        return
    installation = Installation(db, "fallback", tamper=False, path=os.path.join(mysql, "tervane"))
    try:
        status, out, err = installation.run()
        print("--- default fallback: status %d\n%s%s" % (status, out, err))
        check(status == 0, "default fallback: the run succeeds")
        check("Installazione di Tervane: C:\\mysql\\tervane\\" in out or
              "Installazione di Tervane: c:\\mysql\\tervane\\" in out,
              "default fallback: the installation is c:\\mysql\\tervane")
        check(tree_of(installation.path) == installation.expected_release(),
              "default fallback: the installation is release 1.0.1 whole")
    finally:
        installation.close()
        shutil.rmtree(mysql, ignore_errors=True)


def main():
    db = database_environment()
    scenario(db, "signed", tamper=False)
    scenario(db, "tampered", tamper=True)
    scenario(db, "deep", tamper=False, deep=True)
    killed_swaps(db)
    through_system_proxy(db)
    in_default_fallback_folder(db)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("passed")


main()
