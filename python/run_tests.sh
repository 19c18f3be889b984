#!/bin/sh
# Runs the Python package's tests against a built biplot-compare: installs
# the package, as its README says, into a fresh virtual environment made in a
# copy of the sources it is built from, then runs pytest from a folder outside
# both. Exits 77 (a skip for ctest) when the interpreter lacks what the
# package and its tests need. With --missing it only says what is missing, if
# anything.
#
#   python/run_tests.sh BIPLOT_COMPARE [PYTHON]
#   python/run_tests.sh --missing [PYTHON]
#
# PYTHON is Debian's /usr/bin/python3 unless given: another python3 first on
# the PATH may lack the Debian packages.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
[ $# -ge 1 ] || { echo "usage: python/run_tests.sh BIPLOT_COMPARE [PYTHON]" >&2; exit 2; }
python=${2:-/usr/bin/python3}

packages="python3-pybind11 pybind11-dev python3-dev python3-venv python3-setuptools python3-wheel python3-pytest python3-numpy python3-pandas python3-matplotlib python3-sklearn python3-skbio python3-scipy"
if "$python" -c '' >/dev/null 2>&1; then
  missing=$("$python" - <<'PY'
import importlib.util, os, sysconfig
modules = ["ensurepip", "venv", "setuptools", "wheel", "pybind11", "pytest", "numpy", "pandas",
           "matplotlib", "scipy", "sklearn", "skbio"]
missing = [m for m in modules if importlib.util.find_spec(m) is None]
if not os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h")):
    missing.append("Python.h")
print(" ".join(missing))
PY
)
  [ -z "$missing" ] || missing="$python lacks $missing"
else
  missing="no Python at $python"
fi
if [ -n "$missing" ]; then
  echo "Python package tests skipped: $missing (Debian: apt-get install $packages)"
  [ "$1" = --missing ] && exit 0
  exit 77
fi
[ "$1" = --missing ] && exit 0

BIPLOT_COMPARE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export BIPLOT_COMPARE

work=$(mktemp -d "${TMPDIR:-/tmp}/biplotcompare-python-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The package's sources and the program's two libraries it compiles, without
# what a build in the source tree leaves.
mkdir "$work/root" "$work/elsewhere"
(cd "$root" && tar -cf - --exclude=build --exclude='*.egg-info' --exclude=__pycache__ \
   --exclude=.pytest_cache python textio analysis) | (cd "$work/root" && tar -xf -)
# The installation takes nothing but the interpreter's own packages: no
# folder of wheels a pip setting may name either.
if ! (cd "$work/root" && unset PIP_FIND_LINKS &&
      "$python" -m venv --system-site-packages .venv &&
      .venv/bin/pip install --no-build-isolation --no-index ./python) >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi
cd "$work/elsewhere"
MPLBACKEND=Agg BIPLOT_SOURCE_DIR="$root" "$work/root/.venv/bin/python" -m pytest -q \
  -p no:cacheprovider "$work/root/python/tests"
