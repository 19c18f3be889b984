"""The object and variable points of one ordination, as a biplot draws them."""

from collections.abc import Mapping
import numbers

import numpy as np
import pandas as pd

__all__ = ["BiplotPoints", "biplot_points"]


def _is_unnamed(index):
    # pandas' own default labels, 0 to n - 1, stand for no names at all.
    return isinstance(index, pd.RangeIndex) and index.start == 0 and index.step == 1


def _plural(count, word):
    return f"{count} {word}" if count == 1 else f"{count} {word}s"


def _axes(count):
    return "1 axis" if count == 1 else f"{count} axes"


def _as_coordinates(points, what):
    """A frame of float64 coordinates, one row a point, and whether its rows have names."""
    if isinstance(points, pd.Series):
        points = points.to_frame()
    if isinstance(points, pd.DataFrame):
        if not all(pd.api.types.is_numeric_dtype(t) and not pd.api.types.is_bool_dtype(t)
                   for t in points.dtypes):
            raise TypeError(f"the {what} must be numeric, one row a point")
        frame = points.astype(np.float64)
        return frame, not _is_unnamed(frame.index)
    values = np.asarray(points)
    if values.dtype.kind not in "iuf":
        raise TypeError(f"the {what} must be numeric, one row a point")
    if values.ndim == 1:
        values = values.reshape(-1, 1)
    if values.ndim != 2:
        raise TypeError(f"the {what} must be a matrix, one row a point")
    columns = [f"Axis{k + 1}" for k in range(values.shape[1])]
    return pd.DataFrame(values.astype(np.float64), columns=columns), False


def _check_axes(axes, available, what="the fit has only {}"):
    """The axes chosen (all of them for None), as a list of column positions from 0."""
    if axes is None:
        return list(range(available))
    if isinstance(axes, numbers.Integral) and not isinstance(axes, bool):
        axes = [axes]
    try:
        chosen = list(axes)
    except TypeError:
        chosen = None
    if (not chosen or any(isinstance(a, bool) or not isinstance(a, numbers.Integral)
                          or a < 0 for a in chosen)):
        raise ValueError("'axes' are the numbers of the axes to draw, from 0")
    if any(a >= available for a in chosen):
        raise ValueError(what.format(_axes(available)))
    return [int(a) for a in chosen]


class BiplotPoints:
    """The points of one biplot: its objects and its variables on the same axes.

    ``objects`` and ``variables`` are pandas DataFrames of float64 coordinates,
    one row a point, one column an axis. Rows keep the labels they came with;
    points made from arrays, or from frames with pandas' default 0 to n - 1
    index, have no names and take those of the other ordinations compared
    with them.
    """

    def __init__(self, objects, variables, description="coordinates", axes=None):
        objects, self._objects_named = _as_coordinates(objects, "objects")
        variables, self._variables_named = _as_coordinates(variables, "variables")
        if objects.shape[1] != variables.shape[1]:
            raise ValueError(f"the objects have {objects.shape[1]} columns and the variables "
                             f"{variables.shape[1]}: they must have as many")
        chosen = _check_axes(axes, objects.shape[1], "the points have only {}")
        # The axes are named by the objects' columns.
        self.objects = objects.iloc[:, chosen].copy()
        self.variables = variables.iloc[:, chosen].set_axis(self.objects.columns, axis=1)
        self.description = description

    @property
    def dimensions(self):
        return self.objects.shape[1]

    def __repr__(self):
        lines = [f"Biplot points ({self.description}): {_plural(len(self.objects), 'object')} "
                 f"and {_plural(len(self.variables), 'variable')} in {self.dimensions} "
                 f"{'dimension' if self.dimensions == 1 else 'dimensions'}"]
        for title, frame in (("Objects", self.objects), ("Variables", self.variables)):
            lines.append(f"{title}:")
            lines.append(frame.head(6).to_string())
            if len(frame) > 6:
                lines.append(f"... and {len(frame) - 6} more")
        return "\n".join(lines)


