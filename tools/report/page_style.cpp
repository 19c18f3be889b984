/*
 * Holds the page's whole style sheet as one string literal compiled into the program, so the page
 * needs no style file beside it. The rules find their elements by the classes and ids that the
 * report's HTML carries, so a name changed on one side must change on the other. The general rules
 * come first, then those for narrow screens and for print. These repeat the earlier selectors and
 * win only because they stand later, so the order matters.
 */
#include "tools/report/page_style.h"

namespace tools {

// The view is onto a literal, so it stays valid for the whole run and nobody frees it. The text
// goes into the style element unescaped and must not hold a closing style tag. The page's content
// policy allows inline styles only, so a rule that fetched a font or a picture by url() would have
// no effect. In td.num, white-space: pre keeps the padding that aligns the points.
std::string_view page_style() {
  return R"css(
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0; background: #ffffff; color: #1b1b1b;
  font-family: "DejaVu Sans", Verdana, Arial, sans-serif; font-size: 15px; line-height: 1.45; }
header, main, footer { max-width: 1120px; margin: 0 auto; padding: 0 18px; }
header { padding-top: 14px; }
h1 { font-size: 1.55em; margin: 8px 0 4px; overflow-wrap: anywhere; }
h2 { font-size: 1.25em; margin: 0 0 10px; padding: 3px 0 3px 12px;
  border-left: 10px solid #1f5fa6; overflow-wrap: anywhere; }
h3 { font-size: 1.05em; margin: 16px 0 6px; }
p { margin: 6px 0; overflow-wrap: anywhere; }
section { margin: 26px 0 30px; }
nav ol { display: flex; flex-wrap: wrap; gap: 2px 18px; margin: 8px 0 0; padding: 0; list-style: none; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 0.9em; overflow-wrap: anywhere; }
code.command span { display: inline-block; max-width: 100%; }
.scroll { max-width: 100%; overflow-x: auto; margin: 10px 0 4px; }
table { border-collapse: collapse; font-size: 0.9em; }
.table-title { font-weight: bold; margin: 14px 0 0; }
th, td { padding: 3px 10px; text-align: left; vertical-align: top; border-bottom: 1px solid #d8d8d8; }
thead th { border-bottom: 2px solid #7a7a7a; white-space: nowrap; }
tbody th { font-weight: normal; color: #444444; white-space: nowrap; }
#check-table td:nth-child(2) { white-space: nowrap; }
td.num { font-family: "DejaVu Sans Mono", monospace; font-size: 0.95em; white-space: pre; text-align: right; }
th.num, th.count, td.count { text-align: right; }
.side-by-side { display: flex; flex-wrap: wrap; gap: 0 40px; align-items: flex-start; }
.side-by-side > div { flex: 1 1 320px; min-width: 0; max-width: 100%; }
tbody tr:nth-child(even) { background: #f3f6f9; }
.note, figcaption { font-size: 0.88em; color: #454545; }
.note { margin: 2px 0; }
.verdict { padding: 8px 12px; border-left: 6px solid #2e7d4f; background: #edf6f0; }
.verdict.problem { border-left-color: #b3261e; background: #fbeceb; }
.warning { color: #8c1d13; }
.left-out { font-style: italic; color: #454545; }
.download { font-size: 0.88em; }
.download a { font-weight: bold; }
figure { margin: 12px 0; }
figure svg { display: block; max-width: 100%; height: auto; }
footer { padding-bottom: 24px; font-size: 0.85em; color: #454545; }
@media (max-width: 600px) {
  body { font-size: 14px; }
  header, main, footer { padding-left: 8px; padding-right: 8px; }
  th, td { padding: 2px 6px; }
}
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { font-size: 9pt; }
  header, main, footer { max-width: none; padding: 0; }
  nav, .download { display: none; }
  .scroll { overflow: visible; }
  table { font-size: 7.5pt; }
  th, td { padding: 1px 5px; }
  tbody tr:nth-child(even) { background: none; }
  h2 { break-after: avoid; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  .table-title, thead { break-after: avoid; }
  tr, figure { break-inside: avoid; }
  figure svg { max-height: 240mm; }
}
)css";
}

}  // namespace tools
