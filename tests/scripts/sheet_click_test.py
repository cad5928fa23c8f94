#!/usr/bin/env python3
"""A click right after a sheet closes is not lost, under a real X server with real input.

Signed in to the stand-in's demo account, on the statistics page: a sheet is opened (a bill list
from the overview, the date wheels of the custom range), closed by Escape, by a click on the
barrier, by its Cancel or by its Confirm, and the very next click on a period chip of the filter
pane marks that chip.

usage: sheet_click_test.py ZELVO STANDIN SCREENSHOT_DIR
"""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xvfb_smoke as smoke  # noqa: E402

DEMO, DEMO_PASSWORD = "demo@zelvo.test", "demo1234"
CHIPS = [f"statTimeChip{i}" for i in range(6)]


class DemoSession(smoke.Session):
    def start_standin(self):
        super().start_standin(DEMO, DEMO_PASSWORD, extra=("--demo-data", "1"), secret="sheetclick")


def run(s):
    s.start_standin()
    s.start_x()
    s.start_program()
    smoke.sign_in(s, DEMO, DEMO_PASSWORD)
    s.click(smoke.settled("the statistics button", lambda: s.named("homeStat")))
    smoke.settled("the period chips", lambda: s.named(CHIPS[-1]))

    def marked():
        return [c["name"] for c in s.controls(lambda c: c["name"] in CHIPS and c.get("selected"))]

    def overview_sheet():
        cells = s.controls(lambda c: c["name"] == "statTopItemsCell" and c["text"])
        s.click(cells[0])

    def start_wheels():
        s.click(s.named("statTimeStart"))

    def escape(route):
        s.key("Escape")

    def barrier(route):
        x, y, _, _ = route["rect"]
        s.click({"rect": [x + 3, y + 3, 2, 2]})

    def cancel(route):
        s.click(smoke.settled("the wheels' Cancel", lambda: s.named("cupertinoCancel")))

    def confirm(route):
        s.click(smoke.settled("the wheels' Confirm", lambda: s.named("cupertinoConfirm")))

    trials = [("a bill list sheet", overview_sheet, "Escape", escape),
              ("a bill list sheet", overview_sheet, "the barrier", barrier),
              ("the date wheels", start_wheels, "Cancel", cancel),
              ("the date wheels", start_wheels, "Confirm", confirm)]
    # Last month, then this month, and so on: each click must change what is marked.
    targets = ["statTimeChip2", "statTimeChip1"]
    for i, (sheet, open_sheet, way, close) in enumerate(trials):
        open_sheet()
        route = smoke.settled(sheet, lambda: s.named("popupRoute"))
        close(route)
        smoke.wait(sheet + " to close", lambda: not s.named("popupRoute"))
        target = targets[i % 2]
        s.click(s.named(target))
        smoke.wait(f"{target} marked by one click after {sheet} closed by {way}", lambda: marked() == [target],
                   timeout=5)
        print(f"{sheet} closed by {way}: one click marked {target}")


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(smoke.main(run, DemoSession, "sheetclick"))
