#!/usr/bin/env python3
"""Measures how pages and caption files that name no encoding read: ours, headless Chromium's and the
detector's alone, side by side.

The texts are real running text installed on this machine, held out from every text our rules were
written against: program translations (.mo files read through msgunfmt) other than the first thirty of
each language that the earlier comparison read (and but the lists of names of countries and
languages), and translated manual pages (but the Chinese and
Korean ones, whose characters the common-character lists were counted from). Each text is saved in each
legacy encoding its language is written in, as a page with no declaration and as a SubRip caption
file, whole and cut to its first 20, 50, 100 and 200 bytes; in encodings of two bytes and more also
with its last character cut after its first byte, and with one stray byte (0xFF) in its middle. A
reading is right when the text comes back as written, with one U+FFFD where the cut or the stray byte
was.

Ours reads each page as the web view does and each caption file as the player does
(tools/page_encoding); the detector alone reads in the encoding a browser uses for its answer
(Windows-1252 where it gives none); Chromium reads each page and each caption file as plain text.

    tools/page_encoding/compare.py --ours BIN -o OUT [--chromium PATH] [--only ENC,...] [--no-chromium]

scripts/compare-encodings builds the program and calls this. Python 3's standard library, gettext's
msgunfmt and Chromium only.
"""

import argparse
import fcntl
import glob
import gzip
import hashlib
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The encodings measured: as Python writes them, the label browsers give them, the languages whose text
# each is written in, and whether its characters take more than one byte.
ENCODINGS = [
    ("gbk", "GBK", ["zh_CN"], True),
    ("gb18030", "gb18030", ["zh_CN"], True),
    ("big5", "Big5", ["zh_TW"], True),
    ("cp932", "Shift_JIS", ["ja"], True),
    ("euc_jp", "EUC-JP", ["ja"], True),
    ("iso2022_jp", "ISO-2022-JP", ["ja"], True),
    ("euc_kr", "EUC-KR", ["ko"], True),
    ("cp1250", "windows-1250", ["cs", "pl", "sk", "hu", "sl", "hr"], False),
    ("iso8859_2", "ISO-8859-2", ["cs", "pl", "hu", "hr", "sl", "sk"], False),
    ("cp1251", "windows-1251", ["ru", "uk", "bg"], False),
    ("iso8859_5", "ISO-8859-5", ["ru", "bg"], False),
    ("koi8_r", "KOI8-R", ["ru"], False),
    ("koi8_u", "KOI8-U", ["uk"], False),
    ("cp866", "IBM866", ["ru"], False),
    ("mac_cyrillic", "x-mac-cyrillic", ["ru", "bg"], False),
    ("cp1252", "windows-1252", ["de", "fr", "es", "pt", "it", "nl", "sv", "da"], False),
    ("iso8859_15", "ISO-8859-15", ["fr", "fi", "et", "de"], False),
    ("cp1253", "windows-1253", ["el"], False),
    ("iso8859_7", "ISO-8859-7", ["el"], False),
    ("cp1254", "windows-1254", ["tr"], False),
    ("iso8859_9", "ISO-8859-9", ["tr"], False),
    ("cp1255", "windows-1255", ["he"], False),
    ("iso8859_8", "ISO-8859-8", ["he"], False),
    ("cp1256", "windows-1256", ["ar", "fa"], False),
    ("iso8859_6", "ISO-8859-6", ["ar"], False),
    ("cp1257", "windows-1257", ["lt", "lv", "et"], False),
    ("iso8859_13", "ISO-8859-13", ["lt", "lv"], False),
    ("iso8859_4", "ISO-8859-4", ["lt", "lv", "et"], False),
    ("cp874", "windows-874", ["th"], False),
]
# Texts per encoding, the bytes of text each is cut to, and the most of a whole one.
DOCUMENTS = 10
PREFIXES = [20, 50, 100, 200]
WHOLE_BYTES = 3000
LENGTHS = ["whole"] + ["%d" % n for n in PREFIXES]
FAULTS = ["cut last", "stray byte"]
# A text is held out when it is none of those the earlier comparison read: per language, the first
# thirty .mo files its encodings took (the rules were written against them).
EARLIER_LANGUAGES = {
    "zh_CN": ["gbk", "gb18030"], "zh_TW": ["big5"], "ja": ["shift_jis", "euc_jp"], "ko": ["euc_kr"],
    "ru": ["cp1251", "koi8_r"], "uk": ["cp1251"], "bg": ["cp1251"],
    "cs": ["cp1250"], "pl": ["cp1250"], "sk": ["cp1250"], "hu": ["cp1250"], "sl": ["cp1250"], "hr": ["cp1250"],
    "de": ["cp1252"], "fr": ["cp1252"], "es": ["cp1252"], "pt": ["cp1252"], "it": ["cp1252"], "nl": ["cp1252"],
    "sv": ["cp1252"], "da": ["cp1252"],
}
EARLIER_TEXTS = 30
# Manual pages the common-character lists were counted from.
COUNTED_MANUALS = ["zh_CN", "zh_TW", "ko"]

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
                  "--disable-extensions", "--mute-audio", "--disable-breakpad", "--disable-crash-reporter"]

