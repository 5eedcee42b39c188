#!/usr/bin/env python3
"""Synthesises the game's nine sound effects as 16-bit mono PCM WAV at 44.1 kHz.

usage: make_sounds.py OUTDIR ESPEAK

Everything is computed from fixed numbers (noise from a seeded generator of our
own), so two runs write the same bytes. The cheer "yeah.wav" is spoken by
espeak-ng (ESPEAK, its path), then brought to 44.1 kHz and shaped here.

The files use the plainest layout: "RIFF", "WAVE", a 16-byte "fmt " chunk and
the "data" chunk, nothing else.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 44100
TAU = 2.0 * math.pi


class Noise:
    """A small linear congruential generator: the same numbers on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def samples(seconds):
    return int(round(seconds * RATE))


def lowpass(signal, cutoff):
    """One-pole low-pass filter."""
    a = math.exp(-TAU * cutoff / RATE)
    out, y = [], 0.0
    for x in signal:
        y = (1.0 - a) * x + a * y
        out.append(y)
    return out


def highpass(signal, cutoff):
    low = lowpass(signal, cutoff)
    return [x - l for x, l in zip(signal, low)]


def resonator(signal, freq, bandwidth):
    """Two-pole resonant band-pass, unity gain at its centre."""
    r = math.exp(-math.pi * bandwidth / RATE)
    c1 = 2.0 * r * math.cos(TAU * freq / RATE)
    c2 = -r * r
    gain = 1.0 - r
    out, y1, y2 = [], 0.0, 0.0
    for x in signal:
        y = gain * x + c1 * y1 + c2 * y2
        out.append(y)
        y2, y1 = y1, y
    return out


def mix_into(dest, src, start, gain=1.0):
    for i, v in enumerate(src):
        j = start + i
        if 0 <= j < len(dest):
            dest[j] += gain * v


def fade(signal, fade_in, fade_out):
    n = len(signal)
    a, b = samples(fade_in), samples(fade_out)
    out = list(signal)
    for i in range(min(a, n)):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(b, n)):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return out


def normalise(signal, peak):
    top = max(abs(v) for v in signal) or 1.0
    return [v * peak / top for v in signal]


# ------------------------------------------------------------------ the sounds

def click():
    """A soft, round click: a short low knock with a little wooden tick on top."""
    n = samples(0.09)
    out = []
    for i in range(n):
        t = i / RATE
        body = math.sin(TAU * 420.0 * t) * math.exp(-t / 0.012)
        tick = math.sin(TAU * 1650.0 * t) * math.exp(-t / 0.004)
        out.append(body + 0.45 * tick)
    return normalise(fade(out, 0.0008, 0.02), 0.55)


def rollover():
    """A light, high tick, quieter than the click."""
    n = samples(0.07)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / 0.007)
        out.append(env * (math.sin(TAU * 2350.0 * t) + 0.35 * math.sin(TAU * 3520.0 * t)))
    return normalise(fade(out, 0.0006, 0.02), 0.32)


def push():
    """A cheese block scraping one cell over a stone floor."""
    rnd = Noise(0x5C4A9E)
    n = samples(0.5)
    raw = [rnd.next() for _ in range(n)]
    grit = resonator(lowpass(raw, 2600.0), 700.0, 900.0)
    rumble = lowpass(raw, 180.0)
    out = []
    for i in range(n):
        t = i / RATE
        # a stick-slip wobble makes the scrape uneven, like friction
        wobble = 0.65 + 0.35 * math.sin(TAU * 23.0 * t + 1.3 * math.sin(TAU * 5.0 * t))
        out.append(wobble * grit[i] + 1.8 * rumble[i])
    return normalise(fade(highpass(out, 60.0), 0.03, 0.12), 0.6)


def patter(rnd, strength):
    """One small footstep: a soft thud with a brush of noise."""
    n = samples(0.05)
    brush = lowpass([rnd.next() for _ in range(n)], 1800.0)
    pitch = 170.0 + 40.0 * rnd.next()
    out = []
    for i in range(n):
        t = i / RATE
        thud = math.sin(TAU * pitch * t) * math.exp(-t / 0.011)
        out.append(strength * (thud + 1.6 * brush[i] * math.exp(-t / 0.006)))
    return fade(out, 0.0005, 0.015)


