#!/usr/bin/env bash
# Installs the build in the directory given as $1 into a fresh temporary
# prefix and checks what lands there: the program (and biplot-tools, where it
# is built) in bin/, the manual pages in share/man/man1/, the documents and
# the examples in share/doc/biplot-compare/ (the examples and nothing else,
# even where a run has left files in examples/), and that the installed
# programs run, on the installed examples too.
set -u

build_dir=${1:?usage: install_test.sh BUILD_DIRECTORY}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

failures=0
fail() {
  echo "install test: $*" >&2
  failures=$((failures + 1))
}

if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install into a temporary prefix failed"
  exit 1
fi

program="$prefix/bin/biplot-compare"
manual="$prefix/share/man/man1/biplot-compare.1"

[ -f "$program" ] || fail "bin/biplot-compare is missing"
[ -x "$program" ] || fail "bin/biplot-compare is not executable"
[ -f "$manual" ] || fail "share/man/man1/biplot-compare.1 is missing"
if [ -f "$manual" ]; then
  grep -q '^\.TH BIPLOT-COMPARE 1' "$manual" || fail "the manual page has no .TH BIPLOT-COMPARE 1 line"
fi

# The documents and the examples, as they are in the source tree.
doc="$prefix/share/doc/biplot-compare"
documents="README.md CHANGELOG.md doc/manual.md doc/biplot-tools.md doc/from-r.md doc/building.md
           doc/reliability.md doc/layout.md doc/usarrests-plot.png doc/usarrests-explain.png
           doc/usarrests-report.png doc/from-r.png bench/README.md r/biplotcompare/README.md"
examples="examples/biplots.dat examples/usarrests/README.md examples/usarrests/usarrests.dat
          examples/usarrests/answers0.txt examples/usarrests/answers1.txt
          examples/usarrests/points.txt examples/usarrests/names.tsv
          examples/usarrests/damaged.dat examples/usarrests/answers-damaged.txt
          examples/varespec/README.md examples/varespec/varespec.dat examples/varespec/answers.txt
          examples/varespec/names.tsv examples/varespec/make_varespec.R"
for file in $documents $examples; do
  if [ ! -f "$doc/$file" ]; then
    fail "share/doc/biplot-compare/$file is missing"
  elif ! cmp -s "$doc/$file" "$source_dir/$file"; then
    fail "share/doc/biplot-compare/$file differs from the source tree's"
  fi
done

# The files of the examples folder installed under $1, against the list.
expected_examples=$(printf '%s\n' $examples | sort)
check_examples() {
  local found
  found=$(cd "$1" 2>/dev/null && find examples -type f | sort)
  [ "$found" = "$expected_examples" ] \
    || fail "$2: the installed examples/ is not the list of examples: $(diff <(echo "$expected_examples") <(echo "$found") | grep '^[<>]' | tr '\n' ' ')"
}
check_examples "$doc" "make install"

# What a run in examples/ leaves there, its Q.TXT and the data file of a
# mistyped name, is not installed: in a copy of the source tree holding both,
# a fresh configure installs its documentation alone.
tree="$work/tree"
mkdir "$tree"
(cd "$source_dir" && tar -cf - --exclude=./.git --exclude=./build --exclude='./build-*' \
                          --exclude-tag-all=CMakeCache.txt .) | tar -xf - -C "$tree"
printf ' biplot.dat               \r\n   0  0\r\n' >"$tree/examples/Q.TXT"
: >"$tree/examples/biplot.dat"
if cmake -S "$tree" -B "$tree/build" -DBIPLOT_TESTS=OFF -DBIPLOT_BENCHMARKS=OFF -DBIPLOT_TOOLS=OFF \
         >"$work/strays.log" 2>&1 &&
   cmake --install "$tree/build" --prefix "$work/strays" --component documentation >>"$work/strays.log" 2>&1; then
  check_examples "$work/strays/share/doc/biplot-compare" "with a Q.TXT and a stray .dat in examples/"
else
  cat "$work/strays.log" >&2
  fail "the documentation of a copy of the tree could not be configured and installed"
fi

