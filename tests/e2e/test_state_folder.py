#!/usr/bin/python3
"""Settings changed in one run of veka5-sim --state DIR are in force in the next."""
import os
import subprocess
import sys
import tempfile

SIM = sys.argv[1]


def run(state, script, *options):
    with tempfile.NamedTemporaryFile("w", suffix=".scn", delete=False) as f:
        f.write(script)
    try:
        return subprocess.run([SIM, "--state", state, "--script", f.name, *options], capture_output=True, text=True,
                              timeout=120)
    finally:
        os.unlink(f.name)


def main():
    with tempfile.TemporaryDirectory() as state:
        first = run(state, 'expect ">\\r"\nsend "bauds 19200\\r"\nexpect ">\\r" 2000\n')
        assert first.returncode == 0, first.stderr
        assert os.path.getsize(os.path.join(state, "eeprom.bin")) == 256
        assert os.path.getsize(os.path.join(state, "flash.bin")) == 4 * 1024 * 1024
        second = run(state, 'baud 19200\nexpect ">\\r" 1000\nsend "*eer 80\\r"\nexpect "80 = 04\\r>\\r"\n')
        assert second.returncode == 0, second.stderr
        # a state file of the wrong size is refused, not cut or grown
        with open(os.path.join(state, "eeprom.bin"), "ab") as f:
            f.write(b"\0")
        third = run(state, 'expect ">\\r"\n')
        assert third.returncode == 2 and "eeprom.bin" in third.stderr, third.stderr
    # a board whose EEPROM never answers says so once, starts on defaults and does not hang
    with tempfile.TemporaryDirectory() as state:
        silent = run(state, 'expect ":EEPROM not answering\\r" 1000\nexpect ">\\r" 1000\nsend "*ees\\r"\nexpect ">\\r" 1000\n',
                     "--no-eeprom")
        assert silent.returncode == 0, silent.stderr
    print("state folder ok")


if __name__ == "__main__":
    main()
