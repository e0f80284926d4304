#!/usr/bin/env python3
"""Drives the interactive session of numbrel through a pseudo-terminal, as a user at a shell
would: typing, Ctrl-C (the byte 0x03), Ctrl-D, the arrow keys, and two sessions at once."""

import fcntl
import os
import pty
import select
import shutil
import signal
import stat
import sys
import tempfile
import termios
import time
import unittest

PROGRAM = sys.argv.pop(1) if __name__ == "__main__" else os.environ["NUMBREL_PROGRAM"]
PROMPT = b"numbrel> "
UP = b"\x10"  # Ctrl-P: the previous history entry
# How long a session may take to answer or to end. It only bounds a hang: a sanitizer build on a
# machine busy with other tests can take seconds for what takes milliseconds alone.
TIMEOUT = 120.0


class Terminal:
    """One numbrel session on its own pseudo-terminal."""

    def __init__(self, state_home, extra_env=None, prefix=()):
        env = dict(os.environ, XDG_STATE_HOME=state_home, LC_ALL="C.UTF-8", TERM="dumb")
        env.update(extra_env or {})
        argv = list(prefix) + [PROGRAM]
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(argv[0], argv, env)
        self.seen = b""

    def read_until(self, marker, timeout=TIMEOUT):
        """Returns what the session wrote up to and including the next marker."""
        end = time.time() + timeout
        while marker not in self.seen:
            left = end - time.time()
            if left <= 0:
                raise AssertionError(f"no {marker!r} after {self.seen!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError(f"session ended before {marker!r}: {self.seen!r}")
                self.seen += chunk
        head, _, self.seen = self.seen.partition(marker)
        return head + marker

    def type(self, keys):
        os.write(self.fd, keys)

    def read_prompt(self):
        """Returns what the session wrote up to its next prompt, once the line editor is ready for
        keys. The editor writes the prompt before it takes the terminal into its own mode; a key
        typed in between reaches the terminal's line discipline instead, where Ctrl-D is an end
        of file that the change of mode drops, as it would for a user typing that fast."""
        shown = self.read_until(PROMPT)
        end = time.time() + TIMEOUT
        while termios.tcgetattr(self.fd)[3] & termios.ICANON:
            if time.time() > end:
                raise AssertionError("the line editor never took the terminal")
            time.sleep(0.001)
        return shown

    def answer(self, keys):
        """Types keys and returns what came back before the next prompt."""
        self.type(keys)
        return self.read_prompt()

    def hang_up(self, timeout=TIMEOUT):
        """Closes the terminal, as when its window is closed, and returns the exit status."""
        os.close(self.fd)
        end = time.time() + timeout
        while time.time() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.02)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        raise AssertionError("the session did not end")

    def wait(self, timeout=TIMEOUT):
        """Returns the exit status once the session has ended."""
        end = time.time() + timeout
        while time.time() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                try:
                    os.read(self.fd, 4096)  # keep the terminal drained
                except OSError:
                    time.sleep(0.02)
        self.kill()
        raise AssertionError("the session did not end")

    def kill(self):
        """Ends a session that is still running, as when a test has failed halfway."""
        try:
            if os.waitpid(self.pid, os.WNOHANG)[0] == 0:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
            os.close(self.fd)
        except OSError:
            pass  # already waited for and closed


# Runs the session as the user nobody where the tests run as root, whom no file mode stops.
AS_NOBODY = ("/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups") \
    if os.geteuid() == 0 else ()


