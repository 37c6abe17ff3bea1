"""Runs korvel-host against the plug-in under test, natively or under Wine.

The environment names the binaries (tests/plugin/CMakeLists.txt sets it):
KORVEL_HOST, KORVEL_PLUGIN, KORVEL_PLUGIN_WORK, and for the Windows build
KORVEL_WINE_ENV (wine_env.sh) with KORVEL_WINE_PREFIX.
"""
import os
import pathlib
import subprocess
import unittest

TIMEOUT_SECONDS = 300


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


def run_host(*arguments, stdin_text=None):
    """korvel-host's exit status, standard output and standard error."""
    result = subprocess.run(host_command(*arguments), input=stdin_text, capture_output=True, text=True,
                            timeout=TIMEOUT_SECONDS)
    return result.returncode, result.stdout, result.stderr


def run_host_ok(test, *arguments, stdin_text=None):
    code, out, err = run_host(*arguments, stdin_text=stdin_text)
    test.assertEqual(code, 0, f"korvel-host {' '.join(arguments)} failed: {err.strip()}")
    return out
