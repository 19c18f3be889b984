#!/usr/bin/env bash
# Installs the build in the directory given as $1 into a fresh temporary
# prefix and checks what lands there: the program (and biplot-tools, where it
# is built) in bin/, the manual pages in share/man/man1/, and that the
# installed programs run.
set -u

build_dir=${1:?usage: install_test.sh BUILD_DIRECTORY}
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
echo "PASS: install puts the programs and their manual pages in the prefix, and they run"
