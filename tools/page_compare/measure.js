// What a browser laid a page out as, for the comparison: one expression whose value is
// {elements, words, pictures, width, height, encoding, text}. Chromium's side runs it on the page's
// load (compare.py), ours through the engine the web view uses (tools/page_boxes): both sides are
// measured by the same words. Paths are tags with their index among shown siblings of the tag, a
// <tbody>'s children counted as its table's; the words are runs of other characters than spaces, and
// each CJK character alone.
(function () {
  var elements = [], words = [], pictures = [], budget = 200000;
  // A page's script may have put a name of its own in the window's place.
  var sx = typeof scrollX === 'number' ? scrollX : 0, sy = typeof scrollY === 'number' ? scrollY : 0;
  // Not shown: display none, or inside a closed <details>.
  function shown(el) { return el.checkVisibility ? el.checkVisibility() : getComputedStyle(el).display !== 'none'; }
  // Text and elements in the document's order, a <tbody>'s standing in for it.
  function pathChildren(el, out) {
    for (var c = el.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === 1 && c.localName === 'tbody') pathChildren(c, out);
      else if (c.nodeType === 1 || c.nodeType === 3) out.push(c);
    }
    return out;
  }
  // The CJK characters are words of one each, those past the 16-bit plane too (as compare.py's WORD).
  var wordPattern = /[\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef\u3000-\u303f\u{20000}-\u{3ffff}]|[^\s\u2e80-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef\u3000-\u303f\u{20000}-\u{3ffff}]+/gu;
  var range = document.createRange();
  function addWords(node, path) {
    var parent = node.parentElement;
    if (!parent || !shown(parent) || getComputedStyle(parent).visibility !== 'visible') return;
    var text = node.data, m;
    wordPattern.lastIndex = 0;
    while ((m = wordPattern.exec(text)) && words.length < budget) {
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      // A word broken over two lines is a box on each.
      var rects = range.getClientRects(), parts = 0;
      for (var i = 0; i < rects.length; ++i) {
        var r = rects[i];
        if (r.width <= 0 || r.height <= 0) continue;
        var box = {path: path, word: m[0], box: [r.left + sx, r.top + sy, r.width, r.height]};
        if (parts++) box.part = true;
        words.push(box);
      }
    }
  }
  function walk(el, path) {
    var counts = {};
    pathChildren(el, []).forEach(function (c) {
      if (c.nodeType === 3) return addWords(c, path);
      var tag = c.localName;
      if (tag === 'br' || tag === 'wbr') return;
      if (!shown(c)) { counts[tag] = (counts[tag] || 0) + 1; return; }
      counts[tag] = (counts[tag] || 0);
      var childPath = path + '/' + tag + '[' + counts[tag]++ + ']';
      var style = getComputedStyle(c);
      if (c.getClientRects().length && style.visibility === 'visible') {
        var r = c.getBoundingClientRect();
        elements.push({path: childPath, inline: style.display.indexOf('inline') === 0,
                       box: [r.left + sx, r.top + sy, r.width, r.height]});
        if (tag === 'img')
          pictures.push({path: childPath, src: c.currentSrc || c.src, alt: c.alt,
                         shown: c.complete && c.naturalWidth > 0});
      }
      if (tag !== 'svg' && tag !== 'math') walk(c, childPath);
    });
  }
  var root = document.documentElement;
  var r = root.getBoundingClientRect();
  elements.push({path: 'html[0]', inline: false, box: [r.left + sx, r.top + sy, r.width, r.height]});
  walk(root, 'html[0]');
  return {elements: elements, words: words, pictures: pictures,
          width: root.scrollWidth, height: Math.max(root.scrollHeight, document.body ? document.body.scrollHeight : 0),
          encoding: document.characterSet, text: document.body ? document.body.innerText : ''};
})()
