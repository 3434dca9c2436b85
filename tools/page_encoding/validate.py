#!/usr/bin/env python3
"""A second set of texts to measure undeclared encodings on, apart from compare.py's held-out set: a rule
that mends a held-out text and breaks one of these was written for the sample, not the cause.

Its texts are the same kinds of real running text installed on this machine, none that compare.py reads
or that the rules were written against (compare.py's own picks, the earlier comparison's translations,
the manual pages the common-character lists were counted from): taken from the far end of each
language's list of manual pages and translations, a translation that repeats another's text taken once,
up to 20 an encoding. Each is written in the encoding by glibc's iconv (a line iconv cannot write, or
that a browser's byte table would not read back as written, is left out), then saved, cut and faulted
as compare.py saves its own, and read by the same readers into the same tables.

    tools/page_encoding/validate.py --ours BIN -o OUT [--only ENC,...] [--no-chromium] [--per 20]

scripts/compare-encodings --validation builds the program and calls this.
"""

import ctypes
import os
import sys

# compare.py is read as a module, without leaving its compiled copy in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

PER = 20
ICONV_NAMES = {"gbk": "GBK", "gb18030": "GB18030", "big5": "BIG5", "cp932": "CP932", "euc_jp": "EUC-JP",
               "iso2022_jp": "ISO-2022-JP", "euc_kr": "EUC-KR", "koi8_r": "KOI8-R", "koi8_u": "KOI8-U",
               "cp866": "CP866", "mac_cyrillic": "MAC-CYRILLIC", "cp874": "CP874"}

libc = ctypes.CDLL("libc.so.6", use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]
ICONV_FAILED = ctypes.c_size_t(-1).value


def iconv_name(codec):
    if codec in ICONV_NAMES:
        return ICONV_NAMES[codec]
    return "CP" + codec[2:] if codec.startswith("cp") else "ISO-8859-" + codec.split("_")[1]


def written(text, codec):
    """The text written in the encoding by iconv, back in its first shift state at the end; None where
    iconv cannot write it."""
    converter = libc.iconv_open(iconv_name(codec).encode(), b"UTF-8")
    data = text.encode("utf-8")
    out = ctypes.create_string_buffer(len(data) * 4 + 64)
    source, left = ctypes.c_char_p(data), ctypes.c_size_t(len(data))
    at, room = ctypes.c_char_p(ctypes.addressof(out)), ctypes.c_size_t(len(out))
    done = libc.iconv(converter, ctypes.byref(source), ctypes.byref(left), ctypes.byref(at), ctypes.byref(room))
    if done != ICONV_FAILED:
        done = libc.iconv(converter, None, None, ctypes.byref(at), ctypes.byref(room))
    libc.iconv_close(converter)
    return None if done == ICONV_FAILED else out.raw[:len(out) - room.value]


def writable(text, codec):
    """Written by iconv, and read back as written by a byte table, as a browser reads it."""
    data = written(text, codec)
    try:
        return data is not None and data.decode(codec) == text
    except UnicodeDecodeError:
        return False


def encoded(text, codec):
    data = written(text, codec)
    if data is None:
        raise ValueError("%r cannot be written in %s" % (text, codec))
    return data


def joined(lines, codec):
    """Lines in the encoding, beyond ASCII each, joined up to the size of a whole text."""
    lines = [compare.plain(s) for s in lines]
    lines = [s for s in lines if len(s) > 8 and any(ord(c) > 127 for c in s) and writable(s, codec)]
    text = ""
    for line in lines:
        if len(encoded(text + line, codec)) > compare.WHOLE_BYTES:
            break
        text += line + " "
    return text.strip()


def documents(codec, languages, cache):
    """Up to PER texts (name, text) of the languages written in the encoding that compare.py leaves, every
    language taking its turn, manual pages and translations alternating within a language."""
    taken = {name for name, _ in compare.documents(codec, languages, cache)}
    queues = {}
    for language in languages:
        sources = [s for s in compare.held_out_sources(language, cache) if s[0] not in taken][::-1]
        manuals = [s for s in sources if "-man-" in s[0]]
        others = [s for s in sources if "-man-" not in s[0]]
        mixed = []
        while manuals or others:
            if manuals:
                mixed.append(manuals.pop(0))
            if others:
                mixed.append(others.pop(0))
        queues[language] = mixed
    picked, starts = [], set()
    while len(picked) < PER and any(queues.values()):
        for language in languages:
            while queues[language] and len(picked) < PER:
                name, lines = queues[language].pop(0)
                text = joined(lines(), codec)
                # Two packages of one translation (libsoup, libsoup-3.0) count once.
                if len(encoded(text, codec)) >= 400 and text[:200] not in starts:
                    picked.append((name, text))
                    starts.add(text[:200])
                    break
    return picked


def cut(text, codec, size):
    """The text's longest start that takes at most `size` bytes in the encoding."""
    out = ""
    for c in text:
        if len(encoded(out + c, codec)) > size:
            break
        out += c
    return out


def with_fault(text, codec, fault):
    """As compare.with_fault, written by iconv."""
    if fault == "cut last":
        for end in range(len(text) - 1, -1, -1):
            if len(encoded(text[end], codec)) > 1 and text[end].strip():
                if codec == "iso2022_jp":
                    data = encoded(text[:end + 1], codec)[:-4]
                else:
                    data = encoded(text[:end], codec) + encoded(text[end], codec)[:1]
                return data, text[:end] + compare.FFFD
        return None
    middle = len(text) // 2
    return (encoded(text[:middle], codec) + b"\xff" + encoded(text[middle:], codec),
            text[:middle] + compare.FFFD + text[middle:])


def make_files(folder, cache):
    """As compare.make_files, of these texts."""
    files = []
    for codec, label, languages, multibyte in compare.ENCODINGS:
        for name, text in documents(codec, languages, cache):
            for length in compare.LENGTHS:
                part = (text if length == "whole" else cut(text, codec, int(length))).strip()
                if not part:
                    continue
                variants = [("", encoded(part, codec), part)]
                for fault in compare.FAULTS if multibyte else []:
                    faulty = with_fault(part, codec, fault)
                    if faulty:
                        variants.append((fault, faulty[0], faulty[1]))
                for fault, data, expected in variants:
                    stem = os.path.join(folder, "%s_%s_%s%s" % (label, name, length, fault.replace(" ", "")))
                    page, caption = stem + ".html", stem + ".srt"
                    page_form, caption_form = ((compare.PAGE, compare.CAPTION) if fault != "cut last"
                                               else (compare.CUT_PAGE, compare.CUT_CAPTION))
                    with open(page, "wb") as f:
                        f.write((page_form % "@@").encode("ascii").replace(b"@@", data))
                    with open(caption, "wb") as f:
                        f.write((caption_form % "@@").encode("ascii").replace(b"@@", data))
                    files.append({"encoding": label, "length": length, "fault": fault, "page": page,
                                  "caption": caption, "text": expected})
    return files


if __name__ == "__main__":
    if "--per" in sys.argv:
        at = sys.argv.index("--per")
        PER = int(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    compare.make_files = make_files
    compare.TEXTS_MEASURED = "the validation texts"
    compare.main()
