# The programs under test: BIPLOT_COMPARE and BIPLOT_TOOLS name the built
# ones; otherwise they are looked for on the PATH.
program_under_test <- function(variable, name) {
  path <- Sys.getenv(variable)
  if (!nzchar(path)) path <- Sys.which(name)[[1L]]
  path
}

compare_program <- function() {
  path <- program_under_test("BIPLOT_COMPARE", "biplot-compare")
  if (!nzchar(path) || !file.exists(path)) {
    skip("biplot-compare not found: set BIPLOT_COMPARE to the built program")
  }
  path
}

# biplot-tools, when it has `verb`.
tools_program <- function(verb) {
  path <- program_under_test("BIPLOT_TOOLS", "biplot-tools")
  if (!nzchar(path) || !file.exists(path)) {
    skip("biplot-tools not found: set BIPLOT_TOOLS to the built command")
  }
  if (!has_verb(path, verb)) {
    skip(sprintf("biplot-tools has no verb '%s' yet", verb))
  }
  path
}

fixture <- function(...) test_path("fixtures", ...)

# The ordinations of the USArrests example: correlation biplots in scales 1,
# 0 and 0.5, and the covariance biplot.
usarrests_ordinations <- function() {
  correlations <- prcomp(USArrests, scale. = TRUE)
  list(corr1 = biplot_points(correlations, scaling = 1),
       corr0 = biplot_points(correlations, scaling = 0),
       corr05 = biplot_points(correlations, scaling = 0.5),
       cov1 = prcomp(USArrests))
}

# A 32-bit value of a biplot-tools table (the shortest decimal that reads
# back as its bits) as the program's report and Q.TXT write it: six
# significant digits, seven in the E form below 0.1.
as_report_number <- function(x) {
  f <- as_float32(x)
  as.numeric(ifelse(f != 0 & abs(f) < 0.1, sprintf("%.6E", f), sprintf("%.6g", f)))
}

# The program's weights are 32-bit reals written with seven significant
# digits; its distances are sums of 32-bit squares.
expect_float_equal <- function(object, expected, tolerance = 2e-5) {
  expect_equal(object, expected, tolerance = tolerance)
}
