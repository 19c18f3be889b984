# Q.TXT and the report as the program wrote them (the fixtures are its own
# output: see each folder's answers and data file).

test_that("the fixtures are the program's bytes: CR LF line ends", {
  for (f in c("nan/pair-weights.txt", "nan/report.txt", "wide/pair-weights.txt")) {
    bytes <- readBin(fixture(f), "raw", file.size(fixture(f)))
    expect_identical(sum(bytes == as.raw(10)), sum(bytes == as.raw(13)), info = f)
  }
})

test_that("pair weights read as an array [ordination, object, variable], NaN included", {
  w <- read_pair_weights(fixture("nan", "pair-weights.txt"),
                         names = list(ordinations = c("one", "two", "zero point"),
                                      objects = c("s1", "s2"), variables = c("v1", "v2")))
  expect_identical(dimnames(w), list(ordination = c("one", "two", "zero point"),
                                     object = c("s1", "s2"), variable = c("v1", "v2")))
  expect_identical(attr(w, "data_file"), "nan.dat")
  # Pairs go object by object: (s1, v1), (s1, v2), (s2, v1), (s2, v2).
  expect_identical(w["one", , ], matrix(c(.375, .8, .116673, .381838), 2,
                                        dimnames = list(object = c("s1", "s2"), variable = c("v1", "v2"))))
  expect_identical(w["two", "s2", ], c(v1 = 0, v2 = -.447214))
  expect_identical(w["zero point", "s1", ], c(v1 = NaN, v2 = NaN))
  expect_identical(w["zero point", "s2", ], c(v1 = 0, v2 = -.447214))
})

test_that("without the number of variables the weights stay one row of pairs per ordination", {
  w <- read_pair_weights(fixture("nan", "pair-weights.txt"))
  expect_identical(dim(w), c(3L, 4L))
  expect_identical(dimnames(w), list(paste("ordination", 1:3), paste("pair", 1:4)))
  expect_identical(unname(w[2, ]), c(.247487, .237171, 0, -.447214))
  w <- read_pair_weights(fixture("nan", "pair-weights.txt"), variables = 1)
  expect_identical(dim(w), c(3L, 4L, 1L))
  expect_error(read_pair_weights(fixture("nan", "pair-weights.txt"), variables = 3),
               "4 pairs cannot be 3 variables")
})

test_that("a names file labels what it names, numbers the rest", {
  names <- tempfile(fileext = ".tsv")
  writeLines(c("kind\tindex\tname", "object\t2\tsecond site", "variable\t1\tv&1", "variable\t2\t\"v2\"",
               "ordination\t3\tNaN one"), names)
  w <- read_pair_weights(fixture("nan", "pair-weights.txt"), names = names)
  expect_identical(dimnames(w), list(ordination = c("ordination 1", "ordination 2", "NaN one"),
                                     object = c("object 1", "second site"),
                                     variable = c("v&1", "\"v2\"")))
  writeLines(c("kind\tnumber\tname", "object\t1\tx"), names)
  expect_error(read_pair_weights(fixture("nan", "pair-weights.txt"), names = names), "header")
  writeLines(c("kind\tindex\tname", "site\t1\tx"), names)
  expect_error(read_pair_weights(fixture("nan", "pair-weights.txt"), names = names), ":2: expected a kind")
})

test_that("the distance report reads as labelled matrices, NaN and INF included", {
  r <- read_distance_report(fixture("nan", "report.txt"), names = c("one", "two", "zero point"))
  expect_s3_class(r, "biplot_distance_report")
  expect_identical(r$normalizing_constant, 4)
  expect_identical(r$distances, matrix(c(0, 1.16538, NaN, 1.16538, 0, NaN, NaN, NaN, 0), 3,
                                       dimnames = rep(list(c("one", "two", "zero point")), 2)))
  expect_identical(r$normalized[1:2, 1:2], matrix(c(0, .291344, .291344, 0), 2,
                                                  dimnames = rep(list(c("one", "two")), 2)))
  expect_identical(unname(as.matrix(as.dist(r))), unname(r$normalized))
  expect_output(print(r), "Normalized distances between 3 biplots (normalizing constant 4.000)", fixed = TRUE)
  names <- tempfile(fileext = ".tsv")
  writeLines(c("kind\tindex\tname", "ordination\t2\ttwo", "object\t1\ts1"), names)
  expect_identical(rownames(read_distance_report(fixture("nan", "report.txt"), names = names)$distances),
                   c("ordination 1", "two", "ordination 3"))

  r <- read_distance_report(fixture("inf", "report.txt"))
  expect_identical(r$distances, matrix(c(0, Inf, Inf, 0), 2,
                                       dimnames = rep(list(paste("ordination", 1:2)), 2)))
  w <- read_pair_weights(fixture("inf", "pair-weights.txt"), variables = 2)
  expect_identical(w[1, , ], matrix(c(1.070436E+22, 0, 0, 1.070436E+22), 2,
                                    dimnames = list(object = paste("object", 1:2),
                                                    variable = paste("variable", 1:2))))
})

