"""`korvel-host render`: file format, length, MIDI timing, transport, parameters."""
import json
import math
import re
import unittest

import korvel_host
import wav_file

BLOCK = 512


class Render(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = korvel_host.work_dir("render")

    def render(self, name, *options):
        path = self.work / f"{name}.wav"
        out = korvel_host.run_host_ok(self, "render", korvel_host.plugin_path(), "--out", str(path), *options)
        return wav_file.read_float_wav(path), out

    def render_json(self, name, *options):
        wav, out = self.render(name, "--json", *options)
        return wav, json.loads(out)

    def test_stopped_without_notes_is_silent_on_every_output(self):
        wav, out = self.render("silent", "--seconds", "1", "--all-outputs")
        self.assertEqual((wav.format_tag, wav.channels, wav.sample_rate, wav.frames),
                         (wav_file.FORMAT_EXTENSIBLE, 32, 44100, 44100))
        self.assertEqual(wav_file.peak(wav.samples), 0.0)
        self.assertIn("1.000 s, 44100 frames at 44100 Hz, 32 channels", out)
        self.assertEqual(len(re.findall(r"peak +0\.000000 \( +-inf dBFS\)", out)), 32)
        self.assertRegex(out, r"speed: [0-9.]+x real time")

    def test_length_in_bars_follows_the_tempo_and_rate(self):
        wav, _ = self.render("bars", "--bars", "2", "--tempo", "120", "--rate", "48000")
        self.assertEqual((wav.format_tag, wav.channels, wav.sample_rate, wav.frames),
                         (wav_file.FORMAT_FLOAT, 2, 48000, 4 * 48000))

    def test_a_note_sounds_from_the_block_that_holds_it(self):
        for block in (BLOCK, 100):
            with self.subTest(block=block):
                wav, _ = self.render(f"note-{block}", "--seconds", "1", "--block", str(block),
                                     "--notes", "0.5:36:127")
                onset = wav_file.first_nonzero_frame(wav.channel(0))
                block_start = 22050 // block * block
                self.assertIsNotNone(onset, "the note never sounded")
                self.assertTrue(block_start <= onset < block_start + 64, f"onset at frame {onset}")

    def test_printed_levels_are_those_of_the_file(self):
        wav, report = self.render_json("levels", "--seconds", "1", "--notes", "0:36:127,0.25:38:100,2b:42:90:0.1")
        self.assertEqual(report["frames"], 44100)
        for index, channel in enumerate(report["channels"]):
            samples = wav.channel(index)
            rms = math.sqrt(sum(s * s for s in samples) / len(samples))
            self.assertGreater(channel["peak"], 0.01)
            self.assertAlmostEqual(channel["peak"], wav_file.peak(samples), places=6)
            self.assertAlmostEqual(channel["rms"], rms, places=6)
            self.assertEqual(channel["nonFinite"], 0)

    def test_the_same_render_twice_gives_the_same_file(self):
        options = ("--seconds", "1", "--notes", "0:36:127,0.3:40:80")
        first, _ = self.render("twice-a", *options)
        second, _ = self.render("twice-b", *options)
        self.assertEqual(first.samples.tobytes(), second.samples.tobytes())

    def test_selecting_the_kit_again_gives_the_same_sounds(self):
        # The instance already holds kit 0; selecting it again must not draw other noise.
        options = ("--seconds", "2", "--notes", "0:37:127,0.5:40:127,1:41:127,1.5:42:127")
        created, _ = self.render("kit0-created", *options)
        selected, _ = self.render("kit0-selected", "--program", "0", *options)
        self.assertGreater(wav_file.peak(created.samples), 0.01)
        self.assertEqual(created.samples.tobytes(), selected.samples.tobytes())

    def test_a_playing_transport_runs_the_sequencer(self):
        stopped, _ = self.render("stopped", "--bars", "1", "--tempo", "120")
        playing, _ = self.render("playing", "--bars", "1", "--tempo", "120", "--play")
        self.assertEqual(wav_file.peak(stopped.samples), 0.0)
        self.assertGreater(wav_file.peak(playing.samples), 0.01)

    def test_parameters_by_name_and_index(self):
        notes = ("--seconds", "1", "--notes", "0.5:36:127")
        for setting in ("MstrVol=0", "0=0", "mstrvol=0"):
            with self.subTest(setting=setting):
                wav, report = self.render_json("muted", *notes, "--param", setting, "--print-automation")
                self.assertEqual(wav_file.peak(wav.samples), 0.0)
                self.assertEqual(report["automation"], [], "the host's own changes are not echoed back")

    def test_automation_points_ramp_the_parameter(self):
        # Master volume closed until 0.5 s, then open: the second half carries the sound.
        wav, _ = self.render("automated", "--seconds", "1", "--notes", "0.1:36:127,0.6:36:127",
                             "--automate", "MstrVol@0=0", "--automate", "MstrVol@0.5=0",
                             "--automate", "MstrVol@0.55=1")
        left = wav.channel(0)
        self.assertEqual(wav_file.peak(left[:22050]), 0.0)
        self.assertGreater(wav_file.peak(left[26460:]), 0.01)


if __name__ == "__main__":
    unittest.main()
