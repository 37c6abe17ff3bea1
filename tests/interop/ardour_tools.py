"""Runs Ardour's command-line tools in a private profile.

Every run gets its own HOME and XDG folders, so the tests never read or
write a real user's Ardour cache, configuration or plug-in data.
"""
import glob
import os
import shutil
import subprocess
import xml.etree.ElementTree as ET

from required_packages import require

ARDOUR_LIBRARY_DIR = "/usr/lib/ardour7"
VST_SCANNER = ARDOUR_LIBRARY_DIR + "/ardour-vst-scanner"
LUA_SESSION = "/usr/bin/ardour7-lua"
EXPORT_PRESETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_export")


def plugin_under_test():
    """The absolute path of the built KorvelVesko that ctest names in KORVEL_PLUGIN."""
    plugin = os.environ.get("KORVEL_PLUGIN", "")
    if not os.path.isfile(plugin):
        raise AssertionError("KORVEL_PLUGIN does not name the built plug-in: '%s'" % plugin)
    return os.path.abspath(plugin)


def fresh_work_dir(name):
    """A folder under KORVEL_INTEROP_WORK, emptied of any earlier run."""
    path = os.path.join(os.environ.get("KORVEL_INTEROP_WORK", ""), name)
    shutil.rmtree(path, ignore_errors=True)
    return path


def private_environment(profile, plugin_dirs=()):
    home = os.path.join(profile, "home")
    for sub in (".local/share", ".config", ".cache"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    shutil.copytree(EXPORT_PRESETS, os.path.join(home, ".config", "ardour7", "export"), dirs_exist_ok=True)
    env = dict(os.environ)
    env.update({
        "HOME": home,
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "LD_LIBRARY_PATH": ARDOUR_LIBRARY_DIR,
        "LXVST_PATH": ":".join(plugin_dirs),
    })
    env.pop("DISPLAY", None)
    return env


def scan_vst(env, plugin_path, timeout=120):
    """Runs the scanner on one file; returns (VST2Info attributes, scanner output)."""
    require(VST_SCANNER, "ardour")
    result = subprocess.run([VST_SCANNER, "-v", "-f", plugin_path], env=env, timeout=timeout,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = result.stdout
    if result.returncode != 0:
        raise AssertionError("ardour-vst-scanner exited with %d:\n%s" % (result.returncode, output))
    caches = glob.glob(os.path.join(env["XDG_CACHE_HOME"], "ardour7", "vst", "*.v2i"))
    for cache in caches:
        root = ET.parse(cache).getroot()
        if root.get("binary") == plugin_path:
            infos = root.findall("VST2Info")
            if len(infos) != 1:
                raise AssertionError("%s lists %d plug-ins, expected 1" % (cache, len(infos)))
            return infos[0].attrib, output
    raise AssertionError("the scanner wrote no cache file for %s:\n%s" % (plugin_path, output))


def run(env, command, timeout=300, attempts=1):
    """Runs command; a run killed by a signal is repeated up to `attempts` times."""
    command = [str(part) for part in command]
    for attempt in range(1, attempts + 1):
        result = subprocess.run(command, env=env, timeout=timeout,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode == 0:
            return result.stdout
        if result.returncode > 0 or attempt == attempts:
            break
        print("%s died from signal %d (attempt %d of %d): %s"
              % (os.path.basename(command[1]), -result.returncode, attempt, attempts,
                 result.stdout.strip().splitlines()[-1:]))
    raise AssertionError("%s exited with %d:\n%s"
                         % (" ".join(command), result.returncode, result.stdout[-4000:]))


def run_lua(env, script, args, attempts=1):
    return run(env, [require(LUA_SESSION, "ardour"), script] + list(args), attempts=attempts)
