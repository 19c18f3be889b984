# biplot_bootstrap(): how far would every distance move with another sample
# of the sites? The sites (the rows of the data) are drawn with replacement,
# every method is fitted again to the drawn rows, its biplot points are
# taken as biplot_points() takes them, and the engine computes the distances
# of each replicate as of the observed run.
#
# No replicate needs its axes matched to the observed ones: a distance does
# not change, to the last bit, when an axis of an ordination changes sign (a
# sign flip turns both the objects' and the variables' coordinates on that
# axis, and every product of the two stays as it was), nor, but for the
# rounding of the sums, when two of the chosen axes change places.

biplot_bootstrap <- function(data, fits, R = 199, seed = 1, level = 0.95, option = 0,
                             program = getOption("biplotcompare.program", "biplot-compare")) {
  data <- check_bootstrap_data(data)
  labels <- check_fits(fits)
  R <- as.numeric(whole_number(R, "R", 1))
  seed <- seed_digits(seed)
  if (!is.numeric(level) || length(level) != 1L || is.na(level) || level <= 0 || level >= 1) {
    stop("'level' is the share of the replicates an interval holds, between 0 and 1", call. = FALSE)
  }
  option <- check_option(option)
  program <- find_program(program, "biplot-compare")
  names(fits) <- labels
  generator <- seeded_generator(seed)
  on.exit(restore_generator(generator), add = TRUE)
  draws <- matrix(sample.int(nrow(data), nrow(data) * R, replace = TRUE), nrow(data), R)

  # The observed run: every method must place the same points.
  observed_points <- Map(function(f, label) {
    tryCatch(fitted_points(f, data), error = function(e) {
      stop(sprintf("the method '%s' fails on the data: %s", label, conditionMessage(e)), call. = FALSE)
    })
  }, fits, labels)
  run <- as_run(observed_points, option)
  observed <- engine("distances", run, list(program = program, weights = FALSE))

  pairs <- which(upper.tri(observed$normalized), arr.ind = TRUE)
  pairs <- pairs[order(pairs[, "row"], pairs[, "col"]), , drop = FALSE]
  distances <- matrix(NA_real_, R, nrow(pairs),
                      dimnames = list(NULL, paste(labels[pairs[, 1L]], labels[pairs[, 2L]], sep = " | ")))
  replicates <- data.frame(replicate = seq_len(R), status = "ok", variables = NA_integer_,
                           stringsAsFactors = FALSE)
  problems <- list()
  dir <- make_folder(tempfile("biplot-bootstrap-"))
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  for (b in seq_len(R)) {
    one <- bootstrap_replicate(data, draws[, b], fits, option, program, dir)
    if (length(one$problems)) {
      problems[[length(problems) + 1L]] <- data.frame(replicate = b, one$problems,
                                                      stringsAsFactors = FALSE)
    }
    replicates$variables[b] <- one$variables
    if (is.null(one$normalized)) {
      replicates$status[b] <- "failed"
      next
    }
    distances[b, ] <- one$normalized[pairs]
    if (anyNA(distances[b, ])) replicates$status[b] <- "NaN"
  }
  problems <- if (length(problems)) do.call(rbind, problems) else {
    data.frame(replicate = integer(), method = character(), kind = character(), message = character(),
               stringsAsFactors = FALSE)
  }

  ok <- replicates$status == "ok"
  # To 12 decimals, so that level 0.95 takes the quantiles 0.025 and 0.975
  # themselves, not the doubles next to them that (1 - 0.95) / 2 gives.
  probabilities <- round(c(1 - level, 1 + level) / 2, 12L)
  interval <- function(v) {
    v <- v[!is.na(v)]
    if (length(v) == 0L) return(c(NA_real_, NA_real_))
    unname(stats::quantile(v, probabilities, type = 7L))
  }
  intervals <- t(vapply(seq_len(ncol(distances)), function(k) interval(distances[, k]), c(0, 0)))
  table <- data.frame(first = labels[pairs[, 1L]], second = labels[pairs[, 2L]],
                      distance = observed$distances[pairs], normalized = observed$normalized[pairs],
                      mean = colMeans(distances, na.rm = TRUE), lower = intervals[, 1L],
                      upper = intervals[, 2L], replicates = colSums(!is.na(distances)),
                      stringsAsFactors = FALSE)
  table$mean[table$replicates == 0L] <- NA_real_
  rownames(table) <- NULL

  tree <- NULL
  support <- NULL
  if (length(labels) >= 3L && all(is.finite(observed$normalized))) {
    tree <- stats::hclust(stats::as.dist(observed$normalized), method = "average")
    support <- tree_support(tree, distances[ok, , drop = FALSE], pairs, length(labels))
  }
  structure(list(call = match.call(),
                 settings = list(R = R, seed = seed, level = level, option = option,
                                 resampled = "sites", linkage = "average",
                                 generator = sprintf("R's Mersenne-Twister, set.seed(%d)", r_seed(seed)),
                                 ordinations = labels, objects = run$objects,
                                 variables = run$variables, dimensions = run$dimensions),
                 observed = observed[c("distances", "normalized", "normalizing_constant")],
                 pairs = table, distances = distances, replicates = replicates,
                 problems = problems, tree = tree, support = support),
            class = "biplot_bootstrap")
}

