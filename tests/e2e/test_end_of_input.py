#!/usr/bin/python3
"""End of input: a pipe into --port0 stdio, and a TCP client that half-closes, get every reply
before the line is closed; input that comes before the controller listens on its port waits for
it instead of being lost to start-up. Runs as a program (python3 test_end_of_input.py SIM) or
under pytest (VEKA5_SIM)."""
import os
import re
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.environ.get("VEKA5_SIM") or (sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1
                                      else os.path.join(HERE, "..", "..", "build", "bin", "veka5-sim"))
RES = os.path.join(os.path.dirname(SIM), "veka5-res")

# What "ls" and "lsmac" answer for an image of one macro "hello" holding "c 0".
LS = b"0KB of 11264Kb Bitmap/Macro storage used\r# of Bitmaps: 0\r>\r"
LSMAC = b"Macro Definitions\r  #1: hello\r    'c 0'\r>\r"


def make_image(folder):
    with open(os.path.join(folder, "hello.txt"), "w") as f:
        f.write("c 0\n")
    manifest = os.path.join(folder, "image.toml")
    with open(manifest, "w") as f:
        f.write('[[macro]]\nfile = "hello.txt"\nname = "hello"\n')
    image = os.path.join(folder, "image.bin")
    subprocess.run([RES, "build", manifest, "-o", image], check=True, capture_output=True)
    return image


def pipe(image, data, *options):
    run = subprocess.run([SIM, "--port0", "stdio", "--flash-image", image, *options], input=data,
                         capture_output=True, timeout=60)
    assert run.returncode == 0, run.stderr
    return run.stdout


def test_a_pipe_gets_its_answers():
    with tempfile.TemporaryDirectory() as folder:
        image = make_image(folder)
        startup = pipe(image, b"", "--speed", "max")
        assert startup.endswith(b">\r"), startup  # the first prompt
        # The input is there long before the controller listens: one command, then two at once,
        # paced to the wall clock as a pipe is by default and as fast as possible.
        assert pipe(image, b"ls\r") == startup + LS
        for speed in ("1", "max"):
            out = pipe(image, b"ls\rlsmac\r", "--speed", speed)
            assert out == startup + LS + LSMAC, (speed, out)
        # A wait longer than the quiet time the run allows needs a longer one.
        out = pipe(image, b"w 2000\rlsmac\r", "--speed", "max", "--linger", "2500")
        assert out == startup + b">\r" + LSMAC, out


def test_a_tcp_client_gets_its_answers():
    with tempfile.TemporaryDirectory() as folder:
        image = make_image(folder)
        # Paced to the wall clock: the first client most likely connects while the controller is
        # still starting; its bytes wait for the port to listen.
        sim = subprocess.Popen([SIM, "--port0", "tcp:0", "--flash-image", image], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            line = sim.stderr.readline().decode()
            match = re.search(r"port 0: tcp 127\.0\.0\.1:(\d+)", line)
            assert match, f"no TCP port announced: {line!r}"
            port = int(match.group(1))
            for _ in range(2):  # and the next client finds the line free again
                with socket.create_connection(("127.0.0.1", port), timeout=20) as client:
                    client.sendall(b"lsmac\r")
                    client.shutdown(socket.SHUT_WR)  # as nc -q and socat do: the end of input
                    data = b""
                    while chunk := client.recv(4096):  # until the simulator closes the connection
                        data += chunk
                assert data.endswith(LSMAC), (_, data)
            assert sim.poll() is None, "a TCP client's end of input ended the run"
        finally:
            sim.terminate()
            sim.wait(timeout=20)


if __name__ == "__main__":
    test_a_pipe_gets_its_answers()
    test_a_tcp_client_gets_its_answers()
    print("end of input ok")
