#!/usr/bin/env python3
"""The program as a screen reader reads it, through the AT-SPI accessibility bus.

Under Xvfb with a window manager, a session bus and the accessibility bus, the program signs in
to the stand-in's demo account. Through the AT-SPI API alone: the home's bill list exposes its
first rows as list items whose names carry their amounts; a row given the focus and opened by
Enter (through the X server) shows its detail, which is exposed with the dialog role.

usage: atspi_test.py ZELVO STANDIN SCREENSHOT_DIR
"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb_smoke as smoke  # noqa: E402

DEMO, DEMO_PASSWORD = "demo@zelvo.test", "demo1234"
AMOUNT = re.compile(r"\d[\d,]*\.\d\d")
# A bill row's amount carries its sign; a day header's totals do not.
SIGNED = re.compile(r"(^|[\s,，])[-+]\d[\d,]*\.\d\d")


class ScreenReaderSession(smoke.Session):
    def start_standin(self):
        super().start_standin(DEMO, DEMO_PASSWORD, extra=("--demo-data", "1"), secret="atspi")

    def start_buses(self):
        """A session bus of its own and the accessibility bus on it."""
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
        self.bus = bus.stdout.readline().decode().strip()
        if not self.bus:
            raise smoke.Failure("the session bus did not start")
        env = dict(self.xenv, DBUS_SESSION_BUS_ADDRESS=self.bus)
        self.spawn([os.environ["ZELVO_ATSPI_LAUNCHER"], "--launch-immediately"], env=env,
                   stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "atspi.log"), "w"))
        # This process reads the program through the same buses.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        os.environ["DISPLAY"] = self.display

    def app_env(self):
        env = super().app_env()
        env.update(DBUS_SESSION_BUS_ADDRESS=self.bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        return env


def descendants(pyatspi, root, pred, limit=20000):
    """Every node under root that pred takes, in tree order (a node that fails to answer is left out)."""
    found, stack, seen = [], [root], 0
    while stack and seen < limit:
        node = stack.pop()
        seen += 1
        try:
            if node is not root and pred(node):
                found.append(node)
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:  # a node that went while it was read
            continue
        stack.extend(reversed([c for c in children if c is not None]))
    return found


def run(s):
    s.start_standin()
    s.start_x()
    s.start_buses()
    s.start_program()
    smoke.sign_in(s, DEMO, DEMO_PASSWORD)

    import pyatspi  # after the buses are named

    def program():
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == s.app.pid:
                    return app
            except Exception:
                continue
        return None

    app = smoke.wait("the program on the accessibility bus", program)

    def bill_rows():
        items = descendants(pyatspi, app, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM
                            and AMOUNT.search(n.name or "")
                            and n.getState().contains(pyatspi.STATE_SHOWING))
        return items if len(items) >= 3 else None

    rows = smoke.wait("the home's bill rows as named list items", bill_rows)
    lists = {r.parent.getRole() for r in rows}
    if lists != {pyatspi.ROLE_LIST}:
        raise smoke.Failure(f"the rows' parents are not lists: {[pyatspi.Role(x).value_nick for x in lists]}")

    def dialogs():
        return descendants(pyatspi, app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG
                           and n.getState().contains(pyatspi.STATE_SHOWING)) or None

    def actions_of(node):
        a = node.queryAction()
        return [a.getName(i) for i in range(a.nActions)]

    # The calendar's day cells are list items too (pressed, not focused); the bill rows take the
    # focus.
    bills = [r for r in rows if SIGNED.search(r.name or "") and "SetFocus" in actions_of(r)]
    if not bills:
        raise smoke.Failure("no focusable list item names a signed amount")
    # A bill row gets the focus through the API and opens by Enter typed on the X server.
    for r in bills[:5]:
        print("bill row:", r.name)
    opened = None
    for row in bills[:3]:
        actions = row.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if "SetFocus" not in names:
            raise smoke.Failure(f"a row offers no focus action: {names}")
        actions.doAction(names.index("SetFocus"))
        smoke.wait("the row's focus", lambda: row.getState().contains(pyatspi.STATE_FOCUSED), timeout=10)
        s.key("Return")
        try:
            opened = smoke.wait("a dialog", dialogs, timeout=8)
            print("opened from", repr(row.name), "a dialog named", repr(opened[0].name))
            break
        except smoke.Failure:
            s.key("Escape")  # whatever else opened
            time.sleep(1)
            continue
    if not opened:
        raise smoke.Failure("no bill row opened a dialog by Enter")

    s.key("Escape")
    smoke.wait("the dialog to close", lambda: not dialogs(), timeout=15)
    s.key("alt+F4")
    try:
        s.app.wait(smoke.WAIT_S)
    except subprocess.TimeoutExpired:
        raise smoke.Failure("the program did not close")


def run_and_say(s):
    run(s)
    print("screen reader: bill rows named with their amounts, the detail a dialog")


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(smoke.main(run_and_say, ScreenReaderSession, "atspi", ("zelvo.log", "standin.log", "atspi.log")))
