#!/usr/bin/env python3
"""The program under a real X server with a window manager, beside the stand-in.

Signs in to a fresh stand-in account, opens the bill entry by the desktop action "Add spending",
clicks a sub-category, types 12.5 and Enter, opens the entry again and its image chooser, checks
that the chooser's window is painted (its pixels on the X server are not all one colour), closes it
and the program; then exactly one bill of 12.5 in that sub-category is in the database.
Input goes through the X server (xdotool), pictures come from the server's frame buffer (Xvfb
-fbdir); where the controls are comes from the program's ZELVO_UI_PROBE file.

usage: xvfb_smoke.py ZELVO STANDIN SCREENSHOT_DIR
"""
import glob
import json
import os
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ADD_SPEND = "com.ravodudiza.zelvo.fltand.add_spend"
ACCOUNT, PASSWORD = "smoke@zelvo.test", "smoke1234"
WAIT_S = 45


class Failure(Exception):
    pass


def wait(what, cond, timeout=WAIT_S):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = cond()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("gave up waiting for " + what)


def settled(what, find, timeout=WAIT_S):
    """The control find() gives once its place has stayed the same for a moment: a layout still
    moving (a panel opening above it) would send a click to where it was."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        control = find()
        if control and last and control["rect"] == last["rect"]:
            return control
        last = control
        time.sleep(0.3)
    raise Failure("gave up waiting for " + what + " to stay in place")


class Session:
    def __init__(self, zelvo, standin, shots, tmp):
        self.zelvo, self.standin, self.shots, self.tmp = zelvo, standin, shots, tmp
        self.procs = []
        self.probe_path = os.path.join(tmp, "probe.json")
        self.fbdir = os.path.join(tmp, "fb")
        os.makedirs(self.fbdir)
        self.data = os.path.join(tmp, "data")
        self.log = open(os.path.join(tmp, "zelvo.log"), "w")

    # ---- processes

    def spawn(self, args, **kw):
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def stop_all(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    def start_standin(self, account=None, password=None, extra=(), secret="smoke"):
        """The stand-in on a free port with one user, and a client configuration pointing at it."""
        port_file = os.path.join(self.tmp, "port")
        env = dict(os.environ, ZELVO_STANDIN_USERS=f"{account or ACCOUNT}:{password or PASSWORD}")
        self.standin_proc = self.spawn(
            [self.standin, "--db", os.path.join(self.tmp, "standin.db"), "--port-file", port_file, "--port", "0",
             *extra],
            env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "standin.log"), "w"))
        wait("the stand-in's port", lambda: os.path.exists(port_file) and open(port_file).read().strip())
        port = open(port_file).read().strip()
        base = f"http://127.0.0.1:{port}/"
        config = {
            "api": {"host_cn": base, "host_cn_alt": base, "host_global": base},
            "appcenter": {"host": base, "app_secret": secret},
            "links": {"docs_host": base.rstrip("/"), "pub_image_host": base + "img/",
                      "sharebook_url": base + "sharebook.html"},
            "resource_host": base + "res/",
            "bill_image_host": base + "billimg/",
            "upload": {"host": base},
            "hopsa": {"urls": [base + "hopsa/zv.json"]},
        }
        self.config = os.path.join(self.tmp, "zelvo_config.json")
        with open(self.config, "w") as f:
            json.dump(config, f)
        os.chmod(self.config, 0o600)

    def start_x(self):
        read_fd, write_fd = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-fbdir", self.fbdir,
                    "-nolisten", "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                   stderr=open(os.path.join(self.tmp, "xvfb.log"), "w"))
        os.close(write_fd)
        number = b""
        end = time.monotonic() + WAIT_S
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            raise Failure("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.xenv = dict(os.environ, DISPLAY=self.display)
        self.xenv.pop("WAYLAND_DISPLAY", None)
        self.spawn(["openbox"], env=self.xenv, stdout=subprocess.DEVNULL,
                   stderr=open(os.path.join(self.tmp, "openbox.log"), "w"))
        # The desktop number is an EWMH property: it answers once the window manager runs.
        wait("the window manager", lambda: subprocess.run(["xdotool", "get_desktop"], env=self.xenv,
                                                          capture_output=True).returncode == 0)

    def app_env(self):
        env = dict(self.xenv, QT_QPA_PLATFORM="xcb", ZELVO_DATA_DIR=self.data, ZELVO_CONFIG=self.config,
                   LANG="en_US.UTF-8", LC_ALL="C.UTF-8",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/zelvo-smoke-no-session-bus")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        return env

    def start_program(self):
        self.app = self.spawn([self.zelvo], env=dict(self.app_env(), ZELVO_UI_PROBE=self.probe_path),
                              stdout=self.log, stderr=subprocess.STDOUT)

    def desktop_action(self, shortcut):
        r = subprocess.run([self.zelvo, "--shortcut", shortcut], env=self.app_env(), capture_output=True,
                           timeout=WAIT_S)
        if r.returncode != 0:
            raise Failure(f"the desktop action ended with {r.returncode}: {r.stderr.decode(errors='replace')}")

    # ---- what the program shows

    def probe(self):
        try:
            with open(self.probe_path) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def windows(self):
        if self.app.poll() is not None:
            raise Failure(f"the program ended with {self.app.returncode}")
        p = self.probe()
        return p["windows"] if p else []

    def controls(self, pred=lambda c: True):
        return [c for w in self.windows() for c in w["controls"] if pred(c)]

    def named(self, name):
        found = self.controls(lambda c: c["name"] == name)
        return found[0] if found else None

    # ---- input through the X server

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.xenv, check=True, capture_output=True, timeout=WAIT_S)

    def click(self, control):
        x, y, w, h = control["rect"]
        self.xdotool("mousemove", "--sync", str(x + w // 2), str(y + h // 2))
        self.xdotool("click", "1")

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def key(self, name):
        self.xdotool("key", name)

    # ---- pixels on the X server

    def screen(self):
        """The frame buffer as (width, height, rows of 0xRRGGBB)."""
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            data = f.read()
        h = struct.unpack(">25I", data[:100])
        header_size, width, height = h[0], h[4], h[5]
        byte_order, bpp, line, ncolors = h[7], h[11], h[12], h[19]
        if bpp != 32:
            raise Failure(f"unexpected frame buffer depth {bpp}")
        start = header_size + ncolors * 12
        fmt = "<" if byte_order == 0 else ">"
        rows = []
        for y in range(height):
            row = data[start + y * line:start + y * line + width * 4]
            rows.append([v & 0xFFFFFF for v in struct.unpack(fmt + f"{width}I", row)])
        return width, height, rows

    def crop(self, rect):
        width, height, rows = self.screen()
        x, y, w, h = rect
        x0, y0, x1, y1 = max(0, x), max(0, y), min(width, x + w), min(height, y + h)
        return [r[x0:x1] for r in rows[y0:y1]]

    def save_png(self, pixels, name):
        os.makedirs(self.shots, exist_ok=True)
        h, w = len(pixels), len(pixels[0]) if pixels else 0
        raw = b"".join(b"\0" + b"".join(struct.pack(">I", p)[1:] for p in row) for row in pixels)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
        path = os.path.join(self.shots, name)
        with open(path, "wb") as f:
            f.write(png)
        return path


def is_sub_cell(c):
    return c["name"] == "categoryItem" and "subCategoryPanel" in c["path"] and "categoryId" in c


def is_parent_cell(c):
    return c["name"] == "categoryItem" and "subCategoryPanel" not in c["path"] and "categoryId" in c


def open_entry(s):
    s.desktop_action(ADD_SPEND)
    wait("the bill entry", lambda: s.named("KeyBoardNode"))
    wait("the category grid", lambda: s.controls(is_parent_cell))


def sign_in(s, account, password):
    """From a first start to the signed-in home: the what's-new sheet read and closed with Escape,
    then the welcome card's button, the account and the password, each ended by Enter."""
    home = wait("the home window", lambda: [w for w in s.windows() if w["class"] == "HomeWindow"])[0]
    news = wait("the what's-new sheet", lambda: s.named("upgradeInfoDialog"))
    x, y, _, _ = news["rect"]
    s.click({"rect": [x + 4, y + 4, 2, 2]})
    s.key("Escape")
    wait("the what's-new sheet to close", lambda: not s.named("upgradeInfoDialog"))
    login = wait("the sign-in button", lambda: s.controls(
        lambda c: "loginTipsWidget" in c["path"] and c["class"] == "ProcessButton"))
    s.click(login[0])
    wait("the account field's focus", lambda: s.controls(lambda c: c["focus"] and c["class"] == "QLineEdit"))
    s.type(account)
    s.key("Return")
    s.type(password)
    s.key("Return")
    wait("the signed-in home", lambda: s.named("homeNewBill"))
    return home


