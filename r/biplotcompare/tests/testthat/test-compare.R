# Whole runs of the program from R.

test_that("the USArrests run gives the program's report, labelled by name", {
  program <- compare_program()
  ords <- usarrests_ordinations()
  r <- biplot_compare(ords, program = program)
  expect_s3_class(r, "biplot_comparison")
  labels <- names(ords)
  expect_identical(dimnames(r$distances), list(labels, labels))
  expect_identical(r$distances[, "corr1"], c(corr1 = 0, corr0 = 1.46120, corr05 = .672500, cov1 = 4.52675))
  expect_identical(r$normalized["corr0", ], c(corr1 = 5.166133E-02, corr0 = 0, corr05 = 2.932299E-02,
                                              cov1 = .126595))
  expect_identical(r$normalizing_constant, 28.2843)
  expect_identical(dimnames(r$weights), list(ordination = labels, object = rownames(USArrests),
                                             variable = colnames(USArrests)))
  expect_identical(r$option, 0L)
  expect_true(all(file.exists(unlist(r$files[c("data", "answers", "names", "pair_weights", "report")]))))

  d <- as.dist(r)
  expect_s3_class(d, "dist")
  expect_identical(attr(d, "Labels"), labels)
  expect_identical(as.matrix(d), r$normalized)
  expect_output(print(r), "Comparison of 4 biplots of 50 objects and 4 variables (option 0)", fixed = TRUE)
  expect_output(print(r), "corr0   0.05166  0        0.02932  0.1266", fixed = TRUE)
  expect_identical(r$call, quote(biplot_compare(ordinations = ords, program = program)))
  expect_identical(names(r$points), labels)
  expect_identical(r$points$cov1, biplot_points(ords$cov1))

  picture <- tempfile(fileext = ".png")
  grDevices::png(picture, width = 600, height = 400)
  expect_identical(plot(r), r)
  grDevices::dev.off()
  expect_gt(file.size(picture), 1000)

  r1 <- biplot_compare(ords, option = 1, program = program)
  expect_identical(unname(r1$normalized[, 1]), c(0, 3.387808E-02, 1.384649E-02, .156384))
})

test_that("the program's weights and distances equal biplot_weights' on every supported class", {
  program <- compare_program()
  skip_if_not_installed("vegan")
  skip_if_not_installed("ade4")
  data("dune", package = "vegan", envir = environment())
  pca <- vegan::rda(dune)
  ca <- vegan::cca(dune)
  sets <- list(
    dune = list(pca1 = biplot_points(pca, scaling = 1), pca2 = biplot_points(pca, scaling = 2),
                pca3 = biplot_points(pca, scaling = 3), ca1 = biplot_points(ca, scaling = 1),
                ca2 = biplot_points(ca, scaling = 2), ca3 = biplot_points(ca, scaling = 3),
                dudi = ade4::dudi.pca(dune, scannf = FALSE, nf = 2),
                coa = biplot_points(ade4::dudi.coa(dune, scannf = FALSE, nf = 3), choices = 2:3),
                prcomp = prcomp(dune)),
    usarrests = list(prcomp = prcomp(USArrests, scale. = TRUE),
                     princomp = biplot_points(princomp(USArrests, cor = TRUE), scaling = 0.5),
                     dudi = ade4::dudi.pca(USArrests, scannf = FALSE, nf = 2),
                     rda = vegan::rda(USArrests, scale = TRUE)),
    wide = list(three = biplot_points(prcomp(dune), choices = 1:3),
                listed = list(objects = matrix(seq(-2, 3.7, length.out = 60), 20),
                              variables = matrix(sin(1:90), 30))))
  for (option in c(0, 1, 2)) {
    for (set in sets) {
      expect_no_warning(ran <- biplot_compare(set, option = option, program = program))
      computed <- biplot_weights(set, option = option)
      expect_identical(dimnames(ran$weights), dimnames(computed$weights))
      expect_float_equal(ran$weights, computed$weights)
      expect_float_equal(ran$distances, computed$distances)
      expect_float_equal(ran$normalized, computed$normalized)
      expect_float_equal(ran$normalizing_constant, computed$normalizing_constant)
    }
  }
})

test_that("a zero-length point gives NaN distances in the program and in R alike", {
  program <- compare_program()
  ords <- usarrests_ordinations()
  ords$cov1 <- biplot_points(ords$cov1)
  ords$cov1$objects["Iowa", ] <- 0
  expect_warning(ran <- biplot_compare(ords, program = program), "'cov1': object 'Iowa'")
  expect_warning(computed <- biplot_weights(ords), "'cov1': object 'Iowa'")
  expect_identical(is.nan(ran$distances), is.nan(computed$distances))
  expect_identical(which(is.nan(ran$weights)), which(is.nan(computed$weights)))
  expect_true(all(is.nan(ran$distances["cov1", -4])))
  expect_identical(ran$distances["cov1", "cov1"], 0)
  grDevices::pdf(NULL)
  expect_identical(plot(ran), ran)
  grDevices::dev.off()
})

