"""The editor under Wine: opened in korvel-host's window while the plug-in plays, clicked, captured.

Captures come from WM_PRINTCLIENT into korvel-host's own bitmap and are read back as PNG files; the
layout and colours checked here are the panel's design (canvas coordinates at 100 %).
"""
import json
import os
import subprocess
import unittest

import korvel_host
import png_file
import shield_log

DOTS = {"bypass": (1216, 23), "zoom": (1236, 23), "hide": (1256, 23)}
DOT_COLOURS = {"bypass": (0x34, 0xD3, 0x99), "zoom": (0xF5, 0xB8, 0x48), "hide": (0xEF, 0x62, 0x62)}
FOOTER = (8, 10, 15)
KIT_BOX = (264, 14, 300, 18)
GROOVE_TAB = (51, 61, 18, 20)
PAD_NAME_BOX = (10, 17, 133, 16)  # from each pad's corner
GRID_PROBE_Y = 166  # inside every column, above the tallest step block
WM_NCCREATE = 0x0081
BAD_POINTER = 0x10  # inside the first page, which no process maps


def pad_corner(pad):
    return 26 + 157 * (pad % 4), 575 + 64 * (pad // 4)


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def ink(picture, box, tolerance=40):
    """Pixels in the box that differ from its most common colour: the text drawn there."""
    left, top, width, height = box
    counts = {}
    for y in range(top, top + height):
        for x in range(left, left + width):
            colour = picture.at(x, y)
            counts[colour] = counts.get(colour, 0) + 1
    ground = max(counts, key=counts.get)
    return sum(n for colour, n in counts.items() if distance(colour, ground) > tolerance)


def playing_column(picture):
    """The step whose column carries the playhead's overlay; None when no column stands out."""
    reds = [picture.at(24 + 77 * step + 60, GRID_PROBE_Y)[0] for step in range(16)]
    brightest = max(range(16), key=lambda step: reds[step])
    others = sorted(reds)[:-1]
    return brightest if reds[brightest] > others[-1] + 6 else None


def solid_area_agreement(reference, other):
    """Pixels (every second one) whose 5 x 5 neighbourhood is flat within 1 in the reference: how
    many there are, how many the other picture matches within 2 per channel, the largest difference."""
    solid = within = worst = 0
    for y in range(2, reference.height - 2, 2):
        rows = reference.rows[y - 2:y + 3]
        for x in range(2, reference.width - 2, 2):
            centre = rows[2][3 * x:3 * x + 3]
            flat = all(abs(row[3 * (x + dx) + c] - centre[c]) <= 1
                       for row in rows for dx in (-2, -1, 0, 1, 2) for c in range(3))
            if not flat:
                continue
            solid += 1
            difference = distance(centre, other.at(x, y))
            worst = max(worst, difference)
            within += difference <= 2
    return solid, within, worst


class EditorUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not korvel_host.under_wine():
            raise unittest.SkipTest("the editor window exists in the Windows build only")
        cls.work = korvel_host.work_dir("editor")

    def run_editor(self, name, *options, env_prefix=None):
        command = korvel_host.host_command("editor", korvel_host.plugin_path(), *options)
        if env_prefix:
            command[1] = str(env_prefix)
        result = subprocess.run(command, capture_output=True, text=True, timeout=korvel_host.TIMEOUT_SECONDS,
                                env={**os.environ, "KORVEL_WINE_XVFB": "1"})
        self.assertEqual(result.returncode, 0, f"editor {name}: {result.stderr.strip()}")
        return json.loads(result.stdout)

    def capture_path(self, name):
        return self.work / f"{name}.png"

    def test_stopped_panel_shows_its_colours_texts_and_a_struck_pads_flash(self):
        before, after = self.capture_path("stopped"), self.capture_path("struck")
        report = self.run_editor("stopped", "--seconds", "1.2", "--capture", f"0.5={before}", "--notes", "0.8:51:127",
                                 "--capture", f"0.9={after}")
        self.assertEqual([(c["width"], c["height"]) for e in report["events"] for c in e["capture"]],
                         [(1280, 860), (1280, 860)])
        picture = png_file.read_png(before)
        for dot, centre in DOTS.items():
            self.assertLessEqual(distance(picture.at(*centre), DOT_COLOURS[dot]), 3, dot)
        self.assertLessEqual(distance(picture.at(1100, 852), FOOTER), 2, "footer")
        header = picture.at(640, 42)
        self.assertLessEqual(distance(header, (10, 13, 21)), 5, f"header {header}")
        self.assertGreater(ink(picture, KIT_BOX), 150, "kit name")
        self.assertGreater(ink(picture, GROOVE_TAB), 20, "groove number")
        for pad in range(16):
            x, y = pad_corner(pad)
            self.assertGreater(ink(picture, (x + PAD_NAME_BOX[0], y + PAD_NAME_BOX[1], *PAD_NAME_BOX[2:])), 40,
                               f"pad {pad + 1} name")
        self.assertIsNone(playing_column(picture), "no playhead while stopped")
        x, y = pad_corner(15)
        still, flashed = picture.at(x + 75, y + 3), png_file.read_png(after).at(x + 75, y + 3)
        self.assertGreater(sum(flashed) - sum(still), 60, f"pad 16 before {still}, after the strike {flashed}")

    def test_the_playhead_moves_while_the_groove_plays(self):
        first, second = self.capture_path("playing-1"), self.capture_path("playing-2")
        self.run_editor("playing", "--seconds", "1.6", "--play", "--capture", f"0.8={first}", "--capture",
                        f"1.3={second}")
        steps = [playing_column(png_file.read_png(path)) for path in (first, second)]
        self.assertNotIn(None, steps, "a column carries the playhead in each capture")
        self.assertNotEqual(steps[0], steps[1])

    def test_window_dots_zoom_bypass_and_hide(self):
        zoomed = self.capture_path("zoomed")
        report = self.run_editor(
            "dots", "--seconds", "3.2", "--play", "--click", "0.4=1236,23", "--capture", f"0.7={zoomed}",
            "--click", "0.9=989,18", "--click", "1.2=1216,23", "--click", "2.0=1216,23", "--click", "3.0=1256,23")
        clicks = [event for event in report["events"] if "click" in event]
        self.assertEqual([(c["frameWidth"], c["frameHeight"]) for c in clicks[:2]], [(1024, 688), (1280, 860)])
        self.assertEqual([(c["width"], c["height"]) for e in report["events"] for c in e.get("capture", [])],
                         [(1024, 688)])
        self.assertLessEqual(distance(png_file.read_png(zoomed).at(989, 18), DOT_COLOURS["zoom"]), 40)
        window = report["levelWindowSeconds"]
        levels = report["levels"]
        bypassed = levels[int(1.5 / window):int(1.9 / window)]
        self.assertEqual(bypassed, [0.0] * len(bypassed), "the green dot silences every output")
        self.assertGreater(max(levels[int(2.2 / window):int(2.9 / window)]), 0.1, "a second click brings it back")
        self.assertGreater(max(levels[int(0.2 / window):int(1.1 / window)]), 0.1)
        self.assertEqual([c["frameVisible"] for c in clicks], [True, True, True, True, False],
                         "the red dot hides the frame korvel-host made for the plug-in")

    def test_the_red_dot_never_hides_a_hosts_main_window(self):
        report = self.run_editor("main-window", "--unowned-frame", "--seconds", "0.8", "--click", "0.4=1256,23")
        click = [event for event in report["events"] if "click" in event][0]
        self.assertEqual((click["frameVisible"], click["editorVisible"]), (True, False))

    def test_a_bad_pointer_in_a_window_message_trips_only_the_instance_whose_window_reads_it(self):
        # WM_NCCREATE carries a CREATESTRUCT the window procedure reads; sent again to a live window
        # with a pointer to nowhere, it faults inside the guard.
        log = shield_log.path()
        start = shield_log.size(log)
        shot = self.capture_path("after-faults")
        message = f"{WM_NCCREATE},0,{BAD_POINTER}"
        report = self.run_editor("window-fault", "--instances", "2", "--play", "--seconds", "2.4",
                                 "--message", f"0.6={message}@2", "--message", f"1.4={message}@1",
                                 "--capture", f"2.0={shot}")
        second, first = [event["time"] for event in report["events"] if "message" in event]
        window = report["levelWindowSeconds"]
        levels = report["levels"]  # the first instance's
        self.assertGreater(max(levels[int((second + 0.1) / window):int(first / window)]), 0.1,
                           "the first instance plays on after the second one's fault")
        silenced = levels[int((first + 0.2) / window):]
        self.assertEqual(silenced, [0.0] * len(silenced), "its own window's fault silences it")
        entries = shield_log.entries_added(self, log, start)
        self.assertEqual([(e["component"], e["exception"]) for e in entries],
                         [("VeskoWndProc", shield_log.ACCESS_VIOLATION)] * 2)
        self.assertGreater(ink(png_file.read_png(shot), KIT_BOX), 150, "the editor still paints")

    def test_open_and_close_a_hundred_times_frees_every_graphics_object(self):
        report = self.run_editor("cycles", "--cycles", "100", "--seconds", "0.2")
        self.assertEqual(len(report["cycles"]), 100)
        self.assertEqual({closed for _, closed in report["cycles"]}, {0})
        self.assertEqual(len({opened for opened, _ in report["cycles"]}), 1, report["cycles"][:5])
        self.assertGreater(report["cycles"][0][0], 20, "a painted editor holds its back buffer, fonts and caches")
        self.assertEqual(report["objectsAfterClose"], 0)

    def test_two_instances_and_a_parent_destroyed_before_the_editor(self):
        shot = self.capture_path("two")
        report = self.run_editor("two", "--instances", "2", "--seconds", "1.2", "--capture", f"0.5={shot}",
                                 "--close-first", "0.7", "--capture", f"1.0={shot}", "--destroy-parent-first")
        closing = [event for event in report["events"] if event.get("closedFirst")]
        self.assertGreater(closing[0]["objects"], 0, "the second editor keeps the shared objects")
        last = [event for event in report["events"] if "capture" in event][-1]["capture"]
        self.assertEqual(len(last), 1)
        self.assertGreater(ink(png_file.read_png(last[0]["path"]), KIT_BOX), 150,
                           "text after the other editor closed")
        self.assertEqual(report["objectsAfterClose"], 0)

    def test_the_image_backend_paints_solid_areas_as_gdiplus_does(self):
        native, wine = self.capture_path("native-reference"), self.capture_path("wine-reference")
        # A folder of its own, so that no session left in the user's folder lights RECOVER.
        app_data = self.work / "native-app-data"
        app_data.mkdir(exist_ok=True)
        subprocess.run([korvel_host.setting("KORVEL_EDITOR_PICTURE"), str(native)], check=True,
                       timeout=korvel_host.TIMEOUT_SECONDS, env={**os.environ, "APPDATA": str(app_data)})
        self.run_editor("reference", "--seconds", "0.6", "--capture", f"0.4={wine}")
        solid, within, worst = solid_area_agreement(png_file.read_png(native), png_file.read_png(wine))
        print(f"solid pixels {solid}, within 2 per channel {within} ({100 * within / solid:.3f} %), worst {worst}")
        self.assertGreater(solid, 100000, "most of the panel (every second pixel, each way) is solid areas")
        self.assertGreaterEqual(within / solid, 0.999)

    def test_text_is_drawn_without_the_font_replacement(self):
        prefix = self.work / "prefix-without-replacement"
        wine_env = korvel_host.setting("KORVEL_WINE_ENV")
        subprocess.run([wine_env, str(prefix), "reg.exe", "delete", r"HKCU\Software\Wine\Fonts\Replacements", "/v",
                        "Segoe UI", "/f"], capture_output=True, timeout=korvel_host.TIMEOUT_SECONDS,
                       env={**os.environ, "KORVEL_WINE_XVFB": "1"})
        shot = self.capture_path("no-replacement")
        self.run_editor("no-replacement", "--seconds", "0.6", "--capture", f"0.4={shot}", env_prefix=prefix)
        picture = png_file.read_png(shot)
        self.assertGreater(ink(picture, KIT_BOX), 150, "kit name")
        x, y = pad_corner(0)
        self.assertGreater(ink(picture, (x + 10, y + 17, 133, 16)), 40, "pad name")


if __name__ == "__main__":
    unittest.main()
