"""The package's weights and distances against the program's own Q.TXT and
report, character for character, on real data sets."""

import ctypes
import platform
import threading

import numpy as np
import pandas as pd
import pytest
from sklearn.datasets import load_iris, load_wine
from sklearn.decomposition import PCA
from skbio import DistanceMatrix
from skbio.stats.ordination import ca, cca, pcoa, pcoa_biplot, rda
from scipy.spatial.distance import pdist, squareform

import biplotcompare as bc
from conftest import (distance_report, dune_tables, pair_weight_file, read_points,
                      run_program)


def standardized(table):
    return (table - table.mean()) / table.std()


def sklearn_pcas(table):
    scaled = standardized(table)
    correlations = PCA().fit(scaled)
    return {"corr1": bc.biplot_points(correlations, scaled),
            "corr0": bc.biplot_points(correlations, scaled, scaling=0),
            "corr05": bc.biplot_points(correlations, scaled, scaling=0.5, axes=[0, 2]),
            "cov1": bc.biplot_points(PCA(n_components=3).fit(table), table, axes=[0, 1])}


def iris():
    return sklearn_pcas(load_iris(as_frame=True).data)


def wine():
    return sklearn_pcas(load_wine(as_frame=True).data)


def dune_skbio():
    species, env = dune_tables()
    distances = DistanceMatrix(squareform(pdist(species.to_numpy())), ids=species.index)
    return {"ca1": ca(species, scaling=1), "ca2": ca(species, scaling=2),
            "rda1": rda(species, env, scaling=1), "rda2": rda(species, env, scaling=2),
            "cca1": cca(species, env, scaling=1),
            "pcoa": pcoa_biplot(pcoa(distances), species)}


def dune_skbio_arrows():
    # The sites with the arrows of the explanatory variables.
    species, env = dune_tables()
    arrows = {"variables": "biplot_scores"}
    return {"rda": bc.biplot_points(rda(species, env, scaling=2), **arrows),
            "cca": bc.biplot_points(cca(species, env, scaling=2), **arrows),
            "cca constraints": bc.biplot_points(cca(species, env, scaling=2),
                                                objects="sample_constraints", **arrows)}


def usarrests_with(changes):
    """The USArrests fits of the R tests with some coordinates changed."""
    ordinations = read_points("usarrests_points.csv")
    for label, kind, name, values in changes:
        getattr(ordinations[label], kind).loc[name] = values
    return ordinations


def tiny():
    # Coordinates below the normal 32-bit range: squares and products that
    # are subnormal, or so small that they round to 0 (the last variable has
    # no direction).
    objects = np.array([[1e-20, 3e-39], [2e-20, -1e-20], [1.5, -0.25], [3e-41, 1e-44]])
    variables = np.array([[3e-21, 1e-20], [0.5, 2.0], [1e-45, 4e-40]])
    return {"a": (objects, variables), "b": (objects * 1.5, variables[[1, 0, 2]]),
            "c": (objects[::-1].copy(), variables)}


# Every set with the warnings it gives: None for none.
SETS = {
    "usarrests": (lambda: read_points("usarrests_points.csv"), None),
    "dune": (lambda: read_points("dune_points.csv"), None),
    "usarrests fits": (lambda: read_points("usarrests_fits_points.csv"), None),
    "wide": (lambda: read_points("wide_points.csv"), None),
    "iris": (iris, None),
    "wine": (wine, None),
    "dune skbio": (dune_skbio, None),
    "dune skbio arrows": (dune_skbio_arrows, None),
    "tiny": (tiny, "points of zero length"),
    "zero length": (lambda: usarrests_with([("cov1", "objects", "Iowa", [0.0, 0.0])]),
                    "'cov1': object 'Iowa'"),
    "squared length overflow": (lambda: usarrests_with([("corr0", "variables", "Rape",
                                                         [2e19, 3e19])]),
                                "too large for a 32-bit real give NaN"),
}


def compared(make, option, warning):
    ordinations = make()
    if warning is None:
        return bc.compare(ordinations, option=option)
    with pytest.warns(bc.PointWarning, match=warning):
        return bc.compare(ordinations, option=option)


@pytest.mark.parametrize("option", [0, 1, 2, -7])
@pytest.mark.parametrize("name", SETS)
def test_weights_and_distances_are_the_programs_characters(name, option, tmp_path):
    make, warning = SETS[name]
    result = compared(make, option, warning)
    report, weights = run_program(list(result.points.values()), option, tmp_path)
    assert weights == pair_weight_file(result)
    assert report.endswith(distance_report(result))
    assert report[:-len(distance_report(result))].endswith(b"  ENTER YOUR CHOICE\r\n")


def test_a_point_without_direction_makes_its_ordination_nan_and_no_other():
    make, warning = SETS["zero length"]
    result = compared(make, 0, warning)
    nan = np.isnan(result.weights)
    # Iowa's pairs in cov1, and those alone.
    assert nan[3, list(result.objects).index("Iowa")].all() and nan.sum() == 4
    others = ["corr1", "corr0", "corr05"]
    assert np.isnan(result.distances.loc["cov1", others]).all()
    assert np.isfinite(result.distances.loc[others, others].to_numpy()).all()
    assert result.distances.loc["cov1", "cov1"] == 0


# The floating-point control of an x86-64 thread, read and set through the C
# library's fenv_t (the MXCSR is its last 32-bit field): flush-to-zero and
# denormals-are-zero, which some libraries turn on for their own speed, and
# the six exception flags, which any arithmetic may raise.
FLUSH_TO_ZERO = 0x8040
EXCEPTION_FLAGS = 0x3F


def mxcsr(value=None):
    """This thread's MXCSR, set to `value` first when one is given."""
    libm = ctypes.CDLL("libm.so.6")
    environment = (ctypes.c_uint32 * 8)()
    assert libm.fegetenv(environment) == 0
    if value is not None:
        environment[7] = value
        assert libm.fesetenv(environment) == 0
    return environment[7]


@pytest.mark.skipif(platform.machine() != "x86_64", reason="the MXCSR is x86-64's")
def test_the_callers_flush_to_zero_neither_changes_the_bits_nor_is_lost():
    ordinations = {label: bc.biplot_points(pair) for label, pair in tiny().items()}
    with pytest.warns(bc.PointWarning):
        expected = bc.compare(ordinations)
    former = mxcsr()
    flushing = (former | FLUSH_TO_ZERO) & ~EXCEPTION_FLAGS
    try:
        mxcsr(flushing)
        with pytest.warns(bc.PointWarning):
            result = bc.compare(ordinations)
        assert mxcsr() & ~EXCEPTION_FLAGS == flushing
    finally:
        mxcsr(former)
    assert result.weights.tobytes() == expected.weights.tobytes()
    assert result.distances.to_numpy().tobytes() == expected.distances.to_numpy().tobytes()
    assert np.count_nonzero(expected.weights) > 0


def test_comparisons_on_several_threads_at_once_give_each_its_own_bits():
    sets = [read_points("dune_points.csv"), read_points("usarrests_points.csv"),
            read_points("wide_points.csv")]
    expected = [bc.compare(s, option=1) for s in sets]
    results = [None] * 12
    barrier = threading.Barrier(len(results))

    def work(k):
        barrier.wait()
        results[k] = bc.compare(sets[k % len(sets)], option=1)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(results))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k, result in enumerate(results):
        want = expected[k % len(sets)]
        assert result.weights.tobytes() == want.weights.tobytes()
        pd.testing.assert_frame_equal(result.normalized, want.normalized)
