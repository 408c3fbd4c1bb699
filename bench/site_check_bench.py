#!/usr/bin/env python3
"""The site check beside linkchecker, and on generated sites of growing size.

    python3 bench/site_check_bench.py [--runs 5] [--linkchecker-runs 1] [--pages 2500,5000,10000]
                                      [--folder /tmp/sorvane-site-bench] [--only python|growth|window]

python: copies Debian's python3-doc HTML (links followed, so the copy stands alone), plants a
        fault of each kind in it, and runs sorvane-check and linkchecker on the copy in turns,
        timing each and taking its peak memory (GNU time).
growth: generates sites of --pages pages (100 pages a folder, links, pictures, anchors, a style
        sheet; a fault in one page of ten) and times sorvane-check on each.
window: the largest generated site in the check's window (bench_site_check_window): the longest
        time the window's thread is kept from its events.
Needs build/site_check/sorvane-check and build/bench/bench_site_check_window (cmake --build
build --target sorvane-check bench_site_check_window), and, as root, installs python3-doc,
linkchecker and time when missing. See bench/README.md.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup_bench as sb  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(SOURCE, "build", "site_check", "sorvane-check")
WINDOW = os.path.join(SOURCE, "build", "bench", "bench_site_check_window")
PYTHON_DOC = "/usr/share/doc/python3-doc/html"
PACKAGES = ["python3-doc", "linkchecker", "time"]


def timed(command):
    """Runs command under GNU time: (seconds, peak KiB, exit status, output)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%e %M"] + command, capture_output=True)
    seconds, kib = result.stderr.decode(errors="replace").strip().splitlines()[-1].split()
    return float(seconds), int(kib), result.returncode, result.stdout.decode(errors="replace")


def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if old not in text:
        sys.exit("cannot plant a fault in %s: %r is not there" % (path, old))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


def plant_faults(site):
    """One fault of each kind (of those linkchecker can see too: a missing file, a missing anchor)."""
    os.remove(os.path.join(site, "library", "glob.html"))                        # missing-file
    edit(os.path.join(site, "library", "json.html"), 'id="json.dumps"', 'id="json.dumps-gone"')  # missing-anchor
    os.rename(os.path.join(site, "tutorial", "classes.html"),
              os.path.join(site, "tutorial", "Classes.html"))                     # letter-case
    edit(os.path.join(site, "tutorial", "index.html"), 'href="interpreter.html"',
         'href="..\\tutorial\\interpreter.html"')                                 # backslash
    edit(os.path.join(site, "about.html"), "<body>",
         '<body><a href="file:///C:/Python311/Doc/index.html">docs</a>'          # local-path
         '<a href="../../outside.html">outside</a>'                              # outside-site
         '<a href="資料 一覧.html">資料</a><a href="sjis.html">sjis</a><a href="mismatch.html">m</a>')
    with open(os.path.join(site, "資料 一覧.html"), "w", encoding="utf-8") as f:  # name
        f.write('<meta charset="utf-8"><p>資料</p>\n')
    with open(os.path.join(site, "sjis.html"), "wb") as f:                       # charset
        f.write("<html><body><p>日本語のページ</p></body></html>\n".encode("cp932"))
    with open(os.path.join(site, "mismatch.html"), "wb") as f:                   # charset-mismatch
        f.write('<meta charset="Shift_JIS"><p>日本語のページ</p>\n'.encode("utf-8"))
    with open(os.path.join(site, "orphan.html"), "w", encoding="utf-8") as f:    # orphan
        f.write('<meta charset="utf-8"><p>nobody links here</p>\n')


def copy_python_doc(folder):
    site = os.path.join(folder, "python3-doc")
    shutil.rmtree(site, ignore_errors=True)
    shutil.copytree(os.path.realpath(PYTHON_DOC), site, symlinks=False)
    plant_faults(site)
    # linkchecker, run as root, reads as nobody.
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            os.chmod(os.path.join(root, name), 0o755)
        for name in files:
            os.chmod(os.path.join(root, name), 0o644)
    os.chmod(folder, 0o755)
    return site


def kinds(output):
    found = {}
    for line in output.splitlines():
        match = re.search(r" \[([a-z-]+)\]$", line)
        if match:
            found[match.group(1)] = found.get(match.group(1), 0) + 1
    return found


def bench_python(folder, runs, linkchecker_runs):
    site = copy_python_doc(folder)
    pages = sum(1 for _, _, files in os.walk(site) for f in files if f.endswith((".html", ".htm")))
    size = sum(os.path.getsize(os.path.join(r, f)) for r, _, files in os.walk(site) for f in files
               if f.endswith((".html", ".htm")))
    print("python3-doc copy: %d pages, %.1f MB of HTML, in %s" % (pages, size / 1e6, site))
    ours, theirs = [], []
    for run in range(max(runs, linkchecker_runs)):
        if run < linkchecker_runs:
            result = timed(["linkchecker", "--no-status", "-o", "failures",
                            "file://" + os.path.join(site, "index.html")])
            theirs.append(result)
            print("  linkchecker   %7.2f s %8d KiB  exit %d" % result[:3], flush=True)
        if run < runs:
            result = timed([CHECK, site])
            ours.append(result)
            print("  sorvane-check %7.2f s %8d KiB  exit %d  %s" % (result[:3] + (kinds(result[3]),)), flush=True)
    our_time = statistics.median(r[0] for r in ours)
    our_memory = max(r[1] for r in ours)
    their_time = statistics.median(r[0] for r in theirs)
    their_memory = max(r[1] for r in theirs)
    print("median: sorvane-check %.2f s, %d KiB; linkchecker %.2f s, %d KiB; time %.4fx, memory %.2fx"
          % (our_time, our_memory, their_time, their_memory, our_time / their_time, our_memory / their_memory))
    with open(os.path.join(folder, "linkchecker-failures.txt"), "w") as f:
        f.write(theirs[-1][3])
    print("last outputs: %s/sorvane-check.txt, %s/linkchecker-failures.txt" % (folder, folder))
    with open(os.path.join(folder, "sorvane-check.txt"), "w") as f:
        f.write(ours[-1][3])


