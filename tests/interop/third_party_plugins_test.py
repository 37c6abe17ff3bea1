"""korvel-host sees real third-party VST 2 plug-ins as they are.

If our declaration of the binary interface were wrong (a field offset, an
opcode, a calling convention), plug-ins built by other people against their
own declarations would show it here. The expected values were read from the
installed Debian packages and agree with Ardour's VST scanner.
"""
import json
import os
import shutil
import subprocess
import unittest

import wav_analysis
from required_packages import require

HOST = os.environ.get("KORVEL_HOST", "")
WORK = os.environ.get("KORVEL_INTEROP_WORK", "")

AMSYNTH = "/usr/lib/vst/amsynth_vst.so"
MULTI_SAMPLER = "/usr/lib/vst/lsp-plugins/multisampler-x48-do.so"


class HostedPlugin:
    """Runs korvel-host in a private HOME: amsynth keeps a user bank there."""

    def __init__(self, plugin, package, name):
        if not os.access(HOST, os.X_OK):
            raise AssertionError("KORVEL_HOST does not name the built korvel-host: '%s'" % HOST)
        self.plugin = require(plugin, package)
        self.work = os.path.join(WORK, name)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(os.path.join(self.work, "home", ".local", "share"))
        self.env = dict(os.environ, HOME=os.path.join(self.work, "home"))
        self.env.pop("XDG_DATA_HOME", None)
        self.env.pop("DISPLAY", None)

    def run(self, *args):
        command = [HOST, args[0], self.plugin] + list(args[1:]) + ["--json"]
        result = subprocess.run(command, env=self.env, timeout=120,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            raise AssertionError("%s exited with %d:\n%s" % (" ".join(command), result.returncode, result.stderr))
        return json.loads(result.stdout)

    def render(self, seconds, *options):
        out = os.path.join(self.work, "render.wav")
        report = self.run("render", "--out", out, "--seconds", str(seconds), *options)
        return report, wav_analysis.read_wav(out)


def identity(info):
    keys = ("effectName", "vendor", "product", "vendorVersion", "uniqueIDNumber", "flags", "flagNames",
            "categoryName", "numInputs", "numOutputs", "numParams", "numPrograms")
    return {key: info.get(key) for key in keys}


class AmsynthTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = HostedPlugin(AMSYNTH, "amsynth", "amsynth")
        cls.info = cls.host.run("info")

    def test_identity_and_counts(self):
        # 41 parameters; 28 factory banks plus the user's own bank of 128 programs each.
        self.assertEqual(identity(self.info), {
            "effectName": "amsynth", "vendor": "Nick Dowell", "product": "amsynth", "vendorVersion": 0,
            "uniqueIDNumber": 1634562937, "flags": 305,
            "flagNames": "HasEditor CanReplacing ProgramChunks IsSynth", "categoryName": "Synth",
            "numInputs": 0, "numOutputs": 2, "numParams": 41, "numPrograms": 3712})

    def test_parameter_names(self):
        names = [p["name"] for p in self.info["parameters"]]
        self.assertEqual(len(names), 41)
        self.assertEqual(names[:6], ["amp_attack", "amp_decay", "amp_sustain", "amp_release",
                                     "osc1_waveform", "filter_attack"])
        self.assertEqual(names[14], "master_vol")
        self.assertEqual(names[-1], "portamento_mode")

    def test_program_names_come_from_the_factory_banks(self):
        self.assertEqual(len(self.info["programs"]), 3712)
        # The first preset of the first factory bank file; bank order is the plug-in's business.
        self.assertIn("basic11", self.info["programs"])

    def test_takes_midi(self):
        self.assertEqual(self.info["canDo"]["receiveVstMidiEvent"], 1)

    def test_note_sounds_from_its_start(self):
        report, wav = self.host.render(2, "--notes", "0.5:60:100:0.5")
        self.assertEqual((report["frames"], len(report["channels"])), (88200, 2))
        for channel in report["channels"]:
            self.assertEqual(channel["nonFinite"], 0)
            self.assertGreater(channel["rms"], 0.01)
        magnitude = wav_analysis.mono_magnitude(wav)
        self.assertEqual(wav_analysis.peak(magnitude, 0, wav.frame(0.5)), 0.0)
        frame, hit = wav_analysis.onset(magnitude, wav.rate, 0.5)
        self.assertGreater(wav_analysis.decibels(hit), -20.0)
        self.assertIsNotNone(frame)
        self.assertLess(abs(frame / wav.rate - 0.5), 0.005)


class MultiSamplerTest(unittest.TestCase):
    """LSP's 48-instrument sampler with direct outputs: many pins, many parameters."""

    @classmethod
    def setUpClass(cls):
        cls.host = HostedPlugin(MULTI_SAMPLER, "lsp-plugins-vst", "multisampler")
        cls.info = cls.host.run("info")

    def test_identity_and_counts(self):
        self.assertEqual(identity(self.info), {
            "effectName": "Multi-Sampler x48 DirectOut", "vendor": "LSP VST",
            "product": "LSP Multi-Sampler x48 DirectOut [VST]", "vendorVersion": 1011,
            "uniqueIDNumber": 1651276137, "flags": 305,
            "flagNames": "HasEditor CanReplacing ProgramChunks IsSynth", "categoryName": "Synth",
            "numInputs": 2, "numOutputs": 98, "numParams": 252, "numPrograms": 0})

    def test_parameter_names(self):
        names = [p["name"] for p in self.info["parameters"]]
        self.assertEqual(len(names), 252)
        self.assertEqual(names[:12], ["bypass", "mute", "muting", "noff", "fout", "dry", "wet", "g_out",
                                      "sets", "do_gain", "do_pan", "msel"])
        # Then five per instrument, 48 times.
        self.assertEqual(names[12:17], ["ion_0", "imix_0", "panl_0", "panr_0", "don_0"])
        self.assertEqual(names[-5:], ["ion_47", "imix_47", "panl_47", "panr_47", "don_47"])

    def test_pins_and_midi(self):
        self.assertEqual((len(self.info["inputs"]), len(self.info["outputs"])), (2, 98))
        self.assertEqual(self.info["canDo"]["receiveVstMidiEvent"], 1)

    def test_renders_all_98_outputs_from_notes(self):
        # No samples are loaded, so the notes have nothing to play: every
        # output must still be written, finite and silent.
        report, wav = self.host.render(1, "--notes", "0.1:36:100,0.4:38:100", "--all-outputs")
        self.assertEqual((report["frames"], len(report["channels"])), (44100, 98))
        self.assertEqual((wav.frames, len(wav.channels)), (44100, 98))
        for index, channel in enumerate(report["channels"]):
            with self.subTest(output=index):
                self.assertEqual((channel["nonFinite"], channel["peak"]), (0, 0))


if __name__ == "__main__":
    unittest.main()
