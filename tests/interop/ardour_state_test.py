"""Ardour keeps KorvelVesko's state: a session saved with a non-default state opens in a new
Ardour process with the same chunk and plays the same sound.

The state is a new instance's chunk edited by hand (kit 12, a dozen parameters, an added and a
moved EQ band, three sample edits, an edited groove; tests/fixtures/session_state.py), put into
the session file as Ardour stores it. The first Ardour process loads it, exports and saves the
session; the second loads the saved session, exports and saves again. The plug-in's chunk must
be the same text each time, and the two exports must agree.
"""
import base64
import os
import shutil
import sys
import unittest
import xml.etree.ElementTree as ET

import ardour_tools
import wav_analysis

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION_SCRIPT = os.path.join(HERE, "ardour_session.lua")
REGION_SCRIPT = os.path.join(HERE, "add_midi_region.py")
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "fixtures"))
from session_state import edit_by_hand  # noqa: E402

NAME = "state"
EXPORT_SECONDS = 8.0
# Strikes of the edited pads (1, 2 and 4) and of two others, off the sequencer's grid.
STRIKES = ["36@0.125", "37@1.125", "39@2.125", "42@3.125", "36@4.125", "37@5.125", "39@6.125", "44@7.125"]
AGREEMENT_DB = -90.0


def plugin_chunk(session_file):
    """The chunk element of the session's KorvelVesko processor and its decoded text."""
    tree = ET.parse(session_file)
    for processor in tree.getroot().iter("Processor"):
        if processor.get("type") == "lxvst" and processor.get("name") == "KorvelVesko":
            chunk = processor.find("lxvst/chunk")
            if chunk is not None and chunk.text:
                return tree, chunk, base64.b64decode(chunk.text).decode("ascii")
    raise AssertionError("%s holds no KorvelVesko chunk" % session_file)


class ArdourKeepsTheStateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        root = ardour_tools.fresh_work_dir("ardour-state")
        plugin_dir = os.path.join(root, "plugins")  # the plug-in alone, as ardour_plays_test explains
        os.makedirs(plugin_dir)
        plugin = shutil.copy2(ardour_tools.plugin_under_test(), plugin_dir)
        env = ardour_tools.private_environment(os.path.join(root, "profile"), [plugin_dir])
        info, _ = ardour_tools.scan_vst(env, plugin)
        session = os.path.join(root, NAME)
        session_file = os.path.join(session, NAME + ".ardour")
        ardour_tools.run_lua(env, SESSION_SCRIPT, ["create", session, NAME, info["name"]])
        ardour_tools.run(env, [sys.executable, "-B", REGION_SCRIPT, session, NAME, "Drums"] + STRIKES)

        tree, chunk, factory = plugin_chunk(session_file)
        cls.written = edit_by_hand(factory)
        chunk.text = base64.b64encode(cls.written.encode("ascii")).decode("ascii")
        tree.write(session_file, encoding="UTF-8", xml_declaration=True)

        exporter = ardour_tools.Exporter(root, EXPORT_SECONDS)
        cls.exports, cls.saved = [], []
        for run in ("first", "second"):
            out_dir = os.path.join(root, run)
            os.makedirs(out_dir)
            exporter.export(env, session, NAME, out_dir, save=True)
            cls.exports.append(wav_analysis.read_wav(os.path.join(out_dir, NAME + ".wav")))
            cls.saved.append(plugin_chunk(session_file)[2])

    def test_each_saved_session_holds_the_same_chunk(self):
        self.assertEqual(self.saved[0], self.written, "the first Ardour process saved another state")
        self.assertEqual(self.saved[1], self.written, "the reopened session saved another state")

    def test_the_reopened_session_sounds_the_same(self):
        before, after = self.exports
        self.assertEqual((before.rate, len(before.channels), before.frames),
                         (after.rate, len(after.channels), after.frames))
        self.assertGreater(wav_analysis.decibels(wav_analysis.peak(wav_analysis.mono_magnitude(before))), -20.0)
        level = wav_analysis.peak(wav_analysis.mono_magnitude(wav_analysis.difference(before, after)))
        print("\nfirst and second export differ by %.1f dBFS" % wav_analysis.decibels(level))
        self.assertLess(wav_analysis.decibels(level), AGREEMENT_DB)


if __name__ == "__main__":
    unittest.main()
