"""Reads a WAV file into float channels and measures peaks and onsets.

Standard library only: the analysis has to run on a bare Debian machine.
"""
import math
import struct

_PCM = 1
_IEEE_FLOAT = 3
_EXTENSIBLE = 0xFFFE


class Wav:
    def __init__(self, rate, channels):
        self.rate = rate
        self.channels = channels  # one list of floats in -1..1 per channel

    @property
    def frames(self):
        return len(self.channels[0]) if self.channels else 0

    def frame(self, seconds):
        return int(round(seconds * self.rate))


def _chunks(data):
    pos = 12
    while pos + 8 <= len(data):
        ident, size = struct.unpack_from("<4sI", data, pos)
        body = data[pos + 8:min(pos + 8 + size, len(data))]
        yield ident, body
        pos += 8 + size + (size & 1)


def _decode(body, fmt, bits):
    if fmt == _IEEE_FLOAT and bits == 32:
        return list(struct.unpack("<%df" % (len(body) // 4), body[:len(body) // 4 * 4]))
    if fmt == _IEEE_FLOAT and bits == 64:
        return list(struct.unpack("<%dd" % (len(body) // 8), body[:len(body) // 8 * 8]))
    if fmt == _PCM and bits == 16:
        return [v / 32768.0 for v in struct.unpack("<%dh" % (len(body) // 2), body[:len(body) // 2 * 2])]
    if fmt == _PCM and bits == 24:
        count = len(body) // 3
        return [int.from_bytes(body[3 * i:3 * i + 3], "little", signed=True) / 8388608.0 for i in range(count)]
    if fmt == _PCM and bits == 32:
        return [v / 2147483648.0 for v in struct.unpack("<%di" % (len(body) // 4), body[:len(body) // 4 * 4])]
    raise ValueError("unsupported WAV sample format %d with %d bits" % (fmt, bits))


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s is not a RIFF/WAVE file" % path)
    fmt = None
    samples = None
    for ident, body in _chunks(data):
        if ident == b"fmt " and len(body) >= 16:
            tag, count, rate, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == _EXTENSIBLE and len(body) >= 26:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, count, rate, bits)
        elif ident == b"data":
            samples = body
    if fmt is None or samples is None:
        raise ValueError("%s has no fmt or data chunk" % path)
    tag, count, rate, bits = fmt
    if count < 1:
        raise ValueError("%s declares no channels" % path)
    interleaved = _decode(samples, tag, bits)
    frames = len(interleaved) // count
    return Wav(rate, [interleaved[c:frames * count:count] for c in range(count)])


def peak(samples, start=0, end=None):
    window = samples[max(start, 0):end]
    return max((abs(v) for v in window), default=0.0)


def decibels(level):
    return 20.0 * math.log10(level) if level > 0 else -math.inf


def mono_magnitude(wav):
    """Largest absolute value over the channels, frame by frame."""
    return [max(abs(c[i]) for c in wav.channels) for i in range(wav.frames)]


def difference(a, b):
    """Channel-wise b - a over the shorter length."""
    frames = min(a.frames, b.frames)
    return Wav(a.rate, [[y - x for x, y in zip(ca[:frames], cb[:frames])]
                        for ca, cb in zip(a.channels, b.channels)])


def onset(magnitude, rate, expected, search=0.03, body=0.1, rise=0.25):
    """First frame near `expected` seconds where the signal rises to its hit.

    The hit's peak is the largest value within `body` seconds after the
    search window opens; the onset is the first frame whose magnitude
    reaches `rise` times that peak. Returns (onset frame or None, hit peak).
    """
    first = max(int((expected - search) * rate), 0)
    hit_peak = peak(magnitude, first, first + int((search + body) * rate))
    if hit_peak <= 0.0:
        return None, 0.0
    last = min(int((expected + search) * rate), len(magnitude))
    for i in range(first, last):
        if magnitude[i] >= rise * hit_peak:
            return i, hit_peak
    return None, hit_peak
