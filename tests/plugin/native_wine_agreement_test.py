"""The same groove through KorvelVesko.so natively and KorvelVesko.dll under
Wine: every output must agree to within -90 dB of full scale."""
import os
import unittest

import korvel_host
import wav_file

TOLERANCE = 10 ** (-90 / 20)
GROOVE = ["--bars", "2", "--tempo", "128", "--play", "--all-outputs",
          "--notes", "0:36:127,0.5b:38:100,1b:42:80:0.1b,1.5b:44:64,2b:36:127,3b:46:110,1bar:51:127,1.25bar:37:90"]


class NativeAndWineAgree(unittest.TestCase):
    def render(self, host, plugin, out, wine):
        result = korvel_host.run_command([*host, "render", plugin, "--out", str(out), *GROOVE], wine)
        self.assertEqual(result.returncode, 0, result.stderr.strip())
        return wav_file.read_float_wav(out)

    def test_the_groove_renders_alike(self):
        setting = korvel_host.setting
        for binary in ("KORVEL_HOST", "KORVEL_PLUGIN", "KORVEL_HOST_EXE", "KORVEL_DLL"):
            self.assertTrue(os.path.exists(setting(binary)), f"{setting(binary)} does not exist: build both targets")
        work = korvel_host.work_dir("agreement")
        native = self.render([setting("KORVEL_HOST")], setting("KORVEL_PLUGIN"), work / "native.wav", False)
        wine = self.render([setting("KORVEL_WINE_ENV"), setting("KORVEL_WINE_PREFIX"), setting("KORVEL_HOST_EXE")],
                           setting("KORVEL_DLL"), work / "wine.wav", True)
        self.assertEqual((native.channels, native.frames), (wine.channels, wine.frames))
        self.assertGreater(wav_file.peak(native.channel(0)), 0.0, "the groove should sound on the master pair")
        for channel in range(native.channels):
            difference = max(abs(a - b) for a, b in zip(native.channel(channel), wine.channel(channel)))
            self.assertLessEqual(difference, TOLERANCE, f"output {channel + 1} differs by {difference:.3g}")


if __name__ == "__main__":
    unittest.main()
