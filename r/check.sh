#!/bin/sh
# R CMD check of the R package, its tests run against the programs of a
# build folder. Without LaTeX the PDF manual is left out (--no-manual).
#
#   r/check.sh BUILD_FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
export BIPLOT_COMPARE="$build/biplot-compare"
[ -x "$build/biplot-tools" ] && export BIPLOT_TOOLS="$build/biplot-tools"
work=$(mktemp -d "${TMPDIR:-/tmp}/biplotcompare-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# The check looks for the package's dependencies in a repository: an empty
# local one, so that it reaches for no network.
mkdir -p repository/src/contrib
: >repository/src/contrib/PACKAGES
printf 'options(repos = c(local = "file://%s/repository"))\n' "$work" >profile.R
export R_PROFILE_USER="$work/profile.R"
R CMD build --no-build-vignettes "$here/biplotcompare"
manual=
command -v pdflatex >/dev/null 2>&1 || manual=--no-manual
_R_CHECK_FORCE_SUGGESTS_=false R CMD check $manual biplotcompare_*.tar.gz || {
  cat biplotcompare.Rcheck/00check.log
  [ -f biplotcompare.Rcheck/tests/testthat.Rout.fail ] && cat biplotcompare.Rcheck/tests/testthat.Rout.fail
  exit 1
}
if grep -q "Status:.*\(ERROR\|WARNING\)" biplotcompare.Rcheck/00check.log; then exit 1; fi
