#!/usr/bin/python3
"""A real serial client (pyserial) opens the simulated board's PTY and exchanges lines with it."""
import re
import subprocess
import sys

import serial

SIM = sys.argv[1]


def read_reply(port, token_count=1):
    """Reads until `token_count` carriage returns have arrived (or the port times out)."""
    data = b""
    while data.count(b"\r") < token_count:
        chunk = port.read(1)
        if not chunk:
            break
        data += chunk
    return data


def read_until(port, end):
    data = b""
    while not data.endswith(end):
        chunk = port.read(1)
        if not chunk:
            break
        data += chunk
    return data


BLANK_FLASH = (b"!Data Flash header is not valid!  Magic was 0xFFFF, not 0xFEEB\r"
               b"!No SD Card and failed to load from Data Flash(1)\r\n")


def main():
    sim = subprocess.Popen([SIM, "--port0", "pty", "--speed", "4"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        line = sim.stderr.readline().decode()
        match = re.search(r"port 0: (\S+)", line)
        assert match, f"no PTY path announced: {line!r}"
        port = serial.Serial(match.group(1), 115200, timeout=10)
        # a blank Data Flash holds no resource image; then the first prompt
        start = read_until(port, b">\r")
        assert start == BLANK_FLASH + b">\r", f"start-up: got {start!r}"
        checks = [
            (b"hello\r", b"!\r"),          # not a command
            (b"\r", b">\r"),               # the empty line
            (b"w 200\r", b">\r"),          # a wait
            (b"~15E3z\r", b">\r"),         # a good CRC: the screen is cleared
            (b"~15E4z\r", b"#\r"),         # a bad CRC
            (b"sb 1\r", b">\r"),           # accepted and ignored
        ]
        for sent, expected in checks:
            if sent:
                port.write(sent)
            got = read_reply(port)
            assert got == expected, f"sent {sent!r}: expected {expected!r}, got {got!r}"
        port.close()
    finally:
        sim.terminate()
        sim.wait(timeout=20)
    print("pty exchange ok")


if __name__ == "__main__":
    main()
