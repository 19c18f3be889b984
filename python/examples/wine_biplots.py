"""Six biplots of the wine data that scikit-learn ships, compared.

Principal components of the standardized data in three scalings, those of
the raw data (the covariance biplot), a correspondence analysis and a
principal coordinate analysis of the same wines: how far apart are their
biplots? Prints the normalized distances and draws them beside their tree.

    python3 wine_biplots.py [PICTURE.png]
"""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")

from scipy.spatial.distance import pdist, squareform  # noqa: E402
from skbio import DistanceMatrix  # noqa: E402
from skbio.stats.ordination import ca, pcoa, pcoa_biplot  # noqa: E402
from sklearn.datasets import load_wine  # noqa: E402
from sklearn.decomposition import PCA  # noqa: E402

import biplotcompare as bc  # noqa: E402


def main(picture):
    wines = load_wine(as_frame=True).data
    wines.index = [f"wine {i + 1}" for i in range(len(wines))]
    standardized = (wines - wines.mean()) / wines.std()

    correlations = PCA().fit(standardized)
    distances = DistanceMatrix(squareform(pdist(standardized.to_numpy())), ids=wines.index)
    ordinations = {
        "PCA scale 1": bc.biplot_points(correlations, standardized, scaling=1),
        "PCA scale 0.5": bc.biplot_points(correlations, standardized, scaling=0.5),
        "PCA scale 0": bc.biplot_points(correlations, standardized, scaling=0),
        "covariance PCA": bc.biplot_points(PCA().fit(wines), wines),
        "CA scaling 2": ca(wines, scaling=2),
        "PCoA": pcoa_biplot(pcoa(distances), standardized),
    }
    result = bc.compare(ordinations)
    print(result)
    figure = result.plot()
    figure.savefig(picture, dpi=72)
    print(f"\nThe picture: {picture}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).with_suffix(".png"))
