# biplot_bootstrap(): the sites drawn again, every method fitted again.

dune_data <- function() {
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  dune
}

dune_fits <- function() {
  list(PCA = function(x) vegan::rda(x),
       "PCA sites" = function(x) biplot_points(vegan::rda(x), scaling = "sites"),
       CA = function(x) vegan::cca(x))
}

test_that("each replicate is the comparison of the methods fitted to the drawn sites", {
  program <- compare_program()
  dune <- dune_data()
  fits <- dune_fits()
  b <- biplot_bootstrap(dune, fits, R = 9, seed = 11, program = program)
  expect_s3_class(b, "biplot_bootstrap")
  observed <- biplot_compare(lapply(fits, function(f) f(dune)), program = program)
  expect_identical(b$observed$normalized, observed$normalized)
  expect_identical(b$pairs[c("first", "second")],
                   data.frame(first = c("PCA", "PCA", "PCA sites"), second = c("PCA sites", "CA", "CA")))
  expect_identical(colnames(b$distances), c("PCA | PCA sites", "PCA | CA", "PCA sites | CA"))
  expect_identical(dim(b$distances), c(9L, 3L))

  # Replicate 4 again by hand, from the same draw: the drawn rows, named
  # apart, and the variables every method placed.
  generator <- seeded_generator("11")
  rows <- matrix(sample.int(nrow(dune), nrow(dune) * 9, replace = TRUE), nrow(dune))[, 4]
  restore_generator(generator)
  x <- dune[rows, ]
  rownames(x) <- make.unique(rownames(dune)[rows])
  points <- lapply(fits, function(f) biplot_points(f(x)))
  kept <- Reduce(intersect, lapply(points, function(p) rownames(p$variables)))
  points <- lapply(points, function(p) list(objects = p$objects, variables = p$variables[kept, ]))
  again <- suppressWarnings(biplot_compare(points, program = program))
  expect_identical(b$distances[4, ], again$normalized[cbind(c(1, 1, 2), c(2, 3, 3))],
                   ignore_attr = "names")
  expect_identical(b$replicates$variables[4], length(kept))

  # The intervals are R's percentiles of the replicates.
  intervals <- apply(b$distances, 2, stats::quantile, c(0.025, 0.975), type = 7)
  expect_identical(b$pairs$lower, unname(intervals[1, ]))
  expect_identical(b$pairs$upper, unname(intervals[2, ]))
  expect_identical(b$pairs$mean, unname(colMeans(b$distances)))
  expect_identical(b$pairs$replicates, rep(9, 3))
  expect_identical(b$settings[c("R", "seed", "level", "option", "resampled")],
                   list(R = 9, seed = "11", level = 0.95, option = 0L, resampled = "sites"))
})

test_that("the same seed gives the same replicates, whatever R's generator was, and leaves it as it was", {
  program <- compare_program()
  dune <- dune_data()
  fits <- dune_fits()
  b <- biplot_bootstrap(dune, fits, R = 5, seed = "18446744073709551615", program = program)
  RNGkind("L'Ecuyer-CMRG")
  set.seed(99)
  state <- .Random.seed
  again <- biplot_bootstrap(dune, fits, R = 5, seed = "18446744073709551615", program = program)
  expect_identical(.Random.seed, state)
  expect_identical(RNGkind()[1], "L'Ecuyer-CMRG")
  RNGkind("default", "default", "default")
  expect_identical(again$distances, b$distances)
  # A method that draws random numbers itself draws after the sites, the
  # same numbers for the same seed.
  drawn <- numeric()
  noisy <- fits
  noisy$PCA <- function(x) {
    drawn <<- c(drawn, stats::runif(1))
    vegan::rda(x)
  }
  again <- biplot_bootstrap(dune, noisy, R = 5, seed = "18446744073709551615", program = program)
  expect_identical(again$distances, b$distances)
  first <- drawn
  drawn <- numeric()
  biplot_bootstrap(dune, noisy, R = 5, seed = "18446744073709551615", program = program)
  expect_identical(drawn, first)
  expect_length(unique(first), 6L)
  expect_false(identical(biplot_bootstrap(dune, fits, R = 5, seed = 2, program = program)$distances,
                         b$distances))
  expect_identical(b$settings$generator, "R's Mersenne-Twister, set.seed(3)")
})

