#!/usr/bin/env python3
"""Renders the sample's front page, its five pages and its top lists in headless Chromium
and checks what a visitor would see.

    python3 tests/browser_check.py PAGES_DIR SCREENSHOT_DIR [--browser PATH]

PAGES_DIR holds the pages webtally wrote from the sample BBS (INDEX.htm,
USERS.htm, BBSLIST.htm, LASTCALL.htm, NODELIST.htm, HISTORY.htm, TOP.htm). Each page is loaded
from its file:// URL in a light and a dark colour scheme, at a desktop width
(1280x900) and at a phone width (390x844, mobile, device scale factor 2),
and a full-page screenshot of every combination is written to
SCREENSHOT_DIR as PAGE-SCHEME-WIDTH.png (USERS-dark-390.png).

The check fails (exit status 1, one line per problem) when

- a link of a page to another file (any href without a scheme or "#" of its
  own, as the menus' links are) names no file in PAGES_DIR;
- the page scrolls sideways: the document is wider than the viewport, or an
  element's box or a line of text reaches past the viewport's left or right
  edge where no scrolling or clipping ancestor keeps it inside;
- text is below the WCAG AA contrast ratio against its background: 4.5:1,
  or 3:1 for large text (at least 24px, or at least 18.66px and bold);
- the console reports an error: console.error(), an uncaught exception, or a
  browser log entry of level error, which includes Content-Security-Policy
  violations and resources that failed to load.

How contrast is measured: for every visible text node (and every ::before and
::after pseudo-element that shows text) the computed text colour, its alpha
multiplied by the opacity of its ancestors, is composited over the effective
background, found by walking from the text's element up through its DOM
ancestors and stacking their background colours until one is opaque (the
canvas colour if none is). A background gradient in the stack is sampled
along its colour stops and the worst ratio over the samples counts; a
background image (url()) or a colour the script cannot read makes the
contrast "unknown": such text is listed as a warning, never guessed. The walk
follows the DOM, so text painted over something that is not its ancestor
(positioned overlays) is measured against its ancestors' background; text
shadows are not counted. Text nobody sees is skipped: display: none,
visibility: hidden, a font size of 0, a transparent colour, or clipped away
by overflow: hidden or clip (the visually hidden table headings of the phone
layout). Text scrolled out of view inside a scrolling box is judged, since it
is read by scrolling.

Boxes and lines of text are measured with getBoundingClientRect() and
Range.getClientRects(), to half a pixel; the boxes of ::before and ::after
are not reachable from the DOM, but if they widen the page the document's
own width shows it.

Nothing is added to the pages' markup, so their Content-Security-Policy
(default-src 'none') has nothing to block: the measuring script runs through
Runtime.evaluate, which the policy does not govern.

Exit status: 0 when every rendering passed, 1 when a problem was found, 2
when the check could not run (pages missing, no browser, the browser failed).

The browser is driven over the DevTools protocol on a pipe
(--remote-debugging-pipe: JSON messages ending in a NUL byte, read by
Chromium from fd 3 and answered on fd 4), so only the Python standard
library is needed. Every command has a timeout, the whole run has a
deadline, and Chromium (with its child processes, in a process group of
their own) is killed at the end whatever happens.
"""

import argparse
import base64
import html.parser
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

PAGES = ["INDEX", "USERS", "BBSLIST", "LASTCALL", "NODELIST", "HISTORY", "TOP"]
SCHEMES = ["light", "dark"]
# (label, width, height, device scale factor, mobile)
VIEWPORTS = [
    ("1280", 1280, 900, 1, False),
    ("390", 390, 844, 2, True),
]

COMMAND_TIMEOUT = 20.0  # seconds for one protocol command
TOTAL_DEADLINE = 150.0  # seconds for the whole run; Chromium is killed then
# Messages that arrive up to this long after the load event still count for
# the page (the pages are static: nothing is expected to come later).
SETTLE_SECONDS = 0.15

# Runs in the page (through Runtime.evaluate, which the pages' CSP does not
# govern) and returns the overflow and contrast findings as one JSON value.
MEASURE_JS = (pathlib.Path(__file__).resolve().parent / "browser_measure.js").read_text(encoding="utf-8")


class BrowserError(Exception):
    """The browser failed, went away or did not answer in time."""


