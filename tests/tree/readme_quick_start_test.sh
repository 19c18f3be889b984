#!/usr/bin/env bash
# The README's quick start, run as written: its shell block in a copy of the
# source tree as a fresh clone holds it, then its R block in R started at the
# top of that copy. What R prints must be the README's output block, and the
# plot must be drawn. Exits 77 (a skip for ctest) when R is missing.
#
#   tests/tree/readme_quick_start_test.sh
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
readme="$source_dir/README.md"

if ! command -v R >/dev/null 2>&1 || ! command -v Rscript >/dev/null 2>&1; then
  echo "README quick start skipped: install R (Debian: apt-get install r-base-core)"
  exit 77
fi

# The lines of the fenced block after the line "<!-- quick start: $1 -->".
block() {
  awk -v marker="<!-- quick start: $1 -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$readme"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quick-start-XXXXXX")
trap 'rm -rf "$work"' EXIT
for part in shell R "R output"; do
  block "$part" >"$work/$part.block"
  [ -s "$work/$part.block" ] || { echo "FAIL: README.md has no block marked 'quick start: $part'"; exit 1; }
done

# The tree as a clone holds it: the files git knows of (and new ones it does
# not ignore), or, outside a git checkout, everything but the build folders.
tree="$work/tree"
mkdir "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard \
                      | tar -cf - --ignore-failed-read --null -T -) | tar -xf - -C "$tree"
else
  (cd "$source_dir" && tar -cf - --exclude=./.git --exclude=./build --exclude='./build-*' .) | tar -xf - -C "$tree"
fi || { echo "FAIL: cannot copy the source tree"; exit 1; }

# A make above this test (make test) passes its job server down; the block's
# own make runs on its own, with JOBS jobs (2 unless the environment says).
unset MAKEFLAGS MFLAGS MAKELEVEL
export JOBS="${JOBS:-2}"
if ! (cd "$tree" && bash -e "$work/shell.block") >"$work/shell.log" 2>&1; then
  cat "$work/shell.log"
  echo "FAIL: the quick start's shell block failed"
  exit 1
fi
if ! (cd "$tree" && Rscript "$work/R.block") >"$work/R.out" 2>"$work/R.err"; then
  cat "$work/R.out" "$work/R.err"
  echo "FAIL: the quick start's R block failed"
  exit 1
fi
if ! diff -u "$work/R output.block" "$work/R.out"; then
  echo "FAIL: R prints other than the README's output block"
  exit 1
fi
[ -s "$tree/Rplots.pdf" ] || { echo "FAIL: plot(r) drew nothing (no Rplots.pdf)"; exit 1; }
echo "PASS: the README's quick start builds, installs, compares and plots from a fresh tree"
