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

# What an ordination's own plot method draws, as it returns it.
plotted <- function(fit, ...) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  plot(fit, ...)
}

test_that("vegan points are the scores its plot draws, in the scaling and display asked for", {
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  data("varespec", package = "vegan", envir = environment())
  data("varechem", package = "vegan", envir = environment())
  fits <- list(rda = vegan::rda(dune), cca = vegan::cca(dune),
               constrained = vegan::rda(varespec ~ N + P + K, varechem),
               capscale = vegan::capscale(varespec ~ N + P, varechem, distance = "bray"))
  for (name in names(fits)) {
    fit <- fits[[name]]
    for (scaling in list(1, 2, 3, "sites", "symmetric")) {
      drawn <- plotted(fit, display = c("sites", "species"), scaling = scaling)
      p <- biplot_points(fit, scaling = scaling)
      expect_equal(unname(p$objects), unname(drawn$sites), info = name)
      expect_equal(unname(p$variables), unname(drawn$species), info = name)
      expect_identical(rownames(p$variables), rownames(drawn$species), info = name)
    }
  }
  # A constrained ordination: its sites as weighted averages (the default, as
  # vegan's plot draws them) or as linear combinations, its variables as
  # species or as the constraints' arrows, on any of its axes.
  fit <- fits$constrained
  for (display in list(c("sites", "species"), c("wa", "species"), "lc", c("lc", "bp"), c("wa", "bp"))) {
    for (choices in list(1:2, c(1, 4))) {
      vegan_display <- c(sites = "sites", wa = "sites", lc = "lc", species = "species", bp = "bp")
      drawn <- plotted(fit, choices = choices, scaling = "symmetric",
                       display = vegan_display[c(display, "species")[1:2]])
      p <- biplot_points(fit, choices = choices, scaling = "symmetric", display = display)
      kinds <- c(sites = "sites", wa = "sites", lc = "constraints", species = "species", bp = "biplot")
      expect_equal(unname(p$objects), unname(drawn[[kinds[[display[1L]]]]]), info = display)
      # The plot keeps the stretch it gives the arrows beside them.
      expect_equal(unname(p$variables), unname(drawn[[kinds[[c(display, "species")[2L]]]]]),
                   ignore_attr = "arrow.mul", info = display)
    }
  }
  expect_false(isTRUE(all.equal(biplot_points(fit, display = "lc")$objects,
                                biplot_points(fit)$objects)))
  # vegan's own arguments go through, and the default is its species scaling.
  fit <- fits$rda
  expect_equal(biplot_points(fit)$objects,
               vegan::scores(fit, display = "sites", scaling = "species"), ignore_attr = "const")
  expect_equal(biplot_points(fit, scaling = 2, correlation = TRUE)$variables,
               vegan::scores(fit, display = "species", scaling = 2, correlation = TRUE),
               ignore_attr = "const")
  expect_equal(biplot_points(fits$cca, scaling = 1, hill = TRUE)$objects,
               vegan::scores(fits$cca, display = "sites", scaling = 1, hill = TRUE),
               ignore_attr = "const")
  expect_error(biplot_points(fit, choices = 1:40), "only")
})

test_that("dbrda, decorana and metaMDS give the scores they hold, and say what to do when there are none", {
  skip_if_not_installed("vegan")
  data("varespec", package = "vegan", envir = environment())
  data("varechem", package = "vegan", envir = environment())
  for (formula in list(varespec ~ 1, varespec ~ N + P)) {
    fit <- vegan::dbrda(formula, varechem, distance = "bray")
    expect_error(biplot_points(fit), "this dbrda ordination has no species scores", fixed = TRUE)
    expect_error(biplot_points(fit), "sppscores(x) <- the community data", fixed = TRUE)
    vegan::sppscores(fit) <- varespec
    drawn <- plotted(fit, display = c("sites", "species"))
    p <- biplot_points(fit)
    expect_equal(unname(p$objects), unname(drawn$sites))
    expect_equal(unname(p$variables), unname(drawn$species))
  }

  fit <- vegan::decorana(varespec)
  drawn <- plotted(fit)
  for (choices in list(1:2, c(1, 3))) {
    drawn <- plotted(fit, choices = choices)
    p <- biplot_points(fit, choices = choices)
    expect_equal(unname(p$objects), unname(drawn$sites))
    expect_equal(unname(p$variables), unname(drawn$species))
  }
  expect_identical(rownames(p$variables), colnames(varespec))
  expect_equal(unname(biplot_points(fit, origin = FALSE)$objects),
               unname(vegan::scores(fit, display = "sites", choices = 1:2, origin = FALSE)))
  expect_error(biplot_points(fit, scaling = 2), "decorana ordination has no scaling")
  expect_error(biplot_points(fit, choices = 5), "only 4 axes")

  set.seed(5)
  fit <- vegan::metaMDS(varespec, trace = 0, trymax = 5)
  drawn <- plotted(fit, display = c("sites", "species"))
  p <- biplot_points(fit)
  expect_equal(unname(p$objects), unname(drawn$sites))
  expect_equal(unname(p$variables), unname(drawn$species))
  expect_identical(rownames(p$variables), colnames(varespec))
  expect_error(biplot_points(fit, scaling = 1), "metaMDS ordination has no scaling")
  set.seed(5)
  fit <- vegan::metaMDS(vegan::vegdist(varespec), trace = 0, trymax = 5)
  expect_error(biplot_points(fit), "this metaMDS ordination has no species scores", fixed = TRUE)
})

