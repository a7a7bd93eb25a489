# SPDX-License-Identifier: MIT
# Checks the pages of a PDF by the boxes of its words.
#
#   pdftotext -bbox doc.pdf doc.html
#   awk -v mode=words -f checkpage.awk doc.html | sort -k1,1n -k3,3n -k2,2n >doc.words
#   awk -f checkpage.awk REGIONS doc.html doc.words REQUIRED
#
# With mode=words it writes one line per word of pdftotext's output: page,
# left, top, right, bottom (in PDF points) and the text; sorted by page,
# top and left, the checks read them in that order.  Otherwise it reads:
# REGIONS: lines "region PAGES LEFT RIGHT", the columns that words may lie
#   in: PAGES is all, odd, even, a page number N or N+ (from page N on),
#   LEFT and RIGHT are in TeX points from the left edge of the paper.
# doc.html: for the size of each page.
# doc.words: the words, sorted.
# REQUIRED: words that must each be found, as a word of their own, at least
#   as many times as they are listed (line numbers, words after a gap); a
#   word listed as =WORD exactly as many times as it is listed so, and one
#   listed as !WORD never.
#
# It reports and counts as faults: two words whose boxes overlap, a word
# that is not wholly on its paper, a word outside every column of its page,
# a line number (a number in smaller type, last on its line) nearer to the
# text before it than half its height, a required word that is missing,
# and a word found more or less often than it is listed with = or !.  Exit
# status 1 when there is any.

function max(a, b) { return a > b ? a : b }
function min(a, b) { return a < b ? a : b }
function attr(name,   s) {
  if (!match($0, name "=\"[^\"]*\"")) return ""
  s = substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3)
  return s + 0
}
function fault(text) {
  faults++
  if (faults <= 30) print text
}
function show(i) {
  return sprintf("\"%s\" (page %d, %.1f..%.1f x %.1f..%.1f bp)",
                 text[i], page[i], x0[i], x1[i], y0[i], y1[i])
}
function word_text(   t) {
  t = $0; sub(/^.*<word[^>]*>/, "", t); sub(/<\/word>.*$/, "", t)
  gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); gsub(/&quot;/, "\"", t); gsub(/&apos;/, "'", t)
  gsub(/&amp;/, "\\&", t)
  return t
}
mode == "words" && /<page / { p++; next }
mode == "words" && /<word / {
  print p, attr("xMin"), attr("yMin"), attr("xMax"), attr("yMax"), word_text()
  next
}
mode == "words" { next }

