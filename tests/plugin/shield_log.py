"""The host shield's log in the Wine prefix's own user folder (Wine ignores an APPDATA set on the
Linux side): where it is, and the whole entries a run added to it."""
import pathlib
import re

import korvel_host

ACCESS_VIOLATION = "0xC0000005 (EXCEPTION_ACCESS_VIOLATION)"

ENTRY = re.compile(
    r"\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[KORVEL HOST SHIELD ACTIVE\]\r\n"
    r"  Plugin:    KorvelVesko\r\n"
    r"  Component: (?P<component>\w+)\r\n"
    r"  Exception: (?P<exception>[^\r]+)\r\n"
    r"  Address:   0x[0-9A-F]{16}\r\n"
    r"  Thread ID: (?P<thread>\d+) \(0x(?P<hex>[0-9A-F]+)\)\r\n"
    r"  Action:    DAW SHIELDED\. Auto-bypassed cleanly without host crash\.\r\n\r\n")


def path():
    users = pathlib.Path(korvel_host.setting("KORVEL_WINE_PREFIX")) / "drive_c" / "users"
    profiles = [p for p in users.iterdir() if (p / "AppData" / "Roaming").is_dir()]
    if len(profiles) != 1:
        raise AssertionError(f"expected one user profile with AppData in {users}, found {profiles}")
    return profiles[0] / "AppData" / "Roaming" / "KorvelAudio" / "CrashReports" / "host_shield_log.txt"


def size(log):
    return log.stat().st_size if log.exists() else 0


def entries_added(test, log, start):
    """The entries written past `start`; fails the test unless that text is whole entries only."""
    with open(log, "rb") as file:
        file.seek(start)
        added = file.read().decode("ascii")
    entries = list(ENTRY.finditer(added))
    test.assertEqual("".join(entry.group(0) for entry in entries), added, "the log holds only whole entries")
    for entry in entries:
        test.assertEqual(int(entry["thread"]), int(entry["hex"], 16))
    return entries
