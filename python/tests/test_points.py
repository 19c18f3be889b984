"""The points of every supported kind of ordination against what its own
library draws, and against the R package's points of the same fits."""

import re

import numpy as np
import pandas as pd
import pytest
from sklearn.datasets import load_iris
from sklearn.decomposition import PCA, IncrementalPCA, TruncatedSVD
from skbio import DistanceMatrix
from skbio.stats.ordination import ca, cca, pcoa, pcoa_biplot, rda
from scipy.spatial.distance import pdist, squareform

import biplotcompare as bc
from conftest import dune_tables, read_points, read_table


def usarrests():
    return read_table("usarrests.csv")


def turned_to(points, reference):
    """The points with each axis turned to point the way the reference's does."""
    signs = np.sign(np.sum(points.variables.to_numpy() * reference.variables.to_numpy(), axis=0))
    return points.objects.to_numpy() * signs, points.variables.to_numpy() * signs


# R's prcomp fits of the R tests, in the scalings of biplot.prcomp: the same
# data through scikit-learn's PCA.
@pytest.mark.parametrize("label, scaled, scaling", [
    ("corr1", True, 1), ("corr0", True, 0), ("corr05", True, 0.5), ("cov1", False, 1)])
def test_pca_points_are_those_of_r_biplot_prcomp(label, scaled, scaling):
    table = usarrests()
    # prcomp's scale. divides by the standard deviation with n - 1.
    data = (table - table.mean()) / table.std() if scaled else table
    points = bc.biplot_points(PCA().fit(data), data, scaling=scaling, axes=range(4))
    reference = read_points("usarrests_prcomp_points.csv")[label]
    objects, variables = turned_to(points, reference)
    np.testing.assert_allclose(objects, reference.objects.to_numpy(), rtol=1e-9, atol=1e-12)
    np.testing.assert_allclose(variables, reference.variables.to_numpy(), rtol=1e-9, atol=1e-12)
    assert list(points.objects.index) == list(table.index)
    assert list(points.variables.index) == list(table.columns)
    assert list(points.objects.columns) == ["PC1", "PC2", "PC3", "PC4"]


def test_pca_points_are_the_scores_and_loadings_scikit_learn_gives():
    data = load_iris(as_frame=True).data
    for pca in (PCA().fit(data), PCA(whiten=True).fit(data), IncrementalPCA().fit(data)):
        scores = pca.transform(data) * (np.sqrt(pca.explained_variance_) if pca.whiten else 1)
        for scaling in (0, 1, 0.5):
            for axes in ([0, 1], [2, 0], [3]):
                points = bc.biplot_points(pca, data, scaling=scaling, axes=axes)
                lam = (np.sqrt(pca.explained_variance_[axes]) * np.sqrt(len(data))) ** scaling
                np.testing.assert_allclose(points.objects.to_numpy() * lam, scores[:, axes],
                                           rtol=1e-12, atol=1e-12)
                np.testing.assert_allclose(points.variables.to_numpy() / lam,
                                           pca.components_[axes].T, rtol=1e-12, atol=1e-15)
                assert list(points.objects.columns) == [f"PC{a + 1}" for a in axes]
    # pc.biplot: lambda divided by the square root of the number of samples.
    pca = PCA().fit(data)
    plain, pc = bc.biplot_points(pca, data), bc.biplot_points(pca, data, pc_biplot=True)
    np.testing.assert_allclose(pc.objects.to_numpy(),
                               plain.objects.to_numpy() * np.sqrt(len(data)), rtol=1e-12)


def test_pca_labels_come_from_the_data_or_the_fit():
    table = usarrests()
    fitted_on_frame = PCA(n_components=2).fit(table)
    # New rows projected: their labels, the fit's features.
    points = bc.biplot_points(fitted_on_frame, table.iloc[:5])
    assert list(points.objects.index) == list(table.index[:5])
    assert list(points.variables.index) == list(table.columns)
    fitted_on_array = PCA(n_components=2).fit(table.to_numpy())
    points = bc.biplot_points(fitted_on_array, table.to_numpy())
    assert not points._objects_named and not points._variables_named
    np.testing.assert_allclose(points.objects.to_numpy(),
                               bc.biplot_points(fitted_on_frame, table).objects.to_numpy())


def test_skbio_points_are_the_tables_its_ordination_holds():
    species, env = dune_tables()
    distances = DistanceMatrix(squareform(pdist(species.to_numpy())), ids=species.index)
    cases = [
        (ca(species, scaling=2), {}, "samples", "features"),
        (rda(species, env, scaling=1), {}, "samples", "features"),
        (rda(species, env, scaling=2), {"variables": "biplot_scores"}, "samples", "biplot_scores"),
        (cca(species, env), {"objects": "sample_constraints", "axes": [2, 0]},
         "sample_constraints", "features"),
        (pcoa_biplot(pcoa(distances), species), {"axes": [0, 1, 2]}, "samples", "features"),
    ]
    for fit, arguments, rows, columns in cases:
        points = bc.biplot_points(fit, **arguments)
        axes = arguments.get("axes", [0, 1])
        # OrdinationResults.plot draws the samples' columns by their positions.
        pd.testing.assert_frame_equal(points.objects, getattr(fit, rows).iloc[:, axes])
        expected = getattr(fit, columns).iloc[:, axes]
        expected.columns = points.objects.columns
        pd.testing.assert_frame_equal(points.variables, expected)
        assert fit.short_method_name in points.description
    # A constrained ordination whose features are gone: its biplot scores.
    fit = rda(species, env)
    fit.features = None
    assert list(bc.biplot_points(fit).variables.index) == list(env.columns)


