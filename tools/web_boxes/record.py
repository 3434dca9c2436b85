#!/usr/bin/env python3
"""Records where headless Chromium puts the marked elements of the web view's comparison pages.

Every element with an id in each page of tests/fixtures/platform/web/ is measured with
getBoundingClientRect at the page's width (its <meta name="record-width">, else 320), together with
its line height; the boxes go to tests/fixtures/platform/web/chromium_boxes.json, which the web view's
tests lay the same pages out against. Run by hand after changing a page (not in CI):

    tools/web_boxes/record.py [--chromium chromium]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGES = os.path.join(ROOT, "tests", "fixtures", "platform", "web")
OUT = os.path.join(PAGES, "chromium_boxes.json")

# Appended to each page: writes the boxes into the document, which --dump-dom then prints.
MEASURE = """
<script>
window.addEventListener('load', function () {
  var boxes = [];
  document.querySelectorAll('[id]').forEach(function (element) {
    var r = element.getBoundingClientRect();
    var style = getComputedStyle(element);
    var line = parseFloat(style.lineHeight);
    if (isNaN(line)) line = parseFloat(style.fontSize) * 1.2;
    boxes.push({id: element.id, x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height,
                lineHeight: line});
  });
  var out = document.createElement('pre');
  out.id = '__boxes__';
  out.textContent = JSON.stringify(boxes);
  document.body.appendChild(out);
});
</script>
"""


def record_width(html):
    found = re.search(r'<meta name="record-width" content="(\d+)"', html)
    return int(found.group(1)) if found else 320


def measure(chromium, path):
    with open(path, encoding="utf-8") as f:
        html = f.read()
    width = record_width(html)
    folder = tempfile.mkdtemp()
    try:
        # Beside the page, so its style sheets and pictures load as they are named.
        for name in os.listdir(PAGES):
            shutil.copy(os.path.join(PAGES, name), folder)
        measured = os.path.join(folder, "measured-" + os.path.basename(path))
        with open(measured, "w", encoding="utf-8") as f:
            f.write(html + MEASURE)
        profile = tempfile.mkdtemp()
        dom = subprocess.run(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", "--allow-file-access-from-files", "--user-data-dir=" + profile,
             "--window-size=%d,800" % width, "--virtual-time-budget=2000", "--dump-dom", "file://" + measured],
            capture_output=True, text=True, timeout=120).stdout
        shutil.rmtree(profile, ignore_errors=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    found = re.search(r'<pre id="__boxes__">(.*?)</pre>', dom, re.S)
    if not found:
        sys.exit("no boxes from " + path)
    boxes = json.loads(found.group(1).replace("&quot;", '"').replace("&amp;", "&"))
    return {"width": width, "boxes": boxes}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", default="chromium")
    args = parser.parse_args()
    pages = sorted(name for name in os.listdir(PAGES) if name.endswith(".html"))
    recorded = {name: measure(args.chromium, os.path.join(PAGES, name)) for name in pages}
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(recorded, f, indent=1, sort_keys=True)
        f.write("\n")
    print("%d pages, %d boxes -> %s" % (len(recorded), sum(len(p["boxes"]) for p in recorded.values()), OUT))


if __name__ == "__main__":
    main()
