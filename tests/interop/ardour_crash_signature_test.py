"""The rule by which an Ardour export is repeated, on gdb's own words.

The backtraces are shortened from real crashes of Ardour 7.3 exports: one
with an empty session, one with KorvelVesko; the last one is made up, a
crash inside the plug-in, which must never be repeated.
"""
import unittest

import ardour_tools

EMPTY_SESSION_ABORT = '''\
munmap_chunk(): invalid pointer
Thread 11 "audioengine" received signal SIGABRT, Aborted.
[Switching to Thread 0x7fffe859cbc0 (LWP 15183)]
#0  __pthread_kill_implementation (threadid=<optimized out>, signo=signo@entry=6, no_tid=no_tid@entry=0) at ./nptl/pthread_kill.c:44
#1  0x00007ffff68a8f4f in __pthread_kill_internal (signo=6, threadid=<optimized out>) at ./nptl/pthread_kill.c:78
#2  0x00007ffff6859fb2 in __GI_raise (sig=sig@entry=6) at ../sysdeps/posix/raise.c:26
#3  0x00007ffff6844472 in __GI_abort () at ./stdlib/abort.c:79
#4  0x00007ffff689d42f in __libc_message (action=action@entry=do_abort, fmt=fmt@entry=0x7ffff69b8459 "%s\\n") at ../sysdeps/posix/libc_fatal.c:156
#5  0x00007ffff68b286a in malloc_printerr (str=str@entry=0x7ffff69babb8 "munmap_chunk(): invalid pointer") at ./malloc/malloc.c:5662
#6  0x00007ffff68b2a2c in munmap_chunk (p=<optimized out>) at ./malloc/malloc.c:3054
#7  0x00007ffff68b6fa8 in __GI___libc_free (mem=<optimized out>) at ./malloc/malloc.c:3375
#8  0x00007ffff67bdcb2 in AudioGrapher::SampleFormatConverter<float>::~SampleFormatConverter() () from /usr/lib/ardour7/libaudiographer.so.0
#9  0x00007ffff75b8a1d in ARDOUR::ExportGraphBuilder::reset() () from /usr/lib/ardour7/libardour.so.3

Thread 16 (Thread 0x7fffbaea96c0 (LWP 15188) "autoconnect"):
#0  __futex_abstimed_wait_common64 (private=0, cancel=true, abstime=0x0, op=393, expected=0) at ./nptl/futex-internal.c:57
'''

KORVEL_SESSION_SEGV = '''\
Thread 1 "luasession" received signal SIGSEGV, Segmentation fault.
0x00007ffff68b4727 in _int_free (av=0x0, p=0x555559464970, have_lock=have_lock@entry=0) at ./malloc/malloc.c:4572
4572	./malloc/malloc.c: No such file or directory.
#0  0x00007ffff68b4727 in _int_free (av=0x0, p=0x555559464970, have_lock=have_lock@entry=0) at ./malloc/malloc.c:4572
#1  0x00007ffff68b6f5f in __GI___libc_free (mem=<optimized out>) at ./malloc/malloc.c:3385
#2  0x00007ffff7590206 in ARDOUR::ExportFormatBase::~ExportFormatBase() () from /usr/lib/ardour7/libardour.so.3
#3  0x00007ffff75a4289 in ARDOUR::ExportFormatSpecification::~ExportFormatSpecification() () from /usr/lib/ardour7/libardour.so.3
'''

PLUGIN_SEGV = '''\
Thread 11 "audioengine" received signal SIGSEGV, Segmentation fault.
#0  0x00007fffd0012345 in ?? () from /work/build/tests/interop/work/ardour/plugins/KorvelVesko.so
#1  0x00007ffff7a0f000 in ARDOUR::LXVSTPlugin::connect_and_run () from /usr/lib/ardour7/libardour.so.3
'''

HEAP_DAMAGE_UNDER_PLUGIN = '''\
Thread 11 "audioengine" received signal SIGABRT, Aborted.
#0  __pthread_kill_implementation (threadid=<optimized out>, signo=6) at ./nptl/pthread_kill.c:44
#1  0x00007ffff6844472 in __GI_abort () at ./stdlib/abort.c:79
#2  0x00007ffff68b286a in malloc_printerr (str=0x7ffff69babb8 "free(): invalid pointer") at ./malloc/malloc.c:5662
#3  0x00007ffff68b6fa8 in __GI___libc_free (mem=<optimized out>) at ./malloc/malloc.c:3375
#4  0x00007fffd0012345 in ?? () from /work/build/tests/interop/work/ardour/plugins/KorvelVesko.so
'''


class ArdourCrashSignatureTest(unittest.TestCase):
    def test_ardours_heap_crash_is_recognised_with_or_without_the_plugin_loaded(self):
        for output, signal, thread, innermost, caller in [
                (EMPTY_SESSION_ABORT, "SIGABRT", "audioengine", "malloc_printerr",
                 "AudioGrapher::SampleFormatConverter<float>::~SampleFormatConverter() [libaudiographer.so.0]"),
                (KORVEL_SESSION_SEGV, "SIGSEGV", "luasession", "_int_free",
                 "ARDOUR::ExportFormatBase::~ExportFormatBase() [libardour.so.3]")]:
            crash = ardour_tools.parse_crash(output)
            with self.subTest(signal=signal):
                self.assertEqual((crash.signal_name, crash.thread, crash.allocator_frame(), crash.caller()),
                                 (signal, thread, innermost, caller))
                self.assertTrue(ardour_tools.host_heap_crash(crash))
        self.assertEqual(ardour_tools.parse_crash(EMPTY_SESSION_ABORT).message, "munmap_chunk(): invalid pointer")

    def test_a_crash_with_a_plugin_frame_is_never_ardours(self):
        for output in (PLUGIN_SEGV, HEAP_DAMAGE_UNDER_PLUGIN):
            crash = ardour_tools.parse_crash(output)
            with self.subTest(signature=crash.signature()):
                self.assertTrue(crash.in_plugin())
                self.assertFalse(ardour_tools.host_heap_crash(crash))

    def test_a_normal_exit_is_no_crash(self):
        self.assertIsNone(ardour_tools.parse_crash("Butler drops pool trash\n[Inferior 1 (process 42) exited normally]\n"))


if __name__ == "__main__":
    unittest.main()
