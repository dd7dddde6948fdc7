// The search page: lists every page and anchor of SEARCH_INDEX (written into
// search-index.js when the docs are made) that holds each word of ?q=, best
// first. Runs from the unpacked folder, with no server and no network.
(function () {
  "use strict";
  var query = (new URLSearchParams(window.location.search).get("q") || "").trim();
  document.getElementById("q").value = query;
  var summary = document.getElementById("summary");
  var list = document.getElementById("results");
  var words = query.toLowerCase().match(/[\p{L}\p{N}_]+/gu) || [];
  if (!words.length) {
    summary.textContent = "Type a property, event or method name, or any words, and press Enter.";
    return;
  }
  document.title = query + " - " + document.title;

  function escaped(word) {
    return word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  }
  // A word is found where a word of the text starts with it: "caption" finds
  // Caption, CaptionAlign and captions.
  var patterns = words.map(function (w) {
    return new RegExp("(^|[^\\p{L}\\p{N}_])" + escaped(w), "giu");
  });
  function count(pattern, text) {
    pattern.lastIndex = 0;
    var n = 0;
    while (pattern.exec(text) && n < 10) ++n;
    return n;
  }

  // Per word: the member or section named exactly so 100, a title holding
  // it 30, and one for each time the text holds it (at most 10); a piece that
  // lacks one of the words is not listed. The whole query as one phrase of
  // the text adds 20.
  function score(entry) {
    var title = entry.t.toLowerCase(), total = 0;
    for (var i = 0; i < words.length; ++i) {
      var s = (title === words[i] ? 100 : 0) + (count(patterns[i], entry.t) ? 30 : 0) + count(patterns[i], entry.x);
      if (!s) return 0;
      total += s;
    }
    if (words.length > 1 && entry.x.toLowerCase().indexOf(query.toLowerCase()) >= 0) total += 20;
    return total;
  }

  var found = [];
  SEARCH_INDEX.forEach(function (entry, at) {
    var s = score(entry);
    if (s) found.push({ entry: entry, score: s, at: at });
  });
  found.sort(function (a, b) {
    return b.score - a.score || a.at - b.at;
  });

  var kinds = { property: "property", event: "event", method: "method", section: "section", page: "page" };
  // Up to 200 characters of the text around the first word found, the words
  // marked.
  function snippet(text) {
    patterns[0].lastIndex = 0;
    var hit = patterns[0].exec(text);
    var start = hit ? Math.max(0, hit.index - 60) : 0;
    var piece = (start ? "\u2026" : "") + text.slice(start, start + 200) + (start + 200 < text.length ? "\u2026" : "");
    var p = document.createElement("p");
    var marker = new RegExp("(" + words.map(escaped).join("|") + ")", "giu");
    var last = 0, m;
    while ((m = marker.exec(piece))) {
      p.appendChild(document.createTextNode(piece.slice(last, m.index)));
      var mark = document.createElement("mark");
      mark.textContent = m[0];
      p.appendChild(mark);
      last = m.index + m[0].length;
    }
    p.appendChild(document.createTextNode(piece.slice(last)));
    return p;
  }

  found.forEach(function (f) {
    var e = f.entry;
    var item = document.createElement("li");
    var link = document.createElement("a");
    link.href = e.p + (e.a ? "#" + e.a : "");
    link.textContent = e.k === "page" ? e.pt : e.t;
    item.appendChild(link);
    var where = document.createElement("span");
    where.className = "where";
    where.textContent = " \u2014 " + e.pt + (e.k === "page" ? "" : ", " + kinds[e.k] + (e["in"] ? " (" + e["in"] + ")" : ""));
    item.appendChild(where);
    item.appendChild(snippet(e.x));
    list.appendChild(item);
  });
  summary.textContent = found.length
    ? found.length + (found.length === 1 ? " place holds " : " places hold ") + "\u201c" + query + "\u201d."
    : "Nothing in the documentation holds \u201c" + query + "\u201d.";
})();
