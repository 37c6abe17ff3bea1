"""One record of every third-party process the tests run again.

A failure of ours is never repeated. A helper repeats a third-party host's
process (Ardour, Wine) only when the failure has a signature shown to be
the host's own, and says so here: on standard output, which ctest shows for
a failing test, and in the file KORVEL_RETRY_LOG, which ./dev test prints
after the layer whether the tests passed or not.
"""
import os
import time


def _write(line):
    print(line, flush=True)
    path = os.environ.get("KORVEL_RETRY_LOG")
    if path:
        with open(path, "a", encoding="utf-8") as log:
            log.write(line + "\n")


def log_retry(host, what, signature, attempt, attempts, why):
    """`what` failed on `attempt` of `attempts` with `signature`; it runs again because of `why`."""
    _write("%s retry [%s] %s failed on attempt %d of %d: %s; running attempt %d (%s)"
           % (time.strftime("%H:%M:%S"), host, what, attempt, attempts, signature, attempt + 1, why))


def log_note(host, text):
    _write("%s retry [%s] %s" % (time.strftime("%H:%M:%S"), host, text))
