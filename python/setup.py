# The extension is built from the program's own sources, textio/ and
# analysis/ beside this folder in the repository: every file of the two
# libraries, as the program's build compiles them, with its floating-point
# rules (no fused multiply-add, no fast-math).
import os
import sys
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
LIBRARIES = ("textio", "analysis")


def engine_sources():
    missing = [name for name in LIBRARIES if not sorted((ROOT / name).glob("*.cpp"))]
    if missing:
        sys.exit(
            "biplotcompare is built from the program's own sources, but "
            + " and ".join(str(ROOT / name) for name in missing)
            + " hold none: install it from a checkout of the whole repository, "
            "with pip install --no-build-isolation --no-index ./python run from its root"
        )
    sources = [HERE / "src" / "engine" / name for name in ("module.cpp", "comparison.cpp")]
    for name in LIBRARIES:
        sources += sorted((ROOT / name).glob("*.cpp"))
    # setuptools takes only paths relative to this folder.
    return [os.path.relpath(source, HERE) for source in sources]


engine = Pybind11Extension(
    "biplotcompare._engine",
    engine_sources(),
    include_dirs=[str(ROOT), str(HERE / "src")],
    cxx_std=20,
    extra_compile_args=["-O2", "-g0", "-Wall", "-Wextra",
                        "-ffp-contract=off", "-fno-fast-math", "-fno-math-errno"],
)

setup(package_dir={"": "src"}, packages=["biplotcompare"], ext_modules=[engine],
      cmdclass={"build_ext": build_ext})
