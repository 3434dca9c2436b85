#!/usr/bin/env python3
"""Compares how our web view lays pages out with how headless Chromium does, page by page.

For every page given (files, folders searched for *.html and *.htm, or @LIST naming one page a line)
and every width, it lays the page out with tools/page_boxes (the web view's browser engine, fed by our
loader) and with headless Chromium, both measured by measure.js, and writes to the output folder, per page and width:
  - the words of the visible text that differ (and whether the difference is the text's encoding),
  - words drawn over other words in our layout that Chromium does not draw so (and Chromium's, for
    reference),
  - words laid out whose box holds no ink in our picture, where Chromium draws them,
  - pictures Chromium shows that ours shows as their alternative text,
  - blocks (matched by their path of tags) whose top, from the block before them or their parent's
    top, or height differ by more than the tolerance, and the page's height and width over Chromium's,
  - element boxes whose size, or place within their parent, differ by more than the tolerance,
  - the two pictures side by side (ours | Chromium's),
and a summary over all pages (summary.md, summary.json, index.html). With --against, a second build of
ours (an older one) lays every page out too, and pages whose pixels (compared by a digest of every
1000 rows of the whole page) or text differ between the two are listed, with both pictures from the
first rows that differ: a fix must not change a page that matched before.

    tools/page_compare/compare.py --ours BIN [--against OLD_BIN] -o OUT PAGE_OR_FOLDER...

scripts/compare-pages builds the programs and calls this. Python 3's standard library, Chromium and
ImageMagick's convert only.
"""

import argparse
import concurrent.futures
import difflib
import hashlib
import html
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import math
import posixpath
import unicodedata
import urllib.parse

SCRIPT_VERSION = "9"

# What a browser laid a page out as (measure.js): the same collector the page tool runs in our engine.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "measure.js"), encoding="utf-8") as _measure:
    MEASURE_SCRIPT = _measure.read()

# Appended to each page Chromium loads: once the page and its fonts have loaded, hands what it laid out
# to the frame around it, which writes it into the document --dump-dom prints. Through `top`, which a
# page's script cannot replace (the office help's sets a `parent` of its own).
MEASURE = """
<script>
window.addEventListener('load', function () {
  (document.fonts ? document.fonts.ready : Promise.resolve()).then(function () {
    top.postMessage(JSON.stringify(%s), '*');
  });
});
</script>
""" % MEASURE_SCRIPT.strip()

# Headless Chromium lays a page out no narrower than 500 pixels: the page is shown in a frame of each
# width, which is its viewport, and its measures come out through a message. One run of Chromium lays
# out a few pages at every width (starting it costs more than most pages): above, a frame of each page
# and width as tall as the picture, side by side, for the screenshot; below them, out of the picture,
# a frame of each as tall as the screen, measured.
FRAME = """<!doctype html><html><body style="margin:0">
<div style="display:flex;align-items:flex-start;gap:%(gap)dpx">%(pictured)s</div>
%(measured)s
<script>
window.addEventListener('message', function (event) {
  var frames = document.querySelectorAll('iframe.measured');
  for (var i = 0; i < frames.length; ++i) {
    if (frames[i].contentWindow !== event.source) continue;
    var out = document.createElement('pre');
    out.id = '__pagecompare__' + frames[i].dataset.page + '_' + frames[i].dataset.width;
    out.textContent = event.data;
    document.body.appendChild(out);
  }
});
</script></body></html>
"""
FRAME_GAP = 8
FRAME_ONE = ('<iframe class="%s" data-page="%d" data-width="%d" src="%s" '
             'style="border:0;display:block;flex:none;width:%dpx;height:%dpx"></iframe>')
# Pages laid out by one run of Chromium.
CHROMIUM_BATCH = 8

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
                  "--hide-scrollbars", "--allow-file-access-from-files", "--disable-extensions",
                  "--mute-audio", "--virtual-time-budget=3000"]

# The CJK characters, each a word: the ideographs past the 16-bit plane (U+20000 on) too.
CJK_CLASS = "\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef\u3000-\u303f\U00020000-\U0003ffff"
CJK = re.compile("[%s]" % CJK_CLASS)
WORD = re.compile(r"[%s]|[^\s%s]+" % (CJK_CLASS, CJK_CLASS))
# Our note for a page the watchdog cut short (WebView::kCutShortNote): not the page's text.
CUT_NOTE = "页面内容过多，部分内容无法显示。"
# A word's box holds ink where a pixel differs from its first by more than this in a colour (as the
# page tool's kPageBoxesInkStep).
INK_STEP = 24
# Our page may be this much taller or wider than Chromium's.
PAGE_RATIO = 1.1
# The markers of <summary> that we write as text and Chromium draws as a marker.
MARKERS = {"▸", "▾"}


class TimedOut(Exception):
    pass


def run_bounded(command, timeout, **kwargs):
    """Runs the command in a process group of its own; past the timeout the group is killed."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True, **kwargs)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.communicate()
        raise TimedOut()
    return process.returncode, out, err


# Pages ------------------------------------------------------------------------------------------

def find_pages(arguments):
    pages = []
    for argument in arguments:
        if argument.startswith("@"):
            with open(argument[1:], encoding="utf-8") as listing:
                pages += [line.strip() for line in listing if line.strip() and not line.startswith("#")]
        elif os.path.isdir(argument):
            for folder, _, names in os.walk(argument):
                pages += [os.path.join(folder, name) for name in names if name.lower().endswith((".html", ".htm"))]
        else:
            pages.append(argument)
    seen, unique = set(), []
    for page in pages:
        page = os.path.abspath(page)
        if page not in seen and os.path.isfile(page):
            seen.add(page)
            unique.append(page)
    return sorted(unique)


def page_names(pages):
    """A short folder name for each page: its path below the pages' common folder."""
    root = os.path.commonpath([os.path.dirname(p) for p in pages]) if pages else ""
    names = {}
    for page in pages:
        name = os.path.relpath(page, root).replace(os.sep, "__")
        names[page] = re.sub(r"[^A-Za-z0-9._-]", "_", name)
    return names


