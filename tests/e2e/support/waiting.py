"""Waiting for a condition: asked again and again until it holds or the
time is up, so a test takes as long as the program needs and no longer."""

import time


def wait_until(predicate, timeout=20.0, interval=0.05, what="condition"):
    """predicate's first true answer, asked every interval seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)