check_bootstrap_data <- function(data) {
  if (!is.data.frame(data) && !is.matrix(data)) {
    stop("'data' is the data the methods are fitted to: a matrix or data frame, one row a site",
         call. = FALSE)
  }
  if (nrow(data) < 2L || ncol(data) < 1L) {
    stop(sprintf("'data' has %d rows and %d columns: the sites to draw are its rows, at least two",
                 nrow(data), ncol(data)), call. = FALSE)
  }
  cells <- if (is.data.frame(data)) data else as.data.frame(data)
  for (k in seq_along(cells)) {
    bad <- is.na(cells[[k]]) | (is.numeric(cells[[k]]) & !is.finite(cells[[k]]))
    if (any(bad)) {
      i <- which(bad)[1L]
      stop(sprintf("'data' has %s at row %s, column %s: every value must be a finite number",
                   format(cells[[k]][i]), if (is.null(rownames(data))) i else sprintf("'%s'", rownames(data)[i]),
                   if (is.null(colnames(data))) k else sprintf("'%s'", colnames(data)[k])),
           call. = FALSE)
    }
  }
  if (is.null(rownames(data)) || is.data.frame(data) && .row_names_info(data) < 0L) {
    rownames(data) <- as.character(seq_len(nrow(data)))
  }
  data
}

# The methods' labels, as as_run() would give them.
check_fits <- function(fits) {
  if (!is.list(fits) || is.function(fits) || length(fits) == 0L) {
    stop("'fits' is a named list of functions, each making an ordination of a data matrix: list(PCA = function(x) rda(x))",
         call. = FALSE)
  }
  labels <- as.vector(element_labels(fits, "method"))
  not_function <- which(!vapply(fits, is.function, TRUE))
  if (length(not_function)) {
    stop(sprintf("the method '%s' is no function: each method is function(x) making an ordination of x",
                 labels[not_function[1L]]), call. = FALSE)
  }
  labels
}

# The biplot points of one method fitted to `x`.
fitted_points <- function(f, x) {
  fit <- f(x)
  if (inherits(fit, "biplot_points")) fit else biplot_points(fit)
}

# R's generator, Mersenne-Twister with rejection sampling, seeded from the
# seed; what it was before, to be given back by restore_generator(). The rows
# of every replicate are drawn from it first, so that a method that draws
# random numbers itself (it draws next) does not change them.
seeded_generator <- function(seed) {
  generator <- list(kind = RNGkind(),
                    seed = if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
                      get(".Random.seed", envir = globalenv(), inherits = FALSE)
                    })
  RNGkind("Mersenne-Twister", "Inversion", "Rejection")
  set.seed(r_seed(seed))
  generator
}

