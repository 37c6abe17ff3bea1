"""Reads the 32-bit float WAV files korvel-host writes."""
import array
import dataclasses
import struct

FORMAT_FLOAT = 3
FORMAT_EXTENSIBLE = 0xFFFE


@dataclasses.dataclass
class FloatWav:
    format_tag: int
    channels: int
    sample_rate: int
    frames: int
    samples: array.array  # interleaved

    def channel(self, index):
        return self.samples[index::self.channels]


def read_float_wav(path):
    data = path.read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a RIFF/WAVE file")
    if struct.unpack_from("<I", data, 4)[0] != len(data) - 8:
        raise ValueError(f"{path}: the RIFF size does not match the file")
    position = 12
    fmt = None
    samples = None
    while position + 8 <= len(data):
        tag, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif tag == b"data":
            samples = array.array("f")
            samples.frombytes(body)
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    format_tag, channels, rate, byte_rate, block_align, bits = fmt
    if bits != 32 or block_align != 4 * channels or byte_rate != rate * block_align:
        raise ValueError(f"{path}: not 32-bit float frames")
    return FloatWav(format_tag, channels, rate, len(samples) // channels, samples)


def first_nonzero_frame(samples):
    for index, sample in enumerate(samples):
        if sample != 0.0:
            return index
    return None


def peak(samples):
    return max((abs(sample) for sample in samples), default=0.0)
