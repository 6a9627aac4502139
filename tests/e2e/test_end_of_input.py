#!/usr/bin/python3
"""End of input: a pipe into --port0 stdio, and a TCP client that half-closes, get every reply
before the line is closed. Runs as a program (python3 test_end_of_input.py SIM) or under pytest
(VEKA5_SIM)."""
import os
import re
import socket
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.environ.get("VEKA5_SIM") or (sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1
                                      else os.path.join(HERE, "..", "..", "build", "bin", "veka5-sim"))
BLANK_FLASH = (b"!Data Flash header is not valid!  Magic was 0xFFFF, not 0xFEEB\r"
               b"!No SD Card and failed to load from Data Flash(1)\r\n")


def test_a_pipe_gets_its_answers():
    # paced to the wall clock, as a pipe is by default: the input ends long before start-up does
    run = subprocess.run([SIM, "--port0", "stdio"], input=b"w 10\r", capture_output=True, timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout == BLANK_FLASH + b">\r>\r", run.stdout
    # a wait longer than the quiet time the run allows needs a longer one
    run = subprocess.run([SIM, "--port0", "stdio", "--speed", "max", "--linger", "2500"], input=b"w 2000\r",
                         capture_output=True, timeout=60)
    assert run.stdout.endswith(b">\r>\r"), run.stdout


def test_a_half_closed_tcp_client_gets_its_answers():
    sim = subprocess.Popen([SIM, "--port0", "tcp:0", "--speed", "max"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        line = sim.stderr.readline().decode()
        match = re.search(r"port 0: tcp 127\.0\.0\.1:(\d+)", line)
        assert match, f"no TCP port announced: {line!r}"
        port = int(match.group(1))
        with socket.create_connection(("127.0.0.1", port), timeout=20) as client:
            data = b""
            while b"80 = FF\r>\r" not in data:  # once the controller has opened its port
                client.sendall(b"\r*eer 80\r")
                data += client.recv(4096)
        for _ in range(2):  # and the next client finds the line free again
            with socket.create_connection(("127.0.0.1", port), timeout=20) as client:
                client.sendall(b"\r*eer 80\r")
                client.shutdown(socket.SHUT_WR)  # as nc -q and socat do
                data = b""
                while chunk := client.recv(4096):  # until the simulator closes the connection
                    data += chunk
            assert data.endswith(b"80 = FF\r>\r"), (_, data)
        assert sim.poll() is None, "a TCP client's end of input ended the run"
    finally:
        sim.terminate()
        sim.wait(timeout=20)


if __name__ == "__main__":
    test_a_pipe_gets_its_answers()
    test_a_half_closed_tcp_client_gets_its_answers()
    print("end of input ok")
