#!/usr/bin/env python3
"""Writes the samples' sounds as 16-bit mono WAV files.

Every sound under samples/audio-demo/res/sounds/ is made here, from code, so
the samples carry no recordings of unknown origin. Run it again after
changing a sound:

    python3 tools/sample-art/make_sample_sounds.py

Only the standard library is used (wave and struct).
"""
import math
import os
import struct
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "audio-demo", "res", "sounds")


def tone(frequencies, seconds, volume=0.5):
    """Samples of summed sines with a short rise and an even fall, so a note
    starts and ends without a click."""
    count = int(RATE * seconds)
    rise = int(RATE * 0.005)
    samples = []
    for i in range(count):
        t = i / RATE
        value = sum(math.sin(2 * math.pi * f * t) for f in frequencies) / len(frequencies)
        envelope = min(1.0, i / rise) * (1.0 - i / count)
        samples.append(int(32767 * volume * envelope * value))
    return samples


def write_wav(name, samples):
    with wave.open(os.path.join(ROOT, name), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def main():
    os.makedirs(ROOT, exist_ok=True)
    # Three notes of a C major chord, played one after another by the demo.
    write_wav("note-c.wav", tone([523.25, 1046.5], 0.1))
    write_wav("note-e.wav", tone([659.25, 1318.5], 0.1))
    write_wav("note-g.wav", tone([783.99, 1568.0], 0.1))
    # A short tick for the profile row.
    write_wav("tick.wav", tone([1800.0], 0.03, 0.4))
    # The simple audio engine's row: a looping bar of music and an effect.
    bar = []
    for f in (261.63, 329.63, 392.0, 329.63):
        bar += tone([f, f * 1.5], 0.25, 0.3)
    write_wav("music.wav", bar)
    write_wav("pop.wav", tone([660.0, 990.0], 0.06, 0.4))


if __name__ == "__main__":
    main()
