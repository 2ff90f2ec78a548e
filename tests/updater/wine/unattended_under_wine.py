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
import subprocess
import sys

from wine_installation import (INSTALLATION_NAME, RELEASE_FILE, Installation,
                               database_environment, tree_of)

updater_exe, stand_in_exe, wine, schema_sql, sign_release = sys.argv[1:6]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)


def scenario(db, name, tamper):
    with Installation(db, name, stand_in_exe, schema_sql, sign_release, tamper=tamper) as setup:
        folder, installation, release = setup.folder, setup.installation, setup.release
        before = tree_of(installation)
        # Output to files: the restarted Tervane would hold pipes open.
        with open(os.path.join(folder, "out.txt"), "wb") as out_file, \
                open(os.path.join(folder, "err.txt"), "wb") as err_file:
            run = subprocess.run([wine, updater_exe, "--unattended"], env=setup.environment,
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
            check(setup.database.run("SELECT COUNT(*) FROM newversiontest;") == "1",
                  "signed: the check is recorded in the database")


def main():
    db = database_environment()
    scenario(db, "signed", tamper=False)
    scenario(db, "tampered", tamper=True)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("passed")


main()
