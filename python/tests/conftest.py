"""What the tests share: the fixtures' data sets, the program's runs, and the
files the program writes, built from the package's results with the
program's own number formatter."""

import os
import shutil
import subprocess
from pathlib import Path

import matplotlib
import numpy as np
import pandas as pd
import pytest

import biplotcompare
from biplotcompare import _engine

matplotlib.use("Agg")

FIXTURES = Path(__file__).resolve().parent / "fixtures"
DATA_NAME = "biplot.dat"


def read_table(name):
    """A data set of the fixtures, its first column the row names."""
    table = pd.read_csv(FIXTURES / name, index_col=0, float_precision="round_trip",
                        keep_default_na=False)
    table.index = table.index.astype(str)
    return table


def dune_tables():
    """The dune meadows' species and three of their explanatory variables."""
    return (read_table("dune.csv"),
            read_table("dune_env.csv")[["A1", "Moisture", "Manure"]].astype(float))


def read_points(name):
    """The ordinations of a points fixture, by name, in the file's order."""
    table = pd.read_csv(FIXTURES / name, float_precision="round_trip", keep_default_na=False,
                        dtype={"ordination": str, "kind": str, "name": str})
    ordinations = {}
    for label in dict.fromkeys(table["ordination"]):
        rows = table[table["ordination"] == label]
        blocks = []
        for kind in ("object", "variable"):
            part = rows[rows["kind"] == kind]
            values = part.filter(like="axis").to_numpy(dtype=np.float64)
            names = list(part["name"])
            blocks.append(pd.DataFrame(values, index=names) if all(names) else values)
        ordinations[label] = biplotcompare.BiplotPoints(*blocks, description=label)
    return ordinations


def program():
    """The built biplot-compare: BIPLOT_COMPARE, else the one on the PATH."""
    path = os.environ.get("BIPLOT_COMPARE") or shutil.which("biplot-compare")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("biplot-compare not found: set BIPLOT_COMPARE to the built program")
    return path


def float32_text(values):
    """Each value as the shortest decimal that reads back as the same 32-bit real."""
    return [str(v) for v in np.asarray(values, dtype=np.float32).ravel()]


def run_program(points, option, folder):
    """Runs the program on the points, written as its data file; returns the
    bytes of its standard output and of Q.TXT."""
    lines = []
    for p in points:
        for block in (p.objects, p.variables):
            for row in block.to_numpy(dtype=np.float64):
                lines.append(" ".join(float32_text(row)))
    (folder / DATA_NAME).write_text("\n".join(lines) + "\n")
    first = points[0]
    answers = [DATA_NAME, first.dimensions, len(points), len(first.objects),
               len(first.variables), option]
    (folder / "answers.txt").write_text("".join(f"{a}\n" for a in answers))
    with open(folder / "answers.txt", "rb") as stdin:
        run = subprocess.run([program()], stdin=stdin, capture_output=True, cwd=folder,
                             timeout=120)
    assert run.returncode == 0, run.stderr.decode(errors="replace")
    return run.stdout, (folder / "Q.TXT").read_bytes()


def record(*items):
    """One record as the program writes it: the opening blank, the items, CR LF."""
    return " " + "".join(items) + "\r\n"


def real(value):
    return _engine.format_real32(np.float32(value))


def integer(value):
    return _engine.format_int32(int(value))


def pair_weight_file(result):
    """Q.TXT as the program writes it for the result's weights."""
    n, objects, variables = result.weights.shape
    text = record(DATA_NAME.ljust(25)) + record(integer(n), integer(objects * variables))
    for i in range(n):
        # Pairs go object by object: the weights of object j, then of j + 1.
        text += record(*(real(w) for w in result.weights[i].ravel()))
    return text.encode("ascii")


def distance_report(result):
    """The distance report as the program prints it for the result."""
    def rows(frame):
        values = frame.to_numpy()
        return "".join(record(integer(i + 1), *(real(v) for v in values[i]))
                       for i in range(len(values)))

    empty = record()
    return (empty + record(" EUCLIDEAN DISTANCES BETWEEN BIPLOTS ") + empty
            + rows(result.distances) + empty
            + record(" NORMALIZING CONSTANT = ", real(result.normalizing_constant)) + empty
            + record(" NORMALIZED EUCLIDEAN DISTANCES BETWEEN BIPLOTS ") + empty
            + rows(result.normalized) + empty).encode("ascii")
