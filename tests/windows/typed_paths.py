#!/usr/bin/env python3
"""Runs the Windows programs under Wine on a board whose directory name has letters outside
ASCII: typed at the console of a pseudo-terminal (read with ReadConsoleW there), through RA,
through hgview's --dir and in redirected answer files in UTF-8 and in the ANSI code page.
With LANG=C.UTF-8 Wine's code pages are 1252 (ANSI) and 437 (OEM).

typed_paths.py BINARY_DIR [EMULATOR...]: the build tree holding setup/hgsetup.exe,
maintenance/hourgate.exe and preview/hgview.exe, and the command that runs them (wine)."""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

BINARIES = sys.argv[1]
EMULATOR = sys.argv[2:] or ["wine"]
PROGRAMS = {name: os.path.join(BINARIES, folder, name + ".exe")
            for name, folder in (("hgsetup", "setup"), ("hourgate", "maintenance"), ("hgview", "preview"))}
ENVIRONMENT = {k: v for k, v in os.environ.items() if k != "RA"}
ENVIRONMENT.update(LANG="C.UTF-8", WINEDEBUG="-all")
LIMITS = b"10 30 100 200 400 800 1600\r\n20 60 200 400 800 1600 3200\r\n"
ANSWERS = ["2", "0", "1", "0", "3", "14"]  # period, range, K-bytes, delete, month, day
ESCAPE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r")
failures = []


def check(what, ok, shown=""):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
        print(shown)


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def screen(raw):
    """The screen's text, its escape sequences and carriage returns removed."""
    return ESCAPE.sub(b"", raw).decode("utf-8", "replace")


def on_terminal(program, lines, arguments=(), environment=None, settle=4.0):
    """Runs `program` on a pseudo-terminal, typing each line once the screen has been quiet
    for a moment; returns its exit status and the screen."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(EMULATOR[0], [*EMULATOR, PROGRAMS[program], *arguments], environment or ENVIRONMENT)
    raw = b""

    def read_quiet(quiet, limit):
        nonlocal raw
        end, last = time.time() + limit, time.time()
        while time.time() < end and time.time() - last < quiet:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    return False
                if not data:
                    return False
                raw += data
                last = time.time()
        return True

    alive = read_quiet(settle, 60)
    for line in lines:
        if not alive:
            break
        os.write(fd, line.encode("utf-8") + b"\r")
        alive = read_quiet(1.5, 30)
    while alive:
        alive = read_quiet(5, 30)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), screen(raw)


def redirected(program, answers, environment=None):
    run = subprocess.run([*EMULATOR, PROGRAMS[program]], input=answers, capture_output=True,
                         env=environment or ENVIRONMENT, timeout=120)
    return run.returncode, run.stdout, run.stderr


def has_file(directory, name):
    """Whether the directory holds `name` in any case: Wine makes a name in capitals that fits
    8.3 in lower case on the Unix side."""
    return name.lower() in (entry.lower() for entry in os.listdir(directory))


def due_at_any_hour(directory):
    """Stores hour 99 as the last acting run's, so that the next run acts whatever the clock."""
    name = next(entry for entry in os.listdir(directory) if entry.lower() == "hourgate.ctl")
    path = os.path.join(directory, name)
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[6] = b" 99 "  # the seventh value: the hour of the last acting run
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def new_board(root, name, files=None):
    directory = os.path.join(root, name)
    os.makedirs(directory)
    for file_name, data in (files or {"LIMITS.CTL": LIMITS}).items():
        with open(os.path.join(directory, file_name), "wb") as f:
            f.write(data)
    return directory


def main():
    root = tempfile.mkdtemp(prefix="hg-typed-")
    try:
        # hgsetup's path question, typed.
        board = new_board(root, "R\u00e4 B\u00f8ard")
        typed = wine_path(board)
        status, shown = on_terminal("hgsetup", [typed] + ANSWERS)
        check("hgsetup: the typed directory is set up", status == 0 and
              has_file(board, "HOURGATE.CTL"), shown)
        check("hgsetup: the typed directory is shown as typed", typed in shown, shown)

        # HOURGATE's prompt, typed: a missing directory named as typed, then the board.
        missing = typed + "\\T\u00ebst"
        status, shown = on_terminal("hourgate", [missing])
        check("hourgate: a typed missing directory is named as typed",
              status != 0 and missing + "\\" in shown, shown)
        due_at_any_hour(board)
        status, shown = on_terminal("hourgate", [typed])
        check("hourgate: the typed directory is run", status == 0 and
              has_file(board, "HOURGATE.TXT"), shown)

        # RA, and hgview's --dir, each shown on the console as given.
        with_ra = dict(ENVIRONMENT, RA=typed)
        status, shown = on_terminal("hourgate", [], environment=with_ra)
        check("hourgate: the directory through RA is run", status == 0, shown)
        status, shown = on_terminal("hgview", [], arguments=["--dir", typed])
        check("hgview: --dir is read and shown as given", status == 0 and "in " + typed in shown, shown)
        status, shown = on_terminal("hgview", [], environment=with_ra)
        check("hgview: RA is read and shown as given", status == 0 and "in " + typed in shown, shown)

        # Redirected answer files: UTF-8 with and without a byte order mark, and ANSI.
        for label, name, encode in (("UTF-8", "Utf8 \u00c4", lambda t: t.encode("utf-8")),
                                    ("UTF-8 with BOM", "Bom \u00c4", lambda t: b"\xef\xbb\xbf" + t.encode("utf-8")),
                                    ("ANSI", "Ansi \u00c4", lambda t: t.encode("cp1252"))):
            board = new_board(root, name)
            answers = "\r\n".join([wine_path(board)] + ANSWERS) + "\r\n"
            status, output, errors = redirected("hgsetup", encode(answers))
            check("hgsetup: a redirected answer file in " + label, status == 0 and
                  has_file(board, "HOURGATE.CTL"), output + errors)
            check("hgsetup: its path echoed in the ANSI code page (" + label + ")",
                  wine_path(board).encode("cp1252") in output, output)

        # The lower-case board's names in the reasons, and the read-only reason.
        board = new_board(root, "lower \u00f8", {"limits.ctl": LIMITS})
        answers = "\r\n".join([wine_path(board)] + ANSWERS) + "\r\n"
        status, output, errors = redirected("hgsetup", answers.encode("utf-8"))
        check("hgsetup: the lower-case board is set up", status == 0, output + errors)
        os.chmod(os.path.join(board, "limits.ctl"), 0o444)
        status, output, errors = redirected("hourgate", b"", dict(ENVIRONMENT, RA=wine_path(board)))
        reason = (wine_path(board) + "\\limits.ctl: Access denied (read-only)").encode("cp1252")
        check("hourgate: a read-only limits.ctl is named as on disk and said to be read-only",
              status != 0 and reason in errors, output + errors)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
