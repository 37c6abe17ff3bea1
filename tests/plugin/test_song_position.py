"""The groove against the host's grid: kick onsets over long renders, starts inside the song,
loops, random block sizes and swung steps, through korvel-host's transport options."""
import concurrent.futures
import json
import unittest

import korvel_host
import wav_file

KICK_PAIR = 1  # pad 1's stem, the second output pair
HAT_PAIR = 5   # pad 5's
BAR_AT_128 = 82687.5  # frames of a 4/4 bar at 128 BPM and 44.1 kHz
# Pad 5's hat with the shortest gate and release, out of its choke group: each hit dies before the next.
SHORT_HATS = ("--param", "P05Gate=0", "--param", "P05Dec=0", "--param", "P05Rel=0",
              "--param", "P05Chok=0", "--param", "P06Chok=0")


def stem_onsets(report, first=0, last=None, skip=0):
    """Per stem pair, (frame, peak) of the hits in [first, last), frames from `first`; the hits
    within `skip` frames of `first` are left out, as the detector's view of them depends on what
    sounded before the window."""
    last = float("inf") if last is None else last
    return [[(hit["frame"] - first, round(hit["peak"], 6)) for hit in pair["hits"]
             if first + skip <= hit["frame"] < last] for pair in report["onsets"][1:]]


class SongPosition(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = korvel_host.work_dir("song_position")

    def render(self, name, *options):
        """The render's JSON report with onsets, and its file of every output when named."""
        arguments = ["render", korvel_host.plugin_path(), "--json", "--onsets", "--play", *options]
        if name:
            path = self.work / f"{name}.wav"
            arguments += ["--out", str(path), "--all-outputs"]
        report = json.loads(korvel_host.run_host_ok(self, *arguments))
        return report, wav_file.read_float_wav(path) if name else None

    def test_kick_onsets_stay_on_the_host_grid_over_256_bars(self):
        cases = [(44100, 128.0, ()), (48000, 128.0, ()), (96000, 128.0, ()), (88200, 128.0, ()), (44100, 93.7, ()),
                 (44100, 128.0, ("--no-song-position",))]
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            runs = [pool.submit(korvel_host.run_host, "render", korvel_host.plugin_path(), "--bars", "256", "--tempo",
                                str(tempo), "--rate", str(rate), "--play", "--onsets", "--json", *extra)
                    for rate, tempo, extra in cases]
        for (rate, tempo, extra), run in zip(cases, runs):
            with self.subTest(rate=rate, tempo=tempo, free_running=bool(extra)):
                code, out, err = run.result()
                self.assertEqual(code, 0, err)
                kicks = json.loads(out)["onsets"][KICK_PAIR]["hits"]
                beat = 60.0 * rate / tempo
                self.assertEqual(len(kicks), 256 * 4)
                offsets = [kick["frame"] - k * beat for k, kick in enumerate(kicks)]
                # A fresh voice's first sample may lie under the detector's -90 dBFS (it does at 96 kHz).
                self.assertIn(offsets[0], (0.0, 1.0))
                worst = max(abs(offset) for offset in offsets[1:])
                self.assertLessEqual(worst, 0.5 + 1e-6, "a kick further than the nearest sample from its beat")

    def test_starting_at_bar_5_sounds_as_the_same_bars_of_a_straight_render(self):
        straight, straight_wav = self.render("straight", "--tempo", "128", "--bars", "13")
        started, started_wav = self.render("bar5", "--tempo", "128", "--bars", "9", "--start-bar", "5")
        start = int(4 * BAR_AT_128)
        frames = int(8 * BAR_AT_128)
        # A voice that has sounded before starts its next hit from its own memory, which the
        # first hit of a fresh instance has not: the comparison begins after that hit's attack.
        settled = 2000
        self.assertEqual(started["onsets"][KICK_PAIR]["hits"][0]["frame"], 0, "the downbeat of bar 5 sounds at once")
        self.assertEqual(stem_onsets(started, 0, frames, skip=settled),
                         stem_onsets(straight, start, start + frames, skip=settled))
        kick = 2 * KICK_PAIR
        self.assertEqual(started_wav.channel(kick)[settled:frames].tobytes(),
                         straight_wav.channel(kick)[start + settled:start + frames].tobytes())

    def test_every_pass_of_a_loop_plays_the_looped_bars_sample_for_sample(self):
        straight, straight_wav = self.render("loop-straight", "--tempo", "128", "--bars", "5")
        looped, looped_wav = self.render("loop", "--tempo", "128", "--bars", "19", "--loop", "3:5",
                                         "--blocks", "random:1..4096")
        bars = lambda first, count: (int(first * BAR_AT_128), int((first + count) * BAR_AT_128))
        first, last = bars(2, 2)
        expected = stem_onsets(straight, first, last)
        kick = 2 * KICK_PAIR
        for played in range(8):
            with self.subTest(pass_=played + 1):
                start, end = bars(2 + 2 * played, 2)
                self.assertEqual(stem_onsets(looped, start, end), expected)
                self.assertEqual(looped_wav.channel(kick)[start:end].tobytes(),
                                 straight_wav.channel(kick)[first:last].tobytes())

    def test_random_block_sizes_render_the_same_samples_as_fixed_blocks(self):
        _, fixed = self.render("fixed-blocks", "--tempo", "128", "--bars", "8")
        _, drawn = self.render("random-blocks", "--tempo", "128", "--bars", "8", "--blocks", "random:1..4096")
        self.assertGreater(wav_file.peak(fixed.samples), 0.1)
        self.assertEqual(drawn.samples.tobytes(), fixed.samples.tobytes())

    def test_swung_steps_and_ratchets_start_on_the_samples_nearest_their_exact_positions(self):
        report, _ = self.render(None, "--bars", "1", "--tempo", "120", "--param", "Swing=1", *SHORT_HATS)
        hats = [hit["frame"] for hit in report["onsets"][HAT_PAIR]["hits"]]
        # 1.35 and 0.65 of 5512.5 from each step's exact start; step 14's ratchet of 2 and step
        # 15's of 4 divide their 3583-sample steps.
        self.assertEqual(hats, [0, 7442, 14884, 18467, 22050, 29492, 36934, 40517, 44100, 51542, 58984, 62567,
                                66150, 73592, 81034, 81034 + 1791, 84617, 84617 + 895, 84617 + 1791, 84617 + 2687])

    def test_transport_options_refuse_what_no_host_does(self):
        cases = [("--loop", "5:3"), ("--loop", "0:2"), ("--loop", "3"), ("--start-bar", "0"),
                 ("--blocks", "512"), ("--blocks", "random:0..64"), ("--blocks", "random:64..8")]
        for option, value in cases:
            with self.subTest(option=option, value=value):
                code, out, err = korvel_host.run_host("render", korvel_host.plugin_path(), "--onsets", option, value)
                self.assertEqual(code, 2)
                self.assertEqual(out, "")
                self.assertIn(f"bad {option} \"{value}\"", err)
                self.assertEqual(len(err.strip().splitlines()), 1)


if __name__ == "__main__":
    unittest.main()
