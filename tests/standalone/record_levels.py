#!/usr/bin/env python3
"""The sound card of the standalone test: reads the samples that an ALSA `file`
PCM writes into a named pipe, no faster than real time, and logs the level of
every short window of them.

The pipe is what paces the program: ALSA's `null` PCM under the `file` PCM
takes samples as fast as they come, so the program's audio thread would run
flat out; a pipe read at the sample rate blocks its writes as a sound card
does. The `file` PCM writes exactly what the program hands it: interleaved
32-bit floats (the first format JUCE asks an ALSA device for) at the rate and
channel count given here.

Usage: record_levels.py <pipe> <levels file> <sample rate> <channels> [window ms]

The stream is read to its end, then the pipe is opened again (the program
opens the device again after a settings change). Every window appends a line
"<seconds since this reader started> <RMS dBFS> <peak dBFS>" to the levels
file; silence reads as -200 dB. The reader runs until it is terminated, so the
program never writes into a pipe that nobody reads (which would end it).
"""
import fcntl
import math
import signal
import struct
import sys
import time


def level_db(value):
    return 20.0 * math.log10(value) if value > 0 else -200.0


def main():
    pipe, levels_path = sys.argv[1], sys.argv[2]
    rate, channels = int(sys.argv[3]), int(sys.argv[4])
    window_ms = int(sys.argv[5]) if len(sys.argv) > 5 else 50
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    frames = max(1, rate * window_ms // 1000)
    values = frames * channels
    size = values * 4
    started = time.monotonic()
    with open(levels_path, "a", buffering=1) as levels:
        while True:
            with open(pipe, "rb", buffering=0) as stream:
                # A small pipe keeps what the program has played close to
                # what has been read (the default holds 0.17 s here).
                try:
                    fcntl.fcntl(stream, getattr(fcntl, "F_SETPIPE_SZ", 1031), 16384)
                except OSError:
                    pass
                stream_start = time.monotonic()
                read_frames = 0
                pending = b""
                while True:
                    chunk = stream.read(size - len(pending))
                    if not chunk:
                        break
                    pending += chunk
                    if len(pending) < size:
                        continue
                    samples = struct.unpack(f"<{values}f", pending)
                    pending = b""
                    read_frames += frames
                    peak = max(abs(s) for s in samples)
                    rms = math.sqrt(sum(s * s for s in samples) / values)
                    now = time.monotonic()
                    levels.write(f"{now - started:.3f} {level_db(rms):.2f} {level_db(peak):.2f}\n")
                    # No faster than real time: meanwhile the writer waits on the full pipe.
                    due = stream_start + read_frames / rate
                    if due > now:
                        time.sleep(due - now)


if __name__ == "__main__":
    main()