PAGE = "<!doctype html>\n<html><head><title>t</title></head><body>\n<p id=text>%s</p>\n</body></html>\n"
CAPTION = "1\n00:00:01,000 --> 00:00:05,000\n%s\n"
CUT_PAGE = "<!doctype html>\n<html><head><title>t</title></head><body>\n<p id=text>%s"
CUT_CAPTION = "1\n00:00:01,000 --> 00:00:05,000\n%s"
TEXT = re.compile(r"<p id=\"?text\"?>(.*?)(</p>|$)", re.S)
FFFD = "\ufffd"
# What the report calls the texts measured.
TEXTS_MEASURED = "the held-out texts"

PO_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "", "b": "", "f": "", "v": ""}


def unquoted(line):
    """A string of a .po file's line, its escapes read."""
    body = line.strip()[1:-1]
    return re.sub(r"\\(.)", lambda m: PO_ESCAPES.get(m.group(1), m.group(1)), body)


def translations(mo, cache):
    """The translated strings of a .mo file, in the file's order, its header left out."""
    with open(mo, "rb") as f:
        cached = os.path.join(cache, "mo-" + hashlib.sha1(f.read()).hexdigest() + ".json")
    if os.path.exists(cached):
        with open(cached, encoding="utf-8") as f:
            return json.load(f)
    out = subprocess.run(["msgunfmt", "--no-wrap", mo], capture_output=True, text=True, errors="replace")
    if out.returncode != 0:
        return []
    strings = po_strings(out.stdout)
    with open(cached, "w", encoding="utf-8") as f:
        json.dump(strings, f, ensure_ascii=False)
    return strings


def po_strings(po):
    strings, current, in_msgstr = [], None, False
    for line in po.splitlines():
        if line.startswith("msgstr"):
            in_msgstr = True
            current = unquoted(line[line.index('"'):]) if '"' in line else ""
        elif line.startswith('"') and in_msgstr:
            current += unquoted(line)
        else:
            if in_msgstr and current:
                strings.append(current)
            in_msgstr, current = False, None
    if in_msgstr and current:
        strings.append(current)
    return [s for s in strings if "Content-Type:" not in s and "Project-Id-Version" not in s]


def manual_lines(path):
    """The running text of a troff manual page, a line each: requests and escapes left out."""
    try:
        with (gzip.open if path.endswith(".gz") else open)(path, "rb") as f:
            source = f.read().decode("utf-8")
    except (OSError, UnicodeDecodeError, EOFError):
        return []
    lines = []
    for line in source.splitlines():
        if line.startswith((".", "'")):
            request = re.match(r"^[.'](B|I|BR|IR|RB|RI|SH|SS)\s+(.*)", line)
            if not request:
                continue
            line = request.group(2)
        line = re.sub(r"\\f(\(..|\[[^]]*\]|.)|\\[*](\(..|\[[^]]*\]|.)|\\[&|^%:]", "", line)
        line = re.sub(r"\\\(..|\\\[[^]]*\]", " ", line)
        line = line.replace("\\-", "-").replace("\\e", "\\").replace("\\ ", " ")
        line = re.sub(r"\\.", "", line)
        lines.append(line)
    # Sentences: the lines of a paragraph joined.
    return [p for p in re.split(r"\n\s*\n", "\n".join(lines).replace("\n", " \n")) if p.strip()]