# Chromium ---------------------------------------------------------------------------------------

def prepared_copy(page, folder):
    """The page's bytes with the measuring script, in a folder of its own, its addresses still
    resolving beside the original (a <base>); its own scripts run, as in our web view. The copy keeps
    the original's path below the folder: a script may read its own address (the office help finds
    its module there)."""
    with open(page, "rb") as f:
        data = f.read()
    head = '<base href="%s">' % html.escape(copy_base(page, data))
    copy = os.path.join(folder, os.path.abspath(page).lstrip(os.sep))
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    # A page in UTF-16 is given the tags in UTF-16, after its byte-order mark (which must stay first).
    for mark, codec in ((b"\xfe\xff", "utf-16-be"), (b"\xff\xfe", "utf-16-le")):
        if data.startswith(mark):
            with open(copy, "wb") as f:
                f.write(mark + (head + data[2:].decode(codec, "replace") + MEASURE).encode(codec))
            return copy
    with open(copy, "wb") as f:
        f.write(with_head(data, head.encode()) + MEASURE.encode())
    return copy


BASE_TAG = re.compile(rb"<base\s[^>]*?href\s*=\s*(\"[^\"]*\"|'[^']*'|[^\s>]+)", re.I)


def copy_base(page, data):
    """The address the copy's relative addresses resolve against: the original's folder, or the page's
    own <base> resolved against the original (only the first <base> counts, and the copy's comes first)."""
    folder = "file://%s/" % os.path.dirname(page)
    own = BASE_TAG.search(data)
    if not own:
        return folder
    href = html.unescape(own.group(1).decode("utf-8", "replace").strip("\"'").strip())
    return urllib.parse.urljoin("file://" + urllib.parse.quote(page), href)


def with_head(data, head):
    """The page's bytes with `head` before anything that loads (a sheet linked before the charset
    declaration is looked up by the <base>): after the doctype (before it would change the page's
    mode), else after a UTF-8 byte-order mark, and a copy of the page's charset declaration first,
    which stays in the first 1024 bytes since it now comes no later than it did."""
    at = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    charset = re.search(rb"<meta[^>]*charset[^>]*>", data[:1024], re.I)
    doctype = re.match(rb"(\xef\xbb\xbf)?\s*(<\?xml[^>]*>\s*)?(<!--.*?-->\s*)*<!doctype[^>]*>", data, re.I | re.S)
    if doctype:
        at = doctype.end()
    if charset:
        head = charset.group(0) + head
    return data[:at] + head + data[at:]


def chromium_command(chromium, home, profile):
    """Chromium with a profile, home and crash reports inside `home` (the report's folder), at the
    priority it is started with: as root it would raise some threads of its own above every other
    process, so it is started without the right to (a bounding set without CAP_SYS_NICE)."""
    command = [chromium] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile,
                                             "--crash-dumps-dir=" + os.path.join(home, "crashes")]
    if os.geteuid() == 0 and shutil.which("setpriv"):
        command = ["setpriv", "--bounding-set", "-sys_nice", "--inh-caps", "-sys_nice", "--"] + command
    return command


def chromium_environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               TMPDIR=os.path.join(home, "tmp"))
    return env


def chromium_layouts(chromium, jobs, height, picture_height, timeout, home):
    """Chromium's boxes of each page of `jobs` ((page, {width: picture}) each) at each width, and its
    picture there (the screen `height` tall, the picture at most `picture_height`), from one run of
    Chromium: a list of {width: boxes}, a page Chromium gave nothing for left empty. Everything
    Chromium writes stays in `home`."""
    os.makedirs(os.path.join(home, "tmp"), exist_ok=True)
    folder = tempfile.mkdtemp(prefix="pages-", dir=os.path.join(home, "tmp"))
    env = chromium_environment(home)
    try:
        pictured, measured, places, left = [], [], [], 0
        for index, (page, pictures) in enumerate(jobs):
            os.mkdir(os.path.join(folder, str(index)))
            copy = os.path.relpath(prepared_copy(page, os.path.join(folder, str(index))), folder)
            address = urllib.parse.quote(copy)
            for width in sorted(pictures):
                pictured.append(FRAME_ONE % ("pictured", index, width, address, width, picture_height))
                measured.append(FRAME_ONE % ("measured", index, width, address, width, height))
                places.append((index, width, left))
                left += width + FRAME_GAP
        frame = os.path.join(folder, "frame-page-compare.html")
        with open(frame, "w", encoding="utf-8") as f:
            f.write(FRAME % {"gap": FRAME_GAP, "pictured": "".join(pictured), "measured": "".join(measured)})
        shot = os.path.join(folder, "shot.png")
        size = "--window-size=%d,%d" % (max(left - FRAME_GAP, 800), picture_height)
        _, out, _ = run_bounded(chromium_command(chromium, home, os.path.join(folder, "profile")) +
                                ["--dump-dom", "--screenshot=" + shot, size, "file://" + frame], timeout, env=env)
        dom, results, crops = out.decode("utf-8", "replace"), [{} for _ in jobs], []
        for index, width, x in places:
            found = re.search(r'<pre id="__pagecompare__%d_%d"[^>]*>(.*?)</pre>' % (index, width), dom, re.S)
            if not found:
                continue
            result = json.loads(html.unescape(found.group(1)))
            tall = max(height, min(int(result["height"]) + 1, picture_height))
            crops += ["(", "mpr:shot", "-crop", "%dx%d+%d+0" % (width, tall, x), "+repage", "-write",
                      jobs[index][1][width], "+delete", ")"]
            results[index][width] = result
        # The screenshot is read once for all the pictures cut from it.
        if crops and os.path.exists(shot):
            subprocess.run(["convert", shot, "-write", "mpr:shot", "+delete"] + crops + ["null:"], capture_output=True)
        return results
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# Ours -------------------------------------------------------------------------------------------

_knows_root = {}


