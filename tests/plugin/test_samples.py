"""Files on pads through `korvel-host render --load / --chop / --library`: the stems play the
files' own frames, the section of a long file, the sixteen slices of a chopped loop."""
import contextlib
import math
import os
import pathlib
import sys
import unittest

import korvel_host
import wav_file

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "fixtures"))
import wave_fixtures  # noqa: E402

RATE = 44100
# A pad that passes its sound through: instant attack, full sustain, the longest gate, no filter,
# unity gain (1.5 x 2/3).
TRANSPARENT = ["--param", "P01Atk=0", "--param", "P01Sus=1", "--param", "P01Gate=1", "--param", "P01FltM=1",
               "--param", "P01Vol=0.6666667"]
ATTACK_FRAMES = 8


def pcm24(value):
    return max(-8388608, min(8388607, round(value * 8388608))) / 8388608


def float32(value):
    return wav_file.array.array("f", [value])[0]


@contextlib.contextmanager
def utf8_command_line():
    """Wine reads a program's command line in the encoding of the Unix locale: only a UTF-8 one
    passes a non-ASCII file name on as Windows would."""
    saved = os.environ.get("LC_ALL")
    os.environ["LC_ALL"] = "C.UTF-8"
    try:
        yield
    finally:
        if saved is None:
            del os.environ["LC_ALL"]
        else:
            os.environ["LC_ALL"] = saved


class FilesOnPads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = korvel_host.work_dir("samples")

    def render(self, name, *options):
        path = self.work / f"{name}.wav"
        korvel_host.run_host_ok(self, "render", korvel_host.plugin_path(), "--out", str(path), "--all-outputs",
                                *options)
        return wav_file.read_float_wav(path)

    def assert_plays(self, stem, expected, start, gain=1.0, tolerance=1e-5, skip=ATTACK_FRAMES):
        """stem[start + k] is gain x expected[k] for every k past the attack."""
        worst = max(abs(stem[start + k] - gain * value) for k, value in enumerate(expected) if k >= skip)
        self.assertLessEqual(worst, tolerance)

    def test_a_loaded_pad_plays_the_files_frames(self):
        rows = wave_fixtures.test_signal(RATE, 2)
        for name in ("loaded.wav", wave_fixtures.NON_ASCII_NAME):
            with self.subTest(name=name):
                path = self.work / name
                wave_fixtures.write_wave(path, rows, "pcm24")
                with utf8_command_line():
                    wav = self.render(f"loaded-{name[:4]}", "--seconds", "1.5", "--load", f"1={path}",
                                      "--notes", "0:36:127", *TRANSPARENT)
                for channel in (0, 1):
                    # Pad 1's own stereo pair: outputs 3 and 4; a voice ends two frames before the end.
                    self.assert_plays(wav.channel(2 + channel), [pcm24(row[channel]) for row in rows[:-2]], 0)

    def test_a_long_files_section_starts_where_asked(self):
        path = self.work / "long.wav"
        wave_fixtures.long_marker_file(path)
        for start, second in (("@50", 44), ("@10", 10), ("", 20)):
            with self.subTest(start=start):
                wav = self.render(f"section{start[1:]}", "--seconds", "1", "--load", f"1={path}{start}",
                                  "--notes", "0:36:127", *TRANSPARENT)
                left = wav.channel(2)
                # The marker of second n, n + 0.25 s into the file, is n / 64.
                self.assertEqual(left[RATE // 4], second / 64)
                # Every stretch of the file repeats after half a second.
                self.assertEqual(left[RATE // 4 + 1], left[RATE // 4 + 1 + RATE // 2])

    def test_a_refused_file_stops_the_render_with_its_reason(self):
        path = self.work / "alaw.wav"
        path.write_bytes(wave_fixtures.refused_fixtures(wave_fixtures.test_signal(100, 1))["alaw.wav"])
        code, out, err = korvel_host.run_host("render", korvel_host.plugin_path(), "--out", str(self.work / "x.wav"),
                                              "--load", f"3={path}")
        self.assertEqual(code, 1)
        self.assertIn("pad 3 did not load", err)
        self.assertIn("A-LAW AND MU-LAW WAV ARE NOT SUPPORTED", err)

    def test_chopped_pads_play_the_sixteen_slices_from_notes_36_to_51(self):
        # Two seconds in sixteen parts, each a tone of its own pitch and level.
        frames, slice_frames = 2 * RATE, 2 * RATE // 16
        rows = [[(0.2 + 0.04 * (i // slice_frames)) * math.sin(2 * math.pi * (200 + 50 * (i // slice_frames)) * i / RATE)]
                for i in range(frames)]
        path = self.work / "loop.wav"
        wave_fixtures.write_wave(path, rows, "float32")
        notes = ",".join(f"{0.25 * pad}:{36 + pad}:127" for pad in range(16))
        wav = self.render("chopped", "--seconds", "4.5", "--chop", f"{path}:equal", "--notes", notes)
        fade = int(0.002 * RATE)
        for pad in range(16):
            with self.subTest(pad=pad):
                expected = []
                for k in range(slice_frames - 200):
                    value = float32(rows[pad * slice_frames + k][0])
                    expected.append(value * min(1.0, k / fade))
                # Each pad on its own pair (pads 15 and 16 share the last), struck a quarter second apart.
                stem = wav.channel(2 * min(pad + 1, 15))
                start = int(0.25 * pad * RATE)
                # The chop's voice: a 1 ms attack and gain 0.92, which a pad applies squared.
                self.assert_plays(stem, expected, start, gain=0.92 ** 2, tolerance=1e-5, skip=int(0.001 * RATE) + 2)

    def test_a_transient_chop_spreads_the_loop_over_all_pads(self):
        path = self.work / "hits.wav"
        frames = 2 * RATE
        rows = [[0.0] for _ in range(frames)]
        for hit in range(16):
            for k in range(2000):
                rows[hit * frames // 16 + k][0] = math.sin(2 * math.pi * 900 * k / RATE) * math.exp(-k / 300)
        wave_fixtures.write_wave(path, rows, "pcm16")
        notes = ",".join(f"{0.25 * pad}:{36 + pad}:127" for pad in range(16))
        wav = self.render("transient", "--seconds", "4.5", "--chop", str(path), "--notes", notes)
        for pad in range(16):
            start = int(0.25 * pad * RATE)
            self.assertGreater(max(abs(v) for v in wav.channel(2 * min(pad + 1, 15))[start:start + 2000]), 0.3, pad)

    def test_a_library_puts_each_category_on_its_pad(self):
        library = self.work / "library"
        kick = wave_fixtures.test_signal(RATE // 2, 1)
        snare = [[0.5 * row[0]] for row in kick]
        for folder, name, rows in (("01_Kicks", "Kick 10.wav", snare), ("01_Kicks", "Kick 2.wav", kick),
                                   ("02_Snares", "snare.wav", snare)):
            (library / folder).mkdir(parents=True, exist_ok=True)
            wave_fixtures.write_wave(library / folder / name, rows, "float32")
        wav = self.render("library", "--seconds", "1", "--library", str(library), "--notes", "0:36:127,0:37:127",
                          *TRANSPARENT, *[item.replace("P01", "P02") for item in TRANSPARENT])
        # Pad 1 holds the first kick in natural order, "Kick 2"; pad 2 the snare.
        self.assert_plays(wav.channel(2), [float32(row[0]) for row in kick[:-2]], 0)
        self.assert_plays(wav.channel(4), [float32(row[0]) for row in snare[:-2]], 0)


if __name__ == "__main__":
    unittest.main()