restore_generator <- function(generator) {
  RNGkind(generator$kind[1L], generator$kind[2L], generator$kind[3L])
  if (!is.null(generator$seed)) {
    assign(".Random.seed", generator$seed, envir = globalenv())
  } else if (exists(".Random.seed", envir = globalenv(), inherits = FALSE)) {
    rm(".Random.seed", envir = globalenv())
  }
}

# One replicate: the methods fitted to the drawn rows, their points matched
# by name, the distances. Returns the normalized distances (NULL when a
# method failed), the number of variables compared, and the problems met
# (a data frame of method, kind, message, or NULL).
bootstrap_replicate <- function(data, rows, fits, option, program, dir) {
  x <- data[rows, , drop = FALSE]
  rownames(x) <- make.unique(rownames(data)[rows])
  problems <- list()
  problem <- function(method, kind, message) {
    problems[[length(problems) + 1L]] <<- data.frame(method = method, kind = kind, message = message,
                                                     stringsAsFactors = FALSE)
  }
  points <- list()
  for (label in names(fits)) {
    points[label] <- list(withCallingHandlers(
      tryCatch(fitted_points(fits[[label]], x), error = function(e) {
        problem(label, "error", conditionMessage(e))
        NULL
      }),
      warning = function(w) {
        problem(label, "warning", conditionMessage(w))
        invokeRestart("muffleWarning")
      }))
  }
  done <- function(normalized = NULL, variables = NA_integer_) {
    list(normalized = normalized, variables = variables,
         problems = if (length(problems)) do.call(rbind, problems))
  }
  if (any(vapply(points, is.null, TRUE))) return(done())
  matched <- tryCatch(matched_points(points), error = function(e) {
    problem(NA_character_, "error", conditionMessage(e))
    NULL
  })
  if (is.null(matched)) return(done())
  found <- tryCatch(suppressWarnings({
    run <- as_run(matched, option)
    engine("distances", run, list(program = program, dir = dir, weights = FALSE))
  }), error = function(e) {
    problem(NA_character_, "error", conditionMessage(e))
    NULL
  })
  if (is.null(found)) return(done(variables = nrow(matched[[1L]]$variables)))
  done(found$normalized, nrow(matched[[1L]]$variables))
}

# The points every method placed: a method may leave out a variable that is
# absent from the drawn sites. Objects and variables are matched by name, in
# the order of the first method.
matched_points <- function(points) {
  keep <- function(kind) {
    names <- lapply(points, function(p) rownames(p[[kind]]))
    counts <- vapply(points, function(p) nrow(p[[kind]]), 0L)
    if (any(vapply(names, is.null, TRUE))) {
      if (length(unique(counts)) > 1L) {
        stop(sprintf("the methods place %s %s, and not all of them name theirs to match them by",
                     paste(unique(counts), collapse = " or "), kind), call. = FALSE)
      }
      return(NULL)
    }
    Reduce(function(a, b) a[a %in% b], names)
  }
  objects <- keep("objects")
  variables <- keep("variables")
  lapply(points, function(p) {
    o <- if (is.null(objects)) p$objects else p$objects[objects, , drop = FALSE]
    v <- if (is.null(variables)) p$variables else p$variables[variables, , drop = FALSE]
    structure(list(objects = o, variables = v), description = attr(p, "description"),
              class = "biplot_points")
  })
}

# The clusters of an hclust tree, one a merge, as sorted leaf numbers.
tree_clusters <- function(tree) {
  clusters <- vector("list", nrow(tree$merge))
  for (i in seq_len(nrow(tree$merge))) {
    members <- function(k) if (k < 0L) -k else clusters[[k]]
    clusters[[i]] <- sort(c(members(tree$merge[i, 1L]), members(tree$merge[i, 2L])))
  }
  clusters
}

