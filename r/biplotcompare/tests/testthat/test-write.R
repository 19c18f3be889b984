# The data file, the answers and the names file, and what is refused before
# any of them is written.

two_ordinations <- function() {
  a <- list(objects = matrix(c(1, 0, 0, 2), 2, byrow = TRUE, dimnames = list(c("s1", "s2"), NULL)),
            variables = matrix(c(3, 4, 1, 1), 2, byrow = TRUE, dimnames = list(c("v1", "v2"), NULL)))
  b <- list(objects = matrix(c(1, 1, 2, 0), 2, byrow = TRUE, dimnames = list(c("s1", "s2"), NULL)),
            variables = matrix(c(0, 1, -1, 2), 2, byrow = TRUE, dimnames = list(c("v1", "v2"), NULL)))
  list(A = a, B = b)
}

test_that("the data file holds every point as its 32-bit real, objects first, ordination after ordination", {
  ords <- usarrests_ordinations()
  dir <- tempfile()
  dir.create(dir)
  files <- write_biplot_data(ords, file.path(dir, "usarrests.dat"))
  expected <- do.call(rbind, lapply(ords, function(o) {
    p <- biplot_points(o)
    rbind(p$objects, p$variables)
  }))
  written <- matrix(scan(files$data, quiet = TRUE), ncol = 2, byrow = TRUE)
  expect_identical(dim(written), c(4L * 54L, 2L))
  expect_identical(as_float32(unname(written)), as_float32(unname(expected)))
  expect_equal(unname(written), unname(expected), tolerance = 1e-7)
  # No header, no row names: every line is two numbers.
  lines <- readLines(files$data)
  expect_true(all(grepl("^-?[0-9.e+-]+ -?[0-9.e+-]+$", lines)))

  expect_identical(files$answers, file.path(dir, "usarrests-answers.txt"))
  expect_identical(readLines(files$answers), c("usarrests.dat", "2", "4", "50", "4", "0"))
  names <- read.delim(files$names, colClasses = "character")
  expect_identical(names$kind, rep(c("ordination", "object", "variable"), c(4, 50, 4)))
  expect_identical(names$name, c(names(ords), rownames(USArrests), colnames(USArrests)))
  expect_identical(names$index, as.character(c(1:4, 1:50, 1:4)))
})

test_that("the answers carry the counts, the option and the data file name", {
  dir <- tempfile()
  dir.create(dir)
  ords <- two_ordinations()
  ords[[2]] <- list(objects = unname(ords[[2]]$objects), variables = ords[[2]]$variables)
  names(ords) <- c("", "B")
  files <- write_biplot_data(ords, file.path(dir, "x.dat"), option = 1,
                             names_file = file.path(dir, "n.tsv"), answers_file = file.path(dir, "a"),
                             data_name = "data/x.dat")
  expect_identical(readLines(files$answers), c("data/x.dat", "2", "2", "2", "2", "1"))
  # An unnamed ordination has no line; the names come from whichever
  # ordination has them.
  expect_identical(readLines(files$names),
                   c("kind\tindex\tname", "ordination\t2\tB", "object\t1\ts1", "object\t2\ts2",
                     "variable\t1\tv1", "variable\t2\tv2"))
  expect_identical(readLines(files$data), c("1 0", "0 2", "3 4", "1 1", "1 1", "2 0", "0 1", "-1 2"))
  none <- write_biplot_data(ords, file.path(dir, "y.dat"), names_file = NULL, answers_file = NULL)
  expect_null(none$names)
  expect_false(file.exists(file.path(dir, "y-names.tsv")))
})