def plain(text):
    """One line of words: no markup, accelerators, format directives or control characters."""
    text = re.sub(r"%[-+ #0-9.]*[a-zA-Z]|\$\{?\w+\}?|[_&](?=\w)", "", text)
    text = re.sub(r"[<>&\\\"'`*{}\[\]|]", " ", text)
    return re.sub(r"\s+", " ", text).strip()


def encodable(text, codec):
    try:
        return text.encode(codec).decode(codec) == text
    except (UnicodeEncodeError, UnicodeDecodeError):
        return False


def joined(lines, codec):
    """Lines in the encoding, beyond ASCII each, joined up to the size of a whole text."""
    lines = [plain(s) for s in lines]
    lines = [s for s in lines if len(s) > 8 and any(ord(c) > 127 for c in s) and encodable(s, codec)]
    text = ""
    for line in lines:
        if len((text + line).encode(codec)) > WHOLE_BYTES:
            break
        text += line + " "
    return text.strip()


def earlier_texts(language, cache):
    """The .mo files of the language the earlier comparison read."""
    taken = set()
    for codec in EARLIER_LANGUAGES.get(language, []):
        found = 0
        for mo in sorted(glob.glob("/usr/share/locale/%s/LC_MESSAGES/*.mo" % language)):
            if found == EARLIER_TEXTS:
                break
            lines = [plain(s) for s in translations(mo, cache)]
            lines = [s for s in lines if len(s) > 8 and any(ord(c) > 127 for c in s) and encodable(s, codec)]
            if len(" ".join(lines).encode(codec, "replace")) >= 1000:
                taken.add(mo)
                found += 1
    return taken


def held_out_sources(language, cache):
    """The held-out texts of a language, as (name, lines) to be read lazily: manual pages first, then
    .mo files, each list in its own order."""
    sources = []
    if language not in COUNTED_MANUALS:
        for page in sorted(glob.glob("/usr/share/man/%s/man*/*" % language)):
            sources.append(("%s-man-%s" % (language, os.path.basename(page).split(".")[0]),
                            lambda page=page: manual_lines(page)))
    earlier = earlier_texts(language, cache)
    for mo in sorted(glob.glob("/usr/share/locale/%s/LC_MESSAGES/*.mo" % language)):
        # The ISO code lists' translations are names, not running text.
        if mo not in earlier and not os.path.basename(mo).startswith("iso_"):
            sources.append(("%s-%s" % (language, os.path.basename(mo)[:-3]),
                            lambda mo=mo: translations(mo, cache)))
    return sources


def documents(codec, languages, cache):
    """Up to DOCUMENTS held-out texts (name, text) of the languages written in the encoding, every
    language taking its turn, manual pages and translations alternating within a language."""
    queues = {}
    for language in languages:
        sources = held_out_sources(language, cache)
        manuals = [s for s in sources if "-man-" in s[0]]
        others = [s for s in sources if "-man-" not in s[0]]
        mixed = []
        while manuals or others:
            if manuals:
                mixed.append(manuals.pop(0))
            if others:
                mixed.append(others.pop(0))
        queues[language] = mixed
    picked = []
    while len(picked) < DOCUMENTS and any(queues.values()):
        for language in languages:
            while queues[language] and len(picked) < DOCUMENTS:
                name, lines = queues[language].pop(0)
                text = joined(lines(), codec)
                if len(text.encode(codec)) >= 400:
                    picked.append((name, text))
                    break
    return picked