def steps(count, spacing, length, seed):
    rnd = Noise(seed)
    out = [0.0] * samples(length)
    for k in range(count):
        strength = 1.0 if k % 2 == 0 else 0.8
        jitter = int(0.004 * RATE * rnd.next())
        mix_into(out, patter(rnd, strength), samples(0.005 + k * spacing) + max(0, jitter))
    return normalise(out, 0.42)


def walk():
    """Quick pattering of small feet, for the fast walk to a clicked cell."""
    return steps(4, 0.065, 0.27, 0xF007)


def walkslow():
    """The same feet at an easy pace, for walking with the keys."""
    return steps(4, 0.133, 0.54, 0xF00D)


def door():
    """A revolving door: a wooden creak over the whoosh of the swinging arm."""
    rnd = Noise(0xD002)
    n = samples(0.6)
    # The creak: a pulse train whose rate wanders like a stiff hinge.
    pulses, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        rate = 95.0 + 55.0 * math.sin(TAU * 1.4 * t) + 20.0 * math.sin(TAU * 7.3 * t)
        phase += rate / RATE
        if phase >= 1.0:
            phase -= 1.0
            pulses.append(1.0)
        else:
            pulses.append(0.0)
    creak = resonator(pulses, 1100.0, 260.0)
    creak2 = resonator(pulses, 2300.0, 420.0)
    air = resonator([rnd.next() for _ in range(n)], 520.0, 700.0)
    out = []
    for i in range(n):
        t = i / RATE
        swell = math.sin(math.pi * t / 0.6) ** 2
        creak_env = min(1.0, t / 0.05) * math.exp(-t / 0.45)
        out.append(creak_env * (creak[i] + 0.6 * creak2[i]) * 9.0 + swell * air[i] * 2.2)
    return normalise(fade(out, 0.005, 0.08), 0.55)


def exit_chime():
    """A bright three-note chime: the way out is reached."""
    n = samples(1.3)
    out = [0.0] * n
    notes = [(1046.5, 0.0), (1318.5, 0.11), (1568.0, 0.22)]
    partials = [(1.0, 1.0, 0.55), (2.76, 0.35, 0.18), (5.40, 0.12, 0.08)]
    for freq, start in notes:
        s = samples(start)
        for i in range(s, n):
            t = (i - s) / RATE
            v = 0.0
            for ratio, amp, decay in partials:
                v += amp * math.sin(TAU * freq * ratio * t) * math.exp(-t / decay)
            out[i] += v * min(1.0, t / 0.002)
    return normalise(fade(out, 0.0, 0.15), 0.6)


def sink():
    """Bubbles rising as a block sinks into the pit."""
    rnd = Noise(0xB0B)
    n = samples(0.9)
    out = [0.0] * n
    t0 = 0.0
    while t0 < 0.75:
        size = 0.5 + 0.5 * (rnd.next() + 1.0) / 2.0
        f0 = 380.0 + 500.0 * (1.0 - size) + 120.0 * rnd.next()
        length = 0.04 + 0.05 * size
        bubble = []
        for i in range(samples(length)):
            t = i / RATE
            f = f0 * (1.0 + 2.2 * t / length)  # a bubble's pitch rises as it pops
            bubble.append(math.sin(TAU * f * t + 0.0) * math.exp(-t / (0.35 * length)))
        gain = size * (1.0 - 0.6 * t0 / 0.75)
        mix_into(out, fade(bubble, 0.002, 0.01), samples(t0), gain)
        t0 += 0.035 + 0.05 * (rnd.next() + 1.0) / 2.0
    gurgle = lowpass([rnd.next() for _ in range(n)], 300.0)
    for i in range(n):
        t = i / RATE
        out[i] += 1.5 * gurgle[i] * math.exp(-t / 0.35)
    return normalise(fade(out, 0.004, 0.12), 0.55)