test_that("ordinations that do not match are refused, naming the first mismatch", {
  ords <- two_ordinations()
  swap <- function(m) m[2:1, , drop = FALSE]
  renamed <- function(m, i, name) { rownames(m)[i] <- name; m }
  cases <- list(
    list(change = function(o) { o$B$objects <- o$B$objects[1, , drop = FALSE]; o },
         error = "ordination 'B' has 1 objects and 'A' 2"),
    list(change = function(o) { o$B$variables <- rbind(o$B$variables, v3 = 1:2); o },
         error = "ordination 'B' has 3 variables and 'A' 2"),
    list(change = function(o) { o$B$objects <- renamed(o$B$objects, 2, "s9"); o },
         error = "object 2 is 's9' in ordination 'B' but 's2' in 'A'"),
    list(change = function(o) { o$B$variables <- swap(o$B$variables); o },
         error = "variable 1 is 'v2' in ordination 'B' but 'v1' in 'A': the same variables in another order"),
    list(change = function(o) { o$B <- list(objects = cbind(o$B$objects, 1), variables = cbind(o$B$variables, 1)); o },
         error = "ordination 'B' has 3 dimensions and 'A' 2"),
    list(change = function(o) { o$B$objects[2, 1] <- NaN; o },
         error = "ordination 'B' has a coordinate that is not a finite number (NaN): object 's2'"),
    list(change = function(o) { o$A$variables[1, 2] <- Inf; o },
         error = "not a finite number (Inf): variable 'v1'"),
    list(change = function(o) { names(o) <- c("A", "A"); o }, error = "two ordinations are named 'A'"),
    list(change = function(o) list(), error = "no ordinations"),
    list(change = function(o) o$A, error = "as a list"),
    list(change = function(o) lapply(o$A, as.data.frame), error = "as a list"),
    list(change = function(o) prcomp(USArrests), error = "as a list"),
    list(change = function(o) { o$A$objects <- o$A$objects[0, , drop = FALSE]; o$B$objects <- o$A$objects; o },
         error = "at least one object"))
  for (case in cases) {
    file <- tempfile()
    expect_error(write_biplot_data(case$change(ords), file), case$error, fixed = TRUE)
    expect_false(file.exists(file))
  }
  for (option in list(0.5, NA, "1", c(0, 1))) {
    expect_error(write_biplot_data(ords, tempfile(), option = option), "whole number")
  }
})

test_that("points of zero length and long data file names are warned about", {
  ords <- two_ordinations()
  ords$A$objects["s2", ] <- 0
  ords$B$variables["v1", ] <- c(1e-30, 0)  # zero once squared in 32 bits
  ords$B$objects <- unname(ords$B$objects)
  ords$B$objects[1, ] <- 0
  expect_warning(write_biplot_data(ords, tempfile()),
                 "NaN distances for their ordination: 'A': object 's2'; 'B': object 1, variable 'v1'",
                 fixed = TRUE)
  dir <- tempfile()
  dir.create(dir)
  long <- "a-data-file-name-of-30-chars.dat"
  expect_warning(write_biplot_data(two_ordinations(), file.path(dir, long)),
                 "longer than 25 characters: the program cuts it to 'a-data-file-name-of-30-ch'",
                 fixed = TRUE)
  expect_no_warning(write_biplot_data(two_ordinations(), file.path(dir, "x.dat"),
                                      data_name = strrep("x", 25)))
  expect_error(write_biplot_data(two_ordinations(), tempfile(), data_name = " "), "data_name")
})

test_that("names outside ASCII reach the names file in UTF-8 and come back the same", {
  ords <- two_ordinations()
  rownames(ords$A$objects) <- rownames(ords$B$objects) <- c("s\u00e9 1", "\u4e8c")
  names(ords) <- c("Qu\u00e9bec", "\u00c5ngstr\u00f6m")
  files <- write_biplot_data(ords, tempfile())
  bytes <- readBin(files$names, "raw", file.size(files$names))
  expect_identical(bytes[17:(16 + 13 + 7)], charToRaw(enc2utf8("ordination\t1\tQu\u00e9bec")))
  w <- read_pair_weights(fixture("nan", "pair-weights.txt"), names = files$names, variables = 2)
  expect_identical(dimnames(w)$object, c("s\u00e9 1", "\u4e8c"))
  expect_identical(dimnames(w)$ordination[1:2], names(ords))
})

test_that("names a names file cannot hold are refused", {
  ords <- two_ordinations()
  rownames(ords$A$variables)[2] <- rownames(ords$B$variables)[2] <- "v\t2"
  expect_error(write_biplot_data(ords, tempfile()), "variable name 'v\t2' holds a tab", fixed = TRUE)
})

