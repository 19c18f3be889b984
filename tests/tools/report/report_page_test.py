"""The page of `biplot-tools report` as a browser and a validator see it.

    report_page_test.py validate BIPLOT_TOOLS SOURCE_DIR
    report_page_test.py browser BIPLOT_TOOLS SOURCE_DIR [--keep FOLDER]

`validate` parses pages of several runs with the HTML standard's parser in
its strict form (python3-html5lib), where every parse error fails, and holds
what the page may link to and name. `browser` loads the USArrests page in
headless Chromium, driven through its DevTools protocol over a pipe
(--remote-debugging-pipe, nothing but the standard library): no console
error and no network request, every section found in the pixels of
screenshots 1280 and 400 pixels wide, no sideways scrolling on a phone, every
table in the DOM, every TSV link downloading the bytes its verb's --tsv
prints, hostile names shown as text, the page printed on A4 pages; and a page
that loads something fails the same checks. --keep writes the screenshots
there, cut into pieces a person can look at.

Either exits 77 (a skip) where what it needs is missing, saying which package
brings it. Chromium is the BIPLOT_CHROMIUM setting, or chromium or
chromium-browser on the PATH.
"""

import base64
import importlib.util
import json
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

SKIP = 77
TOOL = None
SOURCE = None
KEEP = None

SECTIONS = ["run", "check", "distances", "tree", "permute", "relate", "bootstrap", "closest", "farthest"]
TABLES = ["run-table", "ordinations-table", "settings-table", "check-table", "distances-table", "permute-table",
          "relate-objects-table", "relate-variables-table", "bootstrap-intervals-table",
          "bootstrap-nearest-table", "bootstrap-clusters-table",
          "closest-figures-table", "closest-pairs-table", "closest-objects-table", "closest-variables-table",
          "farthest-figures-table", "farthest-pairs-table", "farthest-objects-table",
          "farthest-variables-table"]
# The page's downloads and the verb commands that print the same bytes.
DOWNLOADS = {
    "check.tsv": ["check", "answers0.txt", "--names", "names.tsv", "--tsv"],
    "distances.tsv": ["plot", "answers0.txt", "--names", "names.tsv", "--tsv"],
    "permute.tsv": ["permute", "answers0.txt", "--names", "names.tsv", "--permutations", "99", "--seed", "5",
                    "--tsv"],
    "relate.tsv": ["relate", "answers0.txt", "--names", "names.tsv", "--permutations", "99", "--seed", "5",
                   "--tsv"],
    "bootstrap.tsv": ["bootstrap", "answers0.txt", "--names", "names.tsv", "--replicates", "49", "--seed", "5",
                      "--linkage", "average", "--tsv"],
}
REPORT = ["report", "answers0.txt", "--names", "names.tsv", "--permutations", "99", "--replicates", "49",
          "--seed", "5"]

HOSTILE_NAMES = (
    "kind\tindex\tname\n"
    "ordination\t1\t<script>window.hostile = 1</script>\n"
    "ordination\t2\t<img src=\"http://127.0.0.1:9/x.png\" onerror=\"window.hostile = 2\">\n"
    "ordination\t3\tjavascript:window.hostile = 3\n"
    "ordination\t4\t]]><!-- \x1b[31m\u009b \"quoted' & more\n"
    "object\t1\t<b onmouseover=\"window.hostile = 4\">Alabama</b>\n"
    "variable\t1\t</td></tr></table><script>window.hostile = 5</script>\n"
)


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def tool(folder, arguments, expect=(0,)):
    result = subprocess.run([TOOL] + arguments, cwd=folder, capture_output=True, timeout=600)
    if result.returncode not in expect:
        raise AssertionError("%s: status %d\n%s" % (" ".join(arguments), result.returncode,
                                                    result.stderr.decode(errors="replace")))
    return result.stdout