def knows_root(program):
    """Whether a build's page tool takes --root: its usage, printed when it is given no page, names it."""
    if program not in _knows_root:
        try:
            usage = subprocess.run([program], capture_output=True, timeout=60)
            _knows_root[program] = b"--root" in usage.stdout + usage.stderr
        except (OSError, subprocess.TimeoutExpired):
            _knows_root[program] = False
    return _knows_root[program]


def our_layout(program, page, width, options, picture=None, top=0, bands=False, ink=False):
    """Our layout of the page; `picture` gets `options.picture_height` rows of it from `top`,
    `bands` asks for a digest of every 1000 rows of the whole page's pixels, and `ink` whether each
    word's box holds ink in its picture (a build of today's page tool only)."""
    command = [program, page, "--width", str(width), "--height", str(options.height)]
    # Older builds know no root; a build that does is given it, or it lays the page out without the
    # sheets it reads from outside the page's folder.
    if options.root and (program == options.ours or knows_root(program)):
        command += ["--root", options.root]
    if ink:
        command.append("--ink")
    if picture:
        command += ["--png", picture, "--png-top", str(top), "--png-height", str(options.picture_height)]
    if bands:
        command.append("--bands")
    started = time.monotonic()
    code, out, err = run_bounded(command, options.timeout)
    if code != 0:
        raise RuntimeError("exit %d: %s" % (code, err.decode("utf-8", "replace").strip()[-300:]))
    result = json.loads(out.decode("utf-8", "replace"))
    result["seconds"] = round(time.monotonic() - started, 2)
    return result


# Differences ------------------------------------------------------------------------------------

def words_of(text):
    # Case is left out: Chromium's visible text has its text-transform applied, ours not.
    text = unicodedata.normalize("NFC", text.replace("\u00a0", " ").replace("\u200b", "")).casefold()
    return WORD.findall(text)


def non_ascii(words):
    counts = {}
    for word in words:
        for c in word:
            if ord(c) > 127 and not c.isspace():
                counts[c] = counts.get(c, 0) + 1
    return counts


# Names of one encoding (ours are iconv's, Chromium's the web's).
ENCODING_ALIASES = {"gb18030": "gbk", "gb2312": "gbk", "cp936": "gbk", "iso-8859-1": "windows-1252",
                    "cp1252": "windows-1252", "latin1": "windows-1252", "cp1251": "windows-1251",
                    "sjis": "shift_jis", "cp932": "shift_jis", "big5-hkscs": "big5", "cp950": "big5"}


def same_encoding(a, b):
    a, b = a.lower(), b.lower()
    return ENCODING_ALIASES.get(a, a) == ENCODING_ALIASES.get(b, b)


def visible_text(layout):
    """The words each side laid out and shows, in the document's order, less generated content
    (ours lays ::before and ::after out as elements; Chromium's words come from the document's text)
    and less the further boxes of a word broken over lines."""
    return " ".join(w["word"] for w in layout["words"] if "::" not in w["path"] and not w.get("part"))


def text_difference(ours, theirs, our_encoding="", their_encoding=""):
    """The words that differ, and whether the difference is the encoding: the other characters than
    ASCII do not agree, while the ASCII words do or the two were read in different encodings."""
    a = [w for w in words_of(ours.replace(CUT_NOTE, "")) if w not in MARKERS]
    b = words_of(theirs)
    matcher = difflib.SequenceMatcher(None, a, b, autojunk=len(a) + len(b) > 20000)
    chunks, differing = [], 0
    for op, i1, i2, j1, j2 in matcher.get_opcodes():
        if op == "equal":
            continue
        differing += max(i2 - i1, j2 - j1)
        if len(chunks) < 40:
            chunks.append({"ours": " ".join(a[i1:i2])[:200], "chromium": " ".join(b[j1:j2])[:200]})
    ascii_a = [w for w in a if w.isascii()]
    ascii_b = [w for w in b if w.isascii()]
    ascii_same = difflib.SequenceMatcher(None, ascii_a, ascii_b, autojunk=False).quick_ratio() if ascii_a or ascii_b else 1
    ca, cb = non_ascii(a), non_ascii(b)
    total = max(sum(ca.values()), sum(cb.values()))
    fewer = min(sum(ca.values()), sum(cb.values()))
    shared = sum(min(n, cb.get(c, 0)) for c, n in ca.items())
    # Most characters of each side are not the other's. Signs that one side shows and the other does
    # not are no encoding: the side without them still shares its characters.
    encoding = fewer >= 2 and total >= 4 and shared / fewer < 0.5 and (
        ascii_same > 0.8 or not same_encoding(our_encoding, their_encoding))
    return {"differing": differing, "words": len(b), "chunks": chunks, "encoding": encoding}


def intersection(a, b):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return (w, h) if w > 0 and h > 0 else (0, 0)


def overlapping_words(words):
    """Pairs of words drawn over each other: they share more than a quarter of the smaller one and
    half its height, or were given no size and one place (the engine draws them there all the same)."""
    boxes = sorted((w for w in words if w["box"][2] > 0 and w["box"][3] > 0), key=lambda w: w["box"][1])
    pairs, active = [], []
    for word in boxes:
        top = word["box"][1]
        active = [a for a in active if a["box"][1] + a["box"][3] > top]
        for other in active:
            w, h = intersection(word["box"], other["box"])
            smaller = min(word["box"][2] * word["box"][3], other["box"][2] * other["box"][3])
            # Lines set tighter than their font's height overlap a little: not drawn over each other.
            lower = min(word["box"][3], other["box"][3])
            if w > 2 and h > lower / 2 and w * h > smaller / 4:
                pairs.append((other, word))
        active.append(word)
    at_points = {}
    for word in words:
        if word["box"][2] <= 0 or word["box"][3] <= 0:
            at_points.setdefault((round(word["box"][0]), round(word["box"][1])), []).append(word)
    for stacked in at_points.values():
        pairs += list(zip(stacked, stacked[1:]))
    return [{"a": a["word"], "a_path": a["path"], "a_box": a["box"],
             "b": b["word"], "b_path": b["path"], "b_box": b["box"]} for a, b in pairs]


