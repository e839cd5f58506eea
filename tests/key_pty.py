#!/usr/bin/env python3
# On a Linux terminal the wait for a key ends at one key press, without Enter and without
# echo, and the terminal's mode is as before afterwards, also where a signal ends the wait.
# In an interactive shell, bash's and dash's, with job control: a key that sends several bytes
# leaves none of them to the shell, and a wait stopped by Ctrl+Z or SIGSTOP and brought back
# by fg takes one key again, the shell's prompt having had its own mode meanwhile after
# Ctrl+Z. (From a pipe the wait takes one byte: runs.sh one-key.)
# The program runs on a pseudo-terminal whose other side this script holds.
#
#   key_pty.py PROGRAM SAMPLE
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = b"Press any key to exit."
WAIT = 30.0
# The shells, without line editing, so that the terminal is in its line mode with echo while
# they read a command; bash restores its own mode when a job stops, dash leaves it as the job
# did. The prompt and the name that the program is run by hold no letter of KEY.
SHELLS = (["bash", "--norc", "--noprofile", "--noediting", "-i"], ["dash", "-i"])
SHELL_PROMPT = b"ready$ "
NAME = "./run"
KEY = b"q"
# Keys that send several bytes: up arrow, F1, F5 and an e with acute accent.
KEYS = (b"\x1b[A", b"\x1bOP", b"\x1b[15~", "\u00e9".encode())


# The terminal becomes the controlling terminal of a session of the program's own, so that
# Ctrl+C typed on it sends SIGINT to the program.
def control():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def read_until(master, text, deadline, seen):
    while text not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            return seen
        try:
            chunk = os.read(master, 4096)
        except OSError:
            return seen
        if not chunk:
            return seen
        seen += chunk
    return seen


def wait_for_one_key_mode(slave, deadline):
    while time.monotonic() < deadline:
        lflag = termios.tcgetattr(slave)[3]
        if not lflag & (termios.ICANON | termios.ECHO):
            return True
        time.sleep(0.01)
    return False


# Runs the program on a fresh terminal and, once it waits in its one-key mode, does act to it;
# returns the status, what the terminal showed, and whether its mode came back.
def run(program, folder, act):
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    child = subprocess.Popen([program], cwd=folder, stdin=slave, stdout=slave, stderr=slave,
                             preexec_fn=control)
    deadline = time.monotonic() + WAIT
    shown = read_until(master, PROMPT, deadline, b"")
    entered = wait_for_one_key_mode(slave, deadline)
    if entered:
        act(master, child)
    else:
        child.kill()
    try:
        status = child.wait(WAIT)
    except subprocess.TimeoutExpired:
        child.kill()
        status = "the wait did not end"
    # What the terminal shows after the prompt: an echo of the key would be there.
    shown = read_until(master, b"\0", time.monotonic() + 0.3, shown)
    restored = termios.tcgetattr(slave) == before
    os.close(master)
    os.close(slave)
    return entered, status, shown, restored


def press(key):
    return lambda master, child: os.write(master, key)


def signal_of(sig):
    return lambda master, child: child.send_signal(sig)


# An interactive shell on a fresh terminal, and what the terminal showed of it.
class Shell:
    def __init__(self, argv, folder):
        self.master, self.slave = pty.openpty()
        env = dict(os.environ, PS1=SHELL_PROMPT.decode(), TERM="dumb", HISTFILE="/dev/null")
        env.pop("ENV", None)
        self.child = subprocess.Popen(argv, cwd=folder, stdin=self.slave, stdout=self.slave,
                                      stderr=self.slave, preexec_fn=control, env=env)
        self.seen = b""
        self.groups = set()

    # What the terminal shows from here up to the end of text, or None at the time limit.
    def expect(self, text):
        self.seen = read_until(self.master, text, time.monotonic() + WAIT, self.seen)
        if text not in self.seen:
            return None
        at = self.seen.index(text) + len(text)
        shown, self.seen = self.seen[:at], self.seen[at:]
        return shown

    def type(self, text):
        os.write(self.master, text)

    # Whether the program holds the terminal in its one-key mode, within the time limit; its
    # process group is kept for the end.
    def waiting(self):
        deadline = time.monotonic() + WAIT
        while wait_for_one_key_mode(self.slave, deadline):
            group = os.tcgetpgrp(self.master)
            if group != self.child.pid:
                self.groups.add(group)
                return True
            time.sleep(0.01)
        return False

    # The status of the last command, as the shell gives it, and what the terminal showed.
    def status(self):
        self.type(b"echo S$?E\n")
        shown = self.expect(SHELL_PROMPT)
        found = shown and re.search(rb"S(\d+)E", shown)
        return int(found.group(1)) if found else None, shown

    def close(self):
        for group in self.groups:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.child.kill()
        self.child.wait()
        os.close(self.master)
        os.close(self.slave)


