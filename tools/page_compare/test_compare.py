#!/usr/bin/env python3
"""The comparison's own differences on pages whose answer is known, without Chromium. With
PAGE_BOXES naming the marlune-page-boxes program, also what it says of known pages (it draws in the
browser engine: under a display, else those cases skip unless a display was promised).

    PAGE_BOXES=build/.../marlune-page-boxes python3 -m unittest tools/page_compare/test_compare.py
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import types
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "tools", "page_compare")


def word(text, box, path="html[0]/body[0]/p[0]"):
    return {"word": text, "box": box, "path": path}


def element(path, box, inline=False):
    return {"path": path, "box": box, "inline": inline}


class TextDifferenceTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            # ours, Chromium's, our encoding, theirs, words differing, by encoding
            ("Lesson one\nLesson two", "Lesson one Lesson two", "UTF-8", "UTF-8", 0, False),
            ("Lesson one", "Lesson two", "UTF-8", "UTF-8", 1, False),
            # Chinese words are compared character by character.
            ("课程简介与学习目标", "课程简介与学习日标", "UTF-8", "UTF-8", 1, False),
            ("Teachers: Õn³ÌÖvÁx and ÌÖvÁ", "Teachers: 王珺 and 李玥", "windows-1252", "GBK", 4, True),
            ("鼠 瘃 镱 桧 纛", "Курс по информационной", "GB18030", "windows-1251", 5, True),
            # Another language's words are not an encoding read wrong.
            ("Größe süß Füße", "Größe süß Füße", "windows-1252", "windows-1252", 0, False),
            ("Größe und Maße", "Size and measures", "UTF-8", "UTF-8", 3, False),
            # A sign shown by one and not the other is no encoding.
            ("Abstract ¶ This manual is for a library that calls functions. Contents ¶ Copyright ¶ Index ¶",
             "Abstract This manual is for a library that calls functions. Contents Copyright Index", "UTF-8", "UTF-8",
             4, False),
            ("Function: void ffi_closure_free ¶ – the closure’s code ¶ ¶",
             "Function: void ffi_closure_free – the closure’s code", "UTF-8", "UTF-8", 3, False),
            # The note of a page cut short and a summary's marker are ours alone.
            ("▸ More\n页面内容过多，部分内容无法显示。", "More", "UTF-8", "UTF-8", 0, False),
        ]
        for ours, theirs, our_encoding, their_encoding, differing, encoding in cases:
            with self.subTest(ours=ours):
                found = compare.text_difference(ours, theirs, our_encoding, their_encoding)
                self.assertEqual(found["differing"], differing, found["chunks"])
                self.assertEqual(found["encoding"], encoding)


    def test_visible_text_is_the_words_laid_out_less_generated_content(self):
        layout = {"words": [word("Note:", [8, 16, 39, 19], "html[0]/body[0]/p[0]/::before[0]"),
                            word("Hello", [51, 16, 37, 19]), word("end", [92, 16, 27, 19], "html[0]/body[0]/p[0]/::after[0]"),
                            word("<a.long@address.example>", [8, 35, 300, 19]),
                            dict(word("<a.long@address.example>", [8, 54, 40, 19]), part=True)]}
        self.assertEqual(compare.visible_text(layout), "Hello <a.long@address.example>")


class WordTest(unittest.TestCase):
    def test_every_cjk_character_is_a_word_past_the_16_bit_plane_too(self):
        cases = [("课程 Lesson", ["课", "程", "lesson"]),
                 # Extension B and beyond: a word each, as Chromium's side splits them.
                 ("𠀀𠮷野家", ["𠀀", "𠮷", "野", "家"]),
                 ("a𪚥b", ["a", "𪚥", "b"]),
                 ("ｱｲ", ["ｱ", "ｲ"])]
        for text, words in cases:
            with self.subTest(text=text):
                self.assertEqual(compare.words_of(text), words)
        self.assertEqual(compare.text_difference("𠮷野家の牛丼", "𠮷野家の牛丼")["differing"], 0)


class PreparedCopyTest(unittest.TestCase):
    """Chromium reads a copy of the page beside nothing: its <base> must come before anything the
    page loads, and its charset declaration must stay within the first 1024 bytes."""

    def copy_of(self, data):
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "page.html")
            with open(page, "wb") as f:
                f.write(data)
            os.mkdir(os.path.join(folder, "copy"))
            with open(compare.prepared_copy(page, os.path.join(folder, "copy")), "rb") as f:
                return f.read()

    def test_the_base_comes_before_what_the_page_loads(self):
        sheet_first = (b'<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE html>\n<html><head>'
                       b'<title>t</title><link rel="stylesheet" href="docs.css"/>'
                       b'<meta http-equiv="Content-Type" content="text/html; charset=GB2312"/></head><body>x')
        padded = b"<!doctype html><html><head>" + b"<!-- " + b"x" * 900 + b" -->" + b'<meta charset="big5">'
        cases = [
            # page, what must come first, what must stay first
            (sheet_first, b'<link rel="stylesheet"', b'<?xml'),
            (b'<html><head><link rel=stylesheet href=a.css><meta charset="gbk">', b"<link", b""),
            (b'\xef\xbb\xbf<!DOCTYPE html><script src="a.js"></script><meta charset="utf-8">', b"<script",
             b"\xef\xbb\xbf<!DOCTYPE html>"),
            (padded, b"<!--", b"<!doctype html>"),
        ]
        for page, loads, first in cases:
            with self.subTest(page=page[:60]):
                copy = self.copy_of(page)
                self.assertTrue(copy.startswith(first))
                self.assertLess(copy.index(b"<base href="), copy.index(loads))
                charset = copy.lower().index(b"charset")
                self.assertLess(charset, copy.index(b"<base href="))
                self.assertLess(charset, 1024)
                # Less what was put in, the page is as it was.
                put = rb'<meta[^>]*charset[^>]*><base href="[^"]*">'
                self.assertEqual(re.sub(put, b"", copy, count=1)[:len(page) + 1], page + b"\n")


    def test_the_copy_keeps_the_originals_path_for_scripts_that_read_it(self):
        """The office help's script finds its module in its own address (`text/swriter/`): in a copy
        named by its file alone it failed, and Chromium drew the help without its index."""
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "help", "zh-CN", "text", "swriter", "page.html")
            os.makedirs(os.path.dirname(page))
            with open(page, "wb") as f:
                f.write(b"<p>x")
            copy = compare.prepared_copy(page, os.path.join(folder, "copy"))
            self.assertTrue(copy.startswith(os.path.join(folder, "copy") + os.sep), copy)
            self.assertTrue(copy.endswith(page), copy)

    def test_the_pages_own_base_resolves_against_the_original(self):
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "help", "ru", "text", "page.html")
            os.makedirs(os.path.dirname(page))
            cases = [(b'<html><head><base href="../../"><img src="media/a.svg">', "file://%s/help/" % folder),
                     (b"<base target=_top href='../x/'>", "file://%s/help/ru/x/" % folder),
                     (b"<BASE HREF=http://127.0.0.1/doc/>", "http://127.0.0.1/doc/"),
                     (b"<p>no base", "file://%s/help/ru/text/" % folder)]
            for data, base in cases:
                with self.subTest(data=data):
                    with open(page, "wb") as f:
                        f.write(data)
                    os.makedirs(os.path.join(folder, "copy"), exist_ok=True)
                    with open(compare.prepared_copy(page, os.path.join(folder, "copy")), "rb") as f:
                        copy = f.read()
                    first = re.search(rb'<base href="([^"]*)">', copy)
                    self.assertEqual(first.group(1).decode(), base)


class ChromiumRunTest(unittest.TestCase):
    """Chromium (a stand-in doing what it does) lays pages out a few to a run, raises no priority and
    writes inside the report's folder; a page it fails at fails no other."""

    def test_chromium_stays_at_its_priority_and_inside_the_report(self):
        with tempfile.TemporaryDirectory() as folder:
            pages = []
            for name, text in (("a.html", "<p>x"), ("b b#.html", "<p>no boxes here"), ("c.html", "<p>z")):
                pages.append(os.path.join(folder, name))
                with open(pages[-1], "w") as f:
                    f.write(text)
            out = os.path.join(folder, "out")
            options = types.SimpleNamespace(cache="", height=800, picture_height=100, timeout=60, out=out,
                                            chromium=os.path.join(FIXTURES, "stand-in-chromium"))
            home = os.path.join(folder, "home")
            os.mkdir(home)
            jobs = [(page, {w: os.path.join(folder, "%d-%d.png" % (i, w)) for w in (320, 500)})
                    for i, page in enumerate(pages)]
            with unittest.mock.patch.dict(os.environ, {"HOME": home}):
                os.environ.pop("XDG_CONFIG_HOME", None)
                found = compare.cached_chromium(jobs, options)
            self.assertEqual([sorted(f) for f in found], [[320, 500]] * 3)
            self.assertIsInstance(found[1][320], RuntimeError)
            met = json.loads(found[2][500]["text"])
            self.assertFalse(met["raised"])
            self.assertGreaterEqual(met["nice"], os.getpriority(os.PRIO_PROCESS, 0))
            self.assertTrue(met["home"].startswith(out + os.sep), met["home"])
            self.assertEqual(os.listdir(home), [])
            crash_dirs = [a for a in met["args"] if a.startswith("--crash-dumps-dir=")]
            self.assertTrue(crash_dirs and crash_dirs[0].split("=", 1)[1].startswith(out + os.sep))


