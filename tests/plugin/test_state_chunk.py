"""The state chunk through korvel-host: a state saved, edited by hand, rendered, saved again and
rendered from the saved file sounds the same, bit for bit."""
import pathlib
import sys
import unittest

import korvel_host
import probe_cases
import wav_file

sys.path.insert(0, str(pathlib.Path(__file__).parents[1] / "fixtures"))
from session_state import edit_by_hand  # noqa: E402

GROOVE = ["--bars", "2", "--tempo", "120", "--play", "--all-outputs", "--notes", "0:36:127,1b:38:110,1.5b:44:90"]


class StateChunk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = korvel_host.work_dir("state-chunk")

    def render(self, name, *options):
        path = self.work / f"{name}.wav"
        korvel_host.run_host_ok(self, "render", korvel_host.plugin_path(), "--out", str(path), *GROOVE, *options)
        return wav_file.read_float_wav(path)

    def test_a_hand_edited_state_saved_and_reloaded_renders_bit_identically(self):
        factory_state = self.work / "factory.chunk"
        factory = self.render("factory", "--state-out", str(factory_state))
        edited_state, saved_state = self.work / "edited.chunk", self.work / "saved.chunk"
        edited_state.write_text(edit_by_hand(factory_state.read_text()))
        edited = self.render("edited", "--state-in", str(edited_state), "--state-out", str(saved_state))
        self.assertEqual(saved_state.read_text(), edited_state.read_text(), "the plug-in saved other text")
        reloaded = self.render("reloaded", "--state-in", str(saved_state))
        self.assertEqual(reloaded.samples.tobytes(), edited.samples.tobytes())
        self.assertNotEqual(edited.samples.tobytes(), factory.samples.tobytes(), "the edits changed nothing")
        self.assertGreater(wav_file.peak(edited.channel(0)), 0.1)

    def test_a_state_the_plug_in_refuses_fails_the_render(self):
        refused = self.work / "refused.chunk"
        refused.write_text("korvelvesko_v1:0:")
        code, _, err = korvel_host.run_host("render", korvel_host.plugin_path(), "--out", str(self.work / "x.wav"),
                                            "--state-in", str(refused))
        self.assertEqual((code, err.strip()), (1, "korvel-host: the plug-in refused the state chunk"))
        code, _, err = korvel_host.run_host("render", korvel_host.plugin_path(), "--out", str(self.work / "x.wav"),
                                            "--state-in", str(self.work / "missing.chunk"))
        self.assertEqual(code, 1)
        self.assertIn("cannot read", err)

    def test_a_comma_locale_changes_no_byte_of_the_chunk(self):
        script = "setChunkText KORVELVESKO_V1:7:0.5,0.18749999\ngetChunk\n" \
                 "locale de_DE.UTF-8 de_DE German_Germany.1252\ngetChunk\n"
        out = korvel_host.run_host_ok(self, "probe", korvel_host.plugin_path(), "--script", "-", stdin_text=script)
        answers = [answer for _, answer in probe_cases.answers(out)]
        self.assertEqual(len(answers), 4, out)
        self.assertRegex(answers[1], r'^\d+ "KORVELVESKO_V1:7:0\.50000,0\.18749999,0\.54000,')
        self.assertEqual(answers[3], answers[1], f"locale step answered {answers[2]}")


if __name__ == "__main__":
    unittest.main()