# Every relative link of the installed documents leads to an installed file.
(cd "$doc" && find . -name '*.md') | while IFS= read -r document; do
  folder=$(dirname "$document")
  grep -o '](\([^) ]*\)' "$doc/$document" | sed 's/^](//; s/#.*//' | while IFS= read -r target; do
    case $target in '' | *:*) continue ;; esac
    [ -e "$doc/$folder/$target" ] || echo "${document#./} links to $target"
  done
done >"$work/broken-links"
[ -s "$work/broken-links" ] \
  && fail "installed documents link to files not installed: $(tr '\n' ';' <"$work/broken-links")"
if [ -f "$manual" ]; then
  grep -q 'share/doc/biplot\\-compare/' "$manual" \
    || fail "the manual page does not point to share/doc/biplot-compare/"
fi

if [ -x "$program" ]; then
  # A blank name line: the open of the data file is refused at once.
  (cd "$work" && printf '\n' | "$program" >stdout 2>stderr)
  status=$?
  [ "$status" -eq 255 ] || fail "exit status $status after a blank name, expected 255"
  expected_out=$(printf '  ENTER FILENAME FOR INPUT DATA\r\n_')
  [ "$(cat "$work/stdout"; printf _)" = "$expected_out" ] || fail "unexpected standard output: $(cat -A "$work/stdout")"
  expected_err=$(printf '? FORTRAN Runtime Error:\n? Bad file specification\n? OPEN(UNIT=1,...\n_')
  [ "$(cat "$work/stderr"; printf _)" = "$expected_err" ] || fail "unexpected report: $(cat -A "$work/stderr")"

  # A whole run of the eight-line example.
  printf '1 0\n0 2\n3 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n' >"$work/biplots.dat"
  (cd "$work" && printf 'biplots.dat\n2\n2\n2\n2\n0\n' | "$program" >stdout 2>stderr)
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after the example run, expected 0"
  [ "$(cat "$work/stderr")" = " STOP  " ] || fail "no stop record: $(cat -A "$work/stderr")"
  grep -qF '   .247487  .237171  .000000 -.447214' "$work/Q.TXT" 2>/dev/null \
    || fail "Q.TXT of the example run is not as expected"

  # The installed USArrests example, copied out as the manual page says.
  if [ -d "$doc/examples/usarrests" ]; then
    cp -r "$doc/examples/usarrests" "$work/usarrests" && chmod -R u+w "$work/usarrests"
    (cd "$work/usarrests" && "$program" <answers0.txt >stdout 2>stderr)
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status for the installed USArrests example, expected 0"
    grep -qF '   4  .160045  .126595  .146366  .000000' "$work/usarrests/stdout" \
      || fail "the installed USArrests example does not give the manual's report"
  fi
fi

# The companion command, where the build has it, with its manual page.
if [ -x "$build_dir/biplot-tools" ]; then
  tools="$prefix/bin/biplot-tools"
  tools_manual="$prefix/share/man/man1/biplot-tools.1"
  [ -x "$tools" ] || fail "bin/biplot-tools is missing or not executable"
  [ -f "$tools_manual" ] || fail "share/man/man1/biplot-tools.1 is missing"
  if [ -f "$tools_manual" ]; then
    grep -q '^\.TH BIPLOT-TOOLS 1' "$tools_manual" || fail "the manual page has no .TH BIPLOT-TOOLS 1 line"
  fi
  if [ -x "$tools" ]; then
    rm -f "$work/Q.TXT"
    (cd "$work" && printf 'biplots.dat\n2\n2\n2\n2\n0\n' | "$tools" check - >stdout 2>stderr)
    status=$?
    [ "$status" -eq 0 ] || fail "biplot-tools check: exit status $status on the example run, expected 0"
    tail -n 1 "$work/stdout" | grep -q '^check: biplots.dat fits its answers' \
      || fail "biplot-tools check: no summary line: $(cat "$work/stdout")"
    [ ! -e "$work/Q.TXT" ] || fail "biplot-tools check wrote Q.TXT"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "FAIL: install into a temporary prefix ($failures problems)"
  exit 1
fi
echo "PASS: install puts the programs, their manual pages and share/doc/biplot-compare/ in the prefix, and the programs run"