test_that("vegan points refuse a display they cannot give, with the reason", {
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  data("varespec", package = "vegan", envir = environment())
  data("varechem", package = "vegan", envir = environment())
  unconstrained <- vegan::rda(dune)
  constrained <- vegan::rda(varespec ~ N + P + K, varechem)
  cases <- list(
    list(call = quote(biplot_points(unconstrained, display = "lc")),
         error = "this rda ordination has no constraints: it has no \"lc\" scores"),
    list(call = quote(biplot_points(unconstrained, display = c("sites", "bp"))),
         error = "no \"bp\" scores"),
    list(call = quote(biplot_points(constrained, display = "species")),
         error = "'display' names the objects' points (\"sites\" or \"wa\" or \"lc\")"),
    list(call = quote(biplot_points(constrained, display = c("lc", "sites", "bp"))), error = "'display'"),
    list(call = quote(biplot_points(constrained, tidy = TRUE)), error = "'tidy' is not taken"),
    list(call = quote(biplot_points(vegan::decorana(dune), display = "lc")), error = "\"sites\""))
  for (case in cases) expect_error(eval(case$call), case$error, fixed = TRUE, info = deparse(case$call))
})

# What an ade4 scatter method hands to its drawing functions, each call as
# list(function name, the points, the rest), called from `where` (the
# methods that draw categories find the data through the dudi's call).
scattered <- function(fit, where = parent.frame()) {
  drawn <- list()
  capture <- function(name) {
    force(name)
    function(dfxy, ...) drawn[[length(drawn) + 1L]] <<- list(name, dfxy, NULL)
  }
  # The categories of s.class and the distributions of s.distri.
  with_groups <- function(name) {
    force(name)
    function(dfxy, groups, ...) drawn[[length(drawn) + 1L]] <<- list(name, dfxy, groups)
  }
  method <- paste0("scatter.", class(fit)[class(fit) %in% c("coa", "acm", "fca", "pco")][1L])
  if (method == "scatter.NA") method <- "scatter.dudi"
  f <- utils::getFromNamespace(method, "ade4")
  environment(f) <- list2env(list(s.label = capture("s.label"), s.arrow = capture("s.arrow"),
                                  s.class = with_groups("s.class"), s.distri = with_groups("s.distri"),
                                  add.scatter.eig = function(...) NULL,
                                  par = function(...) c(-1, 1, -1, 1)),
                             parent = asNamespace("ade4"))
  eval(as.call(list(f, fit)), where)
  drawn
}

