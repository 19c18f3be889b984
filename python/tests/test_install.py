"""The installed package and how it is built: from the program's own sources,
the same files the program's build compiles."""

import os
import re
import runpy
import shutil
import subprocess
import sys
import tomllib
from pathlib import Path

import pytest
import setuptools

PACKAGE_DIR = Path(__file__).resolve().parents[1]


def source_root():
    """The repository the tests belong to, with its CMake build."""
    for root in (os.environ.get("BIPLOT_SOURCE_DIR"), PACKAGE_DIR.parent):
        if root and (Path(root) / "CMakeLists.txt").is_file():
            return Path(root)
    pytest.skip("the repository's CMakeLists.txt is not here: set BIPLOT_SOURCE_DIR")


def package_version():
    with open(PACKAGE_DIR / "pyproject.toml", "rb") as f:
        return tomllib.load(f)["project"]["version"]


def test_the_installed_package_imports_and_computes_from_any_folder(tmp_path):
    script = ("import numpy as np, biplotcompare as bc\n"
              "v = np.arange(6.0).reshape(2, 3)\n"
              "r = bc.compare({'a': (np.eye(3), v), 'b': (np.eye(3)[::-1], v)})\n"
              "print(bc.__file__)\n"
              "print(bc.__version__, r.normalizing_constant, r.distances.loc['a', 'b'])\n")
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    run = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, env=environment,
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    location, numbers = run.stdout.splitlines()
    location = Path(location).resolve()
    assert location.is_relative_to(Path(sys.prefix).resolve())
    assert not location.is_relative_to(PACKAGE_DIR / "src")
    assert numbers == f"{package_version()} 4.8989797 0.8024961"


def test_a_build_without_the_programs_sources_says_what_is_missing(tmp_path):
    alone = tmp_path / "python"
    alone.mkdir()
    for name in ("setup.py", "pyproject.toml"):
        shutil.copy(PACKAGE_DIR / name, alone)
    run = subprocess.run([sys.executable, "setup.py", "--version"], cwd=alone,
                         capture_output=True, text=True, timeout=120)
    assert run.returncode != 0
    assert (f"{tmp_path / 'textio'} and {tmp_path / 'analysis'} hold none: install it from a "
            f"checkout of the whole repository") in run.stderr


def cmake_library(cmake, name):
    found = re.search(rf"add_library\({name} STATIC(.*?)\)", cmake, re.S)
    assert found, f"no library {name} in CMakeLists.txt"
    return found.group(1).split()


def test_the_extension_compiles_the_programs_libraries_as_its_build_does(monkeypatch):
    root = source_root()
    made = {}
    monkeypatch.setattr(setuptools, "setup", lambda **arguments: made.update(arguments))
    monkeypatch.chdir(root / "python")
    runpy.run_path(str(root / "python" / "setup.py"))
    (engine,) = made["ext_modules"]
    compiled = {(root / "python" / s).resolve() for s in engine.sources}
    cmake = (root / "CMakeLists.txt").read_text()
    for library in ("textio", "analysis"):
        listed = {(root / s).resolve() for s in cmake_library(cmake, library)}
        assert {s for s in compiled if s.parent.name == library} == listed
    for flag in ("-ffp-contract=off", "-fno-fast-math", "-fno-math-errno"):
        assert flag in engine.extra_compile_args and flag in cmake
    assert engine.cxx_std == 20


def test_the_package_has_the_programs_version():
    root = source_root()
    cmake = (root / "CMakeLists.txt").read_text()
    version = re.search(r"project\(biplot_compare VERSION ([0-9.]+)", cmake).group(1)
    assert package_version() == version