test_that("long records are whole rows: 30 ordinations, mixed forms, agreeing with R's weights", {
  # wide.dat: 30 ordinations of 2 objects and 12 variables, option 1; every
  # ordination's first object is short, so many weights are below 0.1 and
  # written in exponent form.
  values <- matrix(scan(fixture("wide", "wide.dat"), quiet = TRUE), ncol = 2, byrow = TRUE)
  ords <- lapply(0:29, function(i) {
    rows <- i * 14 + 1:14
    list(objects = values[rows[1:2], ], variables = values[rows[3:14], ])
  })
  names(ords) <- paste("ordination", 1:30)
  expected <- biplot_weights(ords, option = 1)
  w <- read_pair_weights(fixture("wide", "pair-weights.txt"), variables = 12)
  expect_identical(dim(w), c(30L, 2L, 12L))
  expect_float_equal(as.vector(w), as.vector(expected$weights))
  expect_true(any(grepl("E-0", readLines(fixture("wide", "pair-weights.txt")))))
  r <- read_distance_report(fixture("wide", "report.txt"))
  expect_identical(dim(r$distances), c(30L, 30L))
  expect_float_equal(r$distances, expected$distances)
  expect_float_equal(r$normalized, expected$normalized)
  expect_identical(r$normalizing_constant, 9.79796)
})

test_that("every number form the program writes is read", {
  forms <- c(".000000" = 0, "-.000000" = 0, ".375000" = .375, "-.447214" = -.447214,
             "1.16538" = 1.16538, "123457." = 123457, "1000000." = 1e6, "10.00000" = 10,
             "5.166133E-02" = 5.166133e-2, "-1.401298E-45" = -1.401298e-45, "3.400000E+38" = 3.4e38,
             "INF" = Inf, "-INF" = -Inf, "NaN" = NaN, "-NaN" = NaN)
  file <- tempfile()
  writeBin(charToRaw(paste0(" x.dat                    \r\n   1  ", length(forms), "\r\n  ",
                            paste(names(forms), collapse = "  "), "\r\n")), file)
  expect_identical(unname(read_pair_weights(file)[1, ]), unname(forms))
  # Line ends of LF alone, as an editor may leave them, read the same.
  lines <- read_records(fixture("nan", "report.txt"))
  lf <- tempfile()
  writeLines(lines, lf)
  expect_identical(read_distance_report(lf), read_distance_report(fixture("nan", "report.txt")))
})

test_that("a file that cannot be read is named, with the reason", {
  missing <- file.path(tempdir(), "no-such-Q.TXT")
  expect_error(read_pair_weights(missing),
               sprintf("cannot read the pair-weight file '%s': there is no such file", missing), fixed = TRUE)
  expect_error(read_distance_report(tempdir()),
               sprintf("cannot read the distance report '%s': it is a folder", tempdir()), fixed = TRUE)
  expect_error(read_pair_weights(fixture("nan", "pair-weights.txt"), names = missing),
               sprintf("cannot read the names file '%s': there is no such file", missing), fixed = TRUE)
  empty <- tempfile()
  file.create(empty)
  expect_error(read_pair_weights(fixture("nan", "pair-weights.txt"), names = empty), ":1: a names file begins")
})

test_that("damaged files are refused with the file and record", {
  q <- read_records(fixture("nan", "pair-weights.txt"))
  report <- read_records(fixture("nan", "report.txt"))
  write_records <- function(lines) {
    file <- tempfile()
    writeBin(charToRaw(paste0(lines, "\r\n", collapse = "")), file)
    file
  }
  cases <- list(
    list(read = read_pair_weights, lines = q[1:4], error = "weights of 2 ordinations where its counts say 3: the run that wrote it did not finish"),
    list(read = read_pair_weights, lines = q[1], error = "holds 1 records"),
    list(read = read_pair_weights, lines = c(q[1:4], "  -NaN -NaN"),
         error = ":5: 2 weights where the counts say 4 pairs"),
    list(read = read_pair_weights, lines = c(q[1:4], sub("-.447214", "-.44x", q[5])),
         error = ":5: '-.44x' is not a number"),
    list(read = read_pair_weights, lines = c(q[1], "   3  4.5", q[3:5]), error = ":2: expected the number"),
    list(read = read_distance_report, lines = report[1:9], error = "holds no distance report"),
    list(read = read_distance_report, lines = c(report[1:9], "? FORTRAN Runtime Error:", "? Attempt to read past end of file", "? READ(UNIT=1,..."),
         error = "the run failed\n? FORTRAN Runtime Error:\n? Attempt to read past end of file\n? READ(UNIT=1,..."),
    list(read = read_distance_report, lines = report[-15], error = ":13: expected row 1 with 2 distances"),
    list(read = read_distance_report, lines = report[1:22], error = "ends inside a distance matrix"))
  for (case in cases) {
    file <- write_records(case$lines)
    expect_error(case$read(file), case$error, fixed = TRUE)
    expect_error(case$read(file), basename(file), fixed = TRUE)
  }
})
