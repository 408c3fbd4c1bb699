#!/usr/bin/env python3
"""Start-up and folder changes of Sorvane, measured from outside beside their references.

    python3 bench/startup_bench.py [--rounds 7] [--presses 100] [--files 100000]
                                   [--folder /tmp/sorvane-bench] [--only start|enter|inout]

Builds sorvane, bench_bare_view and bench_x11_probe (unless --no-build), makes the folders once,
starts its own Xvfb and prints tables: start to first page against the bare web view, in time,
RSS and PSS; Enter on a 100,000-file folder in the folder list against `ls -f FOLDER | sort`;
and, in one start of Sorvane, --presses round trips into that folder and out again, every press
timed. The programs get nothing but a page's path; bench_x11_probe watches their windows through
the X server.
Needs xvfb and libxcb-xtest0-dev (installed here when missing, as root). See bench/README.md.
"""

import argparse
import datetime
import math
import os
import platform
import resource
import statistics
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGES = ["xvfb", "dbus-daemon", "libxcb-xtest0-dev"]
TITLE = "Sorvane bench page"
SORVANE_CAPTION = TITLE + " - [Sorvane v1.1a]"
# The folder list, in the window's client area at its restored size: the middle of Dir1.
FOLDER_LIST_POINT = (116, 33 + 52)
PAGE = """<!DOCTYPE html>
<html lang="ja"><head><meta charset="utf-8"><title>{title}</title></head>
<body><h1>{title}</h1>
<p>起動からこのページが表示されるまでを測ります。</p>
<p>The caption of the window becomes this page's title once the page is shown.</p>
</body></html>
""".format(title=TITLE)

GOALS = {"start-small": 1.10, "start-big": 1.30, "memory": 1.05, "pss": 1.03, "enter": 1.5}
PRESS_GOAL_MS = 100  # no press into the big folder or out again may take longer
STALL_MS = 30  # bench_x11_probe's kStallMs: an answer later than this, the window did not answer


def log(text):
    print(text, file=sys.stderr, flush=True)


def ensure_packages(packages=PACKAGES):
    missing = [p for p in packages
               if subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
                                 text=True).stdout.find("install ok installed") < 0]
    if not missing:
        return
    if os.geteuid() != 0:
        sys.exit("%s: missing packages: %s (install them, or run this as root)"
                 % (os.path.basename(sys.argv[0]), " ".join(missing)))
    log("Installing: " + " ".join(missing))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(["apt-get", "install", "-y"] + missing, env=env).returncode != 0:
        subprocess.run(["apt-get", "update"], env=env, check=True)
        subprocess.run(["apt-get", "install", "-y"] + missing, env=env, check=True)


def build(build_dir):
    subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "sorvane", "bench_bare_view",
                    "bench_x11_probe"], check=True, stdout=subprocess.DEVNULL)


def profile_extensions(build_dir):
    path = os.path.join(build_dir, "sorvy.ini")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    return [line.split("=", 1)[1].split(",", 1)[-1] for line in lines
            if line.startswith("Ext") and "=" in line and not line.startswith("Ext=")]


def make_folders(root, files):
    """root/small: the page and a few notes. root/hop: the page and, as its only subfolder,
    root/hop/big: `files` empty pages and the page. Made once and reused."""
    small = os.path.join(root, "small")
    hop = os.path.join(root, "hop")
    big = os.path.join(hop, "big")
    for folder in (small, hop, big):
        os.makedirs(folder, exist_ok=True)
    for i in range(5):
        with open(os.path.join(small, "note%d.txt" % i), "w") as f:
            f.write("note %d\n" % i)
    for folder in (small, hop, big):
        with open(os.path.join(folder, "bench.htm"), "w", encoding="utf-8") as f:
            f.write(PAGE)
    # Only the empty pages and the page: a folder left from a run with another count is refilled.
    names = set(os.listdir(big))
    wanted = {"page%06d.htm" % i for i in range(files)}
    extra = names - wanted - {"bench.htm"}
    if names - {"bench.htm"} != wanted:
        log("Making %s with %d files..." % (big, files))
        for name in extra:
            os.remove(os.path.join(big, name))
        for name in wanted - names:
            os.close(os.open(os.path.join(big, name), os.O_CREAT | os.O_WRONLY, 0o644))
    return small, hop, big