def biplot_points(x, data=None, *, axes=None, scaling=None, pc_biplot=False, objects=None,
                  variables=None):
    """The object and variable points a biplot of ``x`` draws.

    ``x`` is one of:

    * a fitted scikit-learn ``PCA`` (or ``IncrementalPCA``), with the data it
      was fitted to (or new rows to project) as ``data``. The points are those
      of R's ``biplot.prcomp``: the scores ``(data - mean_) @ components_.T``
      divided by ``lambda ** scaling`` and the loadings ``components_.T``
      multiplied by it, where ``lambda`` is each axis's standard deviation
      times the square root of the number of samples fitted. ``scaling`` is
      one number, 1 by default (0 gives the scores and the loadings as they
      are); ``pc_biplot=True`` divides ``lambda`` by the square root of the
      number of samples, as R's ``pc.biplot`` does. Whitening does not change
      the points. An axis may point the other way than in R: the objects and
      the variables turn together, so the weights are the same.
    * a scikit-bio ``OrdinationResults``: ``objects`` names its table of
      objects, ``"samples"`` (the default) or ``"sample_constraints"``;
      ``variables`` its table of variables, ``"features"`` or
      ``"biplot_scores"``. By default the features, where the method gives
      them (CA, RDA, CCA, a PCoA passed through ``pcoa_biplot``), else the
      biplot scores (the arrows of the explanatory variables). Its scaling
      was chosen when it was fitted.
    * a pair ``(objects, variables)`` of NumPy arrays or pandas DataFrames
      (or a mapping with those two keys), one column an axis; or points made
      before (``BiplotPoints``), to choose among their axes.

    ``axes`` are the positions of the axes to keep, from 0, as a sequence (or
    one number). By default a fit gives its first two axes, as its biplot
    draws them, and a pair of point sets or points already made keep all of
    theirs. Row labels are kept.
    """
    if _is_sklearn_pca(x):
        _no_tables(objects, variables, "a PCA")
        return _pca_points(x, data, axes, 1 if scaling is None else scaling, pc_biplot)
    if pc_biplot:
        raise TypeError("'pc_biplot' is an option of a PCA's points")
    if isinstance(x, BiplotPoints):
        _no_data(data, "biplot points made before")
        if scaling is not None:
            raise ValueError("these are biplot points already: give the scaling when they are made")
        _no_tables(objects, variables, "biplot points made before")
        return BiplotPoints(x.objects, x.variables, x.description, axes=axes)
    if _is_pair(x):
        _no_data(data, "a pair of point sets")
        if scaling is not None:
            raise ValueError("a pair of point sets has no scaling: scale the coordinates before")
        _no_tables(objects, variables, "a pair of point sets")
        first, second = (x["objects"], x["variables"]) if isinstance(x, Mapping) else x
        return BiplotPoints(first, second, "coordinates", axes=axes)
    if _is_skbio_ordination(x):
        return _ordination_points(x, data, axes, scaling, objects, variables)
    raise TypeError(f"cannot take biplot points from an object of class "
                    f"'{type(x).__name__}': give a fitted scikit-learn PCA with its data, a "
                    f"scikit-bio OrdinationResults, or a pair (objects, variables)")


def _first_two(axes):
    # A fit's biplot draws its first two axes unless others are asked for.
    return (0, 1) if axes is None else axes


def _no_data(data, what):
    if data is not None:
        raise TypeError(f"{what} takes no data: only a PCA needs its data")


def _no_tables(objects, variables, what):
    if objects is not None or variables is not None:
        raise TypeError(f"{what} has no tables to choose from: 'objects' and 'variables' "
                        f"choose those of a scikit-bio ordination")


def _is_pair(x):
    if isinstance(x, Mapping):
        return set(x.keys()) == {"objects", "variables"}
    # Two arrays or frames; a list of two pairs is two ordinations.
    return isinstance(x, (tuple, list)) and len(x) == 2 and all(
        isinstance(part, (np.ndarray, pd.DataFrame, pd.Series)) for part in x)


def _is_skbio_ordination(x):
    kind = type(x)
    if not kind.__module__.startswith("skbio"):
        return False
    from skbio import OrdinationResults
    return isinstance(x, OrdinationResults)


