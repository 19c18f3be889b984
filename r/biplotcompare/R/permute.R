# biplot_permute(): is every pair of biplots closer than two biplots that
# place the objects (or variables) independently?

biplot_permute <- function(x, permutations = 999, seed = 1,
                           permute = c("objects", "variables", "both"), threads = NULL,
                           option = NULL, names = NULL,
                           tools = getOption("biplotcompare.tools", "biplot-tools")) {
  permute <- match.arg(permute)
  source <- verb_source(x, option, names)
  settings <- list(permutations = whole_number(permutations, "permutations", 1),
                   seed = seed_digits(seed), permute = permute,
                   threads = if (!is.null(threads)) whole_number(threads, "threads", 1))
  table <- engine("permute", source, c(list(tools = tools), settings))
  settings$permutations <- as.numeric(settings$permutations)
  settings$threads <- if (!is.null(threads)) as.integer(settings$threads)
  structure(list(call = match.call(), settings = c(verb_settings(source), settings), table = table),
            class = "biplot_permutation")
}

permutation_floor <- function(x) 1 / (x$settings$permutations + 1)

permutation_lines <- function(t, floor, digits) {
  table_lines(list(first = t$first, second = t$second,
                   distance = people_numbers(t$distance, digits),
                   normalized = people_numbers(t$normalized, digits),
                   "null mean" = people_numbers(t$null_mean, digits),
                   score = people_numbers(t$score, digits),
                   p = people_p(t$p, floor), "Holm p" = people_p(t$p_holm, floor)),
              numbers = c(FALSE, FALSE, rep(TRUE, 6L)))
}

print.biplot_permutation <- function(x, digits = 4L, ...) {
  s <- x$settings
  cat(sprintf("Permutation test of every pair of %s\n", run_line(s)))
  cat(sprintf("%s permutations of the %s of the second biplot of each pair, seed %s\n\n",
              format(s$permutations, scientific = FALSE), s$permute, s$seed))
  print_lines(permutation_lines(x$table, permutation_floor(x), digits))
  cat("\n")
  print_lines(permutation_notes(x))
  invisible(x)
}

permutation_notes <- function(x) {
  floor <- permutation_floor(x)
  c("null mean: the mean distance of the permuted pairs",
    "score: 1 - distance / null mean (0: no closer than chance, 1: the same pair weights)",
    sprintf("p: (1 + permutations at most as distant) / (1 + %s); <= %s: no permutation came as close",
            format(x$settings$permutations, scientific = FALSE), people_p(floor)),
    "The null hypothesis is a pair of biplots of unrelated points: biplot_bootstrap() tells how far the distances move with other samples.")
}

summary.biplot_permutation <- function(object, ...) {
  t <- object$table
  floor <- permutation_floor(object)
  structure(list(settings = object$settings, pairs = nrow(t),
                 at_floor = sum(abs(t$p - floor) <= floor * 1e-9, na.rm = TRUE),
                 holm_below = sum(t$p_holm <= 0.05, na.rm = TRUE),
                 nan = sum(is.nan(t$distance)), score = range(t$score, na.rm = TRUE),
                 floor = floor),
            class = "summary.biplot_permutation")
}

print.summary.biplot_permutation <- function(x, digits = 4L, ...) {
  cat(sprintf("Permutation test of every pair of %s, %s permutations, seed %s\n",
              run_line(x$settings), format(x$settings$permutations, scientific = FALSE), x$settings$seed))
  cat(sprintf("%d of %d pairs closer than chance at the 5%% level after Holm's adjustment; %d at the smallest p, %s\n",
              x$holm_below, x$pairs, x$at_floor, people_p(x$floor)))
  if (all(is.finite(x$score))) {
    cat(sprintf("scores from %s to %s\n", people_numbers(x$score[1L], digits),
                people_numbers(x$score[2L], digits)))
  }
  if (x$nan) cat(sprintf("%d pairs have a NaN distance\n", x$nan))
  invisible(x)
}

# For every pair, the observed distance (a point) against the middle 95% of
# the permuted ones (a bar) and their mean (a tick).
plot.biplot_permutation <- function(x, main = "Observed distances against permuted ones",
                                    xlab = "distance", ...) {
  t <- x$table
  interval_plot(paste(t$first, "-", t$second), t$distance, t[["null_2.5%"]], t[["null_97.5%"]],
                t$null_mean, c("observed", "the middle 95% of the permuted", "their mean"),
                main = main, xlab = xlab, ...)
  invisible(x)
}

# One row a pair: an interval (a grey bar), a mean (a tick) and the observed
# value (a point), with a line above saying which is which.
interval_plot <- function(labels, observed, lower, upper, mean, key, main, xlab, ...) {
  n <- length(labels)
  finite <- c(observed, lower, upper)
  finite <- finite[is.finite(finite)]
  old <- par(no.readonly = TRUE)
  on.exit(par(old))
  par(mar = c(4.5, max(4, 0.55 * max(nchar(labels)) + 1), 4, 1))
  plot(range(0, finite), c(0.5, n + 0.5), type = "n", yaxt = "n", xlab = xlab, ylab = "",
       main = main, ...)
  y <- n:1
  graphics::segments(lower, y, upper, y, lwd = 6, col = "grey75", lend = 1)
  graphics::segments(mean, y - 0.25, mean, y + 0.25, lwd = 2, col = "grey40")
  graphics::points(observed, y, pch = 19)
  axis(2L, y, labels, las = 1L, tick = FALSE)
  mtext(sprintf("point: %s; bar: %s; tick: %s", key[1L], key[2L], key[3L]),
        side = 3L, line = 0.3, cex = 0.8)
}

as.data.frame.biplot_permutation <- function(x, ...) x$table
