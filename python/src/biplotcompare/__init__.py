"""Compare several biplots of one data set with biplot-compare's own engine.

``biplot_points`` takes the points of a scikit-learn PCA, a scikit-bio
ordination or a pair of point sets; ``compare`` computes the program's pair
weights and distances in process and returns them as NumPy and pandas
objects.
"""

from importlib.metadata import PackageNotFoundError, version

from ._compare import Comparison, PointWarning, compare
from ._points import BiplotPoints, biplot_points
from ._seeds import check_seed

try:
    __version__ = version("biplotcompare")
except PackageNotFoundError:  # imported from a source tree
    __version__ = "unknown"

__all__ = ["BiplotPoints", "Comparison", "PointWarning", "biplot_points", "check_seed",
           "compare"]