class Xvfb:
    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            sys.exit("startup_bench: Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait()


class SessionBus:
    """A desktop has a session bus. Without one, every Qt program would start its own through
    dbus-launch, inside the tree being measured, and leave it behind."""

    def __init__(self):
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            self.process.kill()
            sys.exit("startup_bench: dbus-daemon did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait()


# What the probe prints as lists, one value a press.
LISTS = {"in_ms", "in_longest_wait_ms", "out_ms", "out_longest_wait_ms"}


def probe(build_dir, args, cwd, env):
    command = [os.path.join(build_dir, "bench", "bench_x11_probe")] + args
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    if result.returncode != 0:
        sys.exit("startup_bench: %s failed:\n%s" % (" ".join(command), result.stderr[-4000:]))
    values = {}
    for key, value in (pair.split("=") for pair in result.stdout.split()):
        values[key] = [float(v) for v in value.split(",")] if key in LISTS else float(value)
    return values


def ls_sort(folder, cwd):
    began = time.perf_counter()
    subprocess.run(["sh", "-c", 'ls -f "$1" | sort', "sh", folder], cwd=cwd, stdout=subprocess.DEVNULL,
                   check=True)
    return {"ms": (time.perf_counter() - began) * 1000}


QUIET_CORES = 0.25
busy_starts = [0, 0]  # runs started while other work kept the machine busy, of all runs


def rest(pause, patience):
    """Waits pause seconds, and longer while other work keeps more than QUIET_CORES busy, up to
    patience seconds: the machine is shared, and a compiler next door slows any run down."""
    deadline = time.monotonic() + patience
    while True:
        before = OtherWork.machine_busy()
        time.sleep(pause)
        busy = (OtherWork.machine_busy() - before) / pause
        if busy <= QUIET_CORES or time.monotonic() >= deadline:
            busy_starts[0] += busy > QUIET_CORES
            busy_starts[1] += 1
            return


def alternate(rounds, pause, patience, first, second):
    """Runs first and second once to warm up, then rounds times each, taking turns at going first.
    Each run rests first: a program tree just ended leaves the X server and the kernel some
    tidying, and whatever ran next would pay for it (about 30 ms more for ls | sort)."""
    results = ([], [])
    for i in range(-1, rounds):
        order = ((0, first), (1, second)) if i % 2 == 0 else ((1, second), (0, first))
        for slot, run in order:
            rest(pause, patience)
            result = run()
            if i >= 0:
                results[slot].append(result)
    return results


def median(values):
    return statistics.median(values)


def spread(values, scale=1.0, digits=0):
    return "%.*f (%.*f–%.*f)" % (digits, median(values) / scale, digits, min(values) / scale, digits,
                                 max(values) / scale)


def paired(a, b):
    """The median of the round-by-round ratios: the two runs of a round follow each other, so
    other work on the machine tends to weigh on both alike."""
    return "%.2f×" % median([x / y for x, y in zip(a, b)])


def verdict(ratio, goal):
    # Judged as shown, to two decimals: the medians carry no more than that.
    return "%.2f×" % ratio, "≤%.2f×" % goal, "met" if round(ratio, 2) <= goal else "NOT met"


class OtherWork:
    """How much of the machine other work took while the benchmark ran: all CPU time spent, less
    this script's, its programs' (counted once they have ended) and its X server's and bus's."""

    def __init__(self, own_servers):
        self.own_servers = own_servers
        self.began = time.monotonic()
        self.busy = self.machine_busy()
        self.ours = self.our_time()

    @staticmethod
    def machine_busy():
        with open("/proc/stat") as f:
            ticks = [int(t) for t in f.readline().split()[1:9]]
        user, nice, system, idle, iowait, irq, softirq, steal = ticks
        return (user + nice + system + irq + softirq + steal) / os.sysconf("SC_CLK_TCK")

    def our_time(self):
        total = 0.0
        for who in (resource.RUSAGE_SELF, resource.RUSAGE_CHILDREN):
            usage = resource.getrusage(who)
            total += usage.ru_utime + usage.ru_stime
        for pid in self.own_servers:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        return total

    def cores(self):
        """Other work, in cores kept busy on average."""
        elapsed = time.monotonic() - self.began
        others = (self.machine_busy() - self.busy) - (self.our_time() - self.ours)
        return max(others, 0.0) / elapsed


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def machine():
    model = ""
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6webenginecore6"],
                        capture_output=True, text=True).stdout
    gcc = subprocess.run(["g++", "-dumpfullversion"], capture_output=True, text=True).stdout.strip()
    return "%s, %d cores, Linux %s, Qt WebEngine %s, GCC %s" % (
        model, os.cpu_count(), platform.release(), qt or "?", gcc or "?")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=7, help="measured rounds per case (default 7)")
    parser.add_argument("--files", type=int, default=100000, help="files in the big folder (default 100000)")
    parser.add_argument("--folder", default="/tmp/sorvane-bench", help="where the folders are made once")
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"), help="the build folder")
    parser.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    parser.add_argument("--presses", type=int, default=100,
                        help="round trips into the big folder and out again (default 100)")
    parser.add_argument("--only", choices=["start", "enter", "inout"], help="run only one part")
    parser.add_argument("--pause", type=float, default=1.0,
                        help="seconds of rest before each run (default 1)")
    parser.add_argument("--patience", type=float, default=20,
                        help="seconds a run may wait for other work on the machine to calm down (default 20)")
    options = parser.parse_args()
    build_dir = os.path.abspath(options.build)

    ensure_packages()
    if not options.no_build:
        log("Building...")
        build(build_dir)
    extensions = profile_extensions(build_dir)
    if extensions is None or sorted(extensions) != ["htm", "html", "txt"]:
        log("Warning: %s/sorvy.ini lists %s, not htm, html and txt" % (build_dir, extensions))
    small, hop, big = make_folders(os.path.abspath(options.folder), options.files)
    root = os.path.abspath(options.folder)

    xvfb = Xvfb()
    bus = SessionBus()
    env = dict(os.environ, DISPLAY=xvfb.display, QT_QPA_PLATFORM="xcb",
               DBUS_SESSION_BUS_ADDRESS=bus.address)
    env.pop("WAYLAND_DISPLAY", None)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # as run.sh does: the engine's sandbox refuses root
    sorvane = os.path.join(build_dir, "sorvane")
    bare = os.path.join(build_dir, "bench", "bench_bare_view")

    load_before = uptime()
    other_work = OtherWork([xvfb.process.pid, bus.process.pid])
    started = datetime.datetime.now()
    rows = []
    try:
        if options.only in (None, "start"):
            cases = [("page in a small folder", os.path.join(small, "bench.htm"), root, "start-small"),
                     ("page in a {:,}-file folder".format(options.files),
                      os.path.join(big, "bench.htm"), root, "start-big"),
                     ("small folder, started inside the {:,}-file folder".format(options.files),
                      os.path.join(small, "bench.htm"), big, None)]
            for name, page, cwd, goal in cases:
                log("Start to first page: %s (cwd %s)" % (name, cwd))

                def ours(page=page, cwd=cwd):
                    r = probe(build_dir, ["start", SORVANE_CAPTION, sorvane, page], cwd, env)
                    log_start("sorvane", r)
                    return r

                def reference(page=page, cwd=cwd):
                    r = probe(build_dir, ["start", TITLE, bare, page], cwd, env)
                    log_start("bare   ", r)
                    return r

                a, b = alternate(options.rounds, options.pause, options.patience, ours, reference)
                rows.append(("start", name, goal, a, b))

        if options.only in (None, "enter"):
            log("Enter on %s in the folder list, against ls -f | sort" % big)

            def enter():
                r = probe(build_dir, ["enter", SORVANE_CAPTION, str(FOLDER_LIST_POINT[0]),
                                      str(FOLDER_LIST_POINT[1]), sorvane, os.path.join(hop, "bench.htm")],
                          root, env)
                log("  sorvane %7.1f ms (longest wait %.1f ms, %d late answers)"
                    % (r["enter_ms"], r["longest_wait_ms"], r["stalls"]))
                if r["stalls"] == 0:
                    log("  Warning: the window never stopped answering: did the folder open?")
                return r

            def reference():
                r = ls_sort(big, root)
                log("  ls|sort %7.1f ms" % r["ms"])
                return r

            a, b = alternate(options.rounds, options.pause, options.patience, enter, reference)
            rows.append(("enter", "Enter on the {:,}-file folder".format(options.files), "enter", a, b))

        if options.only in (None, "inout"):
            log("Into %s and out again, %d times, in one start" % (big, options.presses))
            rest(options.pause, options.patience)
            r = probe(build_dir, ["inout", SORVANE_CAPTION, str(FOLDER_LIST_POINT[0]),
                                  str(FOLDER_LIST_POINT[1]), str(options.presses), sorvane,
                                  os.path.join(hop, "bench.htm")], root, env)
            for direction in ("in", "out"):
                times = r[direction + "_ms"]
                log("  %-3s median %6.1f ms, longest %6.1f ms, %d of %d over %d ms"
                    % (direction, nearest_rank(times, 0.5), max(times), sum(t > PRESS_GOAL_MS for t in times),
                       len(times), PRESS_GOAL_MS))
                slowest = [i for i in sorted(range(len(times)), key=lambda i: -times[i])[:3] if times[i] > 0]
                if slowest:
                    log("      slowest: " + ", ".join("press %d %.1f ms" % (i + 1, times[i]) for i in slowest))
            quiet_ins = sum(t == 0 for t in r["in_ms"])
            if quiet_ins:
                log("  Note: %d of the presses into the folder never kept an answer waiting over %d ms:"
                    " did they open it?" % (quiet_ins, STALL_MS))
            rows.append(("inout", "{:,}-file folder".format(options.files), None, [r], []))
        others = other_work.cores()
    finally:
        bus.stop()
        xvfb.stop()
    load_after = uptime()

    print("Sorvane start-up and folder changes, %s" % started.strftime("%Y-%m-%d %H:%M"))
    print("Machine: %s" % machine())
    print("Command: python3 bench/startup_bench.py %s" % " ".join(sys.argv[1:]))
    print("Load before: %s" % load_before)
    print("Load after:  %s" % load_after)
    print("Other work on the machine meanwhile: %.2f of its %d cores busy on average" % (others, os.cpu_count()))
    if any(kind in ("start", "enter") for kind, *_ in rows):
        print("Medians of %d rounds (min–max), the two programs taking turns at going first, after one"
              " warm-up round." % options.rounds)
    print("Each run rests %.1f s first, longer (up to %.0f s) while other work keeps over %.2f cores"
          % (options.pause, options.patience, QUIET_CORES))
    print("busy; %d of %d runs started with the machine busy all the same." % tuple(busy_starts))
    if any(kind == "start" for kind, *_ in rows):
        print_start_table(rows)
    if any(kind == "enter" for kind, *_ in rows):
        print_enter_table(rows)
    if any(kind == "inout" for kind, *_ in rows):
        print_inout_table(rows)


