"""The audio thread never calls the heap, however new the thread is to the plug-in.

audio_allocation_probe loads the real .so, plays it on the main thread and then on
fresh threads, counts the heap calls each thread makes inside the audio callbacks and
reads the library's thread-local storage segment: a dlopen'ed library gets each
thread's block of it from malloc on the thread's first use.
"""
import os
import re
import subprocess
import unittest

THREADS = ["main thread (warm-up)", "fresh thread 1", "fresh thread 2", "fresh thread 3", "fresh thread 4"]
BLOCKS_PER_THREAD = 690  # four bars of 4/4 at 120 BPM and 44100 Hz, in blocks of 512 frames
THREAD_LINE = re.compile(r"^(.+): (\d+) heap calls in (\d+) blocks, master peak (\d+\.\d+)$", re.MULTILINE)
STORAGE_LINE = re.compile(r"^thread-local storage: (none|PT_TLS segment of (\d+) bytes)$", re.MULTILINE)


def binary(name):
    path = os.environ.get(name, "")
    if not path or not os.path.exists(path):
        raise AssertionError(f"{name}={path!r} does not exist: build the linux preset first")
    return path


class ProbeReport:
    def __init__(self, plugin):
        result = subprocess.run([binary("KORVEL_ALLOCATION_PROBE"), plugin], capture_output=True, text=True,
                                timeout=300)
        if result.returncode not in (0, 1):
            raise AssertionError(f"the probe could not play {plugin}: {result.stderr.strip()}")
        self.status = result.returncode
        self.text = result.stdout + result.stderr
        self.threads = {name: (int(calls), int(blocks), float(peak))
                        for name, calls, blocks, peak in THREAD_LINE.findall(result.stdout)}
        storage = STORAGE_LINE.search(result.stdout)
        if not storage:
            raise AssertionError(f"the probe printed no thread-local storage line:\n{self.text}")
        self.thread_local_bytes = int(storage.group(2) or 0)

    def heap_calls(self):
        return {name: calls for name, (calls, _, _) in self.threads.items()}


class AudioThreadHeap(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.report = ProbeReport(binary("KORVEL_PLUGIN"))

    def test_every_thread_played_the_song(self):
        self.assertEqual(list(self.report.threads), THREADS, self.report.text)
        for name, (_, blocks, peak) in self.report.threads.items():
            with self.subTest(thread=name):
                self.assertEqual(blocks, BLOCKS_PER_THREAD)
                self.assertGreater(peak, 0.1, "the pads and the groove should sound on every thread")

    def test_no_audio_thread_calls_the_heap(self):
        self.assertIn("random bars: on over four bars", self.report.text, "the random stream is drawn from")
        self.assertEqual(self.report.heap_calls(), {name: 0 for name in THREADS}, self.report.text)

    def test_the_library_has_no_thread_local_storage(self):
        self.assertEqual(self.report.thread_local_bytes, 0,
                         "each thread new to the plug-in would get its thread-local block from malloc")
        self.assertEqual(self.report.status, 0, self.report.text)


class ProbeSeesThreadLocalStorage(unittest.TestCase):
    """A fixture plug-in that touches a thread-local in its audio callback must fail the probe."""

    def test_each_new_thread_is_counted(self):
        report = ProbeReport(binary("KORVEL_THREAD_LOCAL_PLUGIN"))
        self.assertEqual(report.thread_local_bytes, 4)
        self.assertEqual(list(report.threads), THREADS, report.text)
        for name, calls in report.heap_calls().items():
            with self.subTest(thread=name):
                self.assertGreater(calls, 0, "the first use of a thread-local block allocates it")
        self.assertEqual(report.status, 1)


if __name__ == "__main__":
    unittest.main()
