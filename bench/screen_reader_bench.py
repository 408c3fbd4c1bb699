#!/usr/bin/env python3
"""The file pane with a screen reader running, measured as its user would meet it.

    python3 bench/screen_reader_bench.py [--rounds 5] [--files 100000] [--folder /tmp/sorvane-bench]

Uses the folders, the Xvfb, the session bus and the probe of bench/startup_bench.py. A stand-in
for a screen reader (bench/screen_reader.py, under the system's Python) turns the desktop's
screen reader flag on, so that Qt switches its accessibility bridge on, and listens to the
program as Orca does. Two cases:

- Enter on the 100,000-file folder in the folder list, until the window answers again: with no
  screen reader, and with the stand-in listening (each run on a session bus of its own).
- Questions a screen reader's user makes it ask of the file list showing that folder: its count,
  its last entry's name, 1,000 names one question each, all entries in one GetChildren call
  (twice), and how long a file made in the folder takes to reach the reader's count.

Needs at-spi2-core, python3-pyatspi and gir1.2-atspi-2.0 besides what startup_bench.py needs
(installed here when missing, as root). See bench/README.md.
"""

import argparse
import datetime
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_bench as sb  # noqa: E402

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_reader.py")
# The AT-SPI bindings are the system's; a Python of one's own (pyenv, venv) lacks them.
SYSTEM_PYTHON = "/usr/bin/python3"
QUESTIONS = [("count", "the list's entry count"),
             ("last_name", "the last entry's name"),
             ("names_1000", "1,000 names, one question each"),
             ("get_children", "all entries in one GetChildren call"),
             ("get_children_again", "GetChildren once more"),
             ("new_file_counted", "a file made in the folder, until the reader counts it")]