test_that("ade4 points are what the dudi's own scatter draws, for every kind of dudi", {
  skip_if_not_installed("ade4")
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  data("dune.env", package = "vegan", envir = environment())
  data("ours", package = "ade4", envir = environment())
  data("coleo", package = "ade4", envir = environment())
  invisible(utils::capture.output(
    fuzzy <- suppressWarnings(ade4::prep.fuzzy.var(coleo$tab, coleo$col.blocks))))
  fits <- list(
    pca = ade4::dudi.pca(USArrests, scannf = FALSE, nf = 3),
    coa = ade4::dudi.coa(dune, scannf = FALSE, nf = 3),
    nsc = ade4::dudi.nsc(dune, scannf = FALSE, nf = 3),
    dec = suppressWarnings(ade4::dudi.dec(dune, eff = rowSums(dune), scannf = FALSE, nf = 3)),
    acm = ade4::dudi.acm(ours, scannf = FALSE, nf = 3),
    mix = ade4::dudi.mix(dune.env, scannf = FALSE, nf = 3),
    hillsmith = ade4::dudi.hillsmith(dune.env[, c("A1", "Management")], scannf = FALSE, nf = 3),
    fca = ade4::dudi.fca(fuzzy, scannf = FALSE, nf = 3),
    fpca = ade4::dudi.fpca(fuzzy, scannf = FALSE, nf = 3))
  for (kind in names(fits)) {
    fit <- fits[[kind]]
    drawn <- scattered(fit)
    p <- biplot_points(fit)
    drawing <- vapply(drawn, `[[`, "", 1L)
    if (kind == "acm") {
      # One panel a variable: the rows, and the mean of the rows of each category.
      means <- do.call(rbind, lapply(drawn, function(d) {
        as.matrix(do.call(rbind, lapply(split(d[[2]], d[[3]]), colMeans)))
      }))
      expect_equal(unname(p$objects), unname(as.matrix(drawn[[1]][[2]][, 1:2])), info = kind)
      expect_equal(unname(p$variables), unname(means[, 1:2]), info = kind)
    } else if (kind == "fca") {
      # One panel a block (in the order of their names): the rows, and the
      # mean of them by each modality.
      means <- do.call(rbind, lapply(drawn, function(d) {
        w <- as.matrix(d[[3]])
        t(w) %*% as.matrix(d[[2]]) / colSums(w)
      }))
      expect_equal(unname(p$objects), unname(as.matrix(drawn[[1]][[2]][, 1:2])), info = kind)
      expect_equal(p$variables, means[rownames(p$variables), 1:2], ignore_attr = "dimnames",
                   info = kind)
    } else if (kind == "coa") {
      # The rows and the columns, after a first call that sets the frame.
      expect_identical(drawing, rep("s.label", 3L))
      expect_equal(unname(p$objects), unname(as.matrix(drawn[[2]][[2]])), info = kind)
      expect_equal(unname(p$variables), unname(as.matrix(drawn[[3]][[2]])), info = kind)
    } else {
      # The rows, and the columns as arrows stretched to the frame, which
      # changes no weight: the stretch is the same for every column.
      expect_identical(drawing, c("s.label", "s.arrow"), info = kind)
      expect_equal(unname(p$objects), unname(as.matrix(drawn[[1]][[2]])), info = kind)
      arrows <- unname(as.matrix(drawn[[2]][[2]]))
      expect_equal(unname(p$variables) * (arrows[1, 1] / p$variables[1, 1]), arrows, info = kind)
    }
    expect_identical(rownames(p$objects), rownames(fit$li), info = kind)
    expect_identical(rownames(p$variables), rownames(fit$co), info = kind)
  }
  # Other tables on other axes.
  for (fit in fits[c("pca", "coa")]) {
    p <- biplot_points(fit, choices = c(1, 3), scaling = c("l1", "co"))
    expect_equal(unname(p$objects), unname(as.matrix(fit$l1[, c(1, 3)])))
    expect_equal(unname(p$variables), unname(as.matrix(fit$co[, c(1, 3)])))
    p <- biplot_points(fit, scaling = c("li", "c1"))
    expect_equal(unname(p$variables), unname(as.matrix(fit$c1[, 1:2])))
  }
  expect_error(biplot_points(fits$pca, choices = 1:4), "nf")
  expect_error(biplot_points(fits$pca, scaling = c("co", "li")), "li")
  expect_error(biplot_points(fits$pca, scaling = c("li", "means")), "\"co\" or \"c1\" for the columns",
               fixed = TRUE)
  expect_error(biplot_points(ade4::dudi.pco(dist(USArrests), scannf = FALSE, nf = 2)),
               "a dudi.pco has no variables", fixed = TRUE)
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

test_that("every method of the package is registered, and so found outside it", {
  namespace <- asNamespace("biplotcompare")
  generics <- c("biplot_points", "print", "summary", "plot", "as.data.frame", "as.dist")
  found <- 0L
  for (name in ls(namespace)) {
    for (generic in generics) {
      if (!startsWith(name, paste0(generic, "."))) next
      class <- substring(name, nchar(generic) + 2L)
      found <- found + 1L
      expect_false(is.null(utils::getS3method(generic, class, optional = TRUE, envir = globalenv())),
                   info = name)
    }
  }
  expect_gt(found, 10L)
})