class PictureToolTest(unittest.TestCase):
    """A convert that is not ImageMagick's (or none) is named before a run: without Chromium's pictures
    a run counted every word Chromium draws without ink as one ours leaves undrawn, and said nothing."""

    def test_only_imagemagicks_convert_cuts_the_pictures(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, says in (("magick", "Version: ImageMagick 6.9"), ("other", "prints a PNG only")):
                with open(os.path.join(folder, name), "w") as f:
                    f.write("#!/bin/sh\necho '%s'\n" % says)
                os.chmod(os.path.join(folder, name), 0o755)
            self.assertIsNone(compare.picture_tool_problem(os.path.join(folder, "magick")))
            self.assertIn("not ImageMagick", compare.picture_tool_problem(os.path.join(folder, "other")))
            self.assertIsNotNone(compare.picture_tool_problem(os.path.join(folder, "missing")))


def flat_picture(width, height, inked=()):
    """A white picture with black pixels at `inked` (x, y)."""
    rows = [bytearray(b"\xff" * width * 3) for _ in range(height)]
    for x, y in inked:
        rows[y][3 * x:3 * x + 3] = b"\0\0\0"
    return width, height, [bytes(r) for r in rows]


class InkTest(unittest.TestCase):
    def test_ink_in_a_box_of_the_picture(self):
        picture = flat_picture(100, 50, inked=[(15, 12), (90, 45)])
        cases = [([10, 10, 20, 10], True), ([40, 10, 20, 10], False),
                 # Light pixels of antialiasing at the box's very edge are left out: the box is taken within.
                 ([15.5, 10, 20, 10], False),
                 ([-50, 10, 20, 10], False), ([10, -30, 20, 10], False),
                 ([10, 45, 20, 10], None), ([10, 10, 0.5, 10], None), ([85, 40, 40, 10], True)]
        for box, ink in cases:
            with self.subTest(box=box):
                self.assertIs(compare.ink_in_picture(picture, box), ink)

    def test_words_laid_out_and_not_drawn_where_chromium_draws_them(self):
        path = "html[0]/body[0]/div[0]/a[0]"
        ours = {"words": [dict(word("上一页", [8, 8, 40, 18], path), ink=False),
                          dict(word("Home", [60, 8, 40, 18]), ink=True),
                          dict(word("\u00a0", [100, 8, 4, 18]), ink=False),
                          dict(word("hidden", [8, 30, 40, 18], "html[0]/body[0]/p[1]"), ink=False),
                          dict(word("secret", [8, 50, 40, 18], "html[0]/body[0]/span[0]"), ink=False),
                          dict(word("上一页", [8, 70, 40, 18], path), ink=False),
                          dict(word("below", [8, 90, 40, 18]), ink=False)]}
        theirs = {"words": [word("上一页", [8, 8, 40, 18], path), word("Home", [60, 8, 40, 18]),
                            # Drawn in the colour behind it by Chromium too.
                            word("hidden", [8, 30, 40, 18], "html[0]/body[0]/p[1]"),
                            word("上一页", [8, 2000, 40, 18], path), word("below", [8, 3000, 40, 18])]}
        picture = flat_picture(320, 100, inked=[(20, 15), (70, 15)])
        found = compare.inkless_words(ours, theirs, picture)
        # The second 上一页 and "below" lie past Chromium's picture: drawn, as far as is known.
        self.assertEqual([(f["word"], f["box"][1]) for f in found], [("上一页", 8), ("上一页", 70), ("below", 90)])
        self.assertEqual([f["word"] for f in compare.inkless_words(ours, theirs, None)],
                         ["上一页", "hidden", "上一页", "below"])


class PageMeasureTest(unittest.TestCase):
    def test_a_gap_is_reported_where_it_opens_not_at_every_block_after_it(self):
        # A heading's 30 px margin that Chromium collapses through two <div>s, and ours adds at each.
        ours = {"elements": [element("html[0]/body[0]", [8, 8, 304, 300]),
                             element("html[0]/body[0]/p[0]", [8, 8, 304, 20]),
                             element("html[0]/body[0]/div[0]", [8, 28, 304, 150]),
                             element("html[0]/body[0]/div[0]/div[0]", [8, 58, 304, 120]),
                             element("html[0]/body[0]/div[0]/div[0]/h1[0]", [8, 118, 304, 40]),
                             element("html[0]/body[0]/div[0]/div[0]/p[0]", [8, 158, 304, 20]),
                             element("html[0]/body[0]/div[0]/div[0]/p[0]/b[0]", [8, 158, 20, 20], True),
                             element("html[0]/body[0]/p[1]", [8, 178, 304, 20])]}
        theirs = {"elements": [element("html[0]/body[0]", [8, 8, 304, 240]),
                               element("html[0]/body[0]/p[0]", [8, 8, 304, 20]),
                               element("html[0]/body[0]/div[0]", [8, 58, 304, 60]),
                               element("html[0]/body[0]/div[0]/div[0]", [8, 58, 304, 60]),
                               element("html[0]/body[0]/div[0]/div[0]/h1[0]", [8, 58, 304, 40]),
                               element("html[0]/body[0]/div[0]/div[0]/p[0]", [8, 98, 304, 20]),
                               element("html[0]/body[0]/div[0]/div[0]/p[0]/b[0]", [8, 98, 30, 20], True),
                               element("html[0]/body[0]/p[1]", [8, 118, 304, 20])]}
        found = {d["path"]: d["kinds"] for d in compare.block_differences(ours, theirs, 4)}
        self.assertEqual(found, {"html[0]/body[0]": ["height"], "html[0]/body[0]/div[0]": ["top", "height"],
                                 "html[0]/body[0]/div[0]/div[0]": ["top", "height"],
                                 "html[0]/body[0]/div[0]/div[0]/h1[0]": ["top"]})

    def test_page_height_and_width_over_chromiums(self):
        cases = [
            # ours (w, h), Chromium's (w, h), ratio of heights, of widths
            ((320, 51), (320, 800), 1, 1),
            # A reader sees at least a screen.
            ((320, 600), (320, 800), 1, 1),
            ((320, 1000), (320, 800), 1.25, 1),
            ((791, 3000), (500, 2500), 1.2, 1.582),
            ((320, 1953416351), (320, 2817), 693438.534, 1),
        ]
        for (ow, oh), (tw, th), height, width in cases:
            with self.subTest(ours=(ow, oh)):
                ratio = compare.page_ratio({"width": ow, "height": oh}, {"width": tw, "height": th}, 800)
                self.assertEqual(ratio, {"height": height, "width": width})
        entry = {"ratio": {"height": 1.2, "width": 1.05}}
        kinds = compare.kinds_of(entry, types.SimpleNamespace(text_words=0))
        self.assertEqual(kinds, {"taller"})
        self.assertEqual(compare.kinds_of({"ratio": {"height": 0.8, "width": 1.2}},
                                          types.SimpleNamespace(text_words=0)), {"shorter", "wider_page"})

    def test_pictures_shown_as_their_alternative_text_where_chromium_shows_them(self):
        theirs = {"pictures": [
            {"path": "html[0]/body[0]/img[0]", "src": "file:///doc/_static/logo.png", "alt": "Logo", "shown": True},
            {"path": "html[0]/body[0]/img[1]", "src": "file:///doc/images/my%20icon.png", "alt": "", "shown": True},
            {"path": "html[0]/body[0]/img[2]", "src": "file:///doc/gone.png", "alt": "gone", "shown": False},
            {"path": "html[0]/body[0]/img[3]", "src": "file:///shared/note.png", "alt": "Note", "shown": True},
            {"path": "html[0]/body[0]/img[4]", "src": "file:///doc/ok.png", "alt": "ok", "shown": True}]}
        ours = {"pictures": [{"url": "file:///doc/_static/logo.png", "shown": False},
                             {"url": "file:///doc/images/./my icon.png", "shown": True},
                             {"url": "file:///doc/gone.png", "shown": False},
                             {"url": "file:///doc/ok.png", "shown": True}]}
        found = compare.alt_pictures(ours, theirs)
        self.assertEqual([(f["alt"], f["ours"]) for f in found], [("Logo", "failed"), ("Note", "not fetched")])

    def test_words_over_words_that_chromium_draws_so_too_are_not_ours_to_fix(self):
        ours = compare.overlapping_words([word("#", [100, 10, 10, 18], "html[0]/body[0]/h2[0]/a[0]"),
                                          word("readFile", [90, 10, 60, 18], "html[0]/body[0]/h2[0]/code[0]"),
                                          word("Name", [10, 50, 40, 18]), word("Type", [12, 52, 36, 18])])
        theirs = compare.overlapping_words([word("#", [100, 10, 10, 18], "html[0]/body[0]/h2[0]/a[0]"),
                                            word("readFile", [95, 10, 60, 18], "html[0]/body[0]/h2[0]/code[0]")])
        left = compare.overlaps_not_chromiums(ours, theirs)
        self.assertEqual([(p["a"], p["b"]) for p in left], [("Name", "Type")])


class OverlapTest(unittest.TestCase):
    def test_words_side_by_side_or_on_lines_of_their_own_do_not_overlap(self):
        line = [word("one", [0, 0, 30, 18]), word("two", [34, 0, 30, 18]), word("three", [0, 18, 40, 18])]
        self.assertEqual(compare.overlapping_words(line), [])

    def test_words_drawn_over_each_other(self):
        pairs = compare.overlapping_words([word("Name", [10, 10, 40, 18]), word("Type", [12, 12, 36, 18]),
                                           word("field0", [200, 10, 40, 18])])
        self.assertEqual([(p["a"], p["b"]) for p in pairs], [("Name", "Type")])

    def test_lines_set_tighter_than_their_font_do_not_overlap(self):
        self.assertEqual(compare.overlapping_words([word("bzip2", [8, 0, 100, 30]), word("version", [8, 22, 100, 30])]),
                         [])

    def test_a_corner_touching_is_not_an_overlap(self):
        self.assertEqual(compare.overlapping_words([word("a", [0, 0, 30, 18]), word("b", [28, 16, 30, 18])]), [])

    def test_words_given_no_size_at_one_place(self):
        pairs = compare.overlapping_words([word("#", [16, 161, 0, 0]), word("Unit", [16, 161, 0, 0]),
                                           word("Hours", [16, 161, 0, 0]), word("alone", [90, 40, 0, 0])])
        self.assertEqual([(p["a"], p["b"]) for p in pairs], [("#", "Unit"), ("Unit", "Hours")])


class BoxDifferenceTest(unittest.TestCase):
    def test_boxes_compare_by_size_and_by_place_within_their_parent(self):
        ours = {"elements": [element("html[0]/body[0]", [8, 8, 304, 400]),
                             element("html[0]/body[0]/p[0]", [8, 8, 304, 40]),
                             element("html[0]/body[0]/p[1]", [8, 68, 304, 20]),
                             element("html[0]/body[0]/p[1]/b[0]", [20, 68, 30, 20], True),
                             element("html[0]/body[0]/table[0]", [8, 100, 200, 50]),
                             element("html[0]/body[0]/p[1]/a[0]", [0, 0, 0, 0], True)],
                "words": []}
        theirs = {"elements": [element("html[0]/body[0]", [8, 8, 304, 380]),
                               element("html[0]/body[0]/p[0]", [8, 8, 304, 20]),
                               # Lower by the line above: not a place of its own that differs.
                               element("html[0]/body[0]/p[1]", [8, 48, 304, 20]),
                               element("html[0]/body[0]/p[1]/b[0]", [22, 48, 30, 20], True),
                               element("html[0]/body[0]/table[0]", [8, 80, 200, 50]),
                               element("html[0]/body[0]/h1[0]", [8, 200, 304, 30]),
                               element("html[0]/body[0]/p[1]/a[0]", [60, 48, 0, 20], True)],
                  "words": [word("Title", [8, 200, 50, 30], "html[0]/body[0]/h1[0]")]}
        differences, missing, compared = compare.box_differences(ours, theirs, 4)
        self.assertEqual(compared, 5)
        found = {d["path"]: d["kinds"] for d in differences}
        self.assertEqual(found, {"html[0]/body[0]": ["size"], "html[0]/body[0]/p[0]": ["size"],
                                 "html[0]/body[0]/p[1]": ["place"], "html[0]/body[0]/table[0]": ["place"]})
        self.assertEqual(missing, ["html[0]/body[0]/h1[0]"])


class AgainstBuildTest(unittest.TestCase):
    """Fault caught: the other build was never given --root, so it laid pages out without the sheets
    they read from above their folder, and every such page showed as changed by the change measured."""

    def fake_tool(self, folder, name, usage):
        tool = os.path.join(folder, name)
        with open(tool, "w") as f:
            f.write("#!/bin/sh\n"
                    "if [ $# -eq 0 ]; then echo 'usage: %s PAGE --width W%s' >&2; exit 2; fi\n"
                    "echo \"$*\" > \"$0.args\"; echo '{}'\n" % (name, usage))
        os.chmod(tool, 0o755)
        return tool

    def test_a_build_that_knows_the_root_is_given_it(self):
        with tempfile.TemporaryDirectory() as folder:
            options = types.SimpleNamespace(root="/pages", ours=os.path.join(folder, "today"), height=600,
                                            timeout=30, picture_height=600)
            for name, usage, given in [("knows", " [--root DIR]", True), ("older", "", False)]:
                tool = self.fake_tool(folder, name, usage)
                compare.our_layout(tool, "/pages/a/page.html", 320, options)
                with open(tool + ".args") as f:
                    self.assertEqual("--root /pages" in f.read(), given, name)


@unittest.skipUnless(os.environ.get("PAGE_BOXES"), "PAGE_BOXES names no marlune-page-boxes program")
class PageBoxesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        page = os.path.join(FIXTURES, "ink.html")
        tried = subprocess.run([os.environ["PAGE_BOXES"], page, "--width", "320"], capture_output=True, timeout=240)
        if tried.returncode != 0 and b"no display" in tried.stderr and not os.environ.get("MARLUNE_TEST_DISPLAY_PROMISED"):
            raise unittest.SkipTest("the page tool has no display: " + tried.stderr.decode("utf-8", "replace").strip())

    def test_every_word_lies_in_the_element_its_path_names(self):
        page = os.path.join(ROOT, "tests", "fixtures", "platform", "web", "table.html")
        out = subprocess.run([os.environ["PAGE_BOXES"], page, "--width", "320"], capture_output=True, check=True)
        laid = json.loads(out.stdout)
        boxes = {e["path"]: e["box"] for e in laid["elements"]}
        # The table's rows are counted as its own, with or without a <tbody>.
        self.assertIn("html[0]/body[0]/table[0]/tr[2]/td[2]", boxes)
        self.assertEqual(compare.overlapping_words(laid["words"]), [])
        self.assertGreater(len(laid["words"]), 20)
        for found in laid["words"]:
            x, y, w, h = found["box"]
            ex, ey, ew, eh = boxes[found["path"]]
            self.assertTrue(ex <= x and x + w <= ex + ew and ey <= y and y + h <= ey + eh, found)
        self.assertIn("After the table.", laid["text"])

    def test_ink_in_each_words_box_and_the_pictures_shown(self):
        page = os.path.join(FIXTURES, "ink.html")
        out = subprocess.run([os.environ["PAGE_BOXES"], page, "--width", "320", "--ink"], capture_output=True,
                             check=True)
        laid = json.loads(out.stdout)
        ink = {w["word"]: w.get("ink") for w in laid["words"]}
        self.assertEqual(ink, {"Shown": True, "unseen": False, "faint": False, "away": False})
        pictures = {os.path.basename(p["url"]): p["shown"] for p in laid["pictures"]}
        self.assertEqual(pictures, {"picture.png": True, "absent.png": False})

    def test_a_word_past_the_rows_looked_through_has_no_answer(self):
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "tall.html")
            with open(page, "w") as f:
                f.write("<body style='margin:0;font:16px/20px sans-serif'><p style='margin:0'>Above</p>"
                        "<div style='height:199970px'></div><p style='margin:0'>Straddling</p><p>Below</p>")
            out = subprocess.run([os.environ["PAGE_BOXES"], page, "--width", "320", "--ink"], capture_output=True,
                                 check=True)
            ink = {w["word"]: w.get("ink") for w in json.loads(out.stdout)["words"]}
            self.assertEqual(ink, {"Above": True, "Straddling": None, "Below": None})

    def layout_of(self, html, *options):
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "page.html")
            with open(page, "w", encoding="utf-8") as f:
                f.write(html)
            out = subprocess.run([os.environ["PAGE_BOXES"], page, "--width", "320"] + list(options),
                                 capture_output=True, check=True, timeout=240)
            return json.loads(out.stdout)

    def test_text_a_script_writes_is_measured(self):
        laid = self.layout_of("<body><p id=out></p><script>document.getElementById('out').textContent ="
                              " 'Written ' + 'later'</script>")
        self.assertEqual([(w["word"], w["path"]) for w in laid["words"]],
                         [("Written", "html[0]/body[0]/p[0]"), ("later", "html[0]/body[0]/p[0]")])
        self.assertEqual(laid["text"], "Written later")
        self.assertFalse(laid["cutShort"])

    def test_a_page_the_watchdog_ends_says_it_was_cut_short(self):
        laid = self.layout_of("<p>Before</p><script>for (;;) {}</script>")
        self.assertTrue(laid["cutShort"])
        self.assertEqual(laid["words"], [])
        self.assertEqual(laid["text"], compare.CUT_NOTE)

    def test_ink_of_a_page_taller_than_one_picture(self):
        """Such a page is drawn a screen at a time, as wide as the screen: a word past its right is
        unknown, not undrawn (it counted as undrawn)."""
        laid = self.layout_of("<body style='margin:0;font:16px/20px sans-serif'><p style='margin:0'>Top</p>"
                              "<div style='height:40000px'></div><p style='margin:0'>Deep</p>"
                              "<p style='margin:0;white-space:nowrap'><span style='margin-left:400px'>Right</span></p>",
                              "--ink")
        ink = {w["word"]: w.get("ink") for w in laid["words"]}
        self.assertEqual(ink, {"Top": True, "Deep": True, "Right": None})
        self.assertGreater(laid["height"], 40000)

    def test_header_and_footer_rows_have_their_paths(self):
        page = os.path.join(ROOT, "tools", "page_compare", "pages", "course-outline.html")
        out = subprocess.run([os.environ["PAGE_BOXES"], page, "--width", "500"], capture_output=True, check=True)
        laid = json.loads(out.stdout)
        paths = {e["path"] for e in laid["elements"]}
        words = {w["word"]: w["path"] for w in laid["words"]}
        self.assertEqual(words["Hours"], "html[0]/body[0]/table[0]/thead[0]/tr[0]/th[2]")
        self.assertEqual(words["Total"], "html[0]/body[0]/table[0]/tfoot[0]/tr[0]/td[0]")
        self.assertEqual(words["Quizzes"], "html[0]/body[0]/table[1]/tr[0]/td[0]")
        self.assertIn("html[0]/body[0]/table[0]/tr[4]/td[0]", paths)


if __name__ == "__main__":
    unittest.main()
