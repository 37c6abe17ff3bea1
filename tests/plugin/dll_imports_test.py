"""The Windows binaries import only Windows system libraries (the compiler's
runtime is linked in), and the plug-in exports exactly its entry point."""
import os
import re
import shutil
import subprocess
import unittest

SYSTEM_LIBRARIES = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll",
    "ole32.dll", "oleaut32.dll", "comdlg32.dll", "comctl32.dll", "winhttp.dll", "dwmapi.dll", "msvcrt.dll",
    "ucrtbase.dll", "ws2_32.dll", "winmm.dll", "bcrypt.dll", "crypt32.dll", "uxtheme.dll", "version.dll",
    "imm32.dll", "msimg32.dll", "ntdll.dll", "uuid.dll", "secur32.dll", "rpcrt4.dll", "psapi.dll", "dbghelp.dll",
}


def objdump():
    tool = shutil.which("x86_64-w64-mingw32-objdump")
    if not tool:
        raise AssertionError("x86_64-w64-mingw32-objdump is missing (package binutils-mingw-w64-x86-64)")
    return tool


def binary(name):
    path = os.environ.get(name, "")
    if not path or not os.path.exists(path):
        raise AssertionError(f"{name}={path!r} does not exist: build the windows preset first")
    return path


def private_headers(path):
    return subprocess.run([objdump(), "-p", path], capture_output=True, text=True, check=True, timeout=120).stdout


def imported_libraries(path):
    return [name.lower() for name in re.findall(r"^\s*DLL Name:\s*(\S+)", private_headers(path), re.MULTILINE)]


def is_system_library(name):
    return name in SYSTEM_LIBRARIES or name.startswith("api-ms-win-")


def exported_names(path):
    headers = private_headers(path)
    table = headers.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) < 2:
        return []
    return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table[1].split("\n\n", 1)[0], re.MULTILINE)


class WindowsBinaries(unittest.TestCase):
    def test_only_system_libraries_are_imported(self):
        for variable in ("KORVEL_DLL", "KORVEL_HOST_EXE"):
            path = binary(variable)
            with self.subTest(binary=os.path.basename(path)):
                imports = imported_libraries(path)
                self.assertIn("kernel32.dll", imports, "the import table was not read")
                foreign = [name for name in imports if not is_system_library(name)]
                self.assertEqual(foreign, [], f"{path} needs libraries Windows does not ship")

    def test_the_plugin_exports_exactly_its_entry_point(self):
        self.assertEqual(sorted(exported_names(binary("KORVEL_DLL"))), ["VSTPluginMain", "main"])


if __name__ == "__main__":
    unittest.main()