def cut(text, codec, size):
    """The text's longest start that takes at most `size` bytes in the encoding."""
    out = ""
    for c in text:
        if len((out + c).encode(codec)) > size:
            break
        out += c
    return out


def with_fault(text, codec, fault):
    """The text's bytes with the fault, and the text a browser reads of them: its last character of more
    than one byte cut after its first byte (what follows it dropped), or a stray 0xFF between two
    characters in its middle. None where the text has no such character."""
    if fault == "cut last":
        for end in range(len(text) - 1, -1, -1):
            if len(text[end].encode(codec)) > 1 and text[end].strip():
                if codec == "iso2022_jp":
                    # Its two bytes and the escape back to ASCII after them: the first byte kept.
                    data = text[:end + 1].encode(codec)[:-4]
                else:
                    data = text[:end].encode(codec) + text[end].encode(codec)[:1]
                return data, text[:end] + FFFD
        return None
    # Each half written whole (ISO-2022-JP's back in ASCII where the byte stands).
    middle = len(text) // 2
    return text[:middle].encode(codec) + b"\xff" + text[middle:].encode(codec), text[:middle] + FFFD + text[middle:]


def variants(text, codec, multibyte):
    """Every (length, fault, bytes of text, text read) the text is measured by."""
    out = []
    for length in LENGTHS:
        part = (text if length == "whole" else cut(text, codec, int(length))).strip()
        if not part:
            continue
        out.append((length, "", part.encode(codec), part))
        if multibyte:
            for fault in FAULTS:
                faulty = with_fault(part, codec, fault)
                if faulty:
                    out.append((length, fault, faulty[0], faulty[1]))
    return out


def make_files(folder, cache):
    """Every page and caption file to read: dicts of encoding label, length, fault, files, text."""
    files = []
    for codec, label, languages, multibyte in ENCODINGS:
        for name, text in documents(codec, languages, cache):
            for length, fault, data, expected in variants(text, codec, multibyte):
                stem = os.path.join(folder, "%s_%s_%s%s" % (label, name, length, fault.replace(" ", "")))
                page, caption = stem + ".html", stem + ".srt"
                # The texts hold no "<" nor "&" (plain()): their bytes stand in the page as they are. A
                # file cut short ends at the cut, as one partly saved or downloaded.
                page_form, caption_form = (PAGE, CAPTION) if fault != "cut last" else (CUT_PAGE, CUT_CAPTION)
                with open(page, "wb") as f:
                    f.write((page_form % "@@").encode("ascii").replace(b"@@", data))
                with open(caption, "wb") as f:
                    f.write((caption_form % "@@").encode("ascii").replace(b"@@", data))
                files.append({"encoding": label, "length": length, "fault": fault, "page": page,
                              "caption": caption, "text": expected})
    return files


def text_of(markup):
    found = TEXT.search(markup)
    return re.sub(r"\s+", " ", html.unescape(found.group(1))).strip() if found else None


def cue_text(caption):
    """A caption file's text read as plain text: the lines after its timing."""
    lines = caption.replace("\r", "").split("\n")
    for i, line in enumerate(lines):
        if "-->" in line:
            return re.sub(r"\s+", " ", " ".join(lines[i + 1:])).strip()
    return None