def test_a_pair_of_point_sets_is_taken_as_it_is():
    objects = np.arange(6.0).reshape(3, 2)
    variables = pd.DataFrame({"x": [0.5, -1], "y": [2, 0]}, index=["u", "v"])
    for given in ((objects, variables), [objects, variables],
                  {"objects": objects, "variables": variables}):
        p = bc.biplot_points(given)
        assert list(p.objects.columns) == ["Axis1", "Axis2"]
        assert list(p.variables.columns) == ["Axis1", "Axis2"]
        assert p.variables.loc["v", "Axis1"] == -1
        assert not p._objects_named and p._variables_named
    # A frame with pandas' default index has no names; any other index is kept.
    p = bc.biplot_points((pd.DataFrame(objects[:, :1]), pd.Series([1.0, 2.0], index=["a", "b"])))
    assert not p._objects_named and list(p.variables.index) == ["a", "b"]
    assert p.dimensions == 1
    one = bc.biplot_points((objects, variables.to_numpy()), axes=1)
    assert one.dimensions == 1 and list(one.objects.columns) == ["Axis2"]
    again = bc.biplot_points(bc.biplot_points((objects, variables)), axes=[1, 0])
    np.testing.assert_array_equal(again.variables.to_numpy(), variables.to_numpy()[:, ::-1])
    assert "2 dimensions" in repr(again) and "3 objects and 2 variables" in repr(again)


def test_what_cannot_be_drawn_as_a_biplot_is_refused_with_a_reason():
    table = usarrests()
    pca = PCA().fit(table)
    species, env = dune_tables()
    pair = (np.eye(2), np.eye(2))
    no_features = pcoa(DistanceMatrix(squareform(pdist(species.to_numpy())), ids=species.index))
    cases = [
        (TypeError, "class 'TruncatedSVD'", lambda: bc.biplot_points(TruncatedSVD().fit(table))),
        (TypeError, "class 'str'", lambda: bc.biplot_points("pca")),
        (TypeError, "need its data: biplot_points(pca, X)", lambda: bc.biplot_points(pca)),
        (ValueError, "not fitted", lambda: bc.biplot_points(PCA(), table)),
        (ValueError, "the data have 3 columns and the PCA 4 features",
         lambda: bc.biplot_points(pca, table.iloc[:, :3].to_numpy())),
        (ValueError, "not the features the PCA was fitted to",
         lambda: bc.biplot_points(pca, table[table.columns[::-1]])),
        (ValueError, "one number", lambda: bc.biplot_points(pca, table, scaling="sites")),
        (ValueError, "one number", lambda: bc.biplot_points(pca, table, scaling=float("nan"))),
        (ValueError, "the fit has only 4 axes", lambda: bc.biplot_points(pca, table, axes=[0, 4])),
        (ValueError, "from 0", lambda: bc.biplot_points(pca, table, axes=[-1])),
        (ValueError, "from 0", lambda: bc.biplot_points(pca, table, axes=[])),
        (ValueError, "from 0", lambda: bc.biplot_points(pca, table, axes=[0.5])),
        (ValueError, "the points have only 1 axis", lambda: bc.biplot_points(
            (np.ones((2, 1)), np.ones((3, 1))), axes=[1])),
        (ValueError, "scaling of a scikit-bio ordination is chosen when it is fitted",
         lambda: bc.biplot_points(ca(species), scaling=2)),
        (ValueError, "neither features nor biplot scores", lambda: bc.biplot_points(no_features)),
        (ValueError, "this CA has no biplot scores",
         lambda: bc.biplot_points(ca(species), variables="biplot_scores")),
        (ValueError, "\"features\" or \"biplot_scores\"",
         lambda: bc.biplot_points(ca(species), variables="species")),
        (TypeError, "takes no data", lambda: bc.biplot_points(ca(species), species)),
        (TypeError, "takes no data", lambda: bc.biplot_points(pair, np.eye(2))),
        (ValueError, "has no scaling", lambda: bc.biplot_points(pair, scaling=1)),
        (TypeError, "no tables to choose from", lambda: bc.biplot_points(pair, objects="samples")),
        (TypeError, "'pc_biplot' is an option of a PCA's points",
         lambda: bc.biplot_points(pair, pc_biplot=True)),
        (ValueError, "points already", lambda: bc.biplot_points(bc.biplot_points(pair), scaling=1)),
        (ValueError, "the objects have 2 columns and the variables 3",
         lambda: bc.biplot_points((np.eye(2), np.eye(3)))),
        (TypeError, "the objects must be numeric",
         lambda: bc.biplot_points((np.array([["a", "b"]]), np.eye(2)))),
        (TypeError, "the variables must be numeric",
         lambda: bc.biplot_points((np.eye(2), pd.DataFrame({"x": [True, False]})))),
        (TypeError, "the objects must be a matrix", lambda: bc.biplot_points((np.ones((2, 2, 2)),
                                                                                np.eye(2)))),
    ]
    for error, message, call in cases:
        with pytest.raises(error, match=re.escape(message)):
            call()
