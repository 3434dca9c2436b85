#!/usr/bin/env python3
"""Prints the characters Chinese and Korean text uses most, counted over the manual pages installed in
those languages, as platform/web/EncodingCommonCharacters.cpp lists them: the Han characters of the
Simplified and the Traditional pages (the most used of each) and the Hangul syllables of the Korean.

    tools/page_encoding/common_characters.py [COUNT]
"""

import collections
import glob
import gzip
import sys


def counted(language, first, last):
    counts = collections.Counter()
    for page in sorted(glob.glob("/usr/share/man/%s/**/*" % language, recursive=True)):
        try:
            with (gzip.open if page.endswith(".gz") else open)(page, "rb") as f:
                text = f.read().decode("utf-8", "replace")
        except (OSError, IsADirectoryError):
            continue
        counts.update(c for c in text if first <= ord(c) <= last)
    return counts


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    han = []
    for language in ("zh_CN", "zh_TW"):
        han += [c for c, _ in counted(language, 0x4E00, 0x9FFF).most_common(count) if c not in han]
    hangul = [c for c, _ in counted("ko", 0xAC00, 0xD7A3).most_common(count)]
    print("han (%d): %s" % (len(han), "".join(han)))
    print("hangul (%d): %s" % (len(hangul), "".join(hangul)))


if __name__ == "__main__":
    main()
