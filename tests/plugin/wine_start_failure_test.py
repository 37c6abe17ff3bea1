"""The rule by which a command under Wine is repeated: Wine did not start it at all."""
import subprocess
import unittest

import korvel_host


def result(status, out, err):
    return subprocess.CompletedProcess([], status, out, err)


class WineStartFailureTest(unittest.TestCase):
    def test_wine_could_not_start_the_process(self):
        for err, line in [
                ("wine: could not load kernel32.dll, status c0000135\n", "wine: could not load kernel32.dll, status c0000135"),
                ("wine client error:0: version mismatch 766/788.\n", "wine client error:0: version mismatch 766/788."),
                ("noise\nwine: failed to open \"/b/korvel-host.exe\": c0000135\n", "wine: failed to open \"/b/korvel-host.exe\": c0000135"),
                ("wine: failed to start L\"C:\\\\b\\\\korvel-host.exe\"\n", "wine: failed to start L\"C:\\\\b\\\\korvel-host.exe\"")]:
            with self.subTest(err=err):
                self.assertEqual(korvel_host.wine_start_failure(result(1, "", err)), line)

    def test_anything_a_started_process_did_is_not_repeated(self):
        for status, out, err in [
                (53, "", "wine: Unhandled page fault on read access to 0000000000000000 at address 0000000140001234 "
                         "(thread 0024), starting debugger...\n"),
                (1, "", "wine: Call from 000000007B012345 to unimplemented function msvcrt.dll._foo, aborting\n"),
                (1, "", "korvel-host: cannot load x.dll\nwine: failed to start x\n"),  # korvel-host spoke
                (1, "canDo bypass => 1\n", "wine: failed to start x\n"),  # it wrote its answers
                (0, "", "wine: failed to start x\n")]:  # it succeeded
            with self.subTest(err=err):
                self.assertIsNone(korvel_host.wine_start_failure(result(status, out, err)))


if __name__ == "__main__":
    unittest.main()