def example_folder():
    folder = tempfile.mkdtemp(prefix="report-page-")
    for name in ["usarrests.dat", "answers0.txt", "names.tsv", "damaged.dat", "answers-damaged.txt"]:
        shutil.copy(os.path.join(SOURCE, "examples", "usarrests", name), folder)
    with open(os.path.join(folder, "hostile.tsv"), "w", encoding="utf-8", newline="") as f:
        f.write(HOSTILE_NAMES)
    # The first two ordinations alone: one pair.
    with open(os.path.join(folder, "usarrests.dat")) as f:
        lines = f.readlines()
    with open(os.path.join(folder, "two.dat"), "w") as f:
        f.writelines(lines[:2 * 54])
    with open(os.path.join(folder, "answers-two.txt"), "w") as f:
        f.write("two.dat\n2\n2\n50\n4\n0\n")
    return folder


def extreme_pairs(folder):
    """The pairs (i, l) of least and of largest distance, the first in pair
    order among equals, from plot's table."""
    pairs = []
    for line in tool(folder, ["plot", "answers0.txt", "--tsv"]).decode().splitlines()[1:]:
        first, second, distance, _ = line.split("\t")
        pairs.append((float(distance), int(first.split()[-1]), int(second.split()[-1])))
    closest = min(pairs, key=lambda p: p[0])
    farthest = max(pairs, key=lambda p: p[0])
    return closest[1:], farthest[1:]


def page(folder, arguments, name, expect=(0,)):
    tool(folder, arguments + ["-o", name], expect)
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


# --- What the page may hold, by the HTML standard's parser ------------------

def validation_errors(html):
    """Every reason `html` is no page this project writes: a parse error of
    the strict parser, an id given twice, a link that leads out of the page,
    a script, an event handler or a source to load."""
    import html5lib
    errors = []
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(html)
    except Exception as e:  # html5lib's ParseError, with the place
        line, column = parser.errors[0][0] if parser.errors else ("?", "?")
        return ["parse error at %s:%s: %s" % (line, column, e)]
    ids = {}
    for element in document.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        tag = tag.split("}")[-1]
        if tag in ("script", "iframe", "object", "embed", "img", "link", "base", "form", "image", "use"):
            errors.append("a <%s> element" % tag)
        for name, value in element.attrib.items():
            name = name.split("}")[-1] if isinstance(name, str) else str(name)
            if name.lower().startswith("on"):
                errors.append("an event handler %s=%r" % (name, value))
            if name in ("src", "srcset", "action", "formaction", "xlink:href", "background"):
                errors.append("%s=%r" % (name, value))
            if name == "id":
                if value in ids:
                    errors.append("the id %r twice" % value)
                ids[value] = tag
            if name == "href" and not (value.startswith("#") or
                                       value.startswith("data:text/tab-separated-values;charset=utf-8;base64,")):
                errors.append("a link to %r" % value[:80])
    for element in document.iter():
        href = element.attrib.get("href", "")
        if href.startswith("#") and href[1:] not in ids:
            errors.append("a link to the missing %s" % href)
    if not html.startswith(b"<!DOCTYPE html>\n"):
        errors.append("no <!DOCTYPE html> first")
    return errors