def log_start(who, r):
    log("  %s %7.1f ms  RSS %6.1f MiB peak  PSS %6.1f MiB at the caption, %6.1f MiB peak, %6.1f MiB settled"
        " (one reading of the tree's PSS took up to %.1f ms)"
        % (who, r["start_ms"], r["peak_rss_kb"] / 1024, r["pss_kb"] / 1024, r["peak_pss_kb"] / 1024,
           r.get("settled_pss_kb", 0) / 1024, r["pss_read_ms"]))
    if r["pss_unreadable"]:
        log("  Warning: PSS of %d processes of the tree could not be read: the PSS sum lacks them"
            % r["pss_unreadable"])
    if r["qt_elsewhere"]:
        log("  Note: processes outside the tree mapping Qt libraries at the caption: %d (they lower"
            " this PSS)" % r["qt_elsewhere"])


def values(key, runs):
    return [r[key] for r in runs]


def print_start_table(rows):
    print()
    print("Start to first page: from launch until the caption is the page's title; memory (MiB): peak sum of RSS")
    print("of the process tree until then; PSS: sum of the tree's proportional set sizes (smaps_rollup) when")
    print("the caption arrived, and its peak until then, read every 50 ms; settled: the same sum once the window")
    print("has answered every ping within 30 ms for 5 s after the caption (no goal of its own).")
    print()
    print("| case | Sorvane ms | bare view ms | time | goal | | paired | Sorvane MiB | bare view MiB | memory | goal"
          " | | Sorvane PSS | bare view PSS | PSS | goal | | peak PSS, Sorvane / bare view | settled PSS, Sorvane / bare view |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for kind, name, goal, a, b in rows:
        if kind != "start":
            continue
        ratio = median(values("start_ms", a)) / median(values("start_ms", b))
        memory = median(values("peak_rss_kb", a)) / median(values("peak_rss_kb", b))
        pss = median(values("pss_kb", a)) / median(values("pss_kb", b))
        time_cells = verdict(ratio, GOALS[goal]) if goal else ("%.2f×" % ratio, "–", "")
        settled = median(values("settled_pss_kb", a)) / median(values("settled_pss_kb", b))
        print("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %.0f / %.0f | %.1f / %.1f, %.2f× |" % (
            name, spread(values("start_ms", a)), spread(values("start_ms", b)), *time_cells,
            paired(values("start_ms", a), values("start_ms", b)),
            spread(values("peak_rss_kb", a), 1024), spread(values("peak_rss_kb", b), 1024),
            *verdict(memory, GOALS["memory"]),
            spread(values("pss_kb", a), 1024), spread(values("pss_kb", b), 1024), *verdict(pss, GOALS["pss"]),
            median(values("peak_pss_kb", a)) / 1024, median(values("peak_pss_kb", b)) / 1024,
            median(values("settled_pss_kb", a)) / 1024, median(values("settled_pss_kb", b)) / 1024, settled))
    runs = [r for kind, _, _, a, b in rows if kind == "start" for r in a + b]
    unreadable = max(r["pss_unreadable"] for r in runs)
    shared = sum(r["qt_elsewhere"] > 0 for r in runs)
    if unreadable or shared:
        print()
    if unreadable:
        print("PSS could not be read for up to %d processes of a tree (undumpable): the PSS sums lack them."
              % unreadable)
    if shared:
        print("In %d of the %d measured runs other processes mapped Qt libraries when the caption arrived (up to %d):"
              % (shared, len(runs), max(r["qt_elsewhere"] for r in runs)))
        print("they take their share of the pages they map with the tree, so those runs' PSS came out lower.")


def print_enter_table(rows):
    for kind, name, goal, a, b in rows:
        if kind != "enter":
            continue
        ratio = median([r["enter_ms"] for r in a]) / median([r["ms"] for r in b])
        print()
        print("Folder change: from pressing Enter until the window answers _NET_WM_PING promptly again for good,")
        print("against `ls -f FOLDER | sort` run whole by sh -c (sort's locale: %s)."
              % (os.environ.get("LC_ALL") or os.environ.get("LC_COLLATE") or os.environ.get("LANG") or "C"))
        print()
        print("| case | Sorvane ms | ls -f \\| sort ms | ratio | goal | | paired | longest wait for one answer, ms |")
        print("|---|---|---|---|---|---|---|---|")
        print("| %s | %s | %s | %s | %s | %s | %s | %s |" % (
            name, spread([r["enter_ms"] for r in a], digits=1), spread([r["ms"] for r in b], digits=1),
            *verdict(ratio, GOALS[goal]), paired([r["enter_ms"] for r in a], [r["ms"] for r in b]),
            spread([r["longest_wait_ms"] for r in a], digits=1)))


def nearest_rank(values, share):
    """The value at or below which share of them lie: one of the values, never an interpolation."""
    ordered = sorted(values)
    return ordered[max(math.ceil(share * len(ordered)) - 1, 0)]


def press_ms(value):
    # 0: no answer waited over the stall threshold, so the press's time is below it, not known.
    return "<%d" % STALL_MS if value == 0 else "%.1f" % value


def print_inout_table(rows):
    for kind, name, _, runs, _ in rows:
        if kind != "inout":
            continue
        r = runs[0]
        presses = len(r["in_ms"])
        print()
        print("Into the %s and out again, %d times in one start of Sorvane: Enter on its line in the folder"
              % (name, presses))
        print("list, then BackSpace to its parent (then End to its line again, not timed). Each press from the")
        print("key until the window answers _NET_WM_PING promptly again for 300 ms; \"<%d\": no answer waited over"
              % STALL_MS)
        print("%d ms. Median and 90%%: nearest rank, so each is one press's time. Goal: no press over %d ms."
              % (STALL_MS, PRESS_GOAL_MS))
        print()
        print("| press | median ms | 90%% ms | longest ms | over %d ms | goal | | longest wait for one answer, ms |"
              % PRESS_GOAL_MS)
        print("|---|---|---|---|---|---|---|---|")
        for direction, what in (("in", "Enter, into the folder"), ("out", "BackSpace, out again")):
            times = r[direction + "_ms"]
            waits = r[direction + "_longest_wait_ms"]
            over = sum(t > PRESS_GOAL_MS for t in times)
            print("| %s | %s | %s | %s | %d of %d | none | %s | %s |" % (
                what, press_ms(nearest_rank(times, 0.5)), press_ms(nearest_rank(times, 0.9)), press_ms(max(times)),
                over, len(times), "met" if over == 0 else "NOT met", spread(waits, digits=1)))


if __name__ == "__main__":
    main()
