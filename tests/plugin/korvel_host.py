"""Runs korvel-host against the plug-in under test, natively or under Wine.

The environment names the binaries (tests/plugin/CMakeLists.txt sets it):
KORVEL_HOST, KORVEL_PLUGIN, KORVEL_PLUGIN_WORK, and for the Windows build
KORVEL_WINE_ENV (wine_env.sh) with KORVEL_WINE_PREFIX.

Under Wine a command is repeated only when Wine failed to start a process
at all (wine_start_failure); anything korvel-host or the plug-in did, a
crash included, fails the test the first time.
"""
import os
import pathlib
import re
import subprocess
import unittest

import third_party_retry

TIMEOUT_SECONDS = 300
WINE_ATTEMPTS = 3
# What Wine's loader, ntdll and server client print when they cannot start a process or reach the
# server (Wine 8.0's own texts). Nothing here can come from a process that started: its crashes
# read "wine: Unhandled page fault ...", "wine: Unhandled exception ..." or "wine: Call from ... to
# unimplemented function", and korvel-host's own errors begin "korvel-host: ".
WINE_START_FAILURE = re.compile(
    r"^(wine: failed to (start |open |load start\.exe|create main module|map the shared user data)"
    r"|wine: could not load (ntdll\.so|kernel32\.dll)|wine: could not find BaseThreadInitThunk"
    r"|wine: __wine_main function not found|wine client error:|could not exec (wineserver|the wine loader))",
    re.MULTILINE)


def setting(name):
    value = os.environ.get(name, "")
    if not value:
        raise unittest.SkipTest(f"{name} is not set: run the suite through ctest")
    return value


def under_wine():
    return bool(os.environ.get("KORVEL_WINE_ENV"))


def plugin_path():
    return setting("KORVEL_PLUGIN")


def work_dir(name):
    directory = pathlib.Path(setting("KORVEL_PLUGIN_WORK")) / name
    directory.mkdir(parents=True, exist_ok=True)
    return directory


def host_command(*arguments):
    host = setting("KORVEL_HOST")
    for binary in (host, plugin_path()):
        if not os.path.exists(binary):
            raise AssertionError(f"{binary} does not exist: build it first (./dev test builds both targets)")
    command = [host, *arguments]
    if under_wine():
        command = [setting("KORVEL_WINE_ENV"), setting("KORVEL_WINE_PREFIX"), *command]
    return command


def wine_start_failure(result):
    """The line of Wine's that says it never started the process, or None.

    Only when the exit status is not 0, nothing came on standard output and standard error has no
    line of korvel-host's own."""
    if result.returncode == 0 or result.stdout or re.search(r"^korvel-host: ", result.stderr, re.MULTILINE):
        return None
    match = WINE_START_FAILURE.search(result.stderr)
    return result.stderr[match.start():].splitlines()[0] if match else None


def run_command(command, wine, stdin_text=None, env=None):
    """Runs command once, or under Wine up to WINE_ATTEMPTS times while Wine fails to start it; env
    holds variables added to the environment."""
    environment = {**os.environ, **env} if env else None
    for attempt in range(1, WINE_ATTEMPTS + 1):
        result = subprocess.run(command, input=stdin_text, capture_output=True, text=True, timeout=TIMEOUT_SECONDS,
                                env=environment)
        failure = wine_start_failure(result) if wine else None
        if failure is None or attempt == WINE_ATTEMPTS:
            return result
        third_party_retry.log_retry("wine", " ".join(os.path.basename(str(part)) for part in command[2:5]),
                                    "exit %d, no output, Wine says '%s'" % (result.returncode, failure),
                                    attempt, WINE_ATTEMPTS, "Wine did not start the process")
    return result


def run_host(*arguments, stdin_text=None):
    """korvel-host's exit status, standard output and standard error."""
    result = run_command(host_command(*arguments), under_wine(), stdin_text=stdin_text)
    return result.returncode, result.stdout, result.stderr


def run_host_ok(test, *arguments, stdin_text=None):
    code, out, err = run_host(*arguments, stdin_text=stdin_text)
    test.assertEqual(code, 0, f"korvel-host {' '.join(arguments)} failed: {err.strip()}")
    return out