class Reader:
    """The stand-in screen reader, listening on its own session bus."""

    def __init__(self, env, log_path):
        self.log_path = log_path
        if os.path.exists(log_path):
            os.remove(log_path)
        self.process = subprocess.Popen([SYSTEM_PYTHON, READER, "listen", log_path], env=env)
        deadline = time.monotonic() + 20
        while not (os.path.exists(log_path) and open(log_path).read().startswith("listening")):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.stop()
                sys.exit("screen_reader_bench: the stand-in screen reader did not start")
            time.sleep(0.05)

    def events(self):
        with open(self.log_path) as f:
            return sum(1 for _ in f) - 1

    def stop(self):
        self.process.terminate()
        self.process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=5, help="measured rounds per case (default 5)")
    parser.add_argument("--files", type=int, default=100000, help="files in the big folder (default 100000)")
    parser.add_argument("--folder", default="/tmp/sorvane-bench", help="where the folders are made once")
    parser.add_argument("--build", default=os.path.join(sb.SOURCE, "build"), help="the build folder")
    parser.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    parser.add_argument("--pause", type=float, default=1.0, help="seconds of rest before each run (default 1)")
    parser.add_argument("--patience", type=float, default=20,
                        help="seconds a run may wait for other work on the machine to calm down (default 20)")
    options = parser.parse_args()
    build_dir = os.path.abspath(options.build)

    sb.PACKAGES = sb.PACKAGES + ["at-spi2-core", "python3-pyatspi", "gir1.2-atspi-2.0"]
    sb.ensure_packages()
    if not options.no_build:
        sb.log("Building...")
        sb.build(build_dir)
    _, hop, big = sb.make_folders(os.path.abspath(options.folder), options.files)
    root = os.path.abspath(options.folder)
    sorvane = os.path.join(build_dir, "sorvane")
    log_path = os.path.join(root, "screen_reader.log")

    xvfb = sb.Xvfb()
    base_env = dict(os.environ, DISPLAY=xvfb.display, QT_QPA_PLATFORM="xcb")
    base_env.pop("WAYLAND_DISPLAY", None)
    if os.geteuid() == 0:
        base_env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # as run.sh does: the engine's sandbox refuses root

    def on_own_bus(run):
        bus = sb.SessionBus()
        try:
            return run(dict(base_env, DBUS_SESSION_BUS_ADDRESS=bus.address))
        finally:
            bus.stop()

    def enter(env):
        return sb.probe(build_dir, ["enter", sb.SORVANE_CAPTION, str(sb.FOLDER_LIST_POINT[0]),
                                    str(sb.FOLDER_LIST_POINT[1]), sorvane, os.path.join(hop, "bench.htm")],
                        root, env)

    def without_reader():
        r = on_own_bus(enter)
        sb.log("  no screen reader %7.1f ms (longest wait %.1f ms)" % (r["enter_ms"], r["longest_wait_ms"]))
        return r

    def with_reader():
        def run(env):
            reader = Reader(env, log_path)
            try:
                r = enter(env)
                r["events"] = reader.events()
            finally:
                reader.stop()
            return r
        r = on_own_bus(run)
        sb.log("  screen reader    %7.1f ms (longest wait %.1f ms, %d events heard)"
               % (r["enter_ms"], r["longest_wait_ms"], r["events"]))
        return r

    def questions():
        def run(env):
            reader = Reader(env, log_path)
            program = subprocess.Popen([sorvane, big], env=env, cwd=root, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            try:
                asked = subprocess.run([SYSTEM_PYTHON, READER, "ask", str(program.pid), big], env=env,
                                       capture_output=True, text=True, timeout=900)
            finally:
                program.kill()
                program.wait()
                reader.stop()
            if asked.returncode != 0:
                sys.exit("screen_reader_bench: the questions failed:\n" + asked.stderr[-4000:])
            answers = {}
            for line in asked.stdout.splitlines():
                label, ms, cpu, value = line.split(" ", 3)
                answers[label] = (float(ms), float(cpu), value)
            return answers
        answers = on_own_bus(run)
        sb.log("  " + ", ".join("%s %.1f ms" % (label, answers[label][0]) for label, _ in QUESTIONS))
        return answers

    load_before = sb.uptime()
    started = datetime.datetime.now()
    try:
        sb.log("Enter on %s, without and with a screen reader" % big)
        off, on = sb.alternate(options.rounds, options.pause, options.patience, without_reader, with_reader)
        sb.log("Questions of a screen reader about the file list of %s" % big)
        asked = []
        for i in range(-1, options.rounds):
            sb.rest(options.pause, options.patience)
            answers = questions()
            if i >= 0:
                asked.append(answers)
    finally:
        xvfb.stop()
    load_after = sb.uptime()

    print("Sorvane's file pane with a screen reader, %s" % started.strftime("%Y-%m-%d %H:%M"))
    print("Machine: %s" % sb.machine())
    print("Command: python3 bench/screen_reader_bench.py %s" % " ".join(sys.argv[1:]))
    print("Load before: %s" % load_before)
    print("Load after:  %s" % load_after)
    print("Medians of %d rounds (min–max), after one warm-up round." % options.rounds)
    print()
    print("| Enter on the {:,}-file folder | ms | longest wait for one answer, ms |".format(options.files))
    print("|---|---|---|")
    for name, runs in (("no screen reader", off), ("screen reader listening", on)):
        print("| %s | %s | %s |" % (name, sb.spread([r["enter_ms"] for r in runs], digits=1),
                                   sb.spread([r["longest_wait_ms"] for r in runs], digits=1)))
    print("| ratio of the medians | %.2f× | |" % (sb.median([r["enter_ms"] for r in on])
                                                / sb.median([r["enter_ms"] for r in off])))
    print()
    print("| question about the file list (%s entries) | ms | the program's CPU, s |" % asked[0]["count"][2])
    print("|---|---|---|")
    for label, text in QUESTIONS:
        took = sb.spread([a[label][0] for a in asked], digits=1)
        if label == "new_file_counted" and any(a[label][2] != "1" for a in asked):
            took += ", never counted in %d of %d rounds (gives up after 120 s)" % (
                sum(a[label][2] != "1" for a in asked), len(asked))
        print("| %s | %s | %s |" % (text, took, sb.spread([a[label][1] for a in asked], digits=2)))


if __name__ == "__main__":
    main()
