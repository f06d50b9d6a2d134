#!/usr/bin/python3
"""The window as a screen reader meets it over AT-SPI: every control named and described, the
selectors' symbols in words, and each new result or error announced as a notification that
shows, while the focus stays in the entry line. A screen reader (Orca 43 as Debian 12 has it)
speaks a notification's "object:state-changed:showing" wherever the focus is ("notification
3."), while it passes over text changes in a line without the focus. Run by
accessibility_test.sh inside its own D-Bus session and X display; argument: the Velkaro2
program."""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def pump(seconds, until=lambda: False):
    """Lets AT-SPI deliver events for up to `seconds`, or until `until()` holds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end and not until():
        while context.iteration(False):
            pass
        time.sleep(0.02)
    return until()


def walk(node, found):
    found.append(node)
    for child in node:
        if child is not None:
            walk(child, found)
    return found


def named(nodes, role, name):
    return [n for n in nodes if n.getRole() == role and n.name == name]


def start(program, folder):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               LC_ALL="C.UTF-8", VELKARO2_HISTORY=os.path.join(folder, "Velkaro2.SAV"))
    if "ASAN_OPTIONS" in env:
        # Under the address sanitizer: Qt's X11 keyboard set-up (libxkbcommon-x11) passes
        # strndup a length beyond the end of a string it knows to be terminated, which strict
        # string checks report as a read past the buffer. It is not this program's code.
        env["ASAN_OPTIONS"] += ":strict_string_checks=0"
    process = subprocess.Popen([program], env=env)
    app = None
    for _ in range(200):
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.get_process_id() == process.pid:
                app = candidate
        if app is not None and app.childCount > 0:
            return process, app
        time.sleep(0.05)
    process.kill()
    sys.exit("the window never appeared on the accessibility bus")


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def main():
    program = sys.argv[1]
    folder = tempfile.mkdtemp()
    process, app = start(program, folder)
    try:
        nodes = walk(app, [])
        # Every control a user can reach or read has a name, and the symbols are words.
        expected = [
            (pyatspi.ROLE_TEXT, "expression", "type an expression and press Enter"),
            (pyatspi.ROLE_TEXT, "result", "the result of the last expression"),
            (pyatspi.ROLE_PANEL, "trig", "trigonometrics, 360degree / 2pi-mode"),
            (pyatspi.ROLE_PANEL, "result display", "display modes"),
            (pyatspi.ROLE_TEXT, "result digits", "result digits displayed 2 ..18"),
            (pyatspi.ROLE_CHECK_BOX, "exchange commas and dots", "exchange commas with dots"),
        ]
        for word in ["degrees", "radians"]:
            expected.append((pyatspi.ROLE_RADIO_BUTTON, word, "trigonometrics"))
        for word in ["general", "exponent", "fixed", "number", "currency"]:
            expected.append((pyatspi.ROLE_RADIO_BUTTON, word, "display modes"))
        for role, name, description in expected:
            matches = named(nodes, role, name)
            check(len(matches) == 1 and matches[0].description.startswith(description),
                  "%s %r described as %r" % (role, name, description))
        # Each selector's buttons in their order, each under its own word, and the one checked
        # at start the first: degrees and the general display.
        for group, words in [("trig", ["degrees", "radians"]),
                             ("result display", ["general", "exponent", "fixed", "number",
                                                 "currency"])]:
            panel = named(nodes, pyatspi.ROLE_PANEL, group)[0]
            buttons = [b for b in panel if b is not None and b.getRole() == pyatspi.ROLE_RADIO_BUTTON]
            check([b.name for b in buttons] == words,
                  "the %s buttons in order are %r (%r)" % (group, words, [b.name for b in buttons]))
            checked = [b.name for b in buttons if b.getState().contains(pyatspi.STATE_CHECKED)]
            check(checked == words[:1], "%r is the %s button checked at start (%r)"
                  % (words[0], group, checked))
        combos = [n for n in nodes if n.getRole() == pyatspi.ROLE_COMBO_BOX]
        labels = [t.name for c in combos for r in c.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        check(labels == ["expression"], "the entry line is labelled 'expression' (%r)" % labels)
        check(len(named(nodes, pyatspi.ROLE_LIST, "history")) == 1, "the history list is named")
        controls = (pyatspi.ROLE_TEXT, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX,
                    pyatspi.ROLE_PANEL, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST)
        unnamed = [n.getRoleName() for n in nodes if n.getRole() in controls and not n.name]
        check(not unnamed, "no control without a name (%r)" % unnamed)
        symbols = {"°", "pi", "--", "ex", "fx", "nu", "cu", ","}
        spelled = [n.name for n in nodes if n.name in symbols]
        check(not spelled, "no control named by a bare symbol (%r)" % spelled)

        # Each Enter's outcome is announced by a notification that shows, the same text twice
        # included, and the focus never leaves the entry line.
        shown, focused, retyped = [], [], []

        def on_event(event):
            if event.type.startswith("object:text-changed"):
                if event.source.getRole() == pyatspi.ROLE_TEXT and event.source.name == "expression":
                    retyped.append(event.type)
            elif event.type.startswith("object:state-changed:showing") and event.detail1 == 1 \
                    and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                shown.append(event.source.name)
            elif event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
                focused.append((event.source.getRole(), event.source.name))

        pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing",
                                               "object:state-changed:focused",
                                               "object:text-changed")
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(process.pid)], check=True, capture_output=True,
                                text=True).stdout.split()[0]
        xdotool("windowfocus", "--sync", window)
        pump(0.5)
        entry = named(walk(app, []), pyatspi.ROLE_TEXT, "expression")[0]
        for typed, announced in [("1+2", "3"), ("(1", "Err parentheses"), ("1+2", "3")]:
            count = len(shown)
            xdotool("key", "ctrl+a")
            xdotool("type", "--delay", "20", typed)
            # The typing's own text events come before the answer that shows the typed text;
            # from there on the entry line's text must not change (a screen reader would read
            # it out again after the result).
            pump(5, lambda: entry.queryText().getText(0, -1) == typed)
            pump(0.2)
            typing = len(retyped)
            xdotool("key", "Return")
            pump(5, lambda: len(shown) > count)
            check(shown[count:] == [announced],
                  "Enter on %r announces %r (%r)" % (typed, announced, shown[count:]))
            check(retyped[typing:] == [],
                  "Enter on %r leaves the entry line's text alone (%r)" % (typed, retyped[typing:]))
        check(entry.getState().contains(pyatspi.STATE_FOCUSED),
              "the entry line keeps the focus")
        # The combo box takes the focus with its text box, under its text as its name.
        entry_line = {pyatspi.ROLE_COMBO_BOX, (pyatspi.ROLE_TEXT, "expression")}
        others = [(role, name) for role, name in focused
                  if role not in entry_line and (role, name) not in entry_line]
        check(not others, "nothing else took the focus (%r)" % others)

        # The help window's text is named too.
        xdotool("key", "F1")
        pump(5, lambda: named(walk(app, []), pyatspi.ROLE_TEXT, "help"))
        check(len(named(walk(app, []), pyatspi.ROLE_TEXT, "help")) == 1, "the help text is named")
    finally:
        process.terminate()
        process.wait(timeout=10)
    if failures:
        sys.exit("%d accessibility check(s) failed" % len(failures))


main()
