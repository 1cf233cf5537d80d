#!/usr/bin/env python3
"""The end-to-end helpers for shell scripts (the demo, the benchmarks, the
browser's tests): a private display, the operator demo, a login through the
page, each waiting on what it needs instead of on the clock.

  session.py start [--xvfb [--screen WxH]] [--operator-demo]
      Starts Xvfb, the operator demo on a free loopback port, or both,
      waits until they serve, and prints shell assignments to eval:
      DISPLAY, OPERATOR_HOST and SESSION_PIDS (end those processes when
      done).
  session.py run [--screen WxH] -- PROGRAM [ARGS...]
      Runs the program on a display of its own, with browser data and
      caches in a temporary directory; answers its exit status.
  session.py log-in --workdir DIR [--screenshot PATH] -- PROGRAM [ARGS...]
      Starts the shell in DIR on $DISPLAY, waits for its login page on
      screen, keeps a screenshot, clicks the page's login button and
      answers the shell's exit status once it has ended."""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

import layout
from desktop import Display, OperatorDemo, start_xvfb
from shell_screen import ShellScreen


def screen_size(text):
    width, height = text.lower().split("x")
    return int(width), int(height)


def start(args):
    pids = []
    if args.xvfb:
        xvfb, name = start_xvfb(*args.screen, outlive=True)
        pids.append(xvfb.pid)
        print("export DISPLAY=%s" % shlex.quote(name))
    if args.operator_demo:
        demo = OperatorDemo(outlive=True)
        shutil.rmtree(demo.dir, ignore_errors=True)  # only held the port file
        pids.append(demo.proc.pid)
        print("OPERATOR_HOST=%s" % shlex.quote(demo.host))
    print("SESSION_PIDS=%s" % shlex.quote(" ".join(str(p) for p in pids)))
    return 0


def run(args):
    display = Display(*args.screen)
    scratch = tempfile.mkdtemp(prefix="quorin-session-")
    env = dict(display.env, XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CACHE_HOME=os.path.join(scratch, "cache"), XDG_CONFIG_HOME=os.path.join(scratch, "config"))
    try:
        return subprocess.run(args.program, env=env).returncode
    finally:
        display.close()
        shutil.rmtree(scratch, ignore_errors=True)


def log_in(args):
    display = Display(existing=os.environ["DISPLAY"])
    shell = ShellScreen(display, subprocess.Popen(args.program, cwd=args.workdir, env=display.env))
    try:
        shell.placed()
        shell.wait_login_page()
        if args.screenshot:
            display.screenshot(args.screenshot)
        shell.click(layout.page(layout.LOGIN_BUTTON))
        return shell.wait_exit(timeout=120)
    finally:
        if shell.proc.poll() is None:
            shell.proc.kill()
            shell.proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    begin = commands.add_parser("start")
    begin.add_argument("--xvfb", action="store_true")
    begin.add_argument("--operator-demo", action="store_true")
    begin.add_argument("--screen", type=screen_size, default=(1920, 1080))
    begin.set_defaults(handler=start)
    wrap = commands.add_parser("run")
    wrap.add_argument("--screen", type=screen_size, default=(1280, 800))
    wrap.add_argument("program", nargs="+")
    wrap.set_defaults(handler=run)
    login = commands.add_parser("log-in")
    login.add_argument("--workdir", required=True)
    login.add_argument("--screenshot")
    login.add_argument("program", nargs="+")
    login.set_defaults(handler=log_in)
    args = parser.parse_args()
    return args.handler(args)


if __name__ == "__main__":
    sys.exit(main())