def box_differences(ours, theirs, tolerance):
    """Elements matched by path whose size, or place within their parent, differ by more than the tolerance."""
    mine = {e["path"]: e for e in ours["elements"]}
    others = {e["path"]: e for e in theirs["elements"]}
    differences, compared = [], 0
    for path, theirs_element in others.items():
        element = mine.get(path)
        if not element or path == "html[0]":
            continue
        a, b = element["box"], theirs_element["box"]
        # An empty element has no place of its own to compare (ours gives it none).
        if (a[2] == 0 or a[3] == 0) and (b[2] == 0 or b[3] == 0):
            continue
        compared += 1
        parent = path.rsplit("/", 1)[0]
        pa = mine.get(parent, {"box": [0, 0, 0, 0]})["box"]
        pb = others.get(parent, {"box": [0, 0, 0, 0]})["box"]
        dx = (a[0] - pa[0]) - (b[0] - pb[0])
        dy = (a[1] - pa[1]) - (b[1] - pb[1])
        dw, dh = a[2] - b[2], a[3] - b[3]
        kinds = []
        if abs(dw) > tolerance or abs(dh) > tolerance:
            kinds.append("size")
        if abs(dx) > tolerance or abs(dy) > tolerance:
            kinds.append("place")
        if kinds:
            differences.append({"path": path, "kinds": kinds, "inline": theirs_element["inline"],
                                "ours": [round(v, 1) for v in a], "chromium": [round(v, 1) for v in b],
                                "by": round(max(abs(dx), abs(dy), abs(dw), abs(dh)), 1)})
    differences.sort(key=lambda d: -d["by"])
    # Elements holding text that ours does not show.
    holding = set(w["path"] for w in theirs["words"])
    missing = sorted(p for p in others if p not in mine and p in holding)
    return differences, missing, compared


def glyphless(word):
    """A word of spaces, marks and format characters only: nothing to draw, ink or none."""
    return all(unicodedata.category(c)[0] in "ZC" and unicodedata.category(c) != "Co" or
               unicodedata.category(c) == "Mn" for c in word)


def ink_in_picture(picture, box):
    """Whether the box holds ink in the picture (width, height, rows of RGB bytes): pixels of more than
    one colour, as the page tool tells of ours. None where the picture does not reach the box."""
    width, height, rows = picture
    x, y, w, h = box
    if w < 1 or h < 1:
        return None
    # Off the page to the left or top is drawn nowhere; past the picture's right, in a part scrolled to.
    if x + w <= 0 or y + h <= 0:
        return False
    left, top = max(0, math.ceil(x)), max(0, math.ceil(y))
    right, bottom = min(width, math.floor(x + w)), math.floor(y + h)
    if right <= left or bottom <= top or bottom > height:
        return None
    first = rows[top][3 * left:3 * left + 3]
    for row in rows[top:bottom]:
        line = row[3 * left:3 * right]
        for i in range(0, len(line), 3):
            if max(abs(line[i + c] - first[c]) for c in range(3)) > INK_STEP:
                return True
    return False