PAGE = """<!DOCTYPE html>
<html lang="ja"><head><meta charset="utf-8"><title>Page {folder}-{page}</title>
<link rel="stylesheet" href="../site.css"></head>
<body id="top-of-page"><h1 id="title">ページ {folder}-{page}</h1>
<ul class="menu">{menu}</ul>
<p><img src="../images/pic{picture}.png" alt="picture"> {text}</p>
<h2 id="part-2">Part 2</h2><p>{text}</p>
<p><a href="page{next:03d}.htm#part-2">next, part 2</a> <a href="../d{up:03d}/index.htm">up</a>
<a href="https://example.org/{page}">web</a> {fault}</p>
</body></html>
"""


def generate(folder, pages, faults_a_page=0):
    """pages pages in folders of 100, each linking its folder's menu, pictures and anchors; a
    missing file in one page of ten, or faults_a_page of them in every page."""
    site = os.path.join(folder, "site-%d%s" % (pages, "-faulty" if faults_a_page else ""))
    if os.path.isdir(site):
        return site
    os.makedirs(os.path.join(site, "images"))
    for picture in range(20):
        with open(os.path.join(site, "images", "pic%d.png" % picture), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
    with open(os.path.join(site, "site.css"), "w") as f:
        f.write("body { background: url(images/pic0.png) }\n")
    folders = (pages + 99) // 100
    text = "日本語の文と English words, " * 20
    with open(os.path.join(site, "index.htm"), "w") as f:
        f.write('<meta charset="utf-8">' + "".join('<a href="d%03d/index.htm">%d</a>\n' % (d, d) for d in range(folders)))
    for d in range(folders):
        os.makedirs(os.path.join(site, "d%03d" % d))
        count = min(100, pages - d * 100)
        menu = '<li><a href="index.htm">0</a></li>' + "".join(
            '<li><a href="page%03d.htm">%d</a></li>' % (p, p) for p in range(5, count, 5))
        for p in range(count):
            name = "index.htm" if p == 0 else "page%03d.htm" % p
            if faults_a_page:
                fault = "".join('<a href="gone%d-%d.htm">gone</a>' % (p, k) for k in range(faults_a_page))
            else:
                fault = '<a href="missing%d.htm">gone</a>' % p if p % 10 == 3 else ""
            with open(os.path.join(site, "d%03d" % d, name), "w", encoding="utf-8") as f:
                f.write(PAGE.format(folder=d, page=p, menu=menu, picture=p % 20, text=text,
                                    next=max(1, (p + 1) % count), up=(d + 1) % folders, fault=fault))
    return site


def bench_growth(folder, sizes, runs):
    print("generated sites: sorvane-check, median of %d runs" % runs)
    for pages in sizes:
        site = generate(folder, pages)
        results = [timed([CHECK, site]) for _ in range(runs)]
        seconds = statistics.median(r[0] for r in results)
        print("  %6d pages  %6.2f s  %6.3f ms a page  %7d KiB  %s" % (
            pages, seconds, seconds * 1000 / pages, max(r[1] for r in results), kinds(results[-1][3])), flush=True)


def bench_window(folder, pages, rounds):
    for faults_a_page in (0, 3):
        site = generate(folder, pages, faults_a_page)
        print("the check's window on %d pages, %s:" % (
            pages, "%d faults a page" % faults_a_page if faults_a_page else "a fault in one page of ten"), flush=True)
        subprocess.run([WINDOW, site, str(rounds)], check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                       stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--linkchecker-runs", type=int, default=1)
    parser.add_argument("--pages", default="2500,5000,10000,20000")
    parser.add_argument("--folder", default="/tmp/sorvane-site-bench")
    parser.add_argument("--only", choices=["python", "growth", "window"])
    args = parser.parse_args()
    for program in (CHECK, WINDOW):
        if not os.access(program, os.X_OK):
            sys.exit("%s is not built" % program)
    sb.ensure_packages(PACKAGES)
    os.makedirs(args.folder, exist_ok=True)
    sizes = [int(n) for n in args.pages.split(",")]
    if args.only in (None, "python"):
        bench_python(args.folder, args.runs, args.linkchecker_runs)
    if args.only in (None, "growth"):
        bench_growth(args.folder, sizes, args.runs)
    if args.only in (None, "window"):
        bench_window(args.folder, 10000, 3)


if __name__ == "__main__":
    main()
