"""Runs Ardour's command-line tools in a private profile.

Every run gets its own HOME and XDG folders, so the tests never read or
write a real user's Ardour cache, configuration or plug-in data.

Ardour 7.3 corrupts its own heap in about one export in four, with or
without a plug-in: an export of a session with no track and no plug-in
dies the same way (glibc's allocator aborts or faults while Ardour frees
or allocates). Exports therefore run under gdb, which names the signal and
the crashing thread's frames. An export is repeated only when its crash is
that one (see host_heap_crash) and an export of an empty session, in a
profile that has never seen KorvelVesko, has shown the same crash in this
process. Any other failure, and any crash with a KorvelVesko frame, fails
the test at once.
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import xml.etree.ElementTree as ET

import third_party_retry
from required_packages import require

ARDOUR_LIBRARY_DIR = "/usr/lib/ardour7"
VST_SCANNER = ARDOUR_LIBRARY_DIR + "/ardour-vst-scanner"
LUA_SESSION = "/usr/bin/ardour7-lua"
# ardour7-lua is a shell script that sets these and runs luasession; gdb runs luasession itself.
LUA_SESSION_BINARY = ARDOUR_LIBRARY_DIR + "/luasession"
LUA_SESSION_ENVIRONMENT = {
    "ARDOUR_DATA_PATH": "/usr/share/ardour7",
    "ARDOUR_CONFIG_PATH": "/etc/ardour7",
    "ARDOUR_DLL_PATH": ARDOUR_LIBRARY_DIR,
    "VAMP_PATH": ARDOUR_LIBRARY_DIR + "/vamp",
}
GDB = "/usr/bin/gdb"
EXPORT_PRESETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_export")
SESSION_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
OUR_SOURCES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "src") + os.sep

EXPORT_ATTEMPTS = 8  # an export of ours; at one crash in three, eight crashes in a row are 1 in 6500
CONTROL_EXPORTS = 30  # empty-session exports at most to show the crash; at one in five, all pass 1 in 800

# Frames of glibc's allocator and of the abort it ends in when it finds its heap corrupted.
ABORT_FRAMES = re.compile(r"\b(__pthread_kill_\w+|__GI_raise|raise|__GI_abort|abort|__libc_message)\b")
ALLOCATOR_FRAMES = re.compile(
    r"\b(malloc_printerr|__malloc_assert|malloc_consolidate|unlink_chunk|munmap_chunk|_int_free|_int_malloc|"
    r"_int_realloc|_int_memalign|tcache_\w+|__GI___libc_(free|malloc|realloc|calloc)|__libc_(free|malloc|realloc|"
    r"calloc)|free|malloc|realloc|calloc|operator new|operator delete)\b")
GLIBC_MESSAGE = re.compile(r"^(Fatal glibc error: .*|(free|malloc|realloc|munmap_chunk|malloc_consolidate)\(\): .*|"
                           r"double free or corruption.*|corrupted (size|double-linked).*)$", re.MULTILINE)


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


def run(env, command, timeout=300):
    """Runs command once; any failure fails the test."""
    command = [str(part) for part in command]
    result = subprocess.run(command, env=env, timeout=timeout,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise AssertionError("%s exited with %d:\n%s"
                             % (" ".join(command), result.returncode, result.stdout[-4000:]))
    return result.stdout


def run_lua(env, script, args):
    return run(env, [require(LUA_SESSION, "ardour"), script] + list(args))


class Crash:
    """What gdb saw of a process that died by a signal."""

    def __init__(self, signal_name, thread, frames, message):
        self.signal_name = signal_name
        self.thread = thread  # the name of the thread that received the signal
        self.frames = frames  # [(function, library or source file)], innermost first
        self.message = message  # glibc's last words, if it printed any

    def in_plugin(self):
        """A frame in KorvelVesko's library or, where it has line information, in our sources."""
        return any(os.path.basename(where).startswith("KorvelVesko") or where.startswith(OUR_SOURCES)
                   for _, where in self.frames)

    def allocator_frame(self):
        """The innermost frame below glibc's abort, when it is one of glibc's allocator's."""
        for function, _ in self.frames:
            if ABORT_FRAMES.search(function):
                continue
            return function if ALLOCATOR_FRAMES.search(function) else None
        return None

    def caller(self):
        """The first frame above the allocator and abort: who freed or allocated."""
        for function, where in self.frames:
            if not ABORT_FRAMES.search(function) and not ALLOCATOR_FRAMES.search(function):
                return "%s [%s]" % (function, os.path.basename(where or "?"))
        return "?"

    def signature(self):
        innermost = self.allocator_frame() or (self.frames[0][0] if self.frames else "?")
        return "%s in thread '%s' in %s%s, called from %s%s" % (
            self.signal_name, self.thread, innermost, " (%s)" % self.message if self.message else "",
            self.caller(), ", a KorvelVesko frame on the stack" if self.in_plugin() else ", no KorvelVesko frame")


def host_heap_crash(crash):
    """Ardour's heap corruption: SIGABRT or SIGSEGV raised inside glibc's allocator, in a thread
    with no KorvelVesko frame. glibc finds the damage late, so the caller varies from run to run
    (ExportGraphBuilder::reset, ~ExportFormatSpecification, Session::destroy, XMLNode)."""
    return (crash is not None and crash.signal_name in ("SIGABRT", "SIGSEGV")
            and crash.allocator_frame() is not None and not crash.in_plugin())


