"""Faults a careless host causes, under Wine against the DLL: each is survived, answered 0,
silences the instance, leaves the dispatcher and parameters answering, and adds its entries to
the shield's log. The Linux build has no structured exceptions, so natively these faults end the
host."""
import unittest

import korvel_host
import probe_cases
import shield_log
from shield_log import ACCESS_VIOLATION

NOTE = "events midi:90:24:64 => 1"
STILL_ANSWERING = """
text 23 =~ [1-9][0-9]* .*
setParameter 0 0.25 => done
getParameter 0 => 0.25
text 7 0 => 1 "25" span=3
text 8 0 => 1 "MstrVol" span=8
"""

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


class HostShield(unittest.TestCase):
    def setUp(self):
        if not korvel_host.under_wine():
            self.skipTest("the Linux build has no structured exceptions: these faults end the host")

    def check_case(self, script, expected_entries):
        cases = probe_cases.read_cases_text(script)
        log = shield_log.path()
        start = shield_log.size(log)
        code, out, err = korvel_host.run_host("probe", korvel_host.plugin_path(), "--script", "-",
                                              stdin_text="".join(case.step + "\n" for case in cases))
        self.assertEqual(code, 0, f"korvel-host did not survive: {err.strip()}\n{out}")
        answers = probe_cases.answers(out)
        self.assertEqual(len(answers), len(cases), out)
        for case, (step, answer) in zip(cases, answers):
            self.assertTrue(case.matches(answer), f"{step} answered {answer!r}, expected {case.expected!r}")
        entries = shield_log.entries_added(self, log, start)
        self.assertEqual([(e["component"], e["exception"]) for e in entries], expected_entries)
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