class ValidPages(unittest.TestCase):
    """Pages of runs whose every section takes another road."""

    @classmethod
    def setUpClass(cls):
        cls.folder = example_folder()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_pages_are_valid_html(self):
        cases = [
            ("the whole comparison", REPORT, (0,)),
            ("hostile names", ["report", "answers0.txt", "--names", "hostile.tsv", "--permutations", "19",
                               "--replicates", "19"], (0,)),
            ("no permutations, no bootstrap", ["report", "answers0.txt", "--permutations", "0",
                                               "--replicates", "0"], (0,)),
            ("one pair", ["report", "answers-two.txt", "--permutations", "9", "--replicates", "9"], (0,)),
            ("a run that stops", ["report", "answers-damaged.txt"], (1,)),
        ]
        for k, (what, arguments, status) in enumerate(cases):
            with self.subTest(what):
                html = page(self.folder, arguments, "page%d.html" % k, status)
                self.assertEqual(validation_errors(html), [])

    def test_the_validation_catches_what_it_is_for(self):
        html = page(self.folder, REPORT, "valid.html")
        self.assertEqual(validation_errors(html), [])
        broken = [
            html.replace(b"<tbody>", b"<tbody><div>", 1),
            html.replace(b"<table ", b"<table id=\"run\" ", 1),
            html.replace(b"</main>", b"<img src=\"http://127.0.0.1:9/x.png\" alt=\"\"></main>", 1),
            html.replace(b"<nav>", b"<nav><a href=\"https://127.0.0.1/\">x</a>", 1),
            html.replace(b"</body>", b"<script>1</script></body>", 1),
            html.replace(b"<h1>", b"<h1 onclick=\"x()\">", 1),
            html.replace(b"&lt;", b"<", 1) if b"&lt;" in html else html.replace(b"</p>", b"</p></p>", 1),
        ]
        for k, document in enumerate(broken):
            with self.subTest(k):
                self.assertNotEqual(document, html)
                self.assertNotEqual(validation_errors(document), [])


# --- The page in a real browser ----------------------------------------------

class Browser:
    """Headless Chromium driven through the DevTools protocol over the pipe
    it reads on descriptor 3 and writes on 4: JSON messages ended by NUL."""

    def __init__(self, chromium):
        self.profile = tempfile.mkdtemp(prefix="report-chromium-")
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def descriptors():
            a, b = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(a, 3)
            os.dup2(b, 4)

        arguments = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "--hide-scrollbars",
                     "--mute-audio", "--font-render-hinting=none", "about:blank"]
        # Chromium will not start as root inside its sandbox; nobody else
        # turns it off.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(arguments, preexec_fn=descriptors, close_fds=False,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise AssertionError("Chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, tab=None, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if tab:
            message["sessionId"] = tab
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._message(deadline)
            if reply is None:
                raise AssertionError("no answer to %s in %d s" % (method, timeout))
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise AssertionError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def wait_for(self, method, tab, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            for k, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == tab:
                    return self.events.pop(k)
            event = self._message(deadline)
            if event is None:
                raise AssertionError("no %s in %d s" % (method, timeout))
            self.events.append(event)

    def drain(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            event = self._message(deadline)
            if event is None:
                return
            self.events.append(event)

    def open(self, url, width, mobile=False):
        """A new tab of `width` CSS pixels showing `url`, loaded: the id its
        messages carry."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        tab = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Network", "Runtime", "Log"):
            self.call(domain + ".enable", tab=tab)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": mobile}, tab)
        self.call("Page.navigate", {"url": url}, tab)
        self.wait_for("Page.loadEventFired", tab)
        self.drain(0.5)
        return tab

    def evaluate(self, tab, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, tab)
        if "exceptionDetails" in result:
            raise AssertionError("%s: %s" % (expression[:60], result["exceptionDetails"]))
        return result["result"].get("value")

    def troubles(self, tab, page_url):
        """What the page did that it may not: every console error or
        warning, every uncaught exception, every request but for itself."""
        found = []
        for event in self.events:
            if event.get("sessionId") != tab:
                continue
            method, params = event.get("method"), event.get("params", {})
            if method == "Network.requestWillBeSent":
                url = params["request"]["url"]
                if url != page_url and not url.startswith("data:"):
                    found.append("network request: " + url)
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
                found.append("console %s: %s" % (params["type"], params.get("args")))
            elif method == "Runtime.exceptionThrown":
                found.append("exception: %s" % params.get("exceptionDetails", {}).get("text"))
            elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
                found.append("console %s: %s" % (params["entry"]["level"], params["entry"]["text"]))
        return found


def find_chromium():
    setting = os.environ.get("BIPLOT_CHROMIUM")
    if setting:
        return setting if os.access(setting, os.X_OK) else None
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


def png_pixels(data):
    """Width, height and rows of (r, g, b) of an 8-bit PNG, RGB or RGBA."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an unexpected PNG form"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        if kind == 2:  # every row of a screenshot taken for speed
            row = bytearray([(a + b) & 0xff for a, b in zip(row, previous)])
        for x in range(stride if kind in (1, 3, 4) else 0):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xff
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xff
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xff
        rows.append(row)
        previous = row
    return width, height, [bytes(r) if channels == 3 else bytes(b for k, b in enumerate(r) if k % 4 != 3)
                           for r in rows]


def write_png(path, width, rows):
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        for kind, body in ((b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)),
                           (b"IDAT", zlib.compress(raw, 6)), (b"IEND", b"")):
            f.write(struct.pack(">I", len(body)) + kind + body)
            f.write(struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))