# Starts the program from the shell and waits for its one-key mode.
def start(shell):
    shell.type(NAME.encode() + b"\n")
    return shell.expect(PROMPT) is not None and shell.waiting()


# The terminal's mode at the prompt, as stty -a gives it, mode words such as icanon or -echo.
def prompt_mode(shell):
    # The output of the arithmetic is not its echo.
    shell.type(b"stty -a; echo M$((6*7))\n")
    shown = shell.expect(b"M42")
    shell.expect(SHELL_PROMPT)
    return set(shown.decode(errors="replace").split()) if shown else set()


# The wait stopped by stop, then brought back by fg: after Ctrl+Z the shell's prompt has the
# terminal's mode from before the program; after SIGSTOP, which no program can catch, stty sane
# gives it back. After fg one key without echo ends the wait.
def stop_and_continue(shell, stop, sane_at_prompt):
    if not start(shell):
        return "the wait never took its one-key mode"
    stop(shell)
    if shell.expect(SHELL_PROMPT) is None:
        return "no prompt after the stop"
    if not sane_at_prompt:
        shell.type(b"stty sane\n")
        shell.expect(SHELL_PROMPT)
    else:
        mode = prompt_mode(shell)
        if not {"icanon", "echo"} <= mode:
            return "at the prompt the terminal is not in its line mode with echo: " + " ".join(
                sorted(w for w in mode if w.lstrip("-") in ("icanon", "echo")))
    shell.type(b"fg\n")
    if not shell.waiting():
        return "after fg the wait is not in its one-key mode"
    shell.type(KEY)
    shown = shell.expect(SHELL_PROMPT)
    if shown is None:
        return "after fg one key did not end the wait"
    if KEY in shown:
        return f"after fg the key was echoed: {shown!r}"
    status, shown = shell.status()
    return None if status == 0 else f"after fg status {status}, expected 0: {shown!r}"


def ctrl_z(shell):
    shell.type(b"\x1a")


def sigstop(shell):
    for group in shell.groups:
        os.killpg(group, signal.SIGSTOP)


# A key of several bytes ends the wait, and the shell then reads the next command as typed.
def whole_key(shell, key):
    if not start(shell):
        return "the wait never took its one-key mode"
    shell.type(key)
    if shell.expect(SHELL_PROMPT) is None:
        return "the key did not end the wait"
    status, shown = shell.status()
    if status != 0:
        return f"the shell got some of the key, or the status is not 0: {shown!r}"
    return None


def shell_failures(program, folder):
    failures = []
    os.symlink(program, os.path.join(folder, NAME))
    cases = [("Ctrl+Z", lambda shell: stop_and_continue(shell, ctrl_z, True)),
             ("SIGSTOP", lambda shell: stop_and_continue(shell, sigstop, False))] + [
        (f"key {key!r}", lambda shell, key=key: whole_key(shell, key)) for key in KEYS
    ]
    for argv in SHELLS:
        if shutil.which(argv[0]) is None:
            failures.append(f"{argv[0]} is missing: apt-get install {argv[0]}")
            continue
        for name, case in cases:
            shell = Shell(argv, folder)
            try:
                if shell.expect(SHELL_PROMPT) is None:
                    failure = "no prompt"
                else:
                    failure = case(shell)
            finally:
                shell.close()
            if failure:
                failures.append(f"{argv[0]}, {name}: {failure}")
    return failures


def main():
    program, sample = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []
    # Ctrl+C at the terminal still interrupts the wait.
    cases = [("a key", press(b"x"), 0), ("Ctrl+C", press(b"\x03"), -signal.SIGINT)] + [
        (sig.name, signal_of(sig), -sig)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)
    ]
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(sample, os.path.join(folder, "paperdb.dat"))
        for name, act, expected in cases:
            entered, status, shown, restored = run(program, folder, act)
            if not entered:
                failures.append(f"{name}: the terminal never left its line mode or echo")
                continue
            if status != expected:
                failures.append(f"{name}: status {status}, expected {expected}")
            if not restored:
                failures.append(f"{name}: the terminal's mode is not as before")
            after = shown.split(PROMPT, 1)[-1]
            if b"x" in after:
                failures.append(f"{name}: the key was echoed: {after!r}")
        failures += shell_failures(program, folder)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