# For every cluster of the observed tree but the whole, the share of the
# replicates whose tree (the same linkage on their distances) holds exactly
# that cluster.
tree_support <- function(tree, distances, pairs, n) {
  key <- function(cluster) paste(cluster, collapse = " ")
  clusters <- tree_clusters(tree)
  observed <- vapply(clusters, key, "")
  held <- integer(length(clusters))
  for (b in seq_len(nrow(distances))) {
    d <- matrix(0, n, n)
    d[pairs] <- distances[b, ]
    d <- d + t(d)
    replicate <- stats::hclust(stats::as.dist(d), method = tree$method)
    held <- held + observed %in% vapply(tree_clusters(replicate), key, "")
  }
  inner <- seq_len(length(clusters) - 1L)
  data.frame(cluster = vapply(clusters[inner], function(k) paste(tree$labels[k], collapse = ", "), ""),
             size = lengths(clusters[inner]), height = tree$height[inner],
             support = if (nrow(distances)) held[inner] / nrow(distances) else NA_real_,
             stringsAsFactors = FALSE)
}

bootstrap_header <- function(x) {
  s <- x$settings
  c(sprintf("Bootstrap of %d biplots of %d objects and %d variables (option %d): the sites drawn again, every method fitted again",
            length(s$ordinations), s$objects, s$variables, s$option),
    sprintf("%s replicates, seed %s (%s); %s%% percentile intervals of the normalized distances",
            format(s$R, scientific = FALSE), s$seed, s$generator, format(100 * s$level)))
}

replicates <- function(n) sprintf("%d replicate%s", n, if (n == 1L) "" else "s")

bootstrap_problem_lines <- function(x) {
  r <- x$replicates
  lines <- character()
  failed <- r$replicate[r$status == "failed"]
  if (length(failed)) {
    errors <- x$problems[x$problems$kind == "error", , drop = FALSE]
    first <- errors[match(failed, errors$replicate), , drop = FALSE]
    shown <- utils::head(seq_along(failed), 5L)
    lines <- c(lines, sprintf("%s failed and %s left out:", replicates(length(failed)),
                              if (length(failed) == 1L) "is" else "are"),
               sprintf("  replicate %d: %s%s", failed[shown],
                       ifelse(is.na(first$method[shown]), "", paste0(first$method[shown], ": ")),
                       first$message[shown]),
               if (length(failed) > 5L) sprintf("  ... and %d more (see $problems)", length(failed) - 5L))
  }
  nan <- sum(r$status == "NaN")
  if (nan) {
    lines <- c(lines, sprintf("%s %s a NaN distance: left out of the tree's support", replicates(nan),
                              if (nan == 1L) "has" else "have"))
  }
  short <- !is.na(r$variables) & r$variables < x$settings$variables
  if (any(short)) {
    lines <- c(lines, sprintf(paste0("%s %s fewer variables (down to %d of %d): ",
                                     "a method left out variables absent from the drawn sites"),
                              replicates(sum(short)), if (sum(short) == 1L) "compares" else "compare",
                              min(r$variables[short]), x$settings$variables))
  }
  warned <- x$problems[x$problems$kind == "warning", , drop = FALSE]
  if (nrow(warned)) {
    lines <- c(lines, sprintf("%d warning%s in %s (see $problems)", nrow(warned),
                              if (nrow(warned) == 1L) "" else "s", replicates(length(unique(warned$replicate)))))
  }
  lines
}

