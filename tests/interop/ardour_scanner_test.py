"""Ardour's own VST 2 scanner, a host no one here wrote, accepts KorvelVesko."""
import os
import shutil
import unittest

import ardour_tools

PLUGIN = os.environ.get("KORVEL_PLUGIN", "")
WORK = os.environ.get("KORVEL_INTEROP_WORK", "")

# The unique ID is the four characters KVSK, the first in the most significant byte.
KVSK = (ord("K") << 24) | (ord("V") << 16) | (ord("S") << 8) | ord("K")


class ArdourScannerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(PLUGIN):
            raise AssertionError("KORVEL_PLUGIN does not name the built plug-in: '%s'" % PLUGIN)
        profile = os.path.join(WORK, "scanner-profile")
        shutil.rmtree(profile, ignore_errors=True)
        env = ardour_tools.private_environment(profile)
        cls.info, cls.output = ardour_tools.scan_vst(env, os.path.abspath(PLUGIN))

    def test_reports_identity_buses_and_midi_input(self):
        expected = {
            "name": "KorvelVesko",
            "creator": "Korvel Audio",
            "category": "Instrument",
            "id": str(KVSK),
            "n_inputs": "0",
            "n_outputs": "32",
            "n_midi_inputs": "1",
            "n_midi_outputs": "0",
            "is_instrument": "1",
            "can_process_replace": "1",
        }
        seen = {key: self.info.get(key) for key in expected}
        self.assertEqual(seen, expected, self.output)


if __name__ == "__main__":
    unittest.main()
