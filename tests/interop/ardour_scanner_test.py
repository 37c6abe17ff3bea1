"""Ardour's own VST 2 scanner, a host no one here wrote, accepts KorvelVesko."""
import unittest

import ardour_tools

# The unique ID is the four characters KVSK, the first in the most significant byte.
KVSK = (ord("K") << 24) | (ord("V") << 16) | (ord("S") << 8) | ord("K")


class ArdourScannerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        plugin = ardour_tools.plugin_under_test()
        env = ardour_tools.private_environment(ardour_tools.fresh_work_dir("scanner-profile"))
        cls.info, cls.output = ardour_tools.scan_vst(env, plugin)

    def test_reports_identity_buses_and_midi_input(self):
        expected = {
            "name": "KorvelVesko",
            "creator": "Korvel Audio",
            "category": "Instrument",
            "id": str(KVSK),
            "n_inputs": "0",
            "n_outputs": "32",
            "n_midi_inputs": "1",
            # A VST 2.4 plug-in that answers canDo "sendVstMidiEvent" gets a MIDI output port.
            "n_midi_outputs": "1",
            "is_instrument": "1",
            "can_process_replace": "1",
        }
        seen = {key: self.info.get(key) for key in expected}
        self.assertEqual(seen, expected, self.output)


if __name__ == "__main__":
    unittest.main()
