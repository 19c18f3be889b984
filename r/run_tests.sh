#!/bin/sh
# Runs the R package's tests against a built biplot-compare (and
# biplot-tools, when given): installs the package into a temporary library
# and runs testthat there. Exits 77 (a skip for ctest) when R or testthat is
# missing. With --missing it only says what is missing, if anything.
#
#   r/run_tests.sh BIPLOT_COMPARE [BIPLOT_TOOLS]
#   r/run_tests.sh --missing
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: r/run_tests.sh BIPLOT_COMPARE [BIPLOT_TOOLS]" >&2; exit 2; }

if ! command -v Rscript >/dev/null 2>&1 ||
   ! Rscript -e 'quit(status = !requireNamespace("testthat", quietly = TRUE))' >/dev/null 2>&1; then
  echo "R package tests skipped: install R and testthat (Debian: apt-get install r-base-core r-cran-testthat r-cran-vegan r-cran-ade4)"
  [ "$1" = --missing ] && exit 0
  exit 77
fi
if ! Rscript -e 'quit(status = !all(vapply(c("vegan", "ade4"), requireNamespace, TRUE, quietly = TRUE)))' >/dev/null 2>&1; then
  echo "R package tests of vegan and ade4 ordinations skipped: install them (Debian: apt-get install r-cran-vegan r-cran-ade4)"
fi
[ "$1" = --missing ] && exit 0

BIPLOT_COMPARE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
BIPLOT_TOOLS=
[ $# -ge 2 ] && [ -n "$2" ] && BIPLOT_TOOLS=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
export BIPLOT_COMPARE BIPLOT_TOOLS

library=$(mktemp -d "${TMPDIR:-/tmp}/biplotcompare-lib-XXXXXX")
trap 'rm -rf "$library"' EXIT
if ! R CMD INSTALL --no-docs --no-multiarch -l "$library" "$here/biplotcompare" >"$library/install.log" 2>&1; then
  cat "$library/install.log"
  exit 1
fi
cd "$here/biplotcompare/tests/testthat"
R_LIBS="$library" Rscript -e 'testthat::test_dir(".", package = "biplotcompare", load_package = "installed",
                                                 reporter = "summary", stop_on_failure = TRUE)'
