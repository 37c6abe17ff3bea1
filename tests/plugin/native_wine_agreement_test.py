"""The same sessions through the Linux and the Windows builds: KorvelVesko.so natively against
KorvelVesko.dll under Wine, and engine-session's renders of the send delay, which no host can
reach, natively against its Windows build. Every output must agree to within -90 dB of full
scale."""
import os
import unittest

import korvel_host
import wav_file

TOLERANCE = 10 ** (-90 / 20)
GROOVE = ["--bars", "2", "--tempo", "128", "--play", "--all-outputs",
          "--notes", "0:36:127,0.5b:38:100,1b:42:80:0.1b,1.5b:44:64,2b:36:127,3b:46:110,1bar:51:127,1.25bar:37:90"]
HOST_RENDERS = {"the groove": GROOVE, "the groove driven by MAGIC": [*GROOVE, "--param", "Magic=1"]}
DELAY_CHARACTERS = ["KORVEL BBD", "15 IPS TAPE", "OIL-CAN", "12-BIT DIGI", "SHIMMER"]


class NativeAndWineAgree(unittest.TestCase):
    def run_to_wav(self, command, out, wine=False, env=None, after=()):
        result = korvel_host.run_command([*command, str(out), *after], wine, env=env)
        self.assertEqual(result.returncode, 0, result.stderr.strip())
        return wav_file.read_float_wav(out)

    def binaries(self, *names):
        setting = korvel_host.setting
        for name in names:
            self.assertTrue(os.path.exists(setting(name)), f"{setting(name)} does not exist: build both targets")
        return [setting(name) for name in names]

    def wine(self):
        return [korvel_host.setting("KORVEL_WINE_ENV"), korvel_host.setting("KORVEL_WINE_PREFIX")]

    def assert_alike(self, what, native, wine):
        self.assertEqual((native.channels, native.frames), (wine.channels, wine.frames), what)
        self.assertGreater(wav_file.peak(native.channel(0)), 0.0, f"{what} should sound on the master pair")
        for channel in range(native.channels):
            difference = max(abs(a - b) for a, b in zip(native.channel(channel), wine.channel(channel)))
            self.assertLessEqual(difference, TOLERANCE, f"{what}: output {channel + 1} differs by {difference:.3g}")

    def test_host_renders_agree(self):
        host, plugin, host_exe, dll = self.binaries("KORVEL_HOST", "KORVEL_PLUGIN", "KORVEL_HOST_EXE", "KORVEL_DLL")
        work = korvel_host.work_dir("agreement")
        for index, (what, arguments) in enumerate(HOST_RENDERS.items()):
            with self.subTest(what):
                native = self.run_to_wav([host, "render", plugin, *arguments, "--out"], work / f"native{index}.wav")
                wine = self.run_to_wav([*self.wine(), host_exe, "render", dll, *arguments, "--out"],
                                       work / f"wine{index}.wav", wine=True)
                self.assert_alike(what, native, wine)

    def test_every_delay_character_agrees(self):
        session, session_exe = self.binaries("KORVEL_ENGINE_SESSION", "KORVEL_ENGINE_SESSION_EXE")
        work = korvel_host.work_dir("agreement")
        for delay_type, character in enumerate(DELAY_CHARACTERS):
            with self.subTest(character):
                arguments = [str(delay_type), "0"]
                native = self.run_to_wav([session, *arguments], work / f"delay{delay_type}.wav")
                wine = self.run_to_wav([*self.wine(), session_exe, *arguments], work / f"delay{delay_type}-wine.wav",
                                       wine=True)
                self.assert_alike(f"the groove through {character}", native, wine)

    def test_the_plain_eq_agrees_with_the_wide_one(self):
        """24 bells on every EQ: on each platform the plain SSE2 kernel and the widest the CPU runs
        give the same file byte for byte, and the two platforms agree."""
        session, session_exe = self.binaries("KORVEL_ENGINE_SESSION", "KORVEL_ENGINE_SESSION_EXE")
        work = korvel_host.work_dir("agreement")
        arguments = [str(DELAY_CHARACTERS.index("SHIMMER")), "1"]
        plain = {"KORVEL_PLAIN_CPU": "1"}
        renders = {}
        for platform, command, wine in (("native", [session], False), ("wine", [*self.wine(), session_exe], True)):
            files = {kernel: work / f"bands-{platform}-{kernel}.wav" for kernel in ("plain", "wide")}
            for kernel, env in (("plain", plain), ("wide", None)):
                renders[platform, kernel] = self.run_to_wav([*command, *arguments], files[kernel], wine=wine,
                                                            env=env, after=["24"])
            with self.subTest(platform):
                self.assertEqual(files["plain"].read_bytes(), files["wide"].read_bytes(),
                                 f"{platform}: the wide EQ kernel changed the render")
        self.assert_alike("24 bells on every EQ", renders["native", "plain"], renders["wine", "wide"])


if __name__ == "__main__":
    unittest.main()
