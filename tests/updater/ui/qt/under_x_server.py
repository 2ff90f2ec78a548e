#!/usr/bin/env python3
"""Runs a program on a fresh X server of its own, with a window manager when
one is named, and ends both after it:

    under_x_server.py [--window-manager NAME] PROGRAM [ARGUMENT...]

The program's exit status is the script's."""
import os
import subprocess
import sys
import tempfile
import time


def start_x_server():
    """An Xvfb on the first free display; its number as Xvfb reports it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-dpi", "96",
         "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reported:
        number = reported.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number


def window_manager_running(env):
    """The window manager has announced itself on the root window."""
    answer = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                            capture_output=True, text=True)
    return "window id #" in answer.stdout


def main(arguments):
    manager = None
    if arguments[:1] == ["--window-manager"]:
        manager, arguments = arguments[1], arguments[2:]
    server, display = start_x_server()
    started = [server]
    try:
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_RUNTIME_DIR=home)
            env.pop("WAYLAND_DISPLAY", None)
            if manager:
                started.append(subprocess.Popen([manager], env=env, stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL))
                deadline = time.monotonic() + 30
                while not window_manager_running(env):
                    if time.monotonic() > deadline or started[-1].poll() is not None:
                        sys.exit(manager + " did not start")
                    time.sleep(0.1)
            return subprocess.call(arguments, env=env)
    finally:
        for process in reversed(started):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
