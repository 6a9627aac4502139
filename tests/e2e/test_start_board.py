#!/usr/bin/python3
"""What `make run` starts: a new state folder gets the demo resources in its Data Flash and their
splash picture switched on; a later start finds them there, and a Data Flash the board wrote since
is not overwritten by an older demo image."""
import os
import subprocess
import sys
import tempfile

SIM = sys.argv[1]
BIN = os.path.dirname(SIM)
START = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "start-board")

# The demo resources grow now and then: their size and count are not pinned here.
LISTING = ('expect ":loading "\n'
           'expect "KB bitmap/macro file from data flash\\r>\\r"\n'
           'send "ls\\r"\n'
           'expect "# of Bitmaps: "\n'
           'expect "     User Font\\r>\\r"\n'
           'send "f serif20\\r"\n'
           'expect ">\\r"\n'
           # the splash's top row is one colour, the banner's box is written over its left part
           'expect-pixel 700 0 102858\n')


def start(state, script):
    with tempfile.NamedTemporaryFile("w", suffix=".scn", delete=False) as f:
        f.write(script)
    try:
        return subprocess.run([START, BIN, state, "--script", f.name], capture_output=True, text=True, timeout=120)
    finally:
        os.unlink(f.name)


def main():
    with tempfile.TemporaryDirectory() as state:
        first = start(state, LISTING)
        assert first.returncode == 0, first.stdout + first.stderr
        second = start(state, LISTING)
        assert second.returncode == 0, second.stdout + second.stderr
        # the board erases its Data Flash; the demo image is older, so it stays erased
        erase = start(state, 'expect ">\\r" 10000\nsend "*fser 0\\r"\nexpect ">\\r" 10000\n')
        assert erase.returncode == 0, erase.stdout + erase.stderr
        blank = start(state, 'expect "!No SD Card and failed to load from Data Flash(1)\\r\\n>\\r" 10000\n')
        assert blank.returncode == 0, blank.stdout + blank.stderr
    print("start-board ok")


if __name__ == "__main__":
    main()
