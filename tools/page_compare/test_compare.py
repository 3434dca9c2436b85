#!/usr/bin/env python3
"""The comparison's own differences on pages whose answer is known, without Chromium. With
PAGE_BOXES naming the marlune-page-boxes program, also what it says of a known page.

    PAGE_BOXES=build/.../marlune-page-boxes python3 -m unittest tools/page_compare/test_compare.py
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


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


@unittest.skipUnless(os.environ.get("PAGE_BOXES"), "PAGE_BOXES names no marlune-page-boxes program")
class PageBoxesTest(unittest.TestCase):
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