def colour_of(css):
    """(r, g, b) of "rgb(31, 95, 166)" or "#1f5fa6"."""
    numbers = re.findall(r"\d+", css)
    if css.startswith("#"):
        return tuple(int(css[k:k + 2], 16) for k in (1, 3, 5))
    return tuple(int(n) for n in numbers[:3])


def near(pixel, colour, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


# Where each section's heading bar is and what colour it has, where each
# picture is and a cell of it with its fill, and how wide the page is laid
# out, as the page's own layout says (CSS pixels from the top of the page).
LAYOUT = r"""(() => {
  const box = (e) => { const r = e.getBoundingClientRect();
    return {x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height}; };
  const sections = [...document.querySelectorAll('main > section')].map((s) => {
    const h = s.querySelector('h2'); const style = getComputedStyle(h);
    return {id: s.id, heading: box(h), bar: style.borderLeftColor, barWidth: parseFloat(style.borderLeftWidth),
            box: box(s)}; });
  const cells = [...document.querySelectorAll('figure svg')].map((svg) => {
    const cell = svg.querySelector('[id$="cells"] rect');
    return {svg: box(svg), cell: cell ? box(cell) : null, fill: cell ? cell.getAttribute('fill') : null}; });
  return {sections, cells, scrollWidth: document.documentElement.scrollWidth, innerWidth,
          height: document.documentElement.scrollHeight};
})()"""


class InTheBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = example_folder()
        cls.page = os.path.join(cls.folder, "usarrests.html")
        page(cls.folder, REPORT, "usarrests.html")
        cls.url = "file://" + cls.page
        cls.browser = Browser(CHROMIUM)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.folder)

    def test_loads_with_no_console_error_and_no_network_request(self):
        tab = self.browser.open(self.url, 1280)
        self.assertEqual(self.browser.troubles(tab, self.url), [])
        self.assertEqual(self.browser.evaluate(tab, "document.scripts.length"), 0)

    def test_a_page_that_loads_something_fails(self):
        # The page's own policy refuses the image, and says so on the
        # console; without the policy the request itself is seen.
        with open(self.page, "rb") as f:
            html = f.read()
        image = b"<img src=\"http://127.0.0.1:9/x.png\" alt=\"\">"
        cases = [("console", html.replace(b"</main>", image + b"</main>", 1)),
                 ("network request", re.sub(rb"<meta http-equiv=\"Content-Security-Policy\"[^>]*>\n", b"",
                                            html).replace(b"</main>", image + b"</main>", 1))]
        for k, (seen, document) in enumerate(cases):
            with self.subTest(seen):
                path = os.path.join(self.folder, "loads%d.html" % k)
                with open(path, "wb") as f:
                    f.write(document)
                tab = self.browser.open("file://" + path, 1280)
                troubles = self.browser.troubles(tab, "file://" + path)
                self.assertTrue(any(t.startswith(seen) for t in troubles), troubles)

    def test_every_section_shows_at_1280_and_at_400_pixels(self):
        for width, mobile in ((1280, False), (400, True)):
            with self.subTest(width=width):
                tab = self.browser.open(self.url, width, mobile)
                layout = self.browser.evaluate(tab, LAYOUT)
                self.assertEqual([s["id"] for s in layout["sections"]], SECTIONS)
                # Nothing wider than the screen: the tables scroll within
                # their blocks, the pictures scale down.
                self.assertLessEqual(layout["scrollWidth"], width)
                shot = self.browser.call("Page.captureScreenshot", {
                    "format": "png", "captureBeyondViewport": True, "optimizeForSpeed": True,
                    "clip": {"x": 0, "y": 0, "width": width, "height": layout["height"], "scale": 1}}, tab)
                shot_width, shot_height, rows = png_pixels(base64.b64decode(shot["data"]))
                self.assertEqual(shot_width, width)
                if KEEP:
                    for k in range(0, shot_height, 1400):
                        write_png(os.path.join(KEEP, "report-%d-%02d.png" % (width, k // 1400)), shot_width,
                                  rows[k:k + 1400])
                pixel = lambda x, y: tuple(rows[int(y)][3 * int(x):3 * int(x) + 3])
                top = 0
                for s in layout["sections"]:
                    heading, bar = s["heading"], colour_of(s["bar"])
                    self.assertGreater(s["barWidth"], 3, s["id"])
                    self.assertGreaterEqual(heading["y"], top, s["id"])
                    self.assertLess(heading["y"] + heading["height"], shot_height, s["id"])
                    top = heading["y"] + heading["height"]
                    at = pixel(heading["x"] + s["barWidth"] / 2, heading["y"] + heading["height"] / 2)
                    self.assertTrue(near(at, bar), "%s: %s where its bar %s is" % (s["id"], at, bar))
                    self.assertGreater(s["box"]["height"], heading["height"] + 10, s["id"])
                # The heatmap and the two explanations, each within the
                # screen, a cell of each in its own colour.
                self.assertEqual(len(layout["cells"]), 3)
                for picture in layout["cells"]:
                    svg, cell = picture["svg"], picture["cell"]
                    self.assertLessEqual(svg["x"] + svg["width"], width + 0.5)
                    self.assertIsNotNone(cell)
                    at = pixel(cell["x"] + 1.5, cell["y"] + 1.5)
                    self.assertTrue(near(at, colour_of(picture["fill"]), 10), "%s for %s" % (at, picture["fill"]))

    def test_the_dom_has_every_table(self):
        tab = self.browser.open(self.url, 1280)
        ids = self.browser.evaluate(tab, "[...document.querySelectorAll('table')].map((t) => t.id)")
        self.assertEqual(sorted(ids), sorted(TABLES))
        rows = self.browser.evaluate(tab, "document.querySelectorAll('#distances-table tbody tr').length")
        self.assertEqual(rows, 6)
        first = self.browser.evaluate(tab, "document.querySelector('#distances-table tbody td').textContent")
        self.assertEqual(first, "correlations, scale 1")

    def test_tsv_links_download_the_verbs_bytes(self):
        downloads = tempfile.mkdtemp(prefix="report-downloads-", dir=self.folder)
        tab = self.browser.open(self.url, 1280)
        self.browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads,
                                                          "eventsEnabled": True})
        names = self.browser.evaluate(tab, "[...document.querySelectorAll('a[download]')]"
                                               ".map((a) => a.getAttribute('download'))")
        expected = dict(DOWNLOADS)
        closest, farthest = extreme_pairs(self.folder)
        for name, (a, b) in (("explain-closest.tsv", closest), ("explain-farthest.tsv", farthest)):
            expected[name] = ["explain", "answers0.txt", str(a), str(b), "--names", "names.tsv", "--tsv"]
        self.assertEqual(sorted(names), sorted(expected))
        for name in names:
            with self.subTest(name):
                self.browser.evaluate(tab, "document.querySelector('a[download=\"%s\"]').click()" % name)
                deadline = time.monotonic() + 30
                while not os.path.exists(os.path.join(downloads, name)) and time.monotonic() < deadline:
                    self.browser.drain(0.1)
                self.browser.drain(0.3)
                with open(os.path.join(downloads, name), "rb") as f:
                    self.assertEqual(f.read(), tool(self.folder, expected[name], (0, 1)))

    def test_hostile_names_stay_text(self):
        page(self.folder, ["report", "answers0.txt", "--names", "hostile.tsv", "--permutations", "19",
                           "--replicates", "19"], "hostile.html")
        url = "file://" + os.path.join(self.folder, "hostile.html")
        tab = self.browser.open(url, 1280)
        self.assertEqual(self.browser.troubles(tab, url), [])
        self.assertIsNone(self.browser.evaluate(tab, "window.hostile === undefined ? null : window.hostile"))
        self.assertEqual(self.browser.evaluate(tab, "document.querySelectorAll('script, img, b').length"), 0)
        text = self.browser.evaluate(tab, "document.querySelector('#distances-table').textContent")
        self.assertIn("<script>window.hostile = 1</script>", text)
        self.assertIn("javascript:window.hostile = 3", text)
        self.assertIn("]]><!-- \\x1b[31m\\u009b \"quoted' & more", text)

    def test_printed_on_a4(self):
        if not shutil.which("pdfinfo"):
            self.skipTest("pdfinfo missing (Debian: apt-get install poppler-utils)")
        tab = self.browser.open(self.url, 1280)
        # Laid out for paper, nothing passes the width of an A4 page within
        # its margins (210 mm less 24 mm, at 96 pixels to the inch).
        self.browser.call("Emulation.setEmulatedMedia", {"media": "print"}, tab)
        self.browser.call("Emulation.setDeviceMetricsOverride",
                          {"width": 703, "height": 1000, "deviceScaleFactor": 1, "mobile": False}, tab)
        self.assertLessEqual(self.browser.evaluate(tab, "document.documentElement.scrollWidth"), 703)
        hidden = self.browser.evaluate(tab, "[...document.querySelectorAll('nav, .download')]"
                                                ".every((e) => getComputedStyle(e).display === 'none')")
        self.assertTrue(hidden)
        pdf = self.browser.call("Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True},
                                tab, timeout=120)
        path = os.path.join(KEEP or self.folder, "printed.pdf")
        with open(path, "wb") as f:
            f.write(base64.b64decode(pdf["data"]))
        info = subprocess.run(["pdfinfo", "-f", "1", "-l", "1000", path], capture_output=True, text=True).stdout
        sizes = re.findall(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
        self.assertGreater(len(sizes), 1, info)
        for w, h in sizes:
            self.assertAlmostEqual(float(w), 595.28, delta=1.0)
            self.assertAlmostEqual(float(h), 841.89, delta=1.0)
        if shutil.which("pdftotext"):
            text = subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout
            for title in ("The run", "Check", "Distances", "Heatmap and tree", "Permutation test",
                          "Procrustes and RV", "Bootstrap", "The closest pair", "The farthest pair"):
                self.assertIn(title, text)


def main():
    global TOOL, SOURCE, KEEP, CHROMIUM
    arguments = sys.argv[1:]
    if "--keep" in arguments:
        at = arguments.index("--keep")
        KEEP = os.path.abspath(arguments[at + 1])
        os.makedirs(KEEP, exist_ok=True)
        del arguments[at:at + 2]
    if len(arguments) != 3 or arguments[0] not in ("validate", "browser"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, TOOL, SOURCE = arguments[0], os.path.abspath(arguments[1]), os.path.abspath(arguments[2])
    if mode == "validate":
        if importlib.util.find_spec("html5lib") is None:
            skip("the page's validation needs html5lib (Debian: apt-get install python3-html5lib)")
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(ValidPages)
    else:
        CHROMIUM = find_chromium()
        if CHROMIUM is None:
            skip("the browser tests need headless Chromium (Debian: apt-get install chromium), "
                 "or BIPLOT_CHROMIUM set to one")
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(InTheBrowser)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


CHROMIUM = None

if __name__ == "__main__":
    sys.exit(main())