def read_picture(path):
    """A PNG as (width, height, rows of RGB bytes), through ImageMagick; None where it cannot be read."""
    if not os.path.exists(path):
        return None
    done = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True)
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", done.stdout)
    if done.returncode != 0 or not header:
        return None
    width, height = int(header.group(1)), int(header.group(2))
    data = done.stdout[header.end():]
    return width, height, [data[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def inkless_words(ours, theirs, their_picture):
    """Our words laid out whose box holds no ink in our picture, where Chromium draws them: less the
    words with nothing to draw, and those Chromium lays out without ink too or not at all (those are
    the text's differences). A word Chromium lays out below its picture counts as drawn."""
    theirs_by_key = {}
    for word in theirs["words"]:
        theirs_by_key.setdefault((word["path"], word["word"]), []).append(word)
    their_paths = set(w["path"] for w in theirs["words"])
    seen, found = {}, []
    for word in ours["words"]:
        key = (word["path"], word["word"])
        index = seen[key] = seen.get(key, -1) + 1
        if word.get("ink") is not False or word.get("part") or glyphless(word["word"]):
            continue
        generated = "::" in word["path"]
        if not generated and word["path"] not in their_paths:
            continue
        same = theirs_by_key.get(key, [])
        if same and their_picture:
            other = same[min(index, len(same) - 1)]
            if ink_in_picture(their_picture, other["box"]) is False:
                continue
        found.append({"word": word["word"], "path": word["path"], "box": [round(v, 1) for v in word["box"]]})
    return found


def block_differences(ours, theirs, tolerance):
    """Blocks matched by path whose top, measured from the bottom of the block before it in their
    parent (or from their parent's top), or whose height differ by more than the tolerance: where a
    gap opens or closes, once, and not at every block after it."""
    def gaps(layout):
        out, last_in = {}, {}
        boxes = {e["path"]: e["box"] for e in layout["elements"]}
        for element in layout["elements"]:
            path, box = element["path"], element["box"]
            if element["inline"] or path == "html[0]" or box[2] <= 0 and box[3] <= 0:
                continue
            parent = path.rsplit("/", 1)[0]
            before = last_in.get(parent)
            above = before[1] + before[3] if before else boxes.get(parent, [0, 0, 0, 0])[1]
            out[path] = (box[1] - above, box[3])
            last_in[parent] = box
        return out
    mine, others = gaps(ours), gaps(theirs)
    found = []
    for path, (their_gap, their_height) in others.items():
        if path not in mine:
            continue
        gap, height = mine[path]
        kinds = [kind for kind, by in (("top", gap - their_gap), ("height", height - their_height))
                 if abs(by) > tolerance]
        if kinds:
            found.append({"path": path, "kinds": kinds, "ours": [round(gap, 1), round(height, 1)],
                          "chromium": [round(their_gap, 1), round(their_height, 1)],
                          "by": round(max(abs(gap - their_gap), abs(height - their_height)), 1)})
    found.sort(key=lambda d: -d["by"])
    return found


def page_ratio(ours, theirs, screen_height):
    """Our page's height and width over Chromium's. A reader sees at least a screen: a page shorter
    than the screen is as tall as the screen (in quirks mode Chromium's page fills it anyway)."""
    return {"height": round(max(ours["height"], screen_height) / max(theirs["height"], screen_height, 1), 3),
            "width": round(ours["width"] / max(theirs["width"], 1), 3)}


def picture_address(url):
    parts = urllib.parse.urlsplit(url)
    path = urllib.parse.unquote(parts.path)
    if parts.scheme == "file":
        path = posixpath.normpath(path)
    return "%s://%s%s" % (parts.scheme, parts.netloc, path)


def alt_pictures(ours, theirs):
    """Pictures Chromium shows that ours shows as their alternative text: fetched and failed, or not
    fetched at all (a page may not reach them)."""
    shown = {picture_address(p["url"]): p["shown"] for p in ours.get("pictures", [])}
    found = []
    for picture in theirs.get("pictures", []):
        address = picture_address(picture["src"])
        if picture["shown"] and not shown.get(address):
            found.append({"path": picture["path"], "src": picture["src"], "alt": picture["alt"],
                          "ours": "failed" if address in shown else "not fetched"})
    return found


def overlaps_not_chromiums(ours, chromium):
    """Our words drawn over other words, less the pairs Chromium draws over each other too."""
    theirs = set(frozenset([(p["a_path"], p["a"]), (p["b_path"], p["b"])]) for p in chromium)
    return [p for p in ours if frozenset([(p["a_path"], p["a"]), (p["b_path"], p["b"])]) not in theirs]


# Pictures ---------------------------------------------------------------------------------------

def side_by_side(ours, theirs, out, max_height):
    if not (os.path.exists(ours) and os.path.exists(theirs)):
        return False
    crop = "x%d+0+0" % max_height
    code = subprocess.run(["convert", "(", ours, "-crop", crop, "+repage", ")",
                           "(", theirs, "-crop", crop, "+repage", "-background", "#c03030", "-splice", "4x0", ")",
                           "-background", "white", "+append", "+repage", out], capture_output=True).returncode
    return code == 0


# One page ---------------------------------------------------------------------------------------

def page_folder(name, options):
    folder = os.path.join(options.out, "pages", name)
    os.makedirs(folder, exist_ok=True)
    return folder


def compare_page(page, name, options, chromium):
    """Compares our layouts of the page with Chromium's ({width: boxes or the exception it failed with})."""
    folder = page_folder(name, options)
    report = {"page": page, "name": name, "widths": {}}
    for width in options.widths:
        entry = {}
        ours_png = os.path.join(folder, "ours-%d.png" % width)
        theirs_png = os.path.join(folder, "chromium-%d.png" % width)
        try:
            ours = our_layout(options.ours, page, width, options, ours_png, bands=bool(options.against), ink=True)
            entry["ours"] = {"seconds": ours["seconds"], "encoding": ours["encoding"], "width": ours["width"],
                             "height": ours["height"], "cutShort": ours["cutShort"]}
        except TimedOut:
            ours = None
            entry["ours_error"] = "timed out after %g s" % options.timeout
        except Exception as error:  # a crash is reported as one page's result
            ours = None
            entry["ours_error"] = str(error)
        theirs = None
        if not options.no_chromium:
            theirs = chromium.get(width, RuntimeError("Chromium gave no boxes"))
            if isinstance(theirs, TimedOut):
                entry["chromium_error"] = "timed out after %g s" % options.timeout
            elif isinstance(theirs, Exception):
                entry["chromium_error"] = str(theirs)
            else:
                entry["chromium"] = {"encoding": theirs["encoding"], "width": theirs["width"],
                                     "height": theirs["height"]}
            if "chromium_error" in entry:
                theirs = None
        if ours:
            entry["overlaps_ours"] = overlapping_words(ours["words"])
            with open(os.path.join(folder, "ours-%d.json" % width), "w", encoding="utf-8") as f:
                json.dump(ours, f)
        if theirs:
            with open(os.path.join(folder, "chromium-%d.json" % width), "w", encoding="utf-8") as f:
                json.dump(theirs, f)
        if ours and theirs:
            entry["text"] = text_difference(visible_text(ours), visible_text(theirs), ours["encoding"],
                                            theirs["encoding"])
            entry["overlaps_chromium"] = overlapping_words(theirs["words"])
            entry["overlaps_ours"] = overlaps_not_chromiums(entry["overlaps_ours"], entry["overlaps_chromium"])
            entry["boxes"], entry["only_chromium"], entry["boxes_compared"] = box_differences(
                ours, theirs, options.tolerance)
            entry["blocks"] = block_differences(ours, theirs, options.tolerance)
            entry["ratio"] = page_ratio(ours, theirs, options.height)
            entry["inkless"] = inkless_words(ours, theirs, read_picture(theirs_png))
            entry["alt_pictures"] = alt_pictures(ours, theirs)
            entry["wider"] = ours["width"] > width + options.tolerance and theirs["width"] <= width + options.tolerance
            side_by_side(ours_png, theirs_png, os.path.join(folder, "side-%d.png" % width), options.picture_height)
        if options.against:
            entry["against"] = against_build(page, width, folder, ours, options)
        report["widths"][str(width)] = entry
    with open(os.path.join(folder, "report.json"), "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1, ensure_ascii=False)
    with open(os.path.join(folder, "report.md"), "w", encoding="utf-8") as f:
        f.write(page_markdown(report))
    return report


def picture_tool_problem(program="convert"):
    """Why Chromium's pictures and the side-by-side ones cannot be cut here, or None: they are cut with
    ImageMagick's convert. Without Chromium's pictures every word it lays out and draws without ink
    would count as one ours leaves undrawn, and nothing of Chromium's would be kept between runs."""
    try:
        out = subprocess.run([program, "-version"], capture_output=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired) as error:
        return "%s: %s" % (program, error)
    return None if b"ImageMagick" in out else "%s is not ImageMagick's" % program


def cache_files(page, data, width, options):
    if not options.cache:
        return None
    # A page with a <base> of its own keys where it resolves (its copy's base is that address).
    base = ("|" + copy_base(page, data)) if BASE_TAG.search(data) else ""
    key = hashlib.sha1(data + ("%s|%d|%d|%s%s" % (page, width, options.height, SCRIPT_VERSION, base)).encode()).hexdigest()
    return [os.path.join(options.cache, key + ext) for ext in (".json", ".png")]


def cached_chromium(jobs, options):
    """Chromium's layouts of each page of `jobs` ((page, {width: picture}) each) at each width, and
    its pictures there, kept in the cache between runs: a list of {width: boxes, or the exception
    Chromium failed with}. The pages not kept are laid out a few to a run of Chromium; those a run
    gave nothing for are laid out again alone, so that one page failing fails no other."""
    results, missing = [], []
    for index, (page, pictures) in enumerate(jobs):
        with open(page, "rb") as f:
            data = f.read()
        found, wanted = {}, {}
        for width, picture in pictures.items():
            cached = cache_files(page, data, width, options)
            if cached and all(os.path.exists(c) for c in cached):
                shutil.copy(cached[1], picture)
                with open(cached[0], encoding="utf-8") as f:
                    found[width] = json.load(f)
            else:
                wanted[width] = picture
        results.append(found)
        if wanted:
            missing.append((index, page, wanted, data))
    for start in range(0, len(missing), CHROMIUM_BATCH):
        batch = missing[start:start + CHROMIUM_BATCH]
        laid = chromium_run([(page, wanted) for _, page, wanted, _ in batch], options)
        for (index, page, wanted, data), got in zip(batch, laid):
            if len(batch) > 1 and any(isinstance(got.get(w), Exception) or w not in got for w in wanted):
                got = chromium_run([(page, wanted)], options)[0]
            for width, picture in wanted.items():
                result = got.get(width, RuntimeError("Chromium gave no boxes"))
                results[index][width] = result
                cached = cache_files(page, data, width, options)
                if cached and not isinstance(result, Exception) and os.path.exists(picture):
                    os.makedirs(options.cache, exist_ok=True)
                    shutil.copy(picture, cached[1])
                    with open(cached[0], "w", encoding="utf-8") as f:
                        json.dump(result, f)
    return results


def chromium_run(jobs, options):
    """One run of Chromium over the jobs, each page given the timeout; its failure is each page's."""
    try:
        return chromium_layouts(options.chromium, jobs, options.height, options.picture_height,
                                options.timeout * len(jobs), os.path.join(os.path.abspath(options.out), "chromium"))
    except Exception as error:  # one run's result
        return [{w: error for w in pictures} for _, pictures in jobs]


BAND = 1000


def against_build(page, width, folder, ours, options):
    """Whether the other build draws the page otherwise (its pixels, band by band) or reads other
    text; where it does, both builds' pictures from the first band that differs, side by side."""
    try:
        old = our_layout(options.against, page, width, options, bands=True)
    except TimedOut:
        return {"error": "timed out after %g s" % options.timeout, "changed": ours is not None}
    except Exception as error:
        return {"error": str(error), "changed": ours is not None}
    if ours is None:
        return {"changed": True, "old_seconds": old["seconds"]}
    a, b = old.get("pictureBands", []), ours.get("pictureBands", [])
    first = next((i for i in range(max(len(a), len(b))) if i >= len(a) or i >= len(b) or a[i] != b[i]), None)
    text_changed = old["text"] != ours["text"]
    result = {"changed": first is not None or text_changed, "pictures_differ": first is not None,
              "text_changed": text_changed, "old_seconds": old["seconds"]}
    if first is not None:
        top = max(0, first * BAND - BAND // 2)
        result["from_row"] = first * BAND
        pictures = [os.path.join(folder, "%s-%d-from-%d.png" % (who, width, top)) for who in ("old", "new")]
        try:
            our_layout(options.against, page, width, options, pictures[0], top)
            our_layout(options.ours, page, width, options, pictures[1], top)
            side_by_side(pictures[0], pictures[1], os.path.join(folder, "old-new-%d.png" % width),
                         options.picture_height)
        except (TimedOut, RuntimeError):
            pass
    return result


def page_markdown(report):
    lines = ["# %s" % report["page"], ""]
    for width, entry in report["widths"].items():
        lines.append("## %s px" % width)
        lines.append("")
        lines.append("ours | Chromium's: ![side by side](side-%s.png)" % width)
        lines.append("")
        for key in ("ours_error", "chromium_error"):
            if key in entry:
                lines.append("- %s: %s" % (key.replace("_", " "), entry[key]))
        if "ours" in entry:
            o = entry["ours"]
            lines.append("- ours: %s, %gx%g, %g s%s" % (o["encoding"], o["width"], o["height"], o["seconds"],
                                                         ", cut short" if o["cutShort"] else ""))
        if "chromium" in entry:
            c = entry["chromium"]
            lines.append("- Chromium: %s, %gx%g" % (c["encoding"], c["width"], c["height"]))
        if entry.get("ratio"):
            lines.append("- our page's height and width over Chromium's: %g, %g" % (entry["ratio"]["height"],
                                                                                   entry["ratio"]["width"]))
        if entry.get("wider"):
            lines.append("- our page is wider than the screen; Chromium's is not")
        if entry.get("inkless"):
            lines.append("- words laid out and not drawn (no ink in their box), where Chromium draws them: %d"
                         % len(entry["inkless"]))
            for found in entry["inkless"][:10]:
                lines.append("    - `%s` (%s) at %s" % (found["word"], found["path"], found["box"]))
        if entry.get("alt_pictures"):
            lines.append("- pictures shown as their alternative text, where Chromium shows them: %d"
                         % len(entry["alt_pictures"]))
            for found in entry["alt_pictures"][:10]:
                lines.append("    - %s `%s` (%s, %s)" % (found["path"], found["alt"], found["src"], found["ours"]))
        if entry.get("blocks"):
            lines.append("- blocks whose top (from the block before them or their parent's top) or height "
                         "differ: %d (top, height)" % len(entry["blocks"]))
            for block in entry["blocks"][:15]:
                lines.append("    - %s %s: ours %s, Chromium %s" % (block["path"], "/".join(block["kinds"]),
                                                                   block["ours"], block["chromium"]))
        text = entry.get("text")
        if text:
            lines.append("- text: %d of %d words differ%s" % (text["differing"], text["words"],
                                                             " (by its encoding)" if text["encoding"] else ""))
            for chunk in text["chunks"][:15]:
                lines.append("    - ours `%s` | Chromium `%s`" % (chunk["ours"], chunk["chromium"]))
        for key, label in (("overlaps_ours", "words over other words in ours"),
                           ("overlaps_chromium", "words over other words in Chromium's")):
            if entry.get(key):
                lines.append("- %s: %d" % (label, len(entry[key])))
                for pair in entry[key][:8]:
                    lines.append("    - `%s` (%s) over `%s` (%s) at %s" % (pair["b"], pair["b_path"], pair["a"],
                                                                       pair["a_path"], pair["b_box"]))
        if entry.get("boxes"):
            lines.append("- boxes that differ: %d (x, y, width, height; place within the parent)" % len(entry["boxes"]))
            for box in entry["boxes"][:15]:
                lines.append("    - %s %s: ours %s, Chromium %s" % (box["path"], "/".join(box["kinds"]),
                                                                   box["ours"], box["chromium"]))
        if entry.get("only_chromium"):
            lines.append("- elements only Chromium shows: %d, e.g. %s" % (len(entry["only_chromium"]),
                                                                        ", ".join(entry["only_chromium"][:5])))
        if entry.get("against"):
            lines.append("- against the other build: %s" % json.dumps(entry["against"]))
            if entry["against"].get("pictures_differ"):
                lines.append("    - the other build | this one: ![old and new](old-new-%s.png)" % width)
        lines.append("")
    return "\n".join(lines)


# Summary ----------------------------------------------------------------------------------------

KINDS = [
    ("ours_error", "our layout failed or timed out"),
    ("chromium_error", "Chromium failed or timed out"),
    ("text", "visible text differs"),
    ("encoding", "text differs by its encoding"),
    ("overlaps_ours", "words drawn over other words, where Chromium's are not"),
    ("overlaps_chromium", "words drawn over other words (Chromium, for reference)"),
    ("inkless", "words laid out and not drawn"),
    ("alt_pictures", "pictures shown as their alternative text"),
    ("taller", "our page more than 10% taller than Chromium's"),
    ("wider_page", "our page more than 10% wider than Chromium's"),
    ("shorter", "our page more than 10% shorter than Chromium's"),
    ("wider", "our page wider than the screen, Chromium's not"),
    ("blocks", "blocks differ in top or height"),
    ("boxes", "boxes differ in size or place"),
    ("changed", "pictures or text changed against the other build"),
]


def kinds_of(entry, options):
    kinds = set()
    for key in ("ours_error", "chromium_error"):
        if key in entry:
            kinds.add(key)
    text = entry.get("text")
    if text and text["differing"] > options.text_words:
        kinds.add("text")
    if text and text["encoding"]:
        kinds.add("encoding")
    for key in ("overlaps_ours", "overlaps_chromium", "boxes", "blocks", "inkless", "alt_pictures"):
        if entry.get(key):
            kinds.add(key)
    ratio = entry.get("ratio")
    if ratio and ratio["height"] > PAGE_RATIO:
        kinds.add("taller")
    if ratio and ratio["width"] > PAGE_RATIO:
        kinds.add("wider_page")
    if ratio and ratio["height"] < 1 / PAGE_RATIO:
        kinds.add("shorter")
    if entry.get("wider"):
        kinds.add("wider")
    if entry.get("against", {}).get("changed"):
        kinds.add("changed")
    return kinds


def write_summary(reports, options, seconds):
    counts = {key: {} for key, _ in KINDS}
    rows = []
    for report in reports:
        for width, entry in report["widths"].items():
            kinds = kinds_of(entry, options)
            for kind in kinds:
                counts[kind].setdefault(width, []).append(report["name"])
            rows.append((report, width, entry, kinds))
    summary = {"pages": len(reports), "widths": options.widths, "seconds": round(seconds, 1),
               "counts": {k: {w: len(v) for w, v in by.items()} for k, by in counts.items()},
               "pages_by_kind": {k: {w: sorted(v) for w, v in by.items()} for k, by in counts.items()}}
    with open(os.path.join(options.out, "summary.json"), "w", encoding="utf-8") as f:
        json.dump(summary, f, indent=1, ensure_ascii=False)

    lines = ["# Our web view against Chromium", "",
             "%d pages at %s px in %.0f s; tolerance %g px; text counted as differing past %d words." % (
                 len(reports), ", ".join(map(str, options.widths)), seconds, options.tolerance, options.text_words),
             "", "| difference | " + " | ".join("%d px" % w for w in options.widths) + " |",
             "|---|" + "---|" * len(options.widths)]
    for key, label in KINDS:
        if key == "changed" and not options.against:
            continue
        lines.append("| %s | %s |" % (label, " | ".join(str(len(counts[key].get(str(w), [])))
                                                        for w in options.widths)))
    lines.append("| boxes that differ, of boxes compared (by size; by place in their parent) | %s |" % " | ".join(
        box_totals(rows, str(w)) for w in options.widths))
    timed = sorted(((entry["ours"]["seconds"], report["name"], width) for report, width, entry, _ in rows
                    if "ours" in entry), reverse=True)[:10]
    if timed:
        lines += ["", "## Our slowest layouts (seconds, with reading the page and drawing its picture)", ""]
        lines += ["- %.1f s: [%s](pages/%s/report.md) at %s px" % (s, n, n, w) for s, n, w in timed]
    for key, label in KINDS:
        names = sorted(set(n for by in [counts[key]] for v in by.values() for n in v))
        if not names or key in ("boxes", "blocks", "text") and len(names) > 60:
            continue
        lines += ["", "## %s (%d)" % (label, len(names)), ""]
        lines += ["- [%s](pages/%s/report.md)%s" % (n, n, kind_detail(key, n, rows)) for n in names]
    with open(os.path.join(options.out, "summary.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    write_index(rows, options)
    return summary


def kind_detail(key, name, rows):
    """How much of the kind the page has at each width: the ratio to Chromium's page, or how many."""
    measure = {"taller": lambda e: e["ratio"]["height"], "shorter": lambda e: e["ratio"]["height"],
               "wider_page": lambda e: e["ratio"]["width"], "inkless": lambda e: len(e["inkless"]),
               "alt_pictures": lambda e: len(e["alt_pictures"]),
               "overlaps_ours": lambda e: len(e["overlaps_ours"])}.get(key)
    if not measure:
        return ""
    found = ["%s px %g" % (width, measure(entry)) for report, width, entry, kinds in rows
             if report["name"] == name and key in kinds]
    return ": " + ", ".join(found)


def box_totals(rows, width):
    compared = size = place = 0
    for _, w, entry, _ in rows:
        if w != width:
            continue
        compared += entry.get("boxes_compared", 0)
        size += sum("size" in b["kinds"] for b in entry.get("boxes", []))
        place += sum("place" in b["kinds"] for b in entry.get("boxes", []))
    return "%d; %d of %d" % (size, place, compared)


def write_index(rows, options):
    out = ["<!doctype html><meta charset=utf-8><title>Page comparison</title>",
           "<style>body{font:14px sans-serif}td{vertical-align:top;padding:2px 6px}tr:nth-child(even){background:#f4f4f4}</style>",
           "<p>Our web view | Chromium. <a href=summary.md>summary.md</a></p><table>",
           "<tr><th>page</th><th>width</th><th>differences</th><th>text words differing</th><th>boxes</th><th>pictures</th></tr>"]
    for report, width, entry, kinds in rows:
        name = html.escape(report["name"])
        text = entry.get("text", {})
        out.append("<tr><td><a href='pages/%s/report.md'>%s</a></td><td>%s</td><td>%s</td><td>%s</td><td>%d</td>"
                   "<td><a href='pages/%s/side-%s.png'>side by side</a></td></tr>" % (
                       name, name, width, html.escape(", ".join(sorted(kinds))),
                       text.get("differing", ""), len(entry.get("boxes", [])), name, width))
    out.append("</table>")
    with open(os.path.join(options.out, "index.html"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pages", nargs="+", help="page files, folders of pages, or @LIST")
    parser.add_argument("-o", "--out", required=True, help="the folder the report goes to")
    parser.add_argument("--ours", required=True, help="the marlune-page-boxes program")
    parser.add_argument("--against", help="another build's marlune-page-boxes, compared picture by picture")
    parser.add_argument("--root", help="the folder pages may read sheets and pictures within when it holds "
                                       "them (as a downloaded unit's); by default each page's own folder")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--no-chromium", action="store_true", help="only ours (and --against)")
    parser.add_argument("--widths", default="320,500")
    parser.add_argument("--height", type=int, default=800, help="the screen's height (media queries, vh)")
    parser.add_argument("-j", "--jobs", type=int, default=3, help="pages at once (a run of Chromium is several processes)")
    parser.add_argument("--timeout", type=float, default=60, help="seconds one layout of one page may take")
    parser.add_argument("--tolerance", type=float, default=4, help="pixels a box may differ by")
    parser.add_argument("--text-words", type=int, default=0, help="words of text that may differ")
    parser.add_argument("--picture-height", type=int, default=4000, help="the side-by-side pictures' height")
    parser.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "marlune-page-compare"),
                        help="where Chromium's layouts are kept between runs ('' for none)")
    options = parser.parse_args(argv)
    options.widths = [int(w) for w in options.widths.split(",")]
    pages = find_pages(options.pages)
    if not pages:
        sys.exit("no pages found")
    names = page_names(pages)
    problem = picture_tool_problem() if not options.no_chromium or options.against else None
    if problem:
        sys.exit("the pictures are cut with ImageMagick's convert (apt-get install imagemagick): " + problem)
    os.makedirs(options.out, exist_ok=True)
    started = time.monotonic()
    reports = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        chromium = {}
        if not options.no_chromium:
            jobs = [(page, {w: os.path.join(page_folder(names[page], options), "chromium-%d.png" % w)
                            for w in options.widths}) for page in pages]
            # In an order of their own, so that a manual's large pages share no run, and the pages
            # laid out so far are a sample of all (ours too, below).
            jobs.sort(key=lambda job: hashlib.sha1(job[0].encode()).hexdigest())
            batches = [jobs[i:i + CHROMIUM_BATCH] for i in range(0, len(jobs), CHROMIUM_BATCH)]
            futures = {pool.submit(cached_chromium, batch, options): batch for batch in batches}
            for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
                for (page, _), result in zip(futures[future], future.result()):
                    chromium[page] = result
                print("\rChromium: %d/%d pages" % (min(done * CHROMIUM_BATCH, len(pages)), len(pages)), end="",
                      file=sys.stderr, flush=True)
            print(file=sys.stderr)
        futures = [pool.submit(compare_page, page, names[page], options, chromium.get(page, {}))
                   for page in sorted(pages, key=lambda page: hashlib.sha1(page.encode()).hexdigest())]
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            reports.append(future.result())
            print("\rours: %d/%d pages" % (done, len(pages)), end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    reports.sort(key=lambda r: r["name"])
    write_summary(reports, options, time.monotonic() - started)
    print("report: %s" % os.path.join(os.path.abspath(options.out), "summary.md"))
    print("pages:  %s" % os.path.join(os.path.abspath(options.out), "index.html"))


if __name__ == "__main__":
    main()
