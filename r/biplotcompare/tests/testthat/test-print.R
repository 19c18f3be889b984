# What the print and summary methods show, held against the text in
# fixtures/print. With BIPLOTCOMPARE_WRITE_FIXTURES=true the text is written
# there instead, to be read over before it is kept.

expect_prints <- function(x, name) {
  printed <- enc2utf8(utils::capture.output(print(x)))
  file <- fixture("print", name)
  if (identical(Sys.getenv("BIPLOTCOMPARE_WRITE_FIXTURES"), "true")) {
    dir.create(dirname(file), showWarnings = FALSE, recursive = TRUE)
    writeLines(printed, file, useBytes = TRUE)
  }
  expect_identical(printed, readLines(file, encoding = "UTF-8"), info = name)
}

test_that("a comparison prints its normalized distances as people read them", {
  program <- compare_program()
  correlations <- prcomp(USArrests, scale. = TRUE)
  ords <- list("scale 1" = biplot_points(correlations, scaling = 1),
               "scale 0" = biplot_points(correlations, scaling = 0),
               "scale 0.5" = biplot_points(correlations, scaling = 0.5),
               covariances = prcomp(USArrests))
  expect_prints(biplot_compare(ords, program = program), "comparison.txt")
  expect_prints(biplot_weights(ords, option = 1), "comparison-in-r.txt")
  expect_prints(read_distance_report(fixture("nan", "report.txt"), names = c("one", "two", "zero point")),
                "distance-report.txt")
})

test_that("a check prints its findings as the command does, and its verdict", {
  fake <- file.path(tempfile(), "biplot-tools")
  dir.create(dirname(fake))
  writeLines(c("#!/bin/sh",
               "[ \"$2\" = --help ] && echo \"Usage: biplot-tools $1 [OPTIONS] ANSWERS\" && exit 0",
               "printf 'severity\\tfile\\tline\\tcolumn\\terror\\tordination\\tpoint\\tdimension\\tmessage\\n'",
               "printf 'note\\tanswers.txt\\t1\\t1\\t\\t\\t\\t\\tbiplot-compare opens the data file biplot.dat\\n'",
               "printf 'error\\tbiplot.dat\\t5\\t1\\t10016\\t1\\t5\\t1\\tabc at ordination 1 (corr1) is not a number\\n'",
               "printf 'warning\\tbiplot.dat\\t\\t\\t\\t2\\t\\t\\tordination 2 (corr0) gives NaN distances\\n'",
               "printf 'note\\tQ.TXT\\t\\t\\t\\t\\t\\t\\texists here: the run will overwrite it\\n'",
               "exit 1"), fake)
  Sys.chmod(fake, "0755")
  k <- biplot_check(usarrests_ordinations(), tools = fake)
  expect_prints(k, "check.txt")
  expect_prints(summary(k), "check-summary.txt")
  expect_identical(capture.output(print(k, notes = FALSE))[3:4],
                   c("biplot.dat:5:1: error: abc at ordination 1 (corr1) is not a number",
                     "biplot.dat: warning: ordination 2 (corr0) gives NaN distances"))
})

test_that("an explanation and a permutation test print their tables", {
  tools <- tools_program("explain")
  tools_program("permute")
  program <- compare_program()
  r <- biplot_compare(usarrests_ordinations(), program = program)
  e <- biplot_explain(r, "corr1", "cov1", tools = tools)
  expect_prints(e, "explanation.txt")
  expect_prints(summary(e), "explanation-summary.txt")
  p <- biplot_permute(r, permutations = 99, seed = 7, tools = tools)
  expect_prints(p, "permutation.txt")
  expect_prints(summary(p), "permutation-summary.txt")
})

test_that("a bootstrap prints its intervals, the support of its tree and what went wrong", {
  program <- compare_program()
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  calls <- 0L
  fits <- list(PCA = function(x) vegan::rda(x),
               "PCA sites" = function(x) biplot_points(vegan::rda(x), scaling = "sites"),
               CA = function(x) {
                 calls <<- calls + 1L
                 if (calls == 4L) stop("this replicate fails")
                 vegan::cca(x)
               },
               DCA = function(x) vegan::decorana(x))
  b <- biplot_bootstrap(dune, fits, R = 19, seed = 5, program = program)
  expect_prints(b, "bootstrap.txt")
  expect_prints(summary(b), "bootstrap-summary.txt")
})

test_that("the pictures of every class are drawn", {
  program <- compare_program()
  tools <- tools_program("explain")
  tools_program("permute")
  skip_if_not_installed("vegan")
  data("dune", package = "vegan", envir = environment())
  r <- biplot_compare(usarrests_ordinations(), program = program)
  b <- biplot_bootstrap(dune, list(PCA = function(x) vegan::rda(x), CA = function(x) vegan::cca(x),
                                   DCA = function(x) vegan::decorana(x)),
                        R = 5, program = program)
  pictures <- list(comparison = function() plot(r),
                   explanation = function() plot(biplot_explain(r, 1, 4, tools = tools)),
                   "explanation, top 20" = function() plot(biplot_explain(r, 1, 4, top = 20, tools = tools)),
                   permutation = function() plot(biplot_permute(r, permutations = 19, tools = tools)),
                   tree = function() plot(b),
                   intervals = function() plot(b, which = "intervals"))
  for (name in names(pictures)) {
    file <- tempfile(fileext = ".png")
    grDevices::png(file, width = 700, height = 450)
    pictures[[name]]()
    grDevices::dev.off()
    expect_gt(file.size(file), 3000)
  }
  expect_error(plot(biplot_bootstrap(dune, list(PCA = function(x) vegan::rda(x),
                                                CA = function(x) vegan::cca(x)), R = 2, program = program)),
               "there is no tree to draw")
})
