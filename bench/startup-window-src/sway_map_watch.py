"""sway_map_watch.py TITLE PROGRAM [ARG...]: the Wayland counterpart of
map_watch.c under sway. Subscribes to sway's window events first, then
starts the program and prints the milliseconds from its start until sway
reports a new window titled TITLE (or with TITLE as its application id),
then ends the program. The subscription blocks on sway's socket, so
nothing polls while the program starts; swaymsg says nothing when it has
subscribed, so the program starts a moment after. SWAY_USER_RUN is the command
prefix that runs swaymsg as sway's user. Exits 1 when the program ends or
60 s pass without it."""

import json
import os
import selectors
import shlex
import subprocess
import sys
import time


def main():
    title, program = sys.argv[1], sys.argv[2:]
    watch = subprocess.Popen(shlex.split(os.environ["SWAY_USER_RUN"]) + ["swaymsg", "-r", "-m", "-t", "subscribe",
                                                                         '["window"]'],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    decoder, buffer = json.JSONDecoder(), ""

    def events():
        nonlocal buffer
        selector = selectors.DefaultSelector()
        selector.register(watch.stdout, selectors.EVENT_READ)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if not selector.select(timeout=deadline - time.monotonic()):
                return
            chunk = os.read(watch.stdout.fileno(), 65536).decode()
            if not chunk:
                return
            buffer += chunk
            while buffer.strip():
                try:
                    event, end = decoder.raw_decode(buffer.lstrip())
                except ValueError:
                    break
                buffer = buffer.lstrip()[end:]
                yield event

    stream = events()
    time.sleep(0.5)
    start = time.monotonic()
    proc = subprocess.Popen(program, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for event in stream:
            container = event.get("container") or {}
            if event.get("change") in ("new", "title") and title in (container.get("name"), container.get("app_id")):
                print(round((time.monotonic() - start) * 1000))
                return 0
        return 1
    finally:
        proc.terminate()
        proc.wait()
        watch.terminate()
        watch.wait()


if __name__ == "__main__":
    sys.exit(main())