FNR == 1 { file++ }
file == 1 && $1 == "region" {
  nreg++; rpar[nreg] = $2; rl[nreg] = $3 * 72 / 72.27; rr[nreg] = $4 * 72 / 72.27
  next
}
file == 2 && /<page / { p++; pw[p] = attr("width"); ph[p] = attr("height"); next }
file == 3 {
  n++
  page[n] = $1; x0[n] = $2; y0[n] = $3; x1[n] = $4; y1[n] = $5
  t = $0; sub(/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* /, "", t)
  text[n] = t
  found[t]++
  next
}
file == 4 && /^=/ { exact[substr($0, 2)]++; next }
file == 4 && /^!/ { exact[substr($0, 2)] += 0; next }
file == 4 && NF > 0 { needed[$0]++; next }
# first(L, FROM, X): the first word of line L from word FROM on that
# begins at X or right of it (words of a line are sorted by left end)
function first(L, from, x,   lo, hi, mid) {
  lo = from; hi = lend[L] + 1
  while (lo < hi) {
    mid = int((lo + hi) / 2)
    if (x0[mid] < x) lo = mid + 1; else hi = mid
  }
  return lo
}
# pair(I, J): fault when the boxes of words I and J overlap; they share
# more than a sliver in both directions (boxes of neighbouring lines may
# touch, and a box's height comes from the font, not from the glyphs)
function pair(i, j,   dx, dy, hmin) {
  dx = min(x1[i], x1[j]) - max(x0[i], x0[j])
  dy = min(y1[i], y1[j]) - max(y0[i], y0[j])
  hmin = min(y1[i] - y0[i], y1[j] - y0[j])
  if (dx > 0.2 * min(1, hmin / 5) && dy > 0.3 * hmin) fault("overlap: " show(i) " and " show(j))
}
# number_gap(I): for a number I in smaller type, last on its line (a line
# number), fault when it is nearer than half its height to the text before
function number_gap(i,   h, L, j, left, lefth, dy) {
  h = y1[i] - y0[i]; left = -1
  L = line[i]
  while (L > 1 && lpage[L - 1] == page[i] && ly0[L - 1] > y0[i] - 3 * h) L--
  for (; L <= nlines && lpage[L] == page[i] && ly0[L] < y1[i]; L++)
    for (j = lstart[L]; j <= lend[L]; j++) {
      if (j == i) continue
      dy = min(y1[i], y1[j]) - max(y0[i], y0[j])
      if (dy <= 0.5 * min(h, y1[j] - y0[j])) continue
      if (x0[j] > x0[i]) return
      if (x1[j] <= x0[i] + 0.1 && x1[j] > left) { left = x1[j]; lefth = y1[j] - y0[j] }
    }
  if (left >= 0 && h < 0.9 * lefth && x0[i] - left < 0.5 * h)
    fault(sprintf("line number %.1f bp after its text: %s", x0[i] - left, show(i)))
}
END {
  if (mode == "words") exit 0
  tol = 0.3
  # lines: runs of words with the same page and top, sorted by left end
  for (i = 1; i <= n; i++) {
    if (i == 1 || page[i] != page[i - 1] || y0[i] != y0[i - 1]) {
      nlines++; lstart[nlines] = i; lpage[nlines] = page[i]; ly0[nlines] = y0[i]; lmaxw[nlines] = 0
    }
    line[i] = nlines; lend[nlines] = i
    lmaxw[nlines] = max(lmaxw[nlines], x1[i] - x0[i])
  }
  for (i = 1; i <= n; i++) {
    q = page[i]
    # on the paper
    if (x0[i] < -tol || y0[i] < -tol || x1[i] > pw[q] + tol || y1[i] > ph[q] + tol)
      fault("off the paper: " show(i))
    # in a column of its page
    parity = q % 2 ? "odd" : "even"
    inside = 0
    for (r = 1; r <= nreg; r++)
      if ((rpar[r] == "all" || rpar[r] == parity || rpar[r] == q "" ||
           (rpar[r] ~ /\+$/ && q >= rpar[r] + 0)) && x0[i] >= rl[r] - tol && x1[i] <= rr[r] + tol)
        inside = 1
    if (nreg > 0 && !inside) fault("outside its column: " show(i))
    # overlaps with the words after this one on its line, and on the lines
    # below that begin above its bottom, as far right as it reaches
    for (L = line[i]; L <= nlines && lpage[L] == q && ly0[L] < y1[i]; L++) {
      j = L == line[i] ? i + 1 : first(L, lstart[L], x0[i] - lmaxw[L])
      for (; j <= lend[L] && x0[j] < x1[i]; j++) pair(i, j)
    }
    if (text[i] ~ /^[0-9]+$/) number_gap(i)
  }
  for (w in needed)
    if (found[w] < needed[w])
      fault(sprintf("missing: \"%s\" found %d times as a word, wanted %d", w, found[w] + 0, needed[w]))
  for (w in exact)
    if (found[w] + 0 != exact[w])
      fault(sprintf("\"%s\" found %d times as a word, wanted exactly %d", w, found[w] + 0, exact[w]))
  printf "%d words on %d pages checked, %d regions, %d faults\n", n, p, nreg, faults
  if (n == 0) { print "no words found"; exit 1 }
  exit faults > 0
}
