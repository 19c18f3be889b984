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
