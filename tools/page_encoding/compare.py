#!/usr/bin/env python3
"""Measures how pages that name no encoding read, ours against headless Chromium's.

Real text installed on this machine (the translations of its programs, from their .mo files through
msgunfmt) is saved in each legacy encoding as a page with no declaration, whole and cut to its first
20-200 bytes of text, and each page is read by ours (tools/page_encoding, PageEncoding::decodePage)
and by Chromium (--dump-dom). A reading is right when the page's text comes back as it was written.
Prints, per encoding, how many whole pages and how many cut ones each reads right, and the pages we
read wrong, and writes every page and its readings to the output folder.

    tools/page_encoding/compare.py --ours BIN -o OUT [--chromium PATH] [--only ENC,...]

scripts/compare-encodings builds the program and calls this. Python 3's standard library, gettext's
msgunfmt and Chromium only.
"""

import argparse
import fcntl
import glob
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

# The encodings measured, as Python names them, the label browsers give them and the languages whose
# text each is written in.
ENCODINGS = [
    ("gbk", "GBK", ["zh_CN"]),
    ("gb18030", "GB18030", ["zh_CN"]),
    ("big5", "Big5", ["zh_TW"]),
    ("shift_jis", "Shift_JIS", ["ja"]),
    ("euc_jp", "EUC-JP", ["ja"]),
    ("euc_kr", "EUC-KR", ["ko"]),
    ("cp1251", "windows-1251", ["ru", "uk", "bg"]),
    ("koi8_r", "KOI8-R", ["ru"]),
    ("cp1250", "windows-1250", ["cs", "pl", "sk", "hu", "sl", "hr"]),
    ("cp1252", "windows-1252", ["de", "fr", "es", "pt", "it", "nl", "sv", "da"]),
]
# Pages per encoding, the bytes of text each is cut to, and the text of a whole page.
DOCUMENTS = 10
PREFIXES = [20, 40, 70, 100, 150, 200]
WHOLE_BYTES = 6000
# Texts of each language passed over (--skip), to measure over others than the usual ones.
SKIP = 0

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
                  "--disable-extensions", "--mute-audio", "--disable-breakpad", "--disable-crash-reporter"]

PAGE = "<!doctype html>\n<html><head><title>t</title></head><body>\n<p id=text>%s</p>\n</body></html>\n"
TEXT = re.compile(r"<p id=\"?text\"?>(.*?)</p>", re.S)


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


def plain(text):
    """One line of words: no markup, accelerators, format directives or control characters."""
    text = re.sub(r"%[-+ #0-9.]*[a-zA-Z]|\$\{?\w+\}?|[_&](?=\w)", "", text)
    text = re.sub(r"[<>&\\\"'`*{}\[\]|]", " ", text)
    return re.sub(r"\s+", " ", text).strip()


def encodable(text, codec):
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def documents(codec, languages, cache):
    """Up to DOCUMENTS texts (name, text) of the languages, each a program's translation, written
    in the encoding, beginning with words beyond ASCII."""
    found = []
    for language in languages:
        for mo in sorted(glob.glob("/usr/share/locale/%s/LC_MESSAGES/*.mo" % language)):
            if sum(name.startswith(language + "-") for name, _ in found) == SKIP + DOCUMENTS:
                break
            lines = [plain(s) for s in translations(mo, cache)]
            lines = [s for s in lines if len(s) > 8 and any(ord(c) > 127 for c in s) and encodable(s, codec)]
            text = ""
            for line in lines:
                if len((text + line).encode(codec)) > WHOLE_BYTES:
                    break
                text += line + " "
            if len(text.encode(codec)) >= 1000:
                found.append(("%s-%s" % (language, os.path.basename(mo)[:-3]), text.strip()))
    # Every language has its turn, past the first SKIP texts of each.
    by_language = {}
    for name, text in found:
        by_language.setdefault(name.split("-")[0], []).append((name, text))
    for language in by_language:
        by_language[language] = by_language[language][SKIP:]
    picked = []
    while len(picked) < DOCUMENTS and any(by_language.values()):
        for language in languages:
            if by_language.get(language) and len(picked) < DOCUMENTS:
                picked.append(by_language[language].pop(0))
    return picked


def cut(text, codec, size):
    """The text's longest start that takes at most `size` bytes in the encoding."""
    out = ""
    for c in text:
        if len((out + c).encode(codec)) > size:
            break
        out += c
    return out


def make_pages(folder, cache):
    """Every page to read: (encoding label, kind, page file, text written)."""
    pages = []
    for codec, label, languages in ENCODINGS:
        for name, text in documents(codec, languages, cache):
            for kind, part in [("whole", text)] + [("first %d" % n, cut(text, codec, n)) for n in PREFIXES]:
                part = part.strip()
                file = os.path.join(folder, "%s_%s_%s.html" % (label, name, kind.replace(" ", "")))
                with open(file, "wb") as f:
                    f.write((PAGE % html.escape(part, quote=False)).encode(codec))
                pages.append({"encoding": label, "kind": "whole" if kind == "whole" else "first bytes",
                              "file": file, "text": part})
    return pages


