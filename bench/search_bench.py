#!/usr/bin/env python3
"""The folder search's command beside ripgrep and grep, in one run, on the tree of
make_search_tree.py read from the page cache.

    search_bench.py [--tree /tmp/sorvane_search_tree] [--word 議事録]... [--runs 7] [--build build]

Makes the tree when it is missing (20,000 files, about 200 MB), reads it once so that it is in the
page cache, then runs, taking turns, `sorvane-search WORD TREE`, `rg -F --no-ignore WORD TREE` and
`grep -rF WORD TREE` (and `rg -i` for a word with letters, whose case ours folds), RUNS times
each, and gives for each the median time, its peak memory (the largest resident size, as GNU time
tells it) and the lines it printed. The tree's maker tells how many places a reader sees 議事録 in.
Then, for the first word, it searches an empty folder and the first 5,000, 10,000 and all 20,000
files (folders of links into the tree) with sorvane-search alone, for the time a megabyte and the
memory as the tree grows. ripgrep is only for this benchmark: apt-get install ripgrep.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(command):
    """Wall time in seconds, peak resident KB and printed lines of one run. GNU time starts the
    command and tells its peak: a child's peak counts what it had before it started the command,
    and this script's own memory would stand in for the command's."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = sum(chunk.count(b"\n") for chunk in iter(lambda: process.stdout.read(1 << 16), b""))
        process.wait()
        elapsed = time.perf_counter() - start
        return elapsed, int(peak.read().split()[-1]), lines


def tree_bytes(folder):
    total = 0
    for root, _, files in os.walk(folder, followlinks=True):
        for name in files:
            total += os.path.getsize(os.path.join(root, name))
    return total


def warm(folder):
    for root, _, files in os.walk(folder):
        for name in files:
            with open(os.path.join(root, name), "rb") as f:
                while f.read(1 << 20):
                    pass


def subset(tree, years, place):
    """A folder of links to the first years of the tree (1,000 files each)."""
    if os.path.isdir(place):
        shutil.rmtree(place)
    os.makedirs(place)
    for year in range(years):
        name = "year%02d" % year
        os.symlink(os.path.join(tree, name), os.path.join(place, name))
    return place


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tree", default="/tmp/sorvane_search_tree")
    parser.add_argument("--word", action="append", help="the word to search for (more than once for more words); 議事録 by default")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    args = parser.parse_args()
    args.word = args.word or ["議事録"]
    ours = os.path.join(args.build, "sorvane-search")
    if not os.path.exists(ours):
        sys.exit("no %s: build the project first" % ours)
    for tool, package in (("rg", "ripgrep"), ("/usr/bin/time", "time")):
        if shutil.which(tool) is None:
            sys.exit("%s is missing: apt-get install %s" % (tool, package))
    if not os.path.isdir(args.tree):
        subprocess.check_call([sys.executable, os.path.join(HERE, "make_search_tree.py"), args.tree])
    warm(args.tree)
    size = tree_bytes(args.tree)
    expected = open(args.tree.rstrip("/") + ".expected.txt").read().strip()
    print("tree: %s, %.1f MB (%s)" % (args.tree, size / 1e6, expected))
    for word in args.word:
        commands = {
            "sorvane-search": [ours, "--types=htm,html,txt", word, args.tree],
            "rg -F --no-ignore": ["rg", "-F", "--no-ignore", word, args.tree],
            "grep -rF": ["grep", "-rF", word, args.tree],
        }
        if word.lower() != word.upper():
            # Ours folds letter case by default; ripgrep does so when told.
            commands["rg -i -F --no-ignore"] = ["rg", "-i", "-F", "--no-ignore", word, args.tree]
        results = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, command in commands.items():
                results[name].append(run(command))
        print("word %s, %d runs each, taking turns; median wall time, peak memory, lines printed:" % (word, args.runs))
        median_rg = statistics.median(r[0] for r in results["rg -F --no-ignore"])
        for name, runs in results.items():
            seconds = statistics.median(r[0] for r in runs)
            print("  %-22s %7.3f s (%.2f× rg; runs %s)  %6.1f MB  %d lines" % (
                name, seconds, seconds / median_rg, ", ".join("%.3f" % r[0] for r in runs),
                max(r[1] for r in runs) / 1024, runs[0][2]))

    word = args.word[0]
    print("sorvane-search on the first 5,000, 10,000 and 20,000 files:")
    empty = tempfile.mkdtemp()
    runs = [run([ours, "--types=htm,html,txt", word, empty]) for _ in range(args.runs)]
    os.rmdir(empty)
    print("  an empty folder (what any search costs to start): %7.3f s, peak memory %.1f MB" % (
        statistics.median(r[0] for r in runs), max(r[1] for r in runs) / 1024))
    for years in (5, 10, 20):
        place = subset(args.tree, years, args.tree.rstrip("/") + "_first%d" % (years * 1000))
        megabytes = tree_bytes(place) / 1e6
        runs = [run([ours, "--types=htm,html,txt", word, place]) for _ in range(args.runs)]
        seconds = statistics.median(r[0] for r in runs)
        print("  %6d files, %6.1f MB: %7.3f s, %.2f ms a MB, peak memory %.1f MB, %d lines" % (
            years * 1000, megabytes, seconds, seconds * 1000 / megabytes, max(r[1] for r in runs) / 1024,
            runs[0][2]))
        shutil.rmtree(place)


if __name__ == "__main__":
    main()