# The program's reader scales the digits of a decimal (at most nine here) by
# a power of ten in double precision and rounds that double to 32 bits, as
# as_float32(as.numeric(text)) does; each double lies within a few units of
# 2^-53 of the decimal, which float32_text() keeps at least 2^-40 inside its
# real's rounding interval, so the two readings give the same real.
test_that("every coordinate is written as the shortest decimal that reads back as its 32-bit real", {
  set.seed(20240523)
  n <- 100000L
  sample <- c(
    (runif(n) - 0.5) * 10^runif(n, -44, 38.5),  # every magnitude, subnormals included
    rnorm(n),                                    # ordination scores
    -460.00425740672114,                         # read one unit off from its %.9g
    float32_of_bits(c(1L, 2L, 0x007FFFFFL, 0x00800000L, 0x3F800000L, 0x7F7FFFFEL, 0x7F7FFFFFL)),
    3.4028235677973362e38,                       # just below the rounding edge of the largest
    16777217, 0.1, 1 / 3, 2^-126, 1e-45, 0, -0)
  text <- float32_text(sample)
  raw32 <- function(x) writeBin(as.double(x), raw(), size = 4L)
  expect_identical(raw32(as.numeric(text)), raw32(sample))
  expect_identical(text[sample == -460.00425740672114], "-460.00427")
  expect_identical(sprintf("%08X", float32_bits(abs(as.numeric(text[2L * n + 1L])))), "43E6008C")
  # The fault this guards against: %.9g of the double is read as another
  # real for about one double in a hundred.
  expect_gt(mean(raw32(as.numeric(sprintf("%.9g", sample[1:n]))) != raw32(sample[1:n])), 0.0025)
  # None is longer than it must be: one digit fewer reads as another real,
  # or lies on the edge of the real's rounding interval or within 2^-40 of it.
  digits <- nchar(sub("^0+", "", gsub("[-.]", "", sub("e.*$", "", text))))
  shorter <- which(digits > 1L)
  f <- abs(as_float32(sample[shorter]))
  fewer <- abs(as.numeric(sprintf(paste0("%.", digits[shorter] - 1L, "g"), f)))
  same <- as_float32(fewer) == f
  bits <- float32_bits(f[same])
  to_edge <- pmin(abs(fewer[same] - (f[same] + float32_of_bits(bits + 1L)) / 2),
                  abs(fewer[same] - (f[same] + float32_of_bits(bits - 1L)) / 2))
  expect_true(all(to_edge <= f[same] * 2^-40))
  expect_lt(sum(same), 0.005 * length(shorter))
  expect_identical(text[sample %in% c(0.1, 16777217, 1e-45)], c("16777216", "0.1", "1e-45"))
})

test_that("a file that cannot be written is named, with the reason", {
  dir <- tempfile()
  dir.create(file.path(dir, "a folder"), recursive = TRUE)
  blocker <- file.path(dir, "a file")
  writeLines("x", blocker)
  ords <- two_ordinations()
  cases <- list(
    list(file = file.path(dir, "a folder"), error = sprintf("cannot write the data file '%s': it is a folder",
                                                          file.path(dir, "a folder"))),
    list(file = file.path(dir, "missing", "x.dat"),
         error = sprintf("cannot write the data file '%s': No such file or directory",
                         file.path(dir, "missing", "x.dat"))),
    list(file = file.path(blocker, "x.dat"), error = "cannot write the data file", names = NULL))
  for (case in cases) expect_error(write_biplot_data(ords, case$file), case$error, fixed = TRUE)
  expect_error(write_biplot_data(ords, file.path(dir, "x.dat"), names_file = file.path(dir, "a folder")),
               "cannot write the names file", fixed = TRUE)
  expect_error(write_biplot_data(ords, file.path(dir, "x.dat"), answers_file = file.path(blocker, "a")),
               "cannot write the answers file", fixed = TRUE)
})

test_that("coordinates beyond the 32-bit reals are refused, and lengths beyond them warned about", {
  ords <- two_ordinations()
  big <- ords
  big$B$objects["s2", 1] <- 1e39
  expect_error(write_biplot_data(big, tempfile()),
               "ordination 'B' has a coordinate beyond the 32-bit reals of biplot-compare (1e+39, where the largest is 3.4028235e+38): object 's2'",
               fixed = TRUE)
  expect_error(biplot_weights(big), "beyond the 32-bit reals", fixed = TRUE)
  # The largest real itself is a coordinate like any other; its square is not.
  large <- ords
  large$A$variables["v2", ] <- c(3.4028234e38, 0)
  large$B$objects["s1", ] <- c(1e20, 1e20)
  expect_warning(write_biplot_data(large, tempfile()),
                 "squared length is beyond the 32-bit reals give NaN weights and NaN distances for their ordination: 'A': variable 'v2'; 'B': object 's1'",
                 fixed = TRUE)
  program <- compare_program()
  r <- suppressWarnings(biplot_compare(large, program = program))
  expect_true(is.nan(r$distances["A", "B"]))
})