print.biplot_bootstrap <- function(x, digits = 4L, ...) {
  print_lines(bootstrap_header(x))
  cat("\n")
  t <- x$pairs
  print_lines(table_lines(list(first = t$first, second = t$second,
                               normalized = people_numbers(t$normalized, digits),
                               mean = people_numbers(t$mean, digits),
                               lower = people_numbers(t$lower, digits),
                               upper = people_numbers(t$upper, digits),
                               replicates = as.character(t$replicates)),
                          numbers = c(FALSE, FALSE, rep(TRUE, 5L))))
  if (!is.null(x$support) && nrow(x$support)) {
    cat(sprintf("\nSupport of the clusters of the observed tree (%s linkage):\n", x$settings$linkage))
    s <- x$support
    print_lines(table_lines(list(cluster = s$cluster, height = people_numbers(s$height, digits),
                                 support = people_numbers(s$support, 3L)),
                            numbers = c(FALSE, TRUE, TRUE)))
  }
  problems <- bootstrap_problem_lines(x)
  if (length(problems)) {
    cat("\n")
    print_lines(problems)
  }
  invisible(x)
}

summary.biplot_bootstrap <- function(object, ...) {
  widest <- which.max(object$pairs$upper - object$pairs$lower)
  structure(list(header = bootstrap_header(object),
                 counts = table(factor(object$replicates$status, c("ok", "NaN", "failed"))),
                 widest = object$pairs[widest, , drop = FALSE],
                 support = object$support, problems = bootstrap_problem_lines(object)),
            class = "summary.biplot_bootstrap")
}

print.summary.biplot_bootstrap <- function(x, digits = 4L, ...) {
  print_lines(x$header)
  cat(sprintf("replicates: %d whole, %d with a NaN distance, %d failed\n",
              x$counts[["ok"]], x$counts[["NaN"]], x$counts[["failed"]]))
  if (nrow(x$widest)) {
    w <- x$widest
    cat(sprintf("widest interval: %s - %s, %s to %s (observed %s)\n", w$first, w$second,
                people_numbers(w$lower, digits), people_numbers(w$upper, digits),
                people_numbers(w$normalized, digits)))
  }
  if (!is.null(x$support) && nrow(x$support)) {
    weakest <- which.min(x$support$support)
    cat(sprintf("least supported cluster: %s, %s\n", x$support$cluster[weakest],
                people_numbers(x$support$support[weakest], 3L)))
  }
  invisible(x)
}

# which = "tree": the observed dendrogram with the support of every cluster
# at its node; "intervals": every pair's observed normalized distance (a
# point) with its percentile interval (a bar) and bootstrap mean (a tick).
plot.biplot_bootstrap <- function(x, which = c("tree", "intervals"), main = NULL, ...) {
  which <- match.arg(which)
  if (which == "tree") {
    if (is.null(x$tree)) {
      stop("there is no tree to draw: it takes three ordinations with finite distances", call. = FALSE)
    }
    if (is.null(main)) main <- "Bootstrap support of the clusters"
    plot(x$tree, hang = -1, main = main, sub = "", xlab = "",
         ylab = sprintf("%s-linkage height (normalized distance)", x$settings$linkage), ...)
    # A leaf stands at its place in the order, a merge midway between its two.
    at <- numeric(nrow(x$tree$merge))
    place <- function(k) if (k < 0L) match(-k, x$tree$order) else at[k]
    for (i in seq_along(at)) at[i] <- (place(x$tree$merge[i, 1L]) + place(x$tree$merge[i, 2L])) / 2
    inner <- seq_len(nrow(x$support))
    graphics::text(at[inner], x$tree$height[inner], people_numbers(x$support$support, 2L),
                   pos = 3L, offset = 0.3, cex = 0.85, col = "firebrick")
    return(invisible(x))
  }
  t <- x$pairs
  if (is.null(main)) main <- sprintf("%s%% bootstrap intervals", format(100 * x$settings$level))
  interval_plot(paste(t$first, "-", t$second), t$normalized, t$lower, t$upper, t$mean,
                c("observed", "the bootstrap interval", "the bootstrap mean"), main = main,
                xlab = "normalized distance", ...)
  invisible(x)
}

as.data.frame.biplot_bootstrap <- function(x, ...) x$pairs
