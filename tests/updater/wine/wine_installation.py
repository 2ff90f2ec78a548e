"""An installation of Tervane 1.0.0.0 for the Windows TervaneUpdater.exe under
Wine, in a folder whose name has accented letters and a space, with release
1.0.1 signed and offered by the real database server and a local HTTP server.
Shared by the end-to-end runs under Wine."""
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
    def __init__(self, db, name, schema_sql):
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


def start_http_server(folder, quiet=False):
    """The test HTTP server on `folder`/web, with its port once it listens."""
    port_file = os.path.join(folder, "port")
    server = subprocess.Popen([sys.executable, HTTP_SERVER, os.path.join(folder, "web"), port_file],
                              stderr=subprocess.DEVNULL if quiet else None)
    for _ in range(500):
        if os.path.exists(port_file) and open(port_file).read().strip():
            break
        time.sleep(0.02)
    return server, open(port_file).read().strip()


def tamper_with_item(archive, name):
    """Flips a byte in the middle of the data of item `name` of `archive`:
    whether the archive is fetched whole or in parts, that item is fetched
    and found not to be the signed one."""
    data = bytearray(open(archive, "rb").read())
    with zipfile.ZipFile(archive) as z:
        item = z.getinfo(name)
    at = item.header_offset
    start = (at + 30 + int.from_bytes(data[at + 26:at + 28], "little") +
             int.from_bytes(data[at + 28:at + 30], "little"))
    data[start + item.compress_size // 2] ^= 0x01
    write(archive, bytes(data))


class Installation:
    """The scenario's folders, database and servers, from entering to leaving a
    `with` block. `tamper` flips a byte of the signed archive; `padding` adds a
    file of that many random bytes to the release, `web_prefix` goes before
    the path of every download (a fault prefix of the HTTP server); with
    `quiet_server` the server's complaints (a client that went) are not shown."""

    def __init__(self, db, name, stand_in_exe, schema_sql, sign_release, tamper=False,
                 padding=0, web_prefix="", quiet_server=False):
        self.db, self.name, self.tamper = db, name, tamper
        self.stand_in_exe, self.schema_sql, self.sign_release = stand_in_exe, schema_sql, sign_release
        self.padding, self.web_prefix, self.quiet_server = padding, web_prefix, quiet_server
        self.server = None

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="tervane-wine-")
        self.database = Database(self.db, "tervane_wine_" + self.name, self.schema_sql)
        try:
            self._prepare()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exception):
        if self.server:
            self.server.terminate()
            self.server.wait()
        self.database.drop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def _prepare(self):
        folder, db = self.folder, self.db
        self.installation = installation = os.path.join(folder, "programmi", INSTALLATION_NAME)
        shutil.copyfile(self.stand_in_exe, os.path.join(os.makedirs(installation) or installation,
                                                        "tervane.exe"))
        write(os.path.join(installation, "doc", "leggimi.txt"), b"vecchio\n")
        write(os.path.join(installation, RELEASE_FILE), b"1.0.0.0\n")

        # Release 1.0.1: the same stand-in, a changed file, a new one in a new folder.
        self.release = release = os.path.join(folder, "release")
        shutil.copyfile(self.stand_in_exe,
                        os.path.join(os.makedirs(release) or release, "tervane.exe"))
        write(os.path.join(release, "doc", "leggimi.txt"), b"nuovo\r\n")
        write(os.path.join(release, "dati", "città.txt"), "dati della 1.0.1\n".encode())
        if self.padding:
            write(os.path.join(release, "dati", "archivio.dat"), os.urandom(self.padding))
        web = os.path.join(folder, "web", "zel")
        os.makedirs(web)
        archive = os.path.join(web, "aggiorna.zip")
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            for path in sorted(tree_of(release)):
                z.write(os.path.join(release, path), path)
        key = os.path.join(folder, "vendor.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key], check=True,
                       capture_output=True)
        public = subprocess.run(["openssl", "pkey", "-in", key, "-pubout"], check=True,
                                capture_output=True, text=True).stdout
        subprocess.run([self.sign_release, archive, "1.0.1", key], check=True)
        if self.tamper:
            tamper_with_item(archive, "dati/città.txt")
        self.database.run("INSERT INTO ultimaversione (procedura, versione, cliente, programma, "
                          "titolo) VALUES ('zel', '1.0.1', 'zel', 'tervane', 'Tervane');")

        self.server, port = start_http_server(folder, self.quiet_server)

        public_key = "".join(l for l in public.splitlines() if "-----" not in l)
        ini = os.path.join(folder, "updater.ini")
        write(ini, ("[database]\nhost = %s\nport = %s\ndatabase = %s\nuser = %s\npassword = %s\n"
                    "[web]\nhost = 127.0.0.1:%s%s\n[install]\nfallback_folder = %s\n"
                    "[security]\npublic_key = %s\n" %
                    (db["HOST"], db["PORT"], self.database.name, db["USER"], db["PASSWORD"], port,
                     self.web_prefix, windows_path(installation), public_key)).encode("utf-8"))
        self.environment = dict(os.environ, TERVANE_UPDATER_INI=windows_path(ini))
