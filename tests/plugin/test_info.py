"""What `korvel-host info` sees of the plug-in: identification, counts, texts, pins."""
import json
import unittest

import korvel_host

CAN_DO_YES = ["receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent", "receiveVstTimeInfo",
              "conformsToWindowRules", "bypass", "MidiKeyBasedInstrumentRule", "1in1out", "2in2out", "noIn32Out"]


class InfoReport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out = korvel_host.run_host_ok(unittest.TestCase(), "info", korvel_host.plugin_path(), "--json")
        cls.info = json.loads(out)

    def test_identification(self):
        expected = {"effectName": "KorvelVesko", "vendor": "Korvel Audio", "product": "KorvelVesko Drum Sampler",
                    "vendorVersion": 3600, "magic": "VstP", "uniqueID": "KVSK", "version": 3600,
                    "category": 2, "numInputs": 0, "numOutputs": 32, "numParams": 292, "numPrograms": 320}
        self.assertEqual({key: self.info[key] for key in expected}, expected)
        # Only the Windows build has an editor window; a Linux host must not offer one.
        if korvel_host.under_wine():
            self.assertEqual((self.info["flags"], self.info["flagNames"]),
                             (305, "HasEditor CanReplacing ProgramChunks IsSynth"))
        else:
            self.assertEqual((self.info["flags"], self.info["flagNames"]), (304, "CanReplacing ProgramChunks IsSynth"))

    def test_every_program_has_a_name_that_fits(self):
        programs = self.info["programs"]
        self.assertEqual(len(programs), 320)
        for index, name in enumerate(programs):
            self.assertTrue(0 < len(name) <= 23, f"program {index}: {name!r}")
        self.assertGreater(len(set(programs)), 300, "kit names should be distinct")

    def test_every_parameter_has_short_texts(self):
        parameters = self.info["parameters"]
        self.assertEqual(len(parameters), 292)
        self.assertEqual([p["name"] for p in parameters[:3]], ["MstrVol", "Magic", "Swing"])
        self.assertEqual(parameters[20]["name"], "P01Vol")
        self.assertEqual(parameters[291]["name"], "P16Solo")
        for index, parameter in enumerate(parameters):
            with self.subTest(index=index):
                self.assertTrue(parameter["name"])
                for key in ("name", "label", "display"):
                    self.assertLessEqual(len(parameter[key]), 7, f"{key} of {index}: {parameter[key]!r}")
                self.assertTrue(0.0 <= parameter["value"] <= 1.0)

    def test_pins(self):
        self.assertEqual(self.info["inputs"], [])
        outputs = self.info["outputs"]
        self.assertEqual(len(outputs), 32)
        for index, pin in enumerate(outputs):
            with self.subTest(pin=index):
                first = 2 * (index // 2) + 1
                side = "L" if index % 2 == 0 else "R"
                self.assertTrue(pin["answered"])
                self.assertEqual((pin["flags"], pin["arrangementType"]), (3, 0))
                self.assertTrue(pin["label"].startswith(f"Out {first}/{first + 1} ("), pin["label"])
                self.assertTrue(pin["label"].endswith(f") {side}"), pin["label"])
                self.assertLessEqual(len(pin["label"]), 63)
                short = "Out 1/2" if index < 2 else f"{first}/{first + 1}"
                self.assertEqual(pin["shortLabel"], short)

    def test_can_do(self):
        yes = sorted(text for text, answer in self.info["canDo"].items() if answer == 1)
        self.assertEqual(yes, sorted(CAN_DO_YES))
        self.assertTrue(all(answer == 0 for text, answer in self.info["canDo"].items() if text not in CAN_DO_YES))


if __name__ == "__main__":
    unittest.main()