class Chromium:
    """One headless Chromium driven over its DevTools pipe (fds 3 and 4): each file opened in turn in
    one tab, its text and the encoding it read taken once it has loaded. Files are read in one
    browser rather than one each, as starting one costs seconds on a busy machine."""

    def __init__(self, program):
        self.profile = tempfile.mkdtemp(prefix="page-encoding-")
        to_browser, self.writer = os.pipe()
        self.reader, from_browser = os.pipe()
        # Above 4, so that placing them at 3 and 4 in the child overwrites neither.
        ends = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser, from_browser)]
        os.close(to_browser)
        os.close(from_browser)

        def placed():
            os.dup2(ends[0], 3)
            os.dup2(ends[1], 4)

        self.process = subprocess.Popen(
            [program] + CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile, "--remote-debugging-pipe",
                                          "about:blank"],
            pass_fds=(3, 4, *ends), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, cwd=self.profile, preexec_fn=placed)
        for fd in ends:
            os.close(fd)
        self.pending = b""
        self.session = None
        self.next_id = 0

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.writer)
        os.close(self.reader)
        shutil.rmtree(self.profile, ignore_errors=True)

    def message(self):
        while b"\0" not in self.pending:
            chunk = os.read(self.reader, 1 << 16)
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.pending += chunk
        raw, self.pending = self.pending.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, session=None, **params):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params}
        if session:
            request["sessionId"] = session
        os.write(self.writer, json.dumps(request).encode() + b"\0")
        while True:
            answer = self.message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})

    def read(self, file):
        """The file's encoding and text as Chromium reads it: a page's paragraph, a caption file's cue
        (read as plain text). Files are opened one after another in one tab: a browser carries an
        encoding over only to a page's reloads and its frames."""
        if not self.session:
            target = self.call("Target.createTarget", url="about:blank")["targetId"]
            self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        address = "file://" + os.path.abspath(file)
        self.call("Page.navigate", self.session, url=address)
        text = ("document.getElementById('text').textContent" if file.endswith(".html")
                else "document.body.textContent")
        for _ in range(1200):
            state = self.call("Runtime.evaluate", self.session, returnByValue=True, expression=(
                "document.readyState == 'complete' && location.href == %s ? [document.characterSet, %s] : null"
                % (json.dumps(address), text)))
            value = state.get("result", {}).get("value")
            if value:
                return value[0], value[1]
            time.sleep(0.02)
        raise RuntimeError("Chromium did not load %s" % file)


def chromium_texts(program, files, cache):
    """Chromium's (encoding, text) of every file, kept in the cache by the file's bytes and kind."""
    found, missing = {}, []
    for file in files:
        with open(file, "rb") as f:
            key = os.path.join(cache, "read-" + hashlib.sha1(f.read() + file[-4:].encode()).hexdigest() + ".json")
        if os.path.exists(key):
            with open(key, encoding="utf-8") as f:
                found[file] = tuple(json.load(f))
        else:
            missing.append((file, key))
    if missing:
        browser = Chromium(program)
        try:
            for file, key in missing:
                # Chromium takes a caption file's suffix for a download: it reads a copy named as text.
                read = file
                if file.endswith(".srt"):
                    read = file[:-4] + ".txt"
                    shutil.copyfile(file, read)
                found[file] = browser.read(read)
                with open(key, "w", encoding="utf-8") as f:
                    json.dump(found[file], f, ensure_ascii=False)
        finally:
            browser.close()
    return found


def program_texts(program, mode, files):
    """The (encoding, text) ours or the detector alone reads of every file."""
    texts = {}
    for start in range(0, len(files), 200):
        out = subprocess.run([program, mode] + files[start:start + 200], capture_output=True, check=True)
        # Lines end at "\n" alone: the texts may hold other line separators (U+0085, U+2028).
        for line in out.stdout.decode("utf-8").split("\n"):
            if not line:
                continue
            read = json.loads(line)
            texts[read["file"]] = (read["encoding"], read["text"])
    return texts


def shown(kind, text):
    """The text of a reading to compare: a page's paragraph, a caption file's cue."""
    if text is None:
        return None
    return text_of(text) if kind == "page" else re.sub(r"\s+", " ", text).strip()


READERS = ["ours", "chromium", "detector"]


