#!/usr/bin/python3
"""The WAV file of --audio, read with the wave module, holds the beeps at their frequencies and lengths."""
import os
import struct
import subprocess
import sys
import tempfile
import wave

SIM = sys.argv[1]

SCRIPT = """expect ">\\r" 2000
send "beep 100\\r"
expect ">\\r"
wait 300
send "bfs 1000\\r"
expect ">\\r"
send "beepw 250\\r"
expect ">\\r" 1000
send "bvs 51\\r"
expect ">\\r"
send "bfs 4000\\r"
expect ">\\r"
send "beepw 50\\r"
expect ">\\r" 1000
wait 100
"""

# (Hz, ms, relative level) of each beep, in order.
EXPECTED = [(2600, 100, 200), (1000, 250, 200), (4000, 50, 51)]


def sounding_stretches(samples):
    """(first, end) sample indexes of each stretch of non-zero samples."""
    stretches, start = [], None
    for i, s in enumerate(samples + [0]):
        if s != 0 and start is None:
            start = i
        elif s == 0 and start is not None:
            stretches.append((start, i))
            start = None
    return stretches


def main():
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "beeps.scn")
        audio = os.path.join(work, "beeps.wav")
        with open(script, "w") as f:
            f.write(SCRIPT)
        run = subprocess.run([SIM, "--script", script, "--audio", audio], capture_output=True, text=True,
                             timeout=120)
        assert run.returncode == 0, run.stderr
        with wave.open(audio, "rb") as w:
            assert w.getnchannels() == 1 and w.getsampwidth() == 2, (w.getnchannels(), w.getsampwidth())
            rate = w.getframerate()
            assert rate in (8000, 16000), rate
            frames = w.readframes(w.getnframes())
        samples = list(struct.unpack("<%dh" % (len(frames) // 2), frames))
        stretches = sounding_stretches(samples)
        assert len(stretches) == len(EXPECTED), f"{len(stretches)} beeps in the file: {stretches}"
        peaks = []
        for (first, end), (hz, ms, level) in zip(stretches, EXPECTED):
            length_ms = (end - first) * 1000 / rate
            assert abs(length_ms - ms) <= 1.5, f"{hz} Hz beep lasts {length_ms} ms, expected {ms}"
            part = samples[first:end]
            crossings = sum(1 for a, b in zip(part, part[1:]) if (a > 0) != (b > 0))
            measured = crossings / 2 / (len(part) / rate)
            assert abs(measured - hz) <= hz * 0.02, f"beep of {ms} ms at {measured:.0f} Hz, expected {hz}"
            peaks.append(max(abs(s) for s in part))
        # The quiet beep is a quarter of the loud ones' amplitude, as its volume is.
        ratio = peaks[2] / peaks[0]
        assert abs(ratio - 51 / 200) < 0.01, f"amplitude ratio {ratio:.3f}, expected {51 / 200:.3f}"
        print("ok:", ", ".join(f"{hz} Hz {ms} ms" for hz, ms, _ in EXPECTED))


if __name__ == "__main__":
    main()