def text_of(markup):
    found = TEXT.search(markup)
    return re.sub(r"\s+", " ", html.unescape(found.group(1))).strip() if found else None


class Chromium:
    """One headless Chromium driven over its DevTools pipe (fds 3 and 4): each page opened in a tab
    of its own, its text and the encoding it read taken once it has loaded. Pages are read in one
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
        """The page's text and the encoding Chromium read it in. Pages are opened one after another in
        one tab: a browser carries a page's encoding over only to its reloads and its frames."""
        if not self.session:
            target = self.call("Target.createTarget", url="about:blank")["targetId"]
            self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        address = "file://" + os.path.abspath(file)
        self.call("Page.navigate", self.session, url=address)
        for _ in range(1200):
            state = self.call("Runtime.evaluate", self.session, returnByValue=True, expression=(
                "document.readyState == 'complete' && location.href == %s ? "
                "[document.characterSet, document.getElementById('text').textContent] : null" % json.dumps(address)))
            value = state.get("result", {}).get("value")
            if value:
                return value[0], re.sub(r"\s+", " ", value[1]).strip()
            time.sleep(0.05)
        raise RuntimeError("Chromium did not load %s" % file)


def chromium_texts(program, pages, cache):
    """Chromium's (encoding, text) of every page, kept in the cache by the page's bytes."""
    found, missing = {}, []
    for page in pages:
        with open(page["file"], "rb") as f:
            key = os.path.join(cache, "page-" + hashlib.sha1(f.read()).hexdigest() + ".json")
        if os.path.exists(key):
            with open(key, encoding="utf-8") as f:
                found[page["file"]] = tuple(json.load(f))
        else:
            missing.append((page["file"], key))
    if missing:
        browser = Chromium(program)
        try:
            for file, key in missing:
                found[file] = browser.read(file)
                with open(key, "w", encoding="utf-8") as f:
                    json.dump(found[file], f, ensure_ascii=False)
        finally:
            browser.close()
    return found


def our_texts(program, files):
    texts = {}
    for start in range(0, len(files), 200):
        out = subprocess.run([program] + files[start:start + 200], capture_output=True, check=True)
        for line in out.stdout.decode("utf-8").splitlines():
            read = json.loads(line)
            texts[read["file"]] = (read["encoding"], text_of(read["text"]))
    return texts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ours", required=True, help="the marlune-page-encoding program")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("-o", "--out", required=True, help="folder for the pages and the report")
    parser.add_argument("--only", help="encodings to measure, by their labels above, comma-separated")
    parser.add_argument("--skip", type=int, default=0,
                        help="pass over the first N texts of each language, to measure over others")
    parser.add_argument("--no-chromium", action="store_true", help="read with ours only")
    parser.add_argument("--cache", default=os.path.expanduser("~/.cache/marlune-page-encoding"))
    options = parser.parse_args()
    global SKIP
    SKIP = options.skip
    if options.only:
        wanted = set(options.only.split(","))
        ENCODINGS[:] = [e for e in ENCODINGS if e[1] in wanted]

    folder = os.path.join(options.out, "pages")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    os.makedirs(options.cache, exist_ok=True)
    pages = make_pages(folder, options.cache)
    ours = our_texts(options.ours, [p["file"] for p in pages])
    for page in pages:
        page["ours_encoding"], page["ours"] = ours[page["file"]]
    if not options.no_chromium:
        theirs = chromium_texts(options.chromium, pages, options.cache)
        for page in pages:
            page["chromium_encoding"], page["chromium"] = theirs[page["file"]]

    rows = {}
    for page in pages:
        row = rows.setdefault(page["encoding"], {"whole": [0, 0, 0], "first bytes": [0, 0, 0]})[page["kind"]]
        row[0] += 1
        row[1] += page["ours"] == page["text"]
        row[2] += page.get("chromium") == page["text"]
    lines = ["| encoding | whole: ours | whole: Chromium | first 20-200 bytes: ours | first bytes: Chromium |",
             "|---|---|---|---|---|"]
    for label, row in rows.items():
        w, p = row["whole"], row["first bytes"]
        lines.append("| %s | %d/%d | %s | %d/%d | %s |" % (
            label, w[1], w[0], "-" if options.no_chromium else "%d/%d" % (w[2], w[0]),
            p[1], p[0], "-" if options.no_chromium else "%d/%d" % (p[2], p[0])))
    lines += ["", "Read wrong by ours (encoding read, text written | ours | Chromium's):"]
    for page in pages:
        if page["ours"] != page["text"]:
            lines.append("- %s (%s): `%s` | `%s` | `%s`" % (
                os.path.basename(page["file"]), page["ours_encoding"], page["text"][:40], (page["ours"] or "")[:40],
                (page.get("chromium") or "")[:40]))
    report = "\n".join(lines) + "\n"
    with open(os.path.join(options.out, "report.md"), "w", encoding="utf-8") as f:
        f.write(report)
    with open(os.path.join(options.out, "pages.json"), "w", encoding="utf-8") as f:
        json.dump(pages, f, ensure_ascii=False, indent=1)
    sys.stdout.write(report)


if __name__ == "__main__":
    main()
