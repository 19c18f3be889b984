# Pair weights and distances in R, in double precision, by the program's
# formulas: for object j and variable m of one ordination, the cosine of
# their angle times the mean of an object factor and a variable factor.
#   option 0: squared length over the largest squared length of its kind;
#   option 1: length over the largest length of its kind;
#   any other: length over the largest squared length of its kind.

biplot_weights <- function(ordinations, option = 0) {
  run <- as_run(ordinations, option)
  warn_degenerate_points(run)
  n <- length(run$points)
  pairs <- run$objects * run$variables
  # One column an ordination, its weights with the objects varying fastest.
  weights <- matrix(0, pairs, n)
  for (i in seq_len(n)) {
    o <- run$points[[i]]$objects
    v <- run$points[[i]]$variables
    so <- rowSums(o * o)
    sv <- rowSums(v * v)
    cosines <- tcrossprod(o, v) / sqrt(outer(so, sv))
    max_o <- max(0, so)
    max_v <- max(0, sv)
    factors <- switch(as.character(run$option),
                      "0" = list(so / max_o, sv / max_v),
                      "1" = list(sqrt(so) / sqrt(max_o), sqrt(sv) / sqrt(max_v)),
                      list(sqrt(so) / max_o, sqrt(sv) / max_v))
    weights[, i] <- cosines * outer(factors[[1L]], factors[[2L]], "+") / 2
  }

  distances <- matrix(0, n, n)
  for (i in seq_len(n - 1L)) {
    for (l in (i + 1L):n) {
      distances[i, l] <- distances[l, i] <- sqrt(sum((weights[, i] - weights[, l])^2))
    }
  }
  constant <- 2 * sqrt(pairs)
  dimnames(distances) <- list(run$labels, run$labels)
  weights <- aperm(array(weights, c(run$objects, run$variables, n)), c(3L, 1L, 2L))
  dimnames(weights) <- weights_dimnames(run)
  new_comparison(distances, distances / constant, constant, weights, run,
                 files = NULL, computed_by = "R", call = match.call())
}
