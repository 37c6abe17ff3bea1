"""The state chunk through korvel-host: a state saved, edited by hand, rendered, saved again and
rendered from the saved file sounds the same, bit for bit."""
import unittest

import korvel_host
import probe_cases
import wav_file

GROOVE = ["--bars", "2", "--tempo", "120", "--play", "--all-outputs", "--notes", "0:36:127,1b:38:110,1.5b:44:90"]
GLOBALS = 20


def pad_parameter(kind, pad):
    return GLOBALS + 16 * kind + pad


def edit_by_hand(text):
    """Kit 12, a dozen parameters, an added and a moved EQ band, three sample edits, an edited
    groove cell and the send delay's character, written as the plug-in writes them."""
    head, eq, edits, *sections = text.split("|")
    header, kit, values = head.split(":")
    params = values.split(",")[:-1]
    changes = {0: "0.70000", 1: "0.35000", 2: "0.20000", 14: "0.90000", pad_parameter(0, 0): "0.80000",
               pad_parameter(1, 1): "0.30000", pad_parameter(2, 4): "0.60000", pad_parameter(5, 2): "0.70000",
               pad_parameter(6, 2): "0.40000", pad_parameter(9, 5): "0.50000", pad_parameter(12, 6): "0.18749999",
               pad_parameter(14, 8): "0.90000"}
    for index, value in changes.items():
        params[index] = value
    head = ":".join([header, "12", ",".join(params) + ","])
    marker, flag_and_groups = eq.split(":", 1)
    flag, groups = flag_and_groups.split(";", 1)
    groups = groups.split(";")[:-1]
    groups[0] = "5" + groups[0][1:] + "2500.0,4.50,2.00,0,"  # an added master band
    groups[3] = groups[3].replace("500.0,", "650.0,", 1)  # pad 3's bell moved up
    eq = f"{marker}:{flag};" + "".join(group + ";" for group in groups)
    pads = edits[len("SFX1:"):].split("/")
    pads[0] = "1,4,0,0.50000,0.00000"
    pads[1] = "1,3,8,2.00000,0.00000"
    pads[3] = "1,7,1,0.50000,0.00000"
    edits = "SFX1:" + "/".join(pads)
    cell = "C0,3,0,6,0.77000,3,0,0.00000,0.00000,0.00000,0.00000,0.80000,0.00000,0.00000,0.00000,0,0;"
    sections = [s + cell if s.startswith("PAT1:") else s.replace("DLY1:0,", "DLY1:2,", 1) for s in sections]
    return "|".join([head, eq, edits, *sections])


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
