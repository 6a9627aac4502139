#!/usr/bin/python3
"""veka5-sim as a newcomer meets it: exit codes that tell a failed expectation from a port or file
that cannot be used, the console's start line, and the way out of a saved wrong rate. Runs as a
program (python3 test_cli_runtime.py SIM) or under pytest (VEKA5_SIM)."""
import os
import pty
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.environ.get("VEKA5_SIM") or (sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1
                                      else os.path.join(HERE, "..", "..", "build", "bin", "veka5-sim"))
FAILED, RUNTIME = 1, 4


def script(text, *options):
    with tempfile.NamedTemporaryFile("w", suffix=".scn", delete=False) as f:
        f.write(text)
    try:
        return subprocess.run([SIM, "--script", f.name, *options], capture_output=True, text=True, timeout=60)
    finally:
        os.unlink(f.name)


def test_exit_codes():
    assert script('expect "nothing like this" 10\n').returncode == FAILED
    run = script('expect ">\\r"\nscreenshot /nonexistent-folder/shot.png\n')
    assert run.returncode == RUNTIME, run.stderr
    run = subprocess.run([SIM, "--port0", "stdio", "--screenshot", "/nonexistent-folder/shot.png"],
                         input=b"", capture_output=True, timeout=60)
    assert run.returncode == RUNTIME, run.stderr
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        run = subprocess.run([SIM, "--port0", f"tcp:{taken.getsockname()[1]}"], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=60)
    assert run.returncode == RUNTIME and "cannot listen" in run.stderr, run.stderr
    with tempfile.TemporaryDirectory() as folder:
        taken = os.path.join(folder, "tty")
        open(taken, "w").close()  # a file, not an old link: left alone
        run = subprocess.run([SIM, "--port0", "pty:" + taken], stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=60)
        assert run.returncode == RUNTIME and "not a symbolic link" in run.stderr, run.stderr


def test_the_console_says_how_to_quit():
    master, slave = pty.openpty()
    sim = subprocess.Popen([SIM, "--port0", "console", "--speed", "max", "--screenshot", "/tmp/never.png"],
                           stdin=slave, stdout=slave, stderr=subprocess.PIPE)
    os.close(slave)
    try:
        line = sim.stderr.readline().decode()
        assert line == "veka5-sim: port 0 is this terminal; Ctrl-] quits and writes the panel to " \
                       "/tmp/never.png\n", line
        os.write(master, b"\x1d")
        assert sim.wait(timeout=20) == 0
    finally:
        if sim.poll() is None:
            sim.kill()
        os.close(master)
        if os.path.exists("/tmp/never.png"):
            os.unlink("/tmp/never.png")


def test_factory_settings_are_the_way_out_of_a_saved_rate():
    with tempfile.TemporaryDirectory() as state:
        assert script('expect ">\\r"\nsend "bauds 9600\\r"\nexpect ">\\r"\n', "--state", state).returncode == 0
        assert script('expect ">\\r" 2000\n', "--state", state).returncode == FAILED  # garbage at 115200
        run = script('expect ">\\r" 2000\nsend "*eer 80\\r"\nexpect "80 = FF\\r>\\r"\n', "--state", state,
                     "--factory-settings")
        assert run.returncode == 0, run.stderr
        assert script('expect ">\\r" 2000\n', "--state", state).returncode == 0  # and it stays so


if __name__ == "__main__":
    test_exit_codes()
    test_the_console_says_how_to_quit()
    test_factory_settings_are_the_way_out_of_a_saved_rate()
    print("command line ok")