def spoken_yeah(espeak):
    """A cheerful "yeah!" spoken by espeak-ng, brought to 44.1 kHz."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "yeah.wav")
        # The plain voice only: espeak-ng's voice variants come out different
        # from run to run in some environments. A fixed, clean environment too.
        subprocess.run([espeak, "-v", "en-us", "-p", "80", "-s", "120", "-a", "150", "Yeah!", "-w", path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env={"PATH": "/usr/bin:/bin", "HOME": tmp, "LC_ALL": "C"})
        with open(path, "rb") as f:
            data = f.read()
    rate, pcm = read_wav(data)
    # trim the silence around the word
    quiet = 0.02 * max(abs(v) for v in pcm)
    first = next(i for i, v in enumerate(pcm) if abs(v) > quiet)
    last = len(pcm) - next(i for i, v in enumerate(reversed(pcm)) if abs(v) > quiet)
    pcm = pcm[max(0, first - int(0.01 * rate)):last + int(0.01 * rate)]
    pcm = highpass(resample(pcm, rate, RATE), 80.0)
    # The voice stops short; let the vowel die away instead, from a little
    # before its last loud moment.
    loud = 0.25 * max(abs(v) for v in pcm)
    end = len(pcm) - next(i for i, v in enumerate(reversed(pcm)) if abs(v) > loud)
    pcm = pcm[:min(len(pcm), end + samples(0.02))]
    return normalise(fade(pcm, 0.005, 0.11), 0.7)


def read_wav(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("espeak-ng did not write a WAV file")
    pos, rate, bits, channels, pcm = 12, None, None, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            channels, rate = struct.unpack_from("<HI", body, 2)
            bits = struct.unpack_from("<H", body, 14)[0]
        elif cid == b"data":
            pcm = body
        pos += 8 + size + (size & 1)
    if rate is None or pcm is None or bits != 16 or channels != 1:
        raise ValueError("unexpected espeak-ng output")
    count = len(pcm) // 2
    return rate, [v / 32768.0 for v in struct.unpack("<%dh" % count, pcm[:count * 2])]


def resample(pcm, src_rate, dst_rate):
    """Windowed-sinc interpolation (a Hann window over 16 taps a side)."""
    if src_rate == dst_rate:
        return list(pcm)
    ratio = src_rate / dst_rate
    cutoff = min(1.0, dst_rate / src_rate)
    taps = 16
    out = []
    for j in range(int(len(pcm) / ratio)):
        x = j * ratio
        centre = int(math.floor(x))
        acc = 0.0
        for k in range(centre - taps + 1, centre + taps + 1):
            if 0 <= k < len(pcm):
                d = x - k
                w = 0.5 + 0.5 * math.cos(math.pi * d / taps) if abs(d) < taps else 0.0
                s = cutoff * (math.sin(math.pi * cutoff * d) / (math.pi * cutoff * d) if d != 0 else 1.0)
                acc += pcm[k] * s * w
        out.append(acc)
    return out


# ------------------------------------------------------------------ the files

def wav_bytes(signal):
    pcm = bytearray()
    for v in signal:
        s = int(round(v * 32767.0))
        pcm += struct.pack("<h", max(-32767, min(32767, s)))
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(pcm)) + bytes(pcm)
    if len(pcm) & 1:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


SOUNDS = {
    "click.wav": click,
    "rollover.wav": rollover,
    "push.wav": push,
    "walk.wav": walk,
    "walkslow.wav": walkslow,
    "door.wav": door,
    "exit.wav": exit_chime,
    "sink.wav": sink,
}


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: make_sounds.py OUTDIR ESPEAK")
    outdir, espeak = argv[1], argv[2]
    made = {name: make() for name, make in SOUNDS.items()}
    made["yeah.wav"] = spoken_yeah(espeak)
    for name, signal in made.items():
        path = os.path.join(outdir, name)
        with open(path + ".tmp", "wb") as f:
            f.write(wav_bytes(signal))
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main(sys.argv)
