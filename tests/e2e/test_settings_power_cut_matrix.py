#!/usr/bin/python3
"""The power goes at every millisecond of a settings save (`restart` after `wait N`, one scenario
run for each N): the next start finds the old setting, the new one, or refuses the record and runs
on the defaults, never a torn record taken as valid (a blank field over a valid signature reads
255). Both the first save on a blank EEPROM and a save that changes one field of a valid record.
Runs as a program (python3 test_settings_power_cut_matrix.py SIM) or under pytest (VEKA5_SIM)."""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.environ.get("VEKA5_SIM") or (sys.argv[1] if __name__ == "__main__" and len(sys.argv) > 1
                                      else os.path.join(HERE, "..", "..", "build", "bin", "veka5-sim"))

DEFAULT_MAX_BRITE = b"0"
# Longer than each save takes on the simulated board (the first about 660 ms, a change about 80 ms).
FIRST_SAVE_MS = 700
CHANGE_SAVE_MS = 100


def read_back_after_cut(folder, before, cut_ms):
    """Runs `before`, then "*maxBrite 7" with the power cut `cut_ms` after it arrived; returns the
    number the next start answers to "*maxBrite"."""
    script = os.path.join(folder, f"cut{cut_ms}.scn")
    log = os.path.join(folder, f"cut{cut_ms}.log")
    with open(script, "w") as f:
        f.write('expect ">\\r" 1000\n')
        f.write(before)
        # After the restart, the start-up is let finish before the question is sent.
        f.write(f'send "*maxBrite 7\\r"\nwait {cut_ms}\nrestart\nwait 1000\n')
        # What came before the cut stays unmatched, so the answer is read from the log.
        f.write('send "*maxBrite\\r"\nwait 200\n')
    run = subprocess.run([SIM, "--script", script, "--log", log], capture_output=True, timeout=120)
    assert run.returncode == 0, (cut_ms, run.stdout, run.stderr)
    with open(log) as f:
        lines = f.read().splitlines()
    last_sent = max(i for i, line in enumerate(lines) if "host->ctl" in line)
    reply = bytes(int(line.split()[3], 16) for line in lines[last_sent + 1:] if "ctl->host" in line)
    assert reply.endswith(b"\r>\r"), (cut_ms, reply)
    return reply[:-3]


def matrix(before, longest_ms, allowed):
    with tempfile.TemporaryDirectory() as folder:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            answers = list(pool.map(lambda ms: read_back_after_cut(folder, before, ms), range(longest_ms + 1)))
    wrong = [(ms, answer) for ms, answer in enumerate(answers) if answer not in allowed]
    assert not wrong, f"a cut this many ms into the save left a record taken as valid: {wrong[:10]}"
    # Both outcomes occur: the matrix spans the whole save.
    assert answers[0] != b"7" and answers[-1] == b"7", (answers[0], answers[-1])


def test_first_save_on_a_blank_eeprom():
    matrix("", FIRST_SAVE_MS, {DEFAULT_MAX_BRITE, b"7"})


def test_save_that_changes_one_field():
    before = 'send "*maxBrite 3\\r"\nexpect ">\\r" 3000\nwait 20\n'
    matrix(before, CHANGE_SAVE_MS, {b"3", b"7", DEFAULT_MAX_BRITE})


if __name__ == "__main__":
    test_first_save_on_a_blank_eeprom()
    test_save_that_changes_one_field()
    print("settings power-cut matrix ok")
