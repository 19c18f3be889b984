"""Several ordinations compared by the program's own analysis, in process."""

from collections.abc import Mapping
import numbers
import warnings

import numpy as np
import pandas as pd

from . import _engine
from ._points import BiplotPoints, biplot_points, _is_pair, _is_skbio_ordination, _is_sklearn_pca

__all__ = ["Comparison", "PointWarning", "compare"]

_INT32_MAX = 2**31 - 1
# The most points a warning names one by one.
_NAMED_POINTS = 10


class PointWarning(UserWarning):
    """A point without a direction, whose weights and distances are NaN."""


def compare(ordinations, option=0):
    """Compares several biplots of one data set as biplot-compare does.

    ``ordinations`` is a dict of ordinations by name (or a list, whose
    ordinations are named "ordination 1", "ordination 2", ...): each one
    ``BiplotPoints``, or anything ``biplot_points`` takes without data (a
    PCA needs its data: give ``biplot_points(pca, X)``). All of them have the
    same objects and the same variables, in the same order, on as many axes.

    ``option`` weights the cosine of every object-variable pair: 0 by the
    points' squared lengths, 1 by their lengths, relative to the longest
    object and the longest variable of the ordination; any other whole number
    as the program takes it (length over the largest squared length).

    The coordinates are rounded to the 32-bit reals the program's reader
    would hold; the weights, the distances and the normalizing constant are
    the program's, bit for bit. A point of zero length (or whose squared
    length passes the 32-bit range) gives NaN weights and NaN distances for
    its ordination, with a ``PointWarning``.
    """
    labels, points = _ordinations(ordinations)
    option = _option(option)
    _check_points(labels, points)

    first = points[0]
    objects = [_block(p.objects) for p in points]
    variables = [_block(p.variables) for p in points]
    weights, raw, normalized, constant, lengths = _engine.compare(objects, variables, option)
    _warn_of_lengths(labels, points, lengths)

    index = pd.Index(labels)
    return Comparison(
        ordinations=labels,
        objects=_point_labels(points, "objects", len(first.objects), "object"),
        variables=_point_labels(points, "variables", len(first.variables), "variable"),
        distances=pd.DataFrame(raw, index=index, columns=index),
        normalized=pd.DataFrame(normalized, index=index, columns=index),
        normalizing_constant=np.float32(constant),
        weights=weights,
        option=option,
        points=dict(zip(labels, points)),
    )


class Comparison:
    """The result of ``compare``.

    * ``distances``, ``normalized``: the raw and normalized Euclidean
      distances between the ordinations, labelled pandas DataFrames of 32-bit
      reals, those the program's report prints;
    * ``normalizing_constant``: the constant the distances are divided by;
    * ``weights``: the pair weights [ordination, object, variable], a NumPy
      array of 32-bit reals, those the program writes to Q.TXT;
    * ``ordinations``, ``objects``, ``variables``: the labels of the three
      axes of ``weights`` (what has no name is "object 3", "variable 2");
    * ``option``: the weighting option; ``points``: the points compared, by
      ordination.

    ``plot()`` draws the normalized distances beside their tree.
    """

    def __init__(self, *, ordinations, objects, variables, distances, normalized,
                 normalizing_constant, weights, option, points):
        self.ordinations = list(ordinations)
        self.objects = objects
        self.variables = variables
        self.distances = distances
        self.normalized = normalized
        self.normalizing_constant = normalizing_constant
        self.weights = weights
        self.option = option
        self.points = points

    def plot(self, figure=None, *, digits=3, title="Normalized distances between biplots",
             cmap="viridis"):
        """A heatmap of the normalized distances beside their tree; returns the figure."""
        from ._plot import plot_comparison
        return plot_comparison(self, figure=figure, digits=digits, title=title, cmap=cmap)

    def to_files(self, folder):
        """The run's files with the program's bytes: not available in this version."""
        raise NotImplementedError(
            "to_files is not available in this version of biplotcompare: writing the data "
            "file, the answers, the names file, Q.TXT and the report with the program's bytes "
            "needs the program's record writer in the package")

    def __repr__(self):
        n, objects, variables = self.weights.shape
        with pd.option_context("display.precision", 4):
            table = self.normalized.to_string()
        return (f"Comparison of {n} biplots of {objects} objects and {variables} variables "
                f"(option {self.option})\n\n"
                f"Normalized distances (normalizing constant "
                f"{float(self.normalizing_constant):.6g}):\n{table}")


def _ordinations(ordinations):
    """The ordinations' labels and points."""
    if (isinstance(ordinations, BiplotPoints) or _is_pair(ordinations)
            or _is_skbio_ordination(ordinations) or _is_sklearn_pca(ordinations)):
        raise TypeError("give the ordinations as a dict or a list, one item an ordination: "
                        "{'A': fit1, 'B': fit2}")
    if isinstance(ordinations, Mapping):
        given = [(str(key), value) for key, value in ordinations.items()]
    elif isinstance(ordinations, (list, tuple)):
        given = [("", value) for value in ordinations]
    else:
        raise TypeError("give the ordinations as a dict or a list, one item an ordination: "
                        "{'A': fit1, 'B': fit2}")
    if not given:
        raise ValueError("there are no ordinations to compare")
    labels = [label if label else f"ordination {i + 1}" for i, (label, _) in enumerate(given)]
    seen = set()
    for label in labels:
        if label in seen:
            raise ValueError(f"two ordinations are named '{label}': every ordination needs a "
                             f"name of its own")
        seen.add(label)
    points = []
    for label, (_, value) in zip(labels, given):
        if isinstance(value, BiplotPoints):
            points.append(value)
            continue
        try:
            points.append(biplot_points(value))
        except (TypeError, ValueError) as error:
            raise type(error)(f"ordination '{label}': {error}") from None
    return labels, points


