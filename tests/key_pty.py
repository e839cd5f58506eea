#!/usr/bin/env python3
# On a Linux terminal the wait for a key ends at one key press, without Enter and without
# echo, and the terminal's mode is as before afterwards, also where a signal ends the wait.
# (From a pipe the wait takes one byte: runs.sh one-key.)
# The program runs on a pseudo-terminal whose other side this script holds.
#
#   key_pty.py PROGRAM SAMPLE
import fcntl
import os
import pty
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
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