test_that("tree support is the share of replicates holding each observed cluster exactly", {
  program <- compare_program()
  dune <- dune_data()
  fits <- c(dune_fits(), list("PCA again" = function(x) vegan::rda(x)))
  b <- biplot_bootstrap(dune, fits, R = 9, seed = 3, program = program)
  # A method and its copy: distance 0 in every replicate, a cluster in all.
  expect_identical(b$pairs$normalized[b$pairs$first == "PCA" & b$pairs$second == "PCA again"], 0)
  expect_identical(unname(b$distances[, "PCA | PCA again"]), rep(0, 9))
  expect_identical(b$support$cluster[1], "PCA, PCA again")
  expect_identical(b$support$support[1], 1)
  # Every cluster by hand.
  clusters <- function(d) {
    tree <- hclust(as.dist(d), "average")
    lapply(tree_clusters(tree), function(k) sort(tree$labels[k]))
  }
  observed <- clusters(b$observed$normalized)
  n <- length(fits)
  held <- vapply(observed[seq_len(n - 2L)], function(cluster) {
    mean(vapply(seq_len(9), function(r) {
      d <- matrix(0, n, n, dimnames = list(names(fits), names(fits)))
      d[upper.tri(d)] <- NA
      pairs <- which(upper.tri(d), arr.ind = TRUE)
      pairs <- pairs[order(pairs[, 1], pairs[, 2]), ]
      d[pairs] <- b$distances[r, ]
      d[pairs[, 2:1]] <- b$distances[r, ]
      list(cluster) %in% clusters(d)
    }, TRUE))
  }, 0)
  expect_identical(b$support$support, held)
  expect_identical(b$support$size, lengths(observed[seq_len(n - 2L)]))
})

test_that("a method that fails in one replicate is reported with it, the others kept", {
  program <- compare_program()
  dune <- dune_data()
  fits <- dune_fits()
  calls <- 0L
  fits$CA <- function(x) {
    calls <<- calls + 1L
    if (calls == 3L) stop("no convergence this time")
    vegan::cca(x)
  }
  b <- biplot_bootstrap(dune, fits, R = 4, seed = 1, program = program)
  # The observed fit is the first call, replicate 2 the third.
  expect_identical(b$replicates$status, c("ok", "failed", "ok", "ok"))
  expect_identical(b$problems[b$problems$kind == "error", c("replicate", "method", "message")],
                   data.frame(replicate = 2L, method = "CA", message = "no convergence this time"),
                   ignore_attr = "row.names")
  expect_true(all(is.na(b$distances[2, ])))
  expect_identical(b$pairs$replicates, rep(3, 3))
  expect_output(print(b), "1 replicate failed and is left out:\n  replicate 2: CA: no convergence this time",
                fixed = TRUE)

  # A replicate whose distance is NaN is counted, and left out of the tree.
  zero <- 0L
  fits$CA <- function(x) {
    zero <<- zero + 1L
    p <- biplot_points(vegan::cca(x))
    if (zero == 2L) p$objects[1, ] <- 0
    p
  }
  fits$DCA <- function(x) vegan::decorana(x)
  b <- biplot_bootstrap(dune, fits, R = 3, seed = 1, program = program)
  expect_identical(b$replicates$status, c("NaN", "ok", "ok"))
  expect_output(print(b), "1 replicate has a NaN distance", fixed = TRUE)
  expect_true(any(b$problems$kind == "warning" & b$problems$method == "DCA"))
})

test_that("bad data, methods and settings are refused with a clear error", {
  dune <- dune_data()
  fits <- dune_fits()
  with_na <- dune
  with_na[3, 2] <- NA
  with_inf <- as.matrix(dune)
  with_inf[2, 5] <- Inf
  cases <- list(
    list(data = with_na, error = "'data' has NA at row '3', column 'Agrostol'"),
    list(data = with_inf, error = "'data' has Inf at row '2', column 'Anthodor'"),
    list(data = dune[1, ], error = "'data' has 1 rows"),
    list(data = as.list(dune), error = "a matrix or data frame"),
    list(fits = list(), error = "'fits' is a named list of functions"),
    list(fits = function(x) vegan::rda(x), error = "'fits' is a named list of functions"),
    list(fits = list(PCA = vegan::rda(dune)), error = "the method 'PCA' is no function"),
    list(fits = list(A = fits$PCA, A = fits$CA), error = "two methods are named 'A'"),
    list(fits = list(PCA = fits$PCA, broken = function(x) stop("cannot fit")),
         error = "the method 'broken' fails on the data: cannot fit"),
    list(fits = list(PCA = fits$PCA, fewer = function(x) vegan::rda(x[-1, ])),
         error = "ordination 'fewer' has 19 objects and 'PCA' 20"),
    list(fits = list(PCA = fits$PCA, lm = function(x) lm(x[, 1] ~ x[, 2])),
         error = "the method 'lm' fails on the data: cannot take biplot points"),
    list(R = 0, error = "'R' must be a whole number from 1"),
    list(R = 2.5, error = "'R' must be a whole number"),
    list(level = 1, error = "'level'"),
    list(seed = -1, error = "the seed is a whole number from 0 to 18446744073709551615"))
  for (case in cases) {
    args <- list(data = dune, fits = fits, R = 2, program = compare_program())
    for (name in setdiff(names(case), "error")) args[name] <- list(case[[name]])
    expect_error(do.call(biplot_bootstrap, args), case$error, fixed = TRUE, info = case$error)
  }
})