def parse_frame(line):
    """(function, library or source file) of one line of gdb's backtrace."""
    text = re.sub(r"^#\d+\s+(0x[0-9a-f]+ in )?", "", line)
    where = ""
    for separator in (" from ", " at "):
        if separator in text:
            text, where = text.rsplit(separator, 1)
            break
    return text.split(" (", 1)[0].strip(), where.strip()


def parse_crash(output):
    """The Crash gdb reported in output, or None when the process was not stopped by a signal."""
    stop = re.search(r'^(?:Thread \d+ "([^"]*)"|Program) received signal (SIG\w+)', output, re.MULTILINE)
    if not stop:
        ended = re.search(r"^Program terminated with signal (SIG\w+)", output, re.MULTILINE)
        return Crash(ended.group(1), "?", [], "") if ended else None
    frames = []
    for line in output[stop.end():].splitlines():
        if re.match(r"#\d+ ", line):
            frames.append(parse_frame(line))
        elif frames:
            break  # the stopped thread's backtrace ("bt") ends; "thread apply all bt" follows
    messages = GLIBC_MESSAGE.findall(output)
    return Crash(stop.group(2), stop.group(1) or "main", frames, messages[-1][0] if messages else "")


def run_under_gdb(env, args, timeout=300):
    """Runs luasession with args under gdb; returns (exit status or None, Crash or None, output)."""
    require(GDB, "gdb")
    env = dict(env, **LUA_SESSION_ENVIRONMENT)
    # Symbols are read only once the process has stopped: reading them for every library as it
    # loads would cost seconds per export.
    command = [GDB, "-q", "-nx", "-batch", "-iex", "set debuginfod enabled off", "-iex", "set auto-solib-add off",
               "-ex", "set pagination off", "-ex", "set print thread-events off",
               "-ex", "handle SIGPIPE SIG32 SIG33 SIG34 nostop noprint pass",
               "-ex", "run", "-ex", "sharedlibrary", "-ex", "bt 60", "-ex", "thread apply all bt 30",
               "--args", require(LUA_SESSION_BINARY, "ardour")] + [str(a) for a in args]
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        output, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise AssertionError("%s did not finish in %d s" % (" ".join(command), timeout))
    exited = re.search(r"^\[Inferior 1 \(process \d+\) exited (normally|with code (\d+))\]$", output, re.MULTILINE)
    if exited:
        return (0 if exited.group(1) == "normally" else int(exited.group(2), 8)), None, output
    return None, parse_crash(output), output


class Exporter:
    """Exports sessions of one test, repeating an export only for Ardour's proven heap crash."""

    def __init__(self, work_root, seconds):
        self.work_root = work_root
        self.seconds = seconds
        self.proof = None  # the empty-session crash that showed Ardour's heap corruption

    def export(self, env, session, name, out_dir, save=False):
        """With save, the session is saved after the export, plug-in states included."""
        for attempt in range(1, EXPORT_ATTEMPTS + 1):
            wav = os.path.join(out_dir, name + ".wav")
            if os.path.exists(wav):
                os.remove(wav)  # a crashed attempt's file is never read as this one's
            status, crash, output = run_under_gdb(
                env, [SESSION_SCRIPT, "export", session, name, out_dir, self.seconds] + (["save"] if save else []))
            if status == 0:
                return
            what = "the Ardour export of '%s'" % name
            if status is not None or not host_heap_crash(crash):
                detail = "exited with %d" % status if status is not None else (
                    "crashed: %s" % crash.signature() if crash else "stopped without a crash gdb could read")
                raise AssertionError("%s %s; not Ardour's heap crash, not repeated:\n%s"
                                     % (what, detail, output[-6000:]))
            if attempt == EXPORT_ATTEMPTS:
                raise AssertionError("%s crashed %d times in a row, last: %s\n%s"
                                     % (what, attempt, crash.signature(), output[-6000:]))
            if not self.proven():
                raise AssertionError("%s crashed (%s), and no export of an empty session crashed that way in %d "
                                     "tries, so it may be ours:\n%s"
                                     % (what, crash.signature(), CONTROL_EXPORTS, output[-6000:]))
            third_party_retry.log_retry("ardour", what, crash.signature(), attempt, EXPORT_ATTEMPTS,
                                        "shown without KorvelVesko by %s" % self.proof)

    def proven(self):
        """Exports an empty session in a profile without KorvelVesko until Ardour crashes the same way."""
        if self.proof:
            return True
        root = os.path.join(self.work_root, "control")
        shutil.rmtree(root, ignore_errors=True)
        env = private_environment(os.path.join(root, "profile"))
        session = os.path.join(root, "empty")
        run_lua(env, SESSION_SCRIPT, ["create-empty", session, "empty"])
        for attempt in range(1, CONTROL_EXPORTS + 1):
            out_dir = os.path.join(root, "out")
            shutil.rmtree(out_dir, ignore_errors=True)
            os.makedirs(out_dir)
            status, crash, _ = run_under_gdb(env, [SESSION_SCRIPT, "export", session, "empty", out_dir, self.seconds])
            if status is None and host_heap_crash(crash):
                self.proof = "empty-session export %d of %d: %s" % (attempt, CONTROL_EXPORTS, crash.signature())
                third_party_retry.log_note("ardour", "Ardour alone (an empty session, no track, no plug-in) crashed "
                                           "the same way on its export %d of %d: %s"
                                           % (attempt, CONTROL_EXPORTS, crash.signature()))
                return True
        return False