test_that("folders and program paths with blanks, quotes and ; reach the program whole", {
  program <- compare_program()
  odd <- file.path(tempfile(), "a b'c;d\"e $(touch x)")
  dir.create(odd, recursive = TRUE)
  copy <- file.path(odd, "biplot compare;'$HOME'")
  file.copy(program, copy)
  Sys.chmod(copy, "0755")
  here <- setwd(odd)
  on.exit(setwd(here))
  r <- biplot_compare(usarrests_ordinations(), program = copy, dir = file.path(odd, "run; here 'x'"))
  expect_identical(r$files$dir, normalizePath(file.path(odd, "run; here 'x'")))
  expect_identical(r$normalizing_constant, 28.2843)
  expect_identical(sort(list.files(odd)), sort(c(basename(copy), "run; here 'x'")))
})

test_that("a failed run is an error carrying the program's report", {
  program <- compare_program()
  dir <- tempfile()
  dir.create(file.path(dir, "Q.TXT"), recursive = TRUE)
  err <- expect_error(biplot_compare(usarrests_ordinations(), program = program, dir = dir),
                      "biplot-compare failed (exit status 255):\n? System Error:\n? Is a directory\n? OPEN(UNIT=2,...",
                      fixed = TRUE, class = "biplot_run_error")
  expect_identical(err$status, 255L)
  expect_length(err$report, 3L)

  short <- tempfile()
  writeLines(c("biplot.dat", "2", "4"), short)
  expect_error(run_program(normalizePath(program), character(), dir, stdin = short,
                           stdout = file.path(dir, "report.txt")),
               "? Attempt to read past end of file\n? READ(UNIT=*,...", fixed = TRUE)

  # A program that ends well but writes no Q.TXT, and folders the run cannot use.
  silent <- file.path(dir, "silent")
  writeLines(c("#!/bin/sh", "cat >/dev/null", "exit 0"), silent)
  Sys.chmod(silent, "0755")
  run <- file.path(tempfile(), "run")
  dir.create(run, recursive = TRUE)
  expect_error(biplot_compare(usarrests_ordinations(), program = silent, dir = run),
               sprintf("silent ended without writing Q.TXT in '%s'", normalizePath(run)), fixed = TRUE)
  blocker <- file.path(dir, "a file")
  writeLines("x", blocker)
  expect_error(biplot_compare(usarrests_ordinations(), program = program, dir = blocker),
               sprintf("cannot make the folder '%s': a file of that name is there", blocker), fixed = TRUE)
  expect_error(biplot_compare(usarrests_ordinations(), program = program, dir = file.path(blocker, "run")),
               sprintf("cannot make the folder '%s': Not a directory", file.path(blocker, "run")),
               fixed = TRUE)

  expect_error(biplot_compare(usarrests_ordinations(), program = file.path(dir, "no-such-program")),
               "biplot-compare not found at", fixed = TRUE)
  expect_error(biplot_compare(usarrests_ordinations(), program = "no-such-biplot-compare"),
               "biplot-compare not found on the PATH as 'no-such-biplot-compare'", fixed = TRUE)
})

test_that("a sign flip of any axis of any ordination leaves every weight and distance as it was, bit for bit", {
  program <- compare_program()
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  sets <- list(usarrests = usarrests_ordinations(),
               dune = list(pca = biplot_points(vegan::rda(dune), choices = 1:3),
                           ca = biplot_points(vegan::cca(dune), choices = 1:3, scaling = "symmetric"),
                           prcomp = biplot_points(prcomp(dune), choices = 1:3)))
  flip <- function(p, axis) {
    p$objects[, axis] <- -p$objects[, axis]
    p$variables[, axis] <- -p$variables[, axis]
    p
  }
  for (set in sets) {
    set <- lapply(set, biplot_points)
    ran <- biplot_compare(set, program = program)
    computed <- biplot_weights(set)
    for (i in seq_along(set)) {
      for (axis in seq_len(ncol(set[[i]]$objects))) {
        flipped <- set
        flipped[[i]] <- flip(flipped[[i]], axis)
        again <- biplot_compare(flipped, program = program)
        expect_identical(again[c("distances", "normalized", "weights")], ran[c("distances", "normalized", "weights")])
        expect_identical(biplot_weights(flipped)[c("distances", "weights")], computed[c("distances", "weights")])
      }
    }
    # Two axes in another order: the same sums, but for their rounding.
    swapped <- set
    swapped[[1]] <- biplot_points(swapped[[1]], choices = c(2, 1, seq_len(ncol(set[[1]]$objects))[-(1:2)]))
    expect_equal(biplot_compare(swapped, program = program)$distances, ran$distances, tolerance = 1e-5)
  }
})
