"""Ardour plays KorvelVesko: MIDI strikes in a session come out of its WAV export.

The recipe (ardour_session.lua and add_midi_region.py) is run twice: once
without notes (the reference) and once with a region striking the 16 pads.
KorvelVesko's sequencer plays its groove whenever the host's transport runs,
so the groove is in both exports and the strikes are measured in their
difference. Two exports of the same session must be identical until the
first strike.
"""
import os
import shutil
import sys
import unittest

import ardour_tools
import wav_analysis

HERE = os.path.dirname(os.path.abspath(__file__))
REGION_SCRIPT = os.path.join(HERE, "add_midi_region.py")

RATE = 48000  # ardour_session.lua's engine
BLOCK_SECONDS = 256 / RATE
TEMPO = 120.0  # a new session's tempo
FIRST_BEAT = 2.125  # an eighth of a beat off the sixteenth grid: never on a sequencer step
BEATS_APART = 3  # 1.5 s: each hit has died away before the next
NOTES = range(36, 52)  # pads 1..16; 36 is the kick, 38 the snare
EXPORT_SECONDS = 26.0

IDENTICAL_DB = -120.0  # float export without dither: equal renders differ by nothing
AUDIBLE_DB = -20.0  # every pad of the default kit and the groove are far louder


def strike_seconds(index):
    return (FIRST_BEAT + BEATS_APART * index) * 60.0 / TEMPO


def render(exporter, env, root, name, plugin_name, strikes):
    session = os.path.join(root, name)
    ardour_tools.run_lua(env, ardour_tools.SESSION_SCRIPT, ["create", session, name, plugin_name])
    if strikes:
        ardour_tools.run(env, [sys.executable, "-B", REGION_SCRIPT, session, name, "Drums"] + strikes)
    # Ardour 7.3's own heap crash is repeated there, nothing else.
    exporter.export(env, session, name, root)
    return wav_analysis.read_wav(os.path.join(root, name + ".wav"))


class KorvelVeskoInArdourTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        built_plugin = ardour_tools.plugin_under_test()
        root = ardour_tools.fresh_work_dir("ardour")
        # Ardour searches its plug-in path recursively: a folder of the plug-in alone keeps it
        # out of the build tree, whose Wine prefix links back to the whole file system.
        plugin_dir = os.path.join(root, "plugins")
        os.makedirs(plugin_dir)
        plugin = shutil.copy2(built_plugin, plugin_dir)
        env = ardour_tools.private_environment(os.path.join(root, "profile"), [plugin_dir])
        info, _ = ardour_tools.scan_vst(env, plugin)
        exporter = ardour_tools.Exporter(root, EXPORT_SECONDS)
        cls.reference = render(exporter, env, root, "reference", info["name"], [])
        strikes = ["%d@%g" % (note, FIRST_BEAT + BEATS_APART * i) for i, note in enumerate(NOTES)]
        cls.struck = render(exporter, env, root, "struck", info["name"], strikes)
        cls.strikes = wav_analysis.mono_magnitude(wav_analysis.difference(cls.reference, cls.struck))

    def test_exports_the_whole_range_in_stereo_below_full_scale(self):
        for wav in (self.reference, self.struck):
            self.assertEqual((wav.rate, len(wav.channels), wav.frames), (RATE, 2, int(EXPORT_SECONDS * RATE)))
            self.assertLessEqual(wav_analysis.peak(wav_analysis.mono_magnitude(wav)), 1.0)

    def test_groove_follows_the_transport(self):
        bar = self.reference.frame(4 * 60.0 / TEMPO)
        level = wav_analysis.peak(wav_analysis.mono_magnitude(self.reference), 0, bar)
        self.assertGreater(wav_analysis.decibels(level), AUDIBLE_DB)

    def test_renders_agree_until_the_first_strike(self):
        before = self.reference.frame(strike_seconds(0) - 0.02)
        level = wav_analysis.peak(self.strikes, 0, before)
        self.assertLess(wav_analysis.decibels(level), IDENTICAL_DB)

    def test_every_pad_sounds_on_time(self):
        report = []
        for index, note in enumerate(NOTES):
            expected = strike_seconds(index)
            frame, hit = wav_analysis.onset(self.strikes, RATE, expected)
            offset_ms = None if frame is None else round((frame / RATE - expected) * 1000.0, 2)
            report.append((note, round(wav_analysis.decibels(hit), 1), offset_ms))
        print("\nstrikes (note, peak dBFS, onset ms after the note): %s" % report)
        for note, level, offset_ms in report:
            with self.subTest(note=note):
                self.assertGreater(level, AUDIBLE_DB)
                self.assertIsNotNone(offset_ms)
                # The plug-in starts a note at the beginning of the block it arrives in.
                self.assertGreaterEqual(offset_ms, -(BLOCK_SECONDS * 1000.0 + 1.0))
                self.assertLessEqual(offset_ms, 2.0)


if __name__ == "__main__":
    unittest.main()