def _is_sklearn_pca(x):
    if not type(x).__module__.startswith("sklearn"):
        return False
    from sklearn.decomposition import PCA, IncrementalPCA
    return isinstance(x, (PCA, IncrementalPCA))


def _ordination_points(x, data, axes, scaling, objects, variables):
    _no_data(data, "a scikit-bio ordination")
    if scaling is not None:
        raise ValueError("the scaling of a scikit-bio ordination is chosen when it is fitted, "
                         "for example ca(table, scaling=2)")
    objects = "samples" if objects is None else objects
    if objects not in ("samples", "sample_constraints"):
        raise ValueError("'objects' of a scikit-bio ordination is \"samples\" or "
                         "\"sample_constraints\"")
    if variables is None:
        if x.features is not None:
            variables = "features"
        elif x.biplot_scores is not None:
            variables = "biplot_scores"
        else:
            raise ValueError(f"this {x.short_method_name} has neither features nor biplot scores: "
                             f"it cannot be drawn as a biplot (for a PCoA, add the features "
                             f"with skbio.stats.ordination.pcoa_biplot(ordination, descriptors))")
    if variables not in ("features", "biplot_scores"):
        raise ValueError("'variables' of a scikit-bio ordination is \"features\" or "
                         "\"biplot_scores\"")
    rows, columns = getattr(x, objects), getattr(x, variables)
    for name, table in ((objects, rows), (variables, columns)):
        if table is None:
            raise ValueError(f"this {x.short_method_name} has no {name.replace('_', ' ')}")
    available = min(rows.shape[1], columns.shape[1])
    chosen = _check_axes(_first_two(axes), available, f"the {x.short_method_name} has only {{}} "
                         f"of {objects.replace('_', ' ')} and {variables.replace('_', ' ')}")
    return BiplotPoints(rows.iloc[:, chosen], columns.iloc[:, chosen],
                        f"{x.short_method_name}, {objects.replace('_', ' ')} and "
                        f"{variables.replace('_', ' ')}")


def _pca_points(pca, data, axes, scaling, pc_biplot):
    if not hasattr(pca, "components_"):
        raise ValueError("the PCA is not fitted: fit it to its data first")
    if data is None:
        raise TypeError("the points of a PCA need its data: biplot_points(pca, X)")
    if (isinstance(scaling, bool) or not isinstance(scaling, numbers.Real)
            or not np.isfinite(scaling)):
        raise ValueError("'scaling' of a principal component biplot is one number, usually "
                         "between 0 and 1")
    features = getattr(pca, "feature_names_in_", None)
    if isinstance(data, pd.DataFrame):
        if features is not None and list(data.columns) != list(features):
            raise ValueError("the data's columns are not the features the PCA was fitted to")
        if features is None:
            features = data.columns
    frame, _ = _as_coordinates(data, "data")
    if frame.shape[1] != pca.n_features_in_:
        raise ValueError(f"the data have {frame.shape[1]} columns and the PCA "
                         f"{pca.n_features_in_} features")
    chosen = _check_axes(_first_two(axes), pca.components_.shape[0])
    components = np.asarray(pca.components_, dtype=np.float64)[chosen]
    # The scores as scikit-learn's transform gives them without whitening.
    scores = (frame.to_numpy() - pca.mean_) @ components.T
    samples = getattr(pca, "n_samples_", None)
    if samples is None:
        samples = pca.n_samples_seen_
    lam = np.sqrt(np.asarray(pca.explained_variance_, dtype=np.float64)[chosen]) * np.sqrt(samples)
    lam = lam ** scaling if scaling != 0 else np.ones_like(lam)
    if pc_biplot:
        lam = lam / np.sqrt(samples)
    labels = [f"PC{a + 1}" for a in chosen]
    objects = pd.DataFrame(scores / lam, index=frame.index, columns=labels)
    variables = pd.DataFrame(components.T * lam, columns=labels,
                             index=pd.Index(features) if features is not None else None)
    return BiplotPoints(objects, variables, f"{type(pca).__name__}, scale {scaling:g}")
