"""A comparison's picture: its tree beside a heatmap of the normalized distances."""

import numpy as np

__all__ = ["leaf_order", "plot_comparison"]


def leaf_order(normalized):
    """The tree of the ordinations whose distances are finite, and the order of the rows.

    Returns (linkage, order, left_out): scipy's average linkage of the kept
    ordinations (None for fewer than two), the positions of all ordinations
    from the top of the picture down, the kept ones in the tree's leaf order,
    then those left out of it (an ordination with a NaN weight is NaN away
    from every other one), and the positions left out.

    Where distances tie, scipy may merge in another order than R's hclust
    and biplot-tools, and so list the leaves in another order.
    """
    d = np.asarray(normalized, dtype=np.float64)
    n = d.shape[0]
    off_diagonal = ~np.eye(n, dtype=bool)
    left_out = [i for i in range(n) if n > 1 and np.isnan(d[i][off_diagonal[i]]).all()]
    kept = [i for i in range(n) if i not in left_out]
    if len(kept) < 2:
        return None, kept + left_out, left_out
    from scipy.cluster.hierarchy import leaves_list, linkage
    from scipy.spatial.distance import squareform

    linked = linkage(squareform(d[np.ix_(kept, kept)], checks=False), method="average")
    return linked, [kept[i] for i in leaves_list(linked)] + left_out, left_out


def plot_comparison(comparison, figure=None, digits=3,
                    title="Normalized distances between biplots", cmap="viridis"):
    import matplotlib
    import matplotlib.pyplot as plt
    from scipy.cluster.hierarchy import dendrogram

    d = comparison.normalized.to_numpy(dtype=np.float64)
    labels = [str(label) for label in comparison.normalized.index]
    n = len(labels)
    linked, order, left_out = leaf_order(d)

    if figure is None:
        side = 0.45 * max(n, 4)
        figure = plt.figure(figsize=(2.5 + 1.6 * side, 2 + side), layout="constrained")
    grid = figure.add_gridspec(1, 3, width_ratios=[1, 2.5, 0.12])
    tree_axes = figure.add_subplot(grid[0, 0])
    heat_axes = figure.add_subplot(grid[0, 1])
    key_axes = figure.add_subplot(grid[0, 2])

    # Row r of the heatmap, counted from the top, is the r-th leaf; scipy
    # puts leaf i at height 5 + 10 i.
    if linked is not None:
        dendrogram(linked, orientation="left", ax=tree_axes, no_labels=True,
                   color_threshold=0, above_threshold_color="0.2")
        tree_axes.set_xlabel("distance")
    tree_axes.set_ylim(10 * n, 0)
    tree_axes.set_yticks([])
    for edge in ("top", "right", "left"):
        tree_axes.spines[edge].set_visible(False)
    if linked is None:
        tree_axes.set_xticks([])
        tree_axes.spines["bottom"].set_visible(False)

    m = d[np.ix_(order, order)]
    finite = m[np.isfinite(m)]
    low, high = (finite.min(), finite.max()) if finite.size else (0.0, 1.0)
    colours = matplotlib.colormaps[cmap].copy()
    colours.set_bad("0.8")
    image = heat_axes.imshow(np.ma.masked_invalid(m), cmap=colours, vmin=low, vmax=high,
                             aspect="auto", interpolation="nearest", extent=(0, n, n, 0))
    if n <= 30:
        middle = (low + high) / 2
        for r in range(n):
            for k in range(n):
                v = m[r, k]
                text = "NaN" if np.isnan(v) else f"{v:.{digits}f}"
                heat_axes.text(k + 0.5, r + 0.5, text, ha="center", va="center",
                               fontsize=min(9, 72 / n),
                               color="black" if np.isnan(v) or v > middle else "white")
    heat_axes.set_xticks(np.arange(n) + 0.5, [labels[i] for i in order], rotation=90)
    heat_axes.set_yticks(np.arange(n) + 0.5, [labels[i] for i in order])
    heat_axes.yaxis.tick_right()
    heat_axes.tick_params(length=0)
    heat_axes.set_title(title)
    if left_out:
        heat_axes.set_xlabel("left out of the tree (NaN): "
                             + ", ".join(labels[i] for i in left_out), fontsize=8)
    figure.colorbar(image, cax=key_axes)
    key_axes.yaxis.set_ticks_position("right")
    return figure
