#!/usr/bin/python3
"""The PTY follows its client: a pyserial program that sets 9600 talks to a board saved at 9600,
at 115200 it gets garbage both ways, and a client without XON/XOFF is not held by the controller's
XOFF. Runs as a program (CTest: python3 test_pty_line_settings.py SIM) or under pytest (VEKA5_SIM)."""
import os
import re
import subprocess
import sys
import tempfile
import time

import serial

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.environ.get("VEKA5_SIM") or (sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1
                                      else os.path.join(HERE, "..", "..", "build", "bin", "veka5-sim"))
PATIENCE = 20  # wall seconds before a step is given up: a bound for a hung run, never a measure


def save_rate(state, rate):
    script = os.path.join(state, "save.scn")
    with open(script, "w") as f:
        f.write(f'expect ">\\r"  # the first prompt\nsend "bauds {rate}\\r"\nexpect ">\\r"\n')
    run = subprocess.run([SIM, "--state", state, "--script", script], capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr


class Board:
    """veka5-sim on a state folder, port 0 on a PTY reached through a link, every byte logged."""

    def __init__(self, state, *options):
        self.link = os.path.join(state, "ttyVEKA5")
        self.log = os.path.join(state, "wire.log")
        self.sim = subprocess.Popen([SIM, "--state", state, "--port0", "pty:" + self.link, "--log", self.log,
                                     *options], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE)
        line = self.sim.stderr.readline().decode()
        match = re.match(r"port 0: (\S+) -> (/dev/\S+)", line)
        assert match and match.group(1) == self.link, f"no PTY link announced: {line!r}"
        assert os.path.realpath(self.link) == match.group(2)

    def close(self):
        self.sim.terminate()
        self.sim.wait(timeout=PATIENCE)
        assert not os.path.lexists(self.link), "the PTY link outlived the run"

    def log_lines(self):
        with open(self.log) as f:
            return f.read().splitlines()

    def wait_in_log(self, pattern, after=0):
        """Index of the first log line from `after` on that matches; the log is written line by line."""
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            lines = self.log_lines()
            for i in range(after, len(lines)):
                if re.search(pattern, lines[i]):
                    return i
            time.sleep(0.02)
        raise AssertionError(f"{pattern!r} never appeared in the wire log")


def read_until(port, end):
    data = b""
    deadline = time.monotonic() + PATIENCE
    while not data.endswith(end) and time.monotonic() < deadline:
        data += port.read(1)
    return data


def talks(port, code=b"03", attempts=1):
    """The controller reads out the saved rate's code as it should; while it starts up, bytes may
    still be lost."""
    answer = b"80 = " + code + b"\r>\r"
    for _ in range(attempts):
        port.write(b"\r*eer 80\r")
        if port.read_until(answer).endswith(answer):
            return True
    return False


def test_rates_follow_the_client():
    with tempfile.TemporaryDirectory() as state:
        save_rate(state, 9600)
        board = Board(state, "--speed", "1")
        try:
            port = serial.Serial(board.link, 9600, timeout=1)
            # at the saved rate it talks, once the controller has opened its port
            assert talks(port, attempts=10)

            # the controller answers at 9600 while the client listens at 115200: garbage
            mark = len(board.log_lines())
            port.write(b"w 3000\r")
            board.wait_in_log(r"host->ctl 0x0d", mark)  # the line has left the host end
            port.baudrate = 115200
            port.timeout = 5  # the answer comes 3 s on
            garbage = port.read(64)
            port.timeout = 1
            assert garbage and b">\r" not in garbage, f"a clean reply at the wrong rate: {garbage!r}"

            # the client sends at 115200 to a controller at 9600: no answer it could read
            port.reset_input_buffer()
            port.write(b"*eer 80\r")
            assert b"80 = 03" not in port.read(64)

            # back at 9600 it carries on, also after it closes and a new client opens the line
            port.baudrate = 9600
            port.write(b"\r")
            port.close()
            port = serial.Serial(board.link, 9600, timeout=1)
            assert talks(port)
            port.close()
        finally:
            board.close()


def sent_while_held(board, mark):
    """Host bytes logged between the controller's next XOFF and the XON after it (or the log's end)."""
    lines = board.log_lines()
    xoff = next(i for i in range(mark, len(lines)) if "ctl->host 0x13" in lines[i])
    count = 0
    for line in lines[xoff + 1:]:
        if "ctl->host 0x11" in line:
            break
        count += "host->ctl" in line
    return count


def test_xon_xoff_follows_the_client():
    with tempfile.TemporaryDirectory() as state:
        board = Board(state, "--speed", "max")
        try:
            # without XON/XOFF (pyserial's default) the host end sends on through the XOFF
            port = serial.Serial(board.link, 115200, timeout=1, xonxoff=False)
            assert talks(port, b"FF", attempts=10)  # a blank board
            # the controller is busy waiting, so the run fills its ring and it sends XOFF
            mark = len(board.log_lines())
            port.write(b"w 300\r" + b"y" * 600 + b"\r")
            reply = read_until(port, b"^\r")
            assert b"\x13" in reply and reply.endswith(b"^\r"), f"got {reply!r}"
            assert sent_while_held(board, mark) > 100
            port.write(b"\r")
            assert read_until(port, b">\r").endswith(b">\r")
            port.close()

            # with it, the host end stops within a byte of the XOFF
            port = serial.Serial(board.link, 115200, timeout=1, xonxoff=True)
            mark = len(board.log_lines())
            port.write(b"w 300\r" + b"z" * 600 + b"\r")
            board.wait_in_log(r"ctl->host 0x13", mark)
            time.sleep(0.5)  # a host end that did not stop would send its rest in virtual microseconds
            assert sent_while_held(board, mark) <= 1
            port.close()
        finally:
            board.close()


if __name__ == "__main__":
    test_rates_follow_the_client()
    test_xon_xoff_follows_the_client()
    print("pty line settings ok")