def run(s):
    s.start_standin()
    s.start_x()
    s.start_program()
    home = sign_in(s, ACCOUNT, PASSWORD)
    print("home window at", home["rect"])

    # The desktop action opens the entry; a sub-category, 12.5 and Enter save a bill.
    open_entry(s)
    if not s.controls(is_sub_cell):
        for parent in s.controls(is_parent_cell):
            s.click(parent)
            try:
                wait("a sub-category panel", lambda: s.controls(is_sub_cell), timeout=5)
                break
            except Failure:
                continue
    sub = settled("a sub-category cell", lambda: (s.controls(is_sub_cell) or [None])[-1])
    s.click(sub)
    wait("the sub-category's choice", lambda: s.named("KeyBoardNode"))
    category = sub["categoryId"]
    print("sub-category", category, sub["text"])
    s.type("12.5")
    s.key("Return")
    wait("the entry to close after the save", lambda: not s.named("KeyBoardNode"))

    # The image chooser is painted.
    open_entry(s)
    s.click(settled("the image chip", lambda: s.named("entryChip_image")))
    # The first opening explains the pictures first.
    first = settled("the image panel", lambda: s.named("imageIntroOk") or s.named("imageAddCell"))
    if first["name"] == "imageIntroOk":
        s.click(first)
    s.click(settled("the gallery cell", lambda: s.named("imageAddCell")))
    chooser = wait("the file chooser", lambda: [w for w in s.windows() if w["class"] == "QFileDialog"])[0]
    print("file chooser at", chooser["rect"])

    def painted():
        pixels = s.crop(chooser["rect"])
        colours = {p for row in pixels for p in row}
        return pixels if len(colours) > 8 else None

    try:
        pixels = wait("the file chooser to be painted", painted, timeout=20)
    except Failure:
        s.save_png(s.crop(chooser["rect"]), "xvfb_smoke_file_chooser.png")
        raise
    print("file chooser picture:", s.save_png(pixels, "xvfb_smoke_file_chooser.png"))
    s.key("Escape")
    wait("the file chooser to close", lambda: not [w for w in s.windows() if w["class"] == "QFileDialog"])

    # Close the program through the window manager.
    s.key("Escape")
    wait("the entry to close", lambda: not s.named("KeyBoardNode"))
    s.key("alt+F4")
    try:
        s.app.wait(WAIT_S)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not close")

    dbs = glob.glob(os.path.join(s.data, "**", "zelvoapp.db"), recursive=True)
    if not dbs:
        raise Failure("no database in the data folder")
    con = sqlite3.connect(dbs[0])
    # The trial account's opening balances are bills too, without a category.
    rows = con.execute("SELECT money FROM user_bill WHERE status != 0 AND cateid = ?", (category,)).fetchall()
    con.close()
    if rows != [(12.5,)]:
        raise Failure(f"expected one bill of 12.5 in category {category}, found {rows}")
    print("one bill of 12.5 in category", category)


def main(run_fn=run, session=Session, name="smoke", logs=("zelvo.log", "standin.log", "openbox.log")):
    """Runs run_fn in a session of its own; on a failure prints what was shown, the focus, the screen
    picture and the tails of the logs."""
    zelvo, standin, shots = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix=f"zelvo-{name}-") as tmp:
        s = session(zelvo, standin, shots, tmp)
        try:
            run_fn(s)
            return 0
        except (Failure, subprocess.SubprocessError) as e:
            print("FAIL:", e)
            p = s.probe()
            if p:
                print("shown windows:", [(w["class"], w["rect"]) for w in p["windows"]])
                focused = [(c["class"], c["path"]) for w in p["windows"] for c in w["controls"] if c["focus"]]
                print("focus:", focused)
            try:
                width, height, rows = s.screen()
                print("screen picture:", s.save_png(rows, f"xvfb_{name}_failure.png"))
            except (OSError, Failure, struct.error, ValueError):
                pass
            for log in logs:
                path = os.path.join(tmp, log)
                if os.path.exists(path):
                    s.log.flush()
                    with open(path, errors="replace") as f:
                        tail = f.read()[-4000:]
                    print(f"--- {log}\n{tail}")
            return 1
        finally:
            s.stop_all()


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
