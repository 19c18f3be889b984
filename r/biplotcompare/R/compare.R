# A whole run of biplot-compare from R: the weights, the distances and the
# files of the run, from the engine.

biplot_compare <- function(ordinations, option = 0,
                           program = getOption("biplotcompare.program", "biplot-compare"),
                           dir = tempfile("biplot-")) {
  run <- as_run(ordinations, option)
  found <- engine("distances", run, list(program = program, dir = dir, weights = TRUE))
  weights <- aperm(array(found$weights, c(length(run$points), run$variables, run$objects)),
                   c(1L, 3L, 2L))
  dimnames(weights) <- weights_dimnames(run)
  new_comparison(found$distances, found$normalized, found$normalizing_constant, weights, run,
                 files = found$files, computed_by = found$computed_by, call = match.call())
}

# The names of the weights' three dimensions: [ordination, object, variable].
weights_dimnames <- function(run) {
  list(ordination = run$labels,
       object = labels_for(run$object_names, run$objects, "object"),
       variable = labels_for(run$variable_names, run$variables, "variable"))
}

new_comparison <- function(distances, normalized, constant, weights, run, files, computed_by, call) {
  structure(list(call = call, distances = distances, normalized = normalized,
                 normalizing_constant = constant, weights = weights, option = run$option,
                 points = run$points, files = files, computed_by = computed_by),
            class = "biplot_comparison")
}

print.biplot_comparison <- function(x, digits = 4L, ...) {
  w <- dim(x$weights)
  cat(sprintf("Comparison of %d biplots of %d objects and %d variables (option %d%s)\n\n",
              w[1L], w[2L], w[3L], x$option,
              if (identical(x$computed_by, "R")) ", computed in R" else ""))
  cat(sprintf("Normalized distances (normalizing constant %s):\n",
              people_numbers(x$normalizing_constant, digits)))
  print_lines(matrix_lines(x$normalized, digits))
  invisible(x)
}

print.biplot_distance_report <- function(x, digits = 4L, ...) {
  cat(sprintf("Normalized distances between %d biplots (normalizing constant %s):\n",
              nrow(x$normalized), people_numbers(x$normalizing_constant, digits)))
  print_lines(matrix_lines(x$normalized, digits))
  invisible(x)
}

as.dist.biplot_comparison <- function(m, diag = FALSE, upper = FALSE) {
  stats::as.dist(m$normalized, diag = diag, upper = upper)
}

as.dist.biplot_distance_report <- function(m, diag = FALSE, upper = FALSE) {
  stats::as.dist(m$normalized, diag = diag, upper = upper)
}

# A dendrogram (average linkage by default) beside a heatmap of the
# normalized distances, rows and columns in the dendrogram's leaf order.
# Ordinations whose distances are NaN are left out of the dendrogram and
# drawn last, in grey.
plot.biplot_comparison <- function(x, method = "average", main = "Normalized distances between biplots",
                                   col = grDevices::hcl.colors(64L, "viridis"), digits = 3L, ...) {
  d <- x$normalized
  # An ordination with a NaN weight is NaN away from every other one.
  nan <- if (!is.null(x$weights)) {
    apply(x$weights, 1L, anyNA)
  } else {
    vapply(seq_len(nrow(d)), function(i) nrow(d) > 1L && all(is.nan(d[i, -i])), TRUE)
  }
  kept <- which(!nan)
  old <- par(no.readonly = TRUE)
  on.exit(par(old))
  layout(matrix(1:3, 1L), widths = c(1, 2, 0.3))

  # Both panels share their bottom and top margins, so that the leaves stand
  # beside their rows; the bottom one holds the column labels.
  bottom <- max(4, 0.6 * max(nchar(rownames(d))) + 1.5)
  order <- kept
  par(mar = c(bottom, 1, 4, 0), mgp = c(2, 0.7, 0))
  if (length(kept) >= 2L) {
    tree <- as.dendrogram(hclust(stats::as.dist(d[kept, kept]), method = method))
    order <- kept[order.dendrogram(tree)]
    # The NaN rows take the bottom of the heatmap, below the leaves.
    plot(rev(tree), horiz = TRUE, leaflab = "none", yaxs = "i",
         ylim = c(0.5 - sum(nan), length(kept) + 0.5), main = "", xlab = "distance")
  } else {
    plot.new()
  }
  order <- c(order, which(nan))
  if (any(nan)) {
    mtext(sprintf("left out (NaN): %s", paste(rownames(d)[nan], collapse = ", ")), side = 1L,
          line = max(2.9, bottom - 1.3), adj = 0, cex = 0.8)
  }

  # Row r of the picture, counted from the top, is the r-th leaf.
  m <- d[order, order, drop = FALSE]
  n <- nrow(m)
  par(mar = c(bottom, max(4, 0.6 * max(nchar(rownames(m))) + 1), 4, 1), mgp = c(3, 1, 0))
  finite <- m[is.finite(m)]
  range <- if (length(finite)) range(finite) else c(0, 1)
  image(seq_len(n), seq_len(n), t(m[n:1, , drop = FALSE]), col = col, zlim = range,
        axes = FALSE, xlab = "", ylab = "", main = main, ...)
  grey <- which(is.nan(t(m[n:1, , drop = FALSE])), arr.ind = TRUE)
  if (nrow(grey)) {
    graphics::rect(grey[, 1L] - 0.5, grey[, 2L] - 0.5, grey[, 1L] + 0.5, grey[, 2L] + 0.5,
                   col = "grey80", border = NA)
  }
  labels <- matrix(people_numbers(m, digits), n)
  text(rep(seq_len(n), each = n), rep(n:1, n), labels,
       col = ifelse(m > mean(range) | is.nan(m), "black", "white"), cex = min(1, 8 / n))
  axis(1L, seq_len(n), colnames(m), las = 2L, tick = FALSE)
  axis(2L, n:1, rownames(m), las = 1L, tick = FALSE)
  box()

  # The colour key.
  par(mar = c(bottom, 0.5, 4, 3))
  levels <- seq(range[1L], range[2L], length.out = length(col))
  image(1, levels, matrix(levels, 1L), col = col, axes = FALSE, xlab = "", ylab = "",
        useRaster = TRUE)
  axis(4L, las = 1L)
  box()
  invisible(x)
}