def _option(option):
    if isinstance(option, bool) or not isinstance(option, numbers.Real):
        option = None
    elif not isinstance(option, numbers.Integral):
        option = int(option) if np.isfinite(option) and option == int(option) else None
    if option is None or abs(option) > _INT32_MAX:
        raise ValueError("'option' is a whole number: 0 for squared lengths, 1 for lengths")
    return int(option)


def _check_points(labels, points):
    for label, p in zip(labels, points):
        _check_finite(label, p)
    first = points[0]
    for label, p in zip(labels[1:], points[1:]):
        if p.dimensions != first.dimensions:
            raise ValueError(f"ordination '{label}' has {p.dimensions} dimensions and "
                             f"'{labels[0]}' {first.dimensions}: draw every ordination on as "
                             f"many axes")
        for kind in ("objects", "variables"):
            _check_same_points(first, p, kind, labels[0], label)
    if len(first.objects) == 0 or len(first.variables) == 0:
        raise ValueError("a biplot needs at least one object and one variable")
    if first.dimensions == 0:
        raise ValueError("a biplot needs at least one axis")


def _check_finite(label, p):
    values = np.concatenate([p.objects.to_numpy(), p.variables.to_numpy()])
    bad = ~np.isfinite(values)
    if bad.any():
        j, k = np.argwhere(bad)[0]
        raise ValueError(f"ordination '{label}' has a coordinate that is not a finite number "
                         f"({_r_number(values[j, k])}): {_point_label(p, j)}")
    # What is past the largest 32-bit real rounds to infinity there.
    with np.errstate(over="ignore"):
        bad = ~np.isfinite(values.astype(np.float32))
    if bad.any():
        j, k = np.argwhere(bad)[0]
        raise ValueError(f"ordination '{label}' has a coordinate beyond the range of 32-bit "
                         f"reals ({values[j, k]!r}): {_point_label(p, j)}; the program would "
                         f"hold it as infinity")


def _r_number(value):
    if np.isnan(value):
        return "NaN"
    return "Inf" if value > 0 else "-Inf"


def _names(p, kind):
    # Names are text, as in a names file: sample 1 of one table is '1' of another.
    named = p._objects_named if kind == "objects" else p._variables_named
    return [str(name) for name in getattr(p, kind).index] if named else None


def _check_same_points(first, other, kind, first_label, label):
    singular = kind[:-1]
    a, b = len(getattr(first, kind)), len(getattr(other, kind))
    if a != b:
        raise ValueError(f"ordination '{label}' has {b} {kind} and '{first_label}' {a}: every "
                         f"ordination must have the same {kind}")
    names_a, names_b = _names(first, kind), _names(other, kind)
    if names_a is None or names_b is None or names_a == names_b:
        return
    j = next(j for j, (x, y) in enumerate(zip(names_a, names_b)) if x != y)
    hint = (f": the same {kind} in another order; put the rows in one order"
            if set(names_a) == set(names_b) else "")
    raise ValueError(f"{singular} {j + 1} is '{names_b[j]}' in ordination '{label}' but "
                     f"'{names_a[j]}' in '{first_label}'{hint}")


def _point_label(p, j):
    """Point j (from 0) of the objects followed by the variables, as messages name it."""
    objects = len(p.objects)
    kind, at = ("objects", j) if j < objects else ("variables", j - objects)
    names = _names(p, kind)
    if names is None:
        return f"{kind[:-1]} {at + 1}"
    return f"{kind[:-1]} '{names[at]}'"


def _point_labels(points, kind, count, singular):
    for p in points:
        names = _names(p, kind)
        if names is not None:
            return pd.Index(names)
    return pd.Index([f"{singular} {j + 1}" for j in range(count)])


def _block(frame):
    return np.ascontiguousarray(frame.to_numpy(dtype=np.float64))


def _warn_of_lengths(labels, points, lengths):
    for found, why in ((lengths == 0, "points of zero length"),
                       (np.isinf(lengths),
                        "points whose squared length is too large for a 32-bit real")):
        if not found.any():
            continue
        parts, named = [], 0
        for label, p, row in zip(labels, points, found):
            at = np.flatnonzero(row)
            if len(at) == 0:
                continue
            shown = at[:max(0, _NAMED_POINTS - named)]
            named += len(shown)
            text = ", ".join(_point_label(p, j) for j in shown)
            if len(shown) < len(at):
                text += (", " if len(shown) else "") + f"and {len(at) - len(shown)} more"
            parts.append(f"'{label}': {text}")
        warnings.warn(f"{why} give NaN weights and NaN distances for their ordination: "
                      + "; ".join(parts), PointWarning, stacklevel=3)
