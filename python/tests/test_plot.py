"""The picture of a comparison: its rows in the tree's leaf order, those
without finite distances left out of the tree and drawn last."""

import io
import subprocess
import sys
from pathlib import Path

import matplotlib.pyplot as plt
import numpy as np
import pytest

import biplotcompare as bc
from biplotcompare._plot import leaf_order
from conftest import read_points


# The leaf orders R's hclust(as.dist(normalized), "average") gives.
@pytest.mark.parametrize("name, order", [
    ("usarrests_points.csv", ["cov1", "corr0", "corr1", "corr05"]),
    ("dune_points.csv", ["dudi", "pca2", "prcomp", "pca1", "pca3", "coa", "ca1", "ca2", "ca3"]),
    ("usarrests_fits_points.csv", ["dudi", "princomp", "prcomp", "rda"]),
])
def test_the_rows_follow_the_leaves_of_the_average_linkage_tree(name, order):
    result = bc.compare(read_points(name))
    linked, rows, left_out = leaf_order(result.normalized)
    assert [result.ordinations[i] for i in rows] == order and left_out == []
    figure = result.plot()
    try:
        heat = figure.axes[1]
        assert [t.get_text() for t in heat.get_yticklabels()] == order
        assert [t.get_text() for t in heat.get_xticklabels()] == order
        # Every cell holds its distance, row by row from the top.
        cells = [t.get_text() for t in heat.texts]
        want = result.normalized.loc[order, order].to_numpy()
        assert cells == [f"{v:.3f}" for v in want.ravel()]
        picture = io.BytesIO()
        figure.savefig(picture, format="png", dpi=60)
        assert picture.getvalue().startswith(b"\x89PNG\r\n\x1a\n")
    finally:
        plt.close(figure)


def test_an_ordination_with_nan_distances_is_drawn_last_outside_the_tree():
    ordinations = read_points("usarrests_points.csv")
    ordinations["corr1"].objects.iloc[3, :] = 0.0
    with pytest.warns(bc.PointWarning):
        result = bc.compare(ordinations)
    linked, rows, left_out = leaf_order(result.normalized)
    assert left_out == [0] and rows[-1] == 0 and linked.shape == (2, 4)
    figure = result.plot(digits=2)
    try:
        heat = figure.axes[1]
        assert heat.get_yticklabels()[-1].get_text() == "corr1"
        assert "left out of the tree (NaN): corr1" in heat.get_xlabel()
        assert heat.texts[-1].get_text() == "0.00" and heat.texts[-2].get_text() == "NaN"
    finally:
        plt.close(figure)


@pytest.mark.parametrize("count", [1, 2, 40])
def test_any_number_of_ordinations_is_drawn(count):
    rng = np.random.default_rng(count)
    objects = rng.normal(size=(5, 2))
    ordinations = [(objects + rng.normal(scale=0.1, size=(5, 2)), rng.normal(size=(3, 2)))
                   for _ in range(count)]
    result = bc.compare(ordinations)
    figure = plt.figure()
    try:
        assert result.plot(figure) is figure
        heat = figure.axes[1]
        assert len(heat.get_yticklabels()) == count
        # Forty rows are too many for the numbers in their cells.
        assert len(heat.texts) == (0 if count > 30 else count * count)
        figure.savefig(io.BytesIO(), format="png", dpi=40)
    finally:
        plt.close(figure)


def test_the_example_prints_its_comparison_and_draws_its_picture(tmp_path):
    example = Path(__file__).resolve().parents[1] / "examples" / "wine_biplots.py"
    picture = tmp_path / "wine.png"
    run = subprocess.run([sys.executable, str(example), str(picture)], cwd=tmp_path,
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert run.stdout.startswith("Comparison of 6 biplots of 178 objects and 13 variables")
    assert picture.read_bytes().startswith(b"\x89PNG\r\n\x1a\n")