class Chromium:
    """A headless Chromium driven over the DevTools protocol on a pipe."""

    def __init__(self, binary):
        self.profile = tempfile.mkdtemp(prefix="browser-check-")
        self.log_path = os.path.join(self.profile, "chromium.log")
        flags = [
            "--headless=new",
            "--remote-debugging-pipe",
            "--disable-gpu",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-extensions",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-dev-shm-usage",  # containers often have a tiny /dev/shm
            "--hide-scrollbars",
            "--mute-audio",
            "--force-color-profile=srgb",
            "--user-data-dir=" + os.path.join(self.profile, "profile"),
        ]
        # Chromium refuses to run as root with its sandbox on (CI containers).
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        to_child_r, self._to_child_w = os.pipe()
        self._from_child_r, from_child_w = os.pipe()

        def put_pipes_on_fd_3_and_4():
            # Runs in the child between fork and exec. Move the write end out
            # of the way first if it sits on fd 3, then both onto 3 and 4.
            out = from_child_w if from_child_w != 3 else os.dup(from_child_w)
            os.dup2(to_child_r, 3)
            os.dup2(out, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self._log = open(self.log_path, "wb")
        try:
            # close_fds=False so that fds 3 and 4 survive; every other fd
            # Python opened is non-inheritable anyway.
            self.process = subprocess.Popen(
                [binary] + flags + ["about:blank"],
                stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                close_fds=False, preexec_fn=put_pipes_on_fd_3_and_4, start_new_session=True)
        except OSError as e:
            self._log.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise BrowserError("cannot start %s: %s" % (binary, e))
        finally:
            os.close(to_child_r)
            os.close(from_child_w)
        self._next_id = 0
        self._lock = threading.Condition()
        self._replies = {}
        self._events = []  # (sequence number, message)
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buffer = b""
        while True:
            try:
                data = os.read(self._from_child_r, 1 << 16)
            except OSError:
                data = b""
            if not data:
                with self._lock:
                    self._closed = True
                    self._lock.notify_all()
                return
            buffer += data
            while True:
                end = buffer.find(b"\0")
                if end < 0:
                    break
                raw, buffer = buffer[:end], buffer[end + 1:]
                try:
                    message = json.loads(raw)
                except ValueError:
                    continue
                with self._lock:
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self._events.append((len(self._events), message))
                    self._lock.notify_all()

    def mark(self):
        """The sequence number the next event will get."""
        with self._lock:
            return len(self._events)

    def events_since(self, mark, session):
        with self._lock:
            return [m for n, m in self._events[mark:] if m.get("sessionId") == session]

    def send(self, method, params=None, session=None, timeout=COMMAND_TIMEOUT):
        """Sends one command and returns its result; raises BrowserError."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        try:
            while data:
                data = data[os.write(self._to_child_w, data):]
        except OSError as e:
            raise BrowserError("%s: cannot write to the browser: %s" % (method, e))
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                left = deadline - time.monotonic()
                if self._closed:
                    raise BrowserError("%s: the browser went away" % method)
                if left <= 0:
                    raise BrowserError("%s: no answer within %.0f s" % (method, timeout))
                self._lock.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise BrowserError("%s: %s" % (method, reply["error"].get("message", reply["error"])))
        return reply.get("result", {})

    def wait_event(self, mark, session, method, timeout=COMMAND_TIMEOUT):
        """Waits for event `method` on `session` at or after `mark`."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for n, m in self._events[mark:]:
                    if m.get("method") == method and m.get("sessionId") == session:
                        return m
                left = deadline - time.monotonic()
                if self._closed:
                    raise BrowserError("waiting for %s: the browser went away" % method)
                if left <= 0:
                    raise BrowserError("no %s within %.0f s" % (method, timeout))
                self._lock.wait(left)

    def log_tail(self, lines=15):
        try:
            with open(self.log_path, "rb") as f:
                return b"".join(f.readlines()[-lines:]).decode("utf-8", "replace")
        except OSError:
            return ""

    def kill(self):
        """Ends the browser and every process it started, and removes its profile."""
        if self.process.poll() is None:
            try:
                self.send("Browser.close", timeout=3)
            except BrowserError:
                pass
            try:
                self.process.wait(3)
            except subprocess.TimeoutExpired:
                pass
        # The browser leads a process group of its own; its renderers and
        # helpers are in it and may outlive it.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            pass
        for fd in (self._to_child_w, self._from_child_r):
            try:
                os.close(fd)
            except OSError:
                pass
        self._log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def console_errors(events):
    """The error messages among a page's protocol events."""
    out = []
    for m in events:
        method, p = m.get("method"), m.get("params", {})
        if method == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
            args = [a.get("value", a.get("description", "")) for a in p.get("args", [])]
            out.append("console.%s(): %s" % (p["type"], " ".join(str(a) for a in args)))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            text = d.get("exception", {}).get("description") or d.get("text", "")
            out.append("uncaught exception: %s" % text.splitlines()[0] if text else "uncaught exception")
        elif method == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
            e = p["entry"]
            where = " (%s)" % e["url"] if e.get("url") else ""
            out.append("%s error: %s%s" % (e.get("source", "browser"), e.get("text", ""), where))
    return out


def check_one(browser, session, url, scheme, viewport, screenshot_path):
    """Loads `url` in one scheme and viewport; returns the findings."""
    label, width, height, scale, mobile = viewport
    browser.send("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile}, session)
    browser.send("Emulation.setTouchEmulationEnabled", {"enabled": mobile, "maxTouchPoints": 5}, session)
    browser.send("Emulation.setEmulatedMedia",
                 {"media": "screen", "features": [{"name": "prefers-color-scheme", "value": scheme}]}, session)
    mark = browser.mark()
    nav = browser.send("Page.navigate", {"url": url}, session)
    if nav.get("errorText"):
        return {"problems": ["cannot load %s: %s" % (url, nav["errorText"])], "fatal": True}
    browser.wait_event(mark, session, "Page.loadEventFired")
    # Fonts settled and two frames painted, so the layout is final.
    browser.send("Runtime.evaluate", {
        "expression": "document.fonts.ready.then(() => new Promise(r => requestAnimationFrame(() => "
                      "requestAnimationFrame(r))))",
        "awaitPromise": True}, session)
    found = browser.send("Runtime.evaluate", {
        "expression": MEASURE_JS.replace("__VIEWPORT_WIDTH__", str(width)),
        "returnByValue": True}, session)
    if "exceptionDetails" in found:
        details = found["exceptionDetails"]
        raise BrowserError("measuring script failed: %s" % details.get("exception", {}).get(
            "description", details.get("text")))
    result = found["result"]["value"]

    metrics = browser.send("Page.getLayoutMetrics", {}, session)
    content = metrics.get("cssContentSize") or metrics["contentSize"]
    shot = browser.send("Page.captureScreenshot", {
        "format": "png", "captureBeyondViewport": True,
        "clip": {"x": 0, "y": 0, "width": width, "height": max(height, content["height"]), "scale": 1}},
        session, timeout=40)
    with open(screenshot_path, "wb") as f:
        f.write(base64.b64decode(shot["data"]))

    time.sleep(SETTLE_SECONDS)
    problems = []
    if result["dark"] != (scheme == "dark"):
        problems.append("the page does not see prefers-color-scheme: %s" % scheme)
    if mobile and result["innerWidth"] != width and not result["overflow"]:
        problems.append("the viewport is %spx wide, not %dpx" % (result["innerWidth"], width))
    problems += ["scrolls sideways: " + o for o in result["overflow"]]
    for c in result["low"]:
        problems.append('low contrast %.2f:1 (needs %g:1) %s "%s": %s on %s, %gpx weight %s' % (
            c["ratio"], c["need"], c["where"], c["text"], c["fg"], c["bg"], c["size"], c["weight"]))
    errors = console_errors(browser.events_since(mark, session))
    problems += errors
    warnings = ['contrast unknown %s "%s": %s' % (u["where"], u["text"], u["why"]) for u in result["unknown"]]
    return {"problems": problems, "warnings": warnings, "checked": result["checked"],
            "low": len(result["low"]), "unknown": len(result["unknown"]),
            "overflow": len(result["overflow"]), "console": len(errors)}


class LinkCollector(html.parser.HTMLParser):
    """The href of every <a> and <link> of a page."""

    def __init__(self):
        super().__init__()
        self.hrefs = []

    def handle_starttag(self, tag, attrs):
        if tag in ("a", "link"):
            self.hrefs += [value for name, value in attrs if name == "href" and value is not None]


def broken_links(pages_dir, page):
    """The links of `page` to files of its own site that are not there."""
    collector = LinkCollector()
    with open(os.path.join(pages_dir, page + ".htm"), encoding="utf-8", errors="replace") as f:
        collector.feed(f.read())
    broken = []
    for href in collector.hrefs:
        target = urllib.parse.urlsplit(href)
        if target.scheme or target.netloc or not target.path:
            continue
        if not os.path.isfile(os.path.join(pages_dir, urllib.parse.unquote(target.path))):
            broken.append("the link to %s leads nowhere" % href)
    return broken


def collapse(lines):
    """Identical lines once, with a count."""
    counts = {}
    for line in lines:
        counts[line] = counts.get(line, 0) + 1
    return [line if n == 1 else "%s (x%d)" % (line, n) for line, n in counts.items()]


def find_browser(given):
    """The browser named on the command line, else $CHROMIUM, else one on PATH."""
    if given:
        return shutil.which(given)
    for candidate in [os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"]:
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    return None


def main():
    parser = argparse.ArgumentParser(description="Checks the sample pages in headless Chromium.")
    parser.add_argument("pages_dir", help="directory holding INDEX.htm, USERS.htm, ... as webtally wrote them")
    parser.add_argument("screenshot_dir", help="directory for the PNG screenshots (created if missing)")
    parser.add_argument("--browser", help="Chromium binary (default: chromium on PATH, or $CHROMIUM)")
    args = parser.parse_args()

    missing = [p for p in PAGES if not os.path.isfile(os.path.join(args.pages_dir, p + ".htm"))]
    if missing:
        print("browser_check: no %s in %s" % (", ".join(p + ".htm" for p in missing), args.pages_dir))
        return 2
    binary = find_browser(args.browser)
    if not binary:
        print("browser_check: no browser %s (apt-get install chromium, or pass --browser PATH)" % (
            args.browser or "found"))
        return 2
    os.makedirs(args.screenshot_dir, exist_ok=True)

    started = time.monotonic()
    browser = Chromium(binary)
    # A stuck browser must not stall CI: past the deadline it is killed,
    # which makes the command being waited for fail.
    def past_deadline():
        try:
            os.killpg(browser.process.pid, signal.SIGKILL)
        except OSError:
            pass
    watchdog = threading.Timer(TOTAL_DEADLINE, past_deadline)
    watchdog.daemon = True
    watchdog.start()

    def on_signal(signum, _frame):
        browser.kill()
        sys.exit(128 + signum)
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    rows = []
    all_problems = []
    all_warnings = []
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            browser.send(domain + ".enable", {}, session)
        for page in PAGES:
            all_problems += ["FAIL %s: %s" % (page, p) for p in broken_links(args.pages_dir, page)]
            url = pathlib.Path(args.pages_dir, page + ".htm").resolve().as_uri()
            for scheme in SCHEMES:
                for viewport in VIEWPORTS:
                    name = "%s-%s-%s" % (page, scheme, viewport[0])
                    r = check_one(browser, session, url, scheme, viewport,
                                  os.path.join(args.screenshot_dir, name + ".png"))
                    problems = collapse(r["problems"])
                    all_problems += ["FAIL %s %s %s: %s" % (page, scheme, viewport[0], p) for p in problems]
                    all_warnings += ["WARN %s %s %s: %s" % (page, scheme, viewport[0], w)
                                     for w in collapse(r.get("warnings", []))]
                    rows.append((page, scheme, viewport[0], r.get("checked", 0), r.get("low", 0),
                                 r.get("unknown", 0), r.get("overflow", 0), r.get("console", 0),
                                 "FAIL" if problems else "ok"))
                    if r.get("fatal"):
                        break
    except BrowserError as e:
        print("browser_check: %s" % e)
        tail = browser.log_tail()
        if tail:
            print("last lines of the browser's log:\n" + tail)
        return 2
    finally:
        watchdog.cancel()
        browser.kill()

    for line in all_warnings + all_problems:
        print(line)
    if all_warnings or all_problems:
        print()
    heading = ("page", "scheme", "width", "texts", "low contrast", "unknown", "overflow", "console", "result")
    widths = [max(len(str(x)) for x in col) for col in zip(heading, *rows)]
    for row in [heading] + rows:
        print("  ".join(str(x).ljust(w) if i < 3 or i == 8 else str(x).rjust(w)
                        for i, (x, w) in enumerate(zip(row, widths))).rstrip())
    failed = sum(1 for r in rows if r[8] != "ok")
    print("\n%d of %d renderings failed; screenshots in %s (%.1f s)" % (
        failed, len(rows), args.screenshot_dir, time.monotonic() - started))
    return 1 if all_problems else 0


if __name__ == "__main__":
    sys.exit(main())