def table(files, kind, readers):
    """Per encoding and column, right readings of ours | Chromium | the detector alone."""
    columns = LENGTHS + FAULTS
    counts = {}
    for file in files:
        column = file["fault"] or file["length"]
        cell = counts.setdefault(file["encoding"], {}).setdefault(column, [0] * (1 + len(READERS)))
        cell[0] += 1
        for i, reader in enumerate(READERS):
            cell[1 + i] += file.get("%s_%s" % (kind, reader)) == file["text"]
    head = "| encoding | " + " | ".join(columns) + " |"
    lines = [head, "|---" * (len(columns) + 1) + "|"]
    totals = {c: [0] * (1 + len(READERS)) for c in columns}
    for label in [e[1] for e in ENCODINGS if e[1] in counts]:
        row = []
        for column in columns:
            cell = counts[label].get(column)
            if not cell:
                row.append("")
                continue
            totals[column] = [a + b for a, b in zip(totals[column], cell)]
            row.append(cell_text(cell, readers))
        lines.append("| %s | %s |" % (label, " | ".join(row)))
    lines.append("| all | %s |" % " | ".join(cell_text(totals[c], readers) if totals[c][0] else "" for c in columns))
    return lines


def cell_text(cell, readers):
    return "%s of %d" % (" \\| ".join(str(cell[1 + i]) if r in readers else "-" for i, r in enumerate(READERS)),
                         cell[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ours", required=True, help="the marlune-page-encoding program")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("-o", "--out", required=True, help="folder for the files and the report")
    parser.add_argument("--only", help="encodings to measure, by their labels above, comma-separated")
    parser.add_argument("--no-chromium", action="store_true", help="read with ours and the detector only")
    parser.add_argument("--cache", default=os.path.expanduser("~/.cache/marlune-page-encoding"))
    options = parser.parse_args()
    if options.only:
        wanted = set(options.only.split(","))
        ENCODINGS[:] = [e for e in ENCODINGS if e[1] in wanted]

    folder = os.path.join(options.out, "files")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    os.makedirs(options.cache, exist_ok=True)
    files = make_files(folder, options.cache)
    readers = ["ours", "detector"] + ([] if options.no_chromium else ["chromium"])
    for kind, key in [("page", "page"), ("caption", "caption")]:
        paths = [f[key] for f in files]
        ours = program_texts(options.ours, "--" + kind, paths)
        alone = program_texts(options.ours, "--detector-" + kind, paths)
        theirs = {} if options.no_chromium else chromium_texts(options.chromium, paths, options.cache)
        for file in files:
            file["%s_ours_encoding" % kind], text = ours[file[key]]
            file["%s_ours" % kind] = shown(kind, text)
            file["%s_detector_encoding" % kind], text = alone[file[key]]
            file["%s_detector" % kind] = shown(kind, text)
            if not options.no_chromium:
                file["%s_chromium_encoding" % kind], text = theirs[file[key]]
                file["%s_chromium" % kind] = (re.sub(r"\s+", " ", text).strip() if kind == "page"
                                              else cue_text(text))

    lines = ["Right readings, ours | Chromium | the detector alone, of " + TEXTS_MEASURED + ", by the bytes of "
             "text (whole, first N bytes) and by fault (a cut last character, a stray byte).", "",
             "Pages:", ""] + table(files, "page", readers) + ["", "Caption files:", ""] + \
        table(files, "caption", readers)
    for kind in ["page", "caption"]:
        lines += ["", "%ss read wrong by ours (encoding read, text written | ours | Chromium's | the detector's):"
                  % kind.capitalize()]
        for file in files:
            if file["%s_ours" % kind] != file["text"]:
                lines.append("- %s (%s, detector %s): `%s` | `%s` | `%s` | `%s`" % (
                    os.path.basename(file[kind]), file["%s_ours_encoding" % kind],
                    file["%s_detector_encoding" % kind], file["text"][:40],
                    (file["%s_ours" % kind] or "")[:40], (file.get("%s_chromium" % kind) or "")[:40],
                    (file["%s_detector" % kind] or "")[:40]))
    report = "\n".join(lines) + "\n"
    with open(os.path.join(options.out, "report.md"), "w", encoding="utf-8") as f:
        f.write(report)
    with open(os.path.join(options.out, "files.json"), "w", encoding="utf-8") as f:
        json.dump(files, f, ensure_ascii=False, indent=1)
    sys.stdout.write(report)


if __name__ == "__main__":
    main()
