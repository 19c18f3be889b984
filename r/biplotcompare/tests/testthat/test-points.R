# The points of every supported class against what its own biplot function
# draws.

# What a stats biplot method hands to biplot.default: its two point sets.
drawn_by <- function(method, fit, ...) {
  drawn <- NULL
  f <- utils::getFromNamespace(method, "stats")
  environment(f) <- list2env(list(biplot.default = function(x, y, ...) drawn <<- list(x, y)),
                             parent = asNamespace("stats"))
  f(fit, ...)
  drawn
}

test_that("principal component points are those biplot.prcomp and biplot.princomp draw", {
  cases <- list(
    list(fit = prcomp(USArrests, scale. = TRUE), method = "biplot.prcomp"),
    list(fit = prcomp(USArrests), method = "biplot.prcomp"),
    list(fit = princomp(USArrests, cor = TRUE), method = "biplot.princomp"))
  for (case in cases) {
    for (scale in c(1, 0, 0.5)) {
      for (choices in list(1:2, c(1L, 3L))) {
        drawn <- drawn_by(case$method, case$fit, scale = scale, choices = choices)
        p <- biplot_points(case$fit, choices = choices, scaling = scale)
        expect_s3_class(p, "biplot_points")
        expect_equal(unname(p$objects), unname(drawn[[1]]))
        expect_equal(unname(p$variables), unname(drawn[[2]]))
        expect_identical(rownames(p$objects), rownames(USArrests))
        expect_identical(rownames(p$variables), colnames(USArrests))
      }
    }
    drawn <- drawn_by(case$method, case$fit, pc.biplot = TRUE)
    expect_equal(unname(biplot_points(case$fit, pc.biplot = TRUE)$objects), unname(drawn[[1]]))
  }
})

test_that("vegan points are its sites and species scores in the scaling asked for", {
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  for (fit in list(vegan::rda(dune), vegan::cca(dune))) {
    for (scaling in list(1, 2, 3, "sites", "symmetric")) {
      s <- vegan::scores(fit, choices = 1:2, display = c("sites", "species"), scaling = scaling)
      p <- biplot_points(fit, scaling = scaling)
      expect_equal(unname(p$objects), unname(s$sites))
      expect_equal(unname(p$variables), unname(s$species))
      expect_identical(rownames(p$variables), colnames(dune))
    }
  }
  # The default is vegan's own, species scaling; its arguments go through.
  fit <- vegan::rda(dune)
  expect_equal(biplot_points(fit)$objects,
               vegan::scores(fit, display = "sites", scaling = "species"), ignore_attr = "const")
  expect_equal(biplot_points(fit, scaling = 2, correlation = TRUE)$variables,
               vegan::scores(fit, display = "species", scaling = 2, correlation = TRUE),
               ignore_attr = "const")
  expect_error(biplot_points(fit, choices = 1:40), "only")
})

test_that("ade4 points are the dudi's row and column tables", {
  skip_if_not_installed("ade4")
  data("dune", package = "vegan", envir = environment())
  fits <- list(ade4::dudi.pca(USArrests, scannf = FALSE, nf = 3),
               ade4::dudi.coa(USArrests, scannf = FALSE, nf = 3))
  for (fit in fits) {
    # scatter.dudi draws li with c1.
    p <- biplot_points(fit)
    expect_equal(unname(p$objects), unname(as.matrix(fit$li[, 1:2])))
    expect_equal(unname(p$variables), unname(as.matrix(fit$c1[, 1:2])))
    p <- biplot_points(fit, choices = c(1, 3), scaling = c("l1", "co"))
    expect_equal(unname(p$objects), unname(as.matrix(fit$l1[, c(1, 3)])))
    expect_equal(unname(p$variables), unname(as.matrix(fit$co[, c(1, 3)])))
    expect_identical(rownames(p$objects), rownames(USArrests))
  }
  expect_error(biplot_points(fits[[1]], choices = 1:4), "nf")
  expect_error(biplot_points(fits[[1]], scaling = c("co", "li")), "li")
})

test_that("a list of coordinates is taken as it is", {
  objects <- matrix(1:6, 3, dimnames = list(c("a", "b", "c"), NULL))
  variables <- data.frame(x = c(0.5, -1), y = c(2, 0), row.names = c("u", "v"))
  p <- biplot_points(list(objects = objects, variables = variables))
  expect_identical(p$objects, matrix(as.double(1:6), 3,
                                     dimnames = list(c("a", "b", "c"), c("Axis1", "Axis2"))))
  expect_identical(rownames(p$variables), c("u", "v"))
  expect_identical(dim(biplot_points(p, choices = 2)$objects), c(3L, 1L))
})

test_that("what cannot be drawn as a biplot is refused with a reason", {
  cases <- list(
    list(x = lm(Murder ~ Assault, USArrests), error = "class 'lm'"),
    list(x = list(objects = diag(2)), error = "'variables'"),
    list(x = list(objects = diag(2), variables = diag(3)), error = "2 columns and the variables 3"),
    list(x = list(objects = matrix(letters[1:4], 2), variables = diag(2)), error = "numeric"),
    list(x = prcomp(USArrests, retx = FALSE), error = "retx"))
  for (case in cases) expect_error(biplot_points(case$x), case$error, fixed = TRUE)
  pca <- prcomp(USArrests)
  expect_error(biplot_points(pca, choices = 5), "only 4 axes")
  expect_error(biplot_points(pca, choices = 0), "from 1")
  expect_error(biplot_points(pca, scaling = "species"), "one number")
  expect_error(biplot_points(biplot_points(pca), scaling = 1), "already")
})
