"""Bad arguments and bad plug-ins: one line on stderr and a non-zero exit."""
import os
import pathlib
import unittest

import korvel_host


class HostErrors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = korvel_host.work_dir("errors")
        cls.out = str(cls.work / "x.wav")
        cls.not_a_plugin = cls.work / "not-a-plugin.dll"
        cls.not_a_plugin.write_text("this is text, not a library\n")

    def assert_fails_with(self, expected_text, *arguments):
        code, out, err = korvel_host.run_host(*arguments)
        self.assertNotEqual(code, 0, f"korvel-host {' '.join(arguments)} succeeded")
        lines = err.strip().splitlines()
        self.assertEqual(len(lines), 1, f"expected one error line, got {err!r}")
        self.assertTrue(lines[0].startswith("korvel-host: "), lines[0])
        self.assertIn(expected_text, lines[0])
        self.assertEqual(out, "")

    def test_bad_command_lines(self):
        plugin = korvel_host.plugin_path()
        render = ("render", plugin, "--out", self.out)
        cases = [
            ("no command given", ()),
            ("unknown command", ("play", plugin)),
            ("needs the path of a plug-in", ("info",)),
            ("unknown option --colour", ("info", plugin, "--colour")),
            ("render needs --out", ("render", plugin)),
            ("--out needs a value", ("render", plugin, "--out")),
            ("either --seconds or --bars", (*render, "--seconds", "1", "--bars", "1")),
            ("bad --tempo", (*render, "--tempo", "fast")),
            ("bad --tempo", (*render, "--tempo", "0")),
            ("bad --block", (*render, "--block", "0")),
            ("bad --rate", (*render, "--rate", "44.1k")),
            ("bad --seconds", (*render, "--seconds", "-2")),
            ("bad note", (*render, "--notes", "0:36")),
            ("bad note", (*render, "--notes", "0:128:100")),
            ("bad note", (*render, "--notes", "x:36:100")),
            ("unknown parameter", (*render, "--param", "NoSuch=0.5")),
            ("unknown parameter", (*render, "--param", "292=0.5")),
            ("from 0 to 1", (*render, "--param", "MstrVol=1.5")),
            ("bad --automate", (*render, "--automate", "MstrVol=0.5")),
            ("program 320 does not exist", (*render, "--program", "320")),
            ("cannot write", ("render", plugin, "--out", str(self.work / "no-such-dir" / "x.wav"))),
        ]
        for expected, arguments in cases:
            with self.subTest(arguments=" ".join(arguments)):
                self.assert_fails_with(expected, *arguments)

    def test_plugins_that_cannot_be_hosted(self):
        cases = [("no such file", str(self.work / "missing.dll")),
                 ("cannot load", str(self.not_a_plugin)),
                 ("is not a file", str(self.work))]
        no_entry = os.environ.get("KORVEL_NO_ENTRY_LIBRARY")
        if korvel_host.under_wine():
            # A system library of the prefix: it loads, but has no entry point.
            no_entry = str(pathlib.Path(korvel_host.setting("KORVEL_WINE_PREFIX")) / "drive_c/windows/system32/version.dll")
        if no_entry:
            cases.append(("exports neither VSTPluginMain nor main", no_entry))
        null_entry = os.environ.get("KORVEL_NULL_ENTRY_PLUGIN")
        if null_entry:
            cases.append(("returned no effect record", null_entry))
        for expected, path in cases:
            for command in (("info", path), ("render", path, "--out", self.out), ("probe", path, "canDo bypass")):
                with self.subTest(command=" ".join(command)):
                    self.assert_fails_with(expected, *command)

    def test_malformed_probe_steps_fail_after_answering(self):
        code, out, _ = korvel_host.run_host("probe", korvel_host.plugin_path(), "canDo bypass", "nonsense", "process x")
        self.assertEqual(code, 1)
        lines = out.splitlines()
        self.assertEqual(lines[0], "canDo bypass => 1")
        self.assertTrue(lines[1].startswith("nonsense => error: unknown step"))
        self.assertTrue(lines[2].startswith("process x => error: usage: process FRAMES SLOTS"))


if __name__ == "__main__":
    unittest.main()
