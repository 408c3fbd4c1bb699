#!/usr/bin/python3
"""A stand-in for a screen reader, for bench/screen_reader_bench.py. Runs under the system's
Python, which has the AT-SPI bindings (python3-pyatspi, gir1.2-atspi-2.0).

    screen_reader.py listen LOG        turn the desktop's screen reader flag on, then take every
                                       focus, selection, name and children event as Orca does,
                                       asking each event's source what a reader reads out
    screen_reader.py ask PID FOLDER    turn the flag on, wait for the program PID, find its file
                                       list and time what a reader's user makes it ask; prints
                                       one line "label ms cpu_s value" a question

"ask" times each question's wall time and the CPU time the program spent meanwhile.
"""

import os
import sys
import time

import pyatspi
from gi.repository import Gio, GLib


def screen_reader_on():
    """What a screen reader does when it starts: toolkits that watch the flag switch their
    accessibility bridge on (Qt reads it at start)."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    for flag in ("IsEnabled", "ScreenReaderEnabled"):
        session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", flag, GLib.Variant("b", True))),
                          None, 0, -1, None)
    return session


def listen(log_path):
    screen_reader_on()
    log = open(log_path, "w", buffering=1)
    began = time.monotonic()

    def on_event(event):
        asked = time.monotonic()
        try:
            source = event.source
            parent = source.parent
            what = "%s %r %d of %d" % (source.getRoleName(), source.name[:40], source.getIndexInParent(),
                                       parent.childCount if parent else -1)
        except Exception as error:  # an object gone by the time it is asked about
            what = "gone: %s" % error
        log.write("%.3f %s %s (%.1f ms)\n" % (asked - began, event.type, what, (time.monotonic() - asked) * 1000))

    pyatspi.Registry.registerEventListener(
        on_event, "focus:", "object:state-changed:focused", "object:state-changed:selected",
        "object:children-changed", "object:active-descendant-changed", "object:selection-changed",
        "object:property-change:accessible-name")
    log.write("listening\n")
    pyatspi.Registry.start()


def program_cpu(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def find_list(node, depth=0):
    """The file list: the one list of the window with thousands of entries."""
    if node.getRoleName() == "list" and node.childCount > 1000:
        return node
    if depth > 8:
        return None
    for i in range(min(node.childCount, 50)):
        child = node.getChildAtIndex(i)
        found = find_list(child, depth + 1) if child is not None else None
        if found:
            return found
    return None


def ask(pid, folder):
    session = screen_reader_on()
    deadline = time.monotonic() + 60
    program = None
    while program is None:
        if time.monotonic() > deadline:
            sys.exit("screen_reader: the program never showed on the accessibility bus")
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                program = app
        time.sleep(0.2)

    def timed(label, question):
        cpu = program_cpu(pid)
        began = time.monotonic()
        value = question()
        print("%s %.1f %.2f %s" % (label, (time.monotonic() - began) * 1000, program_cpu(pid) - cpu, value),
              flush=True)
        return value

    file_list = None
    while file_list is None:
        if time.monotonic() > deadline:
            sys.exit("screen_reader: no file list of over 1,000 entries")
        file_list = find_list(program)
        time.sleep(0.2)
    count = timed("count", lambda: file_list.childCount)
    timed("last_name", lambda: len(file_list.getChildAtIndex(count - 1).name))
    # A reader walking a list entry by entry, one question an entry, as a naive client does.
    timed("names_1000", lambda: sum(len(file_list.getChildAtIndex(i).name) for i in range(1000)))
    # The whole list in one D-Bus call, as a reader's review of the list may ask for it.
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), 0, -1, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    def children():
        reply = bus.call_sync(file_list.app.bus_name, file_list.path, "org.a11y.atspi.Accessible", "GetChildren",
                              None, None, 0, 600000, None)
        return len(reply.unpack()[0])

    timed("get_children", children)
    timed("get_children_again", children)
    # The folder changes on the disk: how long until the reader hears of the new entry.
    made = os.path.join(folder, "zz-screen-reader.htm")
    open(made, "w").close()
    try:
        def counted():
            until = time.monotonic() + 120
            while file_list.childCount != count + 1 and time.monotonic() < until:
                time.sleep(0.02)
            return file_list.childCount - count
        timed("new_file_counted", counted)
    finally:
        os.unlink(made)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "listen":
        listen(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "ask":
        ask(int(sys.argv[2]), sys.argv[3])
    else:
        sys.exit(__doc__)
