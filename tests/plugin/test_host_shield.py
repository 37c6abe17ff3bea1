"""Faults a careless host causes, under Wine against the DLL: each is survived, answered 0,
silences the instance, leaves the dispatcher and parameters answering, and adds its entries to
the shield's log in the prefix's own user folder (Wine ignores an APPDATA set on the Linux side).
The Linux build has no structured exceptions, so natively these faults end the host."""
import pathlib
import re
import unittest

import korvel_host
import probe_cases

NOTE = "events midi:90:24:64 => 1"
STILL_ANSWERING = """
text 23 =~ [1-9][0-9]* .*
setParameter 0 0.25 => done
getParameter 0 => 0.25
text 7 0 => 1 "25" span=3
text 8 0 => 1 "MstrVol" span=8
"""
ACCESS_VIOLATION = "0xC0000005 (EXCEPTION_ACCESS_VIOLATION)"

# Each case is one korvel-host run against a fresh instance: its steps, then the log entries it adds.
CASES = {
    "bad pointer to a text request": (f"""
{NOTE}
process 512 2 => SS
badPointer 7 0 => 0
{NOTE}
process 512 2 => 00
{STILL_ANSWERING}""", [("VeskoDispatcher", ACCESS_VIOLATION)]),
    "bad output pointer in the middle of the output array": (f"""
{NOTE}
process 512 6 bad=3 => 000X00
process 512 6 => 000000
{NOTE}
process 512 2 => 00
{STILL_ANSWERING}""", [("VeskoProcessReplacing", ACCESS_VIOLATION)]),
    "bad pointer to an event list": (f"""
badPointer 25 => 0
{NOTE}
process 512 2 => 00
{STILL_ANSWERING}""", [("VeskoDispatcher", ACCESS_VIOLATION)]),
    "two threads faulting at once": (f"""
faultTogether 2 7 0 => 0 0
{NOTE}
process 512 2 => 00
{STILL_ANSWERING}""", [("VeskoDispatcher", ACCESS_VIOLATION)] * 2),
    # Two fresh instances on one thread: the second overflow needs the guard page the first
    # handler gave back, or it shows as an access violation.
    "stack overflow twice in a row": (f"""
exhaustStack 2 => overflowed overflowed
{NOTE}
process 512 2 => SS
""", [("VeskoProcessReplacing", "0xC00000FD (STACK_OVERFLOW)")] * 2),
}

ENTRY = re.compile(
    r"\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[KORVEL HOST SHIELD ACTIVE\]\r\n"
    r"  Plugin:    KorvelVesko\r\n"
    r"  Component: (?P<component>\w+)\r\n"
    r"  Exception: (?P<exception>[^\r]+)\r\n"
    r"  Address:   0x[0-9A-F]{16}\r\n"
    r"  Thread ID: (?P<thread>\d+) \(0x(?P<hex>[0-9A-F]+)\)\r\n"
    r"  Action:    DAW SHIELDED\. Auto-bypassed cleanly without host crash\.\r\n\r\n")


def shield_log():
    users = pathlib.Path(korvel_host.setting("KORVEL_WINE_PREFIX")) / "drive_c" / "users"
    profiles = [p for p in users.iterdir() if (p / "AppData" / "Roaming").is_dir()]
    if len(profiles) != 1:
        raise AssertionError(f"expected one user profile with AppData in {users}, found {profiles}")
    return profiles[0] / "AppData" / "Roaming" / "KorvelAudio" / "CrashReports" / "host_shield_log.txt"


def log_size(path):
    return path.stat().st_size if path.exists() else 0


class HostShield(unittest.TestCase):
    def setUp(self):
        if not korvel_host.under_wine():
            self.skipTest("the Linux build has no structured exceptions: these faults end the host")

    def check_case(self, script, expected_entries):
        cases = probe_cases.read_cases_text(script)
        log = shield_log()
        start = log_size(log)
        code, out, err = korvel_host.run_host("probe", korvel_host.plugin_path(), "--script", "-",
                                              stdin_text="".join(case.step + "\n" for case in cases))
        self.assertEqual(code, 0, f"korvel-host did not survive: {err.strip()}\n{out}")
        answers = probe_cases.answers(out)
        self.assertEqual(len(answers), len(cases), out)
        for case, (step, answer) in zip(cases, answers):
            self.assertTrue(case.matches(answer), f"{step} answered {answer!r}, expected {case.expected!r}")
        with open(log, "rb") as file:
            file.seek(start)
            added = file.read().decode("ascii")
        entries = list(ENTRY.finditer(added))
        self.assertEqual("".join(entry.group(0) for entry in entries), added, "the log holds only whole entries")
        self.assertEqual([(e["component"], e["exception"]) for e in entries], expected_entries)
        for entry in entries:
            self.assertEqual(int(entry["thread"]), int(entry["hex"], 16))
        return entries

    def test_each_fault_is_survived_silenced_and_logged(self):
        for name, (script, expected) in CASES.items():
            with self.subTest(name):
                entries = self.check_case(script, expected)
                if name == "two threads faulting at once":
                    self.assertNotEqual(entries[0]["thread"], entries[1]["thread"])
                if name == "stack overflow twice in a row":
                    self.assertEqual(entries[0]["thread"], entries[1]["thread"])


if __name__ == "__main__":
    unittest.main()