class SessionTest(unittest.TestCase):
    def setUp(self):
        self.state = tempfile.mkdtemp(prefix="numbrel-pty-")
        self.history = os.path.join(self.state, "numbrel", "history")

    def tearDown(self):
        shutil.rmtree(self.state, ignore_errors=True)

    def start(self):
        session = Terminal(self.state)
        self.addCleanup(session.kill)
        session.read_prompt()
        return session

    def test_ctrl_c_cancels_the_line_being_typed_and_at_an_idle_prompt(self):
        session = self.start()
        session.type(b"1+")
        session.read_until(b"1+")
        session.answer(b"\x03")
        session.answer(b"\x03")  # at an idle prompt
        self.assertIn(b"4\r\n", session.answer(b"2+2\r"))  # not 1+2+2
        session.type(b"\x04")
        self.assertEqual(session.wait(), 0)

    def test_quit_ends_the_session(self):
        for ending in (b":quit\r", b"\x04"):
            with self.subTest(ending=ending):
                session = self.start()
                session.type(ending)
                self.assertEqual(session.wait(), 0)

    def test_typed_invalid_utf8_is_refused_with_a_message(self):
        session = self.start()
        for keys in (b"\xff\r", b"a=1\xc3(\r", b"1+\xed\xa0\x80\r"):
            with self.subTest(keys=keys):
                shown = session.answer(keys)
                self.assertIn(b"the line typed is not valid UTF-8; it was not evaluated\r\n", shown)
                self.assertNotIn(b"Error", shown)
        self.assertIn(b"a: no such variable", session.answer(b":get a\r"))
        self.assertIn(b"7\r\n", session.answer("b=3+4 '注释\r".encode()))
        self.assertIn(b"7\r\n", session.answer(b":get B\r"))
        session.type(b":quit\r")
        session.wait()

    def test_history_is_kept_across_sessions(self):
        first = self.start()
        first.answer(b"a=41\r")
        first.answer(b"a+1\r")
        first.type(b"\x04")
        first.wait()
        with open(self.history, "rb") as file:
            self.assertEqual(file.read(), b"a=41\na+1\n")
        second = self.start()
        second.type(UP + UP + b"\r")  # a=41 again; the editor redraws the prompt meanwhile
        second.read_until(b"a=41\r\n41\r\n")
        second.read_prompt()
        second.type(b":quit\r")
        second.wait()
        with open(self.history, "rb") as file:
            self.assertEqual(file.read(), b"a=41\na+1\na=41\n:quit\n")

    def test_history_keeps_the_newest_thousand_entries(self):
        os.makedirs(os.path.dirname(self.history))
        with open(self.history, "w") as file:
            file.writelines(f"{i}\n" for i in range(1005))
        session = self.start()
        session.answer(b"2*3\r")
        session.type(b"\x04")
        session.wait()
        with open(self.history) as file:
            lines = file.read().splitlines()
        self.assertEqual(lines, [str(i) for i in range(6, 1005)] + ["2*3"])

    def test_two_sessions_ending_at_once_both_add_their_lines(self):
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                shutil.rmtree(os.path.join(self.state, "numbrel"), ignore_errors=True)
                sessions = [self.start() for _ in range(2)]
                for i, session in enumerate(sessions):
                    for j in range(50):
                        session.answer(f"{i}*1000+{j}\r".encode())
                for session in sessions:
                    session.type(b"\x04")
                for session in sessions:
                    session.wait()
                with open(self.history) as file:
                    lines = file.read().splitlines()
                self.assertEqual(sorted(lines),
                                 sorted(f"{i}*1000+{j}" for i in range(2) for j in range(50)))
                leftovers = [n for n in os.listdir(os.path.dirname(self.history))
                             if n not in ("history", "history.lock")]
                self.assertEqual(leftovers, [])


    def history_folder(self):
        folder = os.path.dirname(self.history)
        os.makedirs(folder, exist_ok=True)
        return folder

    def leftovers(self):
        return sorted(n for n in os.listdir(os.path.dirname(self.history))
                      if n not in ("history", "history.lock"))

    def test_a_history_that_is_no_regular_file_is_refused_at_once_and_kept(self):
        # A named pipe would block the start for ever; the prompt's wait bounds the test.
        os.mkfifo(os.path.join(self.history_folder(), "history"))
        session = Terminal(self.state)
        self.addCleanup(session.kill)
        shown = session.read_until(PROMPT, timeout=30)
        self.assertIn(b"not a regular file (a named pipe); this session's lines will not be saved", shown)
        self.assertIn(b"2\r\n", session.answer(b"1+1\r"))
        session.type(b"\x04")
        self.assertEqual(session.wait(), 0)
        self.assertTrue(stat.S_ISFIFO(os.stat(self.history).st_mode))
        self.assertEqual(self.leftovers(), [])

    def test_a_huge_history_is_not_read_nor_replaced(self):
        # A sparse file of 1 GB: reading it whole took gigabytes and its NUL bytes came back.
        with open(os.path.join(self.history_folder(), "history"), "wb") as file:
            file.write(b"1+1\n")
            file.truncate(1 << 30)
        started = time.time()
        session = self.start()
        self.assertLess(time.time() - started, 30)
        self.assertIn(b"2\r\n", session.answer(b"1+1\r"))
        session.type(b"\x04")
        session.wait()
        self.assertEqual(os.stat(self.history).st_size, 1 << 30)
        with open(self.history, "rb") as file:
            self.assertEqual(file.read(4), b"1+1\n")

    def test_a_hang_up_a_termination_or_a_closed_terminal_saves_the_history(self):
        for ending in ("SIGHUP", "SIGTERM", "closed terminal"):
            with self.subTest(ending=ending):
                shutil.rmtree(os.path.join(self.state, "numbrel"), ignore_errors=True)
                session = self.start()
                session.answer(b"a=41\r")
                session.answer(b"a+1\r")
                session.type(b"3*")  # typed, never entered: not an entry
                session.read_until(b"3*")
                if ending == "closed terminal":
                    status = session.hang_up()
                    self.assertIn(status, (0, -signal.SIGHUP))
                else:
                    number = getattr(signal, ending)
                    os.kill(session.pid, number)
                    self.assertEqual(session.wait(), -number)
                with open(self.history, "rb") as file:
                    self.assertEqual(file.read(), b"a=41\na+1\n")
                self.assertEqual(self.leftovers(), [])

    def test_an_unreadable_history_is_said_once_and_kept(self):
        folder = self.history_folder()
        with open(self.history, "wb") as file:
            file.write(b"secret\n")
        os.chmod(self.history, 0o200)
        if AS_NOBODY:
            for path in (self.state, folder, self.history):
                os.chown(path, 65534, 65534)
        session = Terminal(self.state, prefix=AS_NOBODY)
        self.addCleanup(session.kill)
        shown = session.read_prompt()
        self.assertEqual(shown.count(b"cannot read the history"), 1, shown)
        self.assertIn(b"Permission denied; this session's lines will not be saved", shown)
        session.answer(b"1+1\r")
        session.type(b"\x04")
        self.assertEqual(session.wait(), 0)
        os.chmod(self.history, 0o600)
        with open(self.history, "rb") as file:
            self.assertEqual(file.read(), b"secret\n")

    def test_a_history_folder_that_cannot_be_written_says_so(self):
        folder = self.history_folder()
        if AS_NOBODY:
            os.chown(self.state, 65534, 65534)
        os.chmod(folder, 0o555)  # empty: removed with the state folder all the same
        session = Terminal(self.state, prefix=AS_NOBODY)
        self.addCleanup(session.kill)
        session.read_prompt()
        session.answer(b"1+1\r")
        session.type(b"\x04")
        shown = session.read_until(b"Permission denied")
        self.assertIn(b"the history was not saved: ", shown)
        self.assertEqual(session.wait(), 0)
        self.assertEqual(os.listdir(folder), [])

    def test_a_lock_held_elsewhere_ends_the_wait_with_a_message(self):
        folder = self.history_folder()
        with open(self.history, "wb") as file:
            file.write(b"old\n")
        with open(os.path.join(folder, "history.lock"), "wb") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            session = self.start()
            session.answer(b"1+1\r")
            session.type(b"\x04")
            shown = session.read_until(b"history.lock for 10 s")
            self.assertIn(b"the history was not saved: another session has held the lock", shown)
            self.assertEqual(session.wait(), 0)
        with open(self.history, "rb") as file:
            self.assertEqual(file.read(), b"old\n")


if __name__ == "__main__":
    unittest.main()
