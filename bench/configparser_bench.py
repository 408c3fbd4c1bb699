#!/usr/bin/env python3
"""Python's configparser doing what LoadExtList does: read the profile, then NumExt and every entry.

Usage: configparser_bench.py PROFILE REPETITIONS
Prints the median time of one load in milliseconds.
"""
import configparser
import statistics
import sys
import time


def load(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.read(path, encoding="utf-8")
    section = parser["Extension"]
    last = int(section.get("NumExt", "0"))
    return [section.get("Ext%d" % i, "1,txt") for i in range(last + 1)]


def main():
    path, repetitions = sys.argv[1], int(sys.argv[2])
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        entries = load(path)
        times.append((time.perf_counter() - start) * 1000.0)
    print("%.3f %d" % (statistics.median(times), len(entries)))


if __name__ == "__main__":
    main()
