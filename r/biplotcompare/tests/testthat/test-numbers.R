# Numbers as the print methods show them.

test_that("numbers are plain decimals with a fixed count of significant digits", {
  cases <- c("0.05166" = 0.05166133, "0.1600" = 0.160045, "1.461" = 1.46120, "28.28" = 28.2843,
             "4.000" = 4, "0" = 0, "0" = -0, "-0.5000" = -0.5, "0.1000" = 0.099996, "1000" = 1000,
             "0.001000" = 0.001, "0.0001000" = 1e-4, "123500" = 123456.7, "999900" = 999900,
             "1e-05" = 1e-5, "1.234e-05" = 1.23449e-5, "1e+06" = 999999.7, "2.3e+07" = 2.3e7,
             "-4.5e-07" = -4.5e-7, "NaN" = NaN, "Inf" = Inf, "-Inf" = -Inf, "NA" = NA)
  expect_identical(people_numbers(unname(cases)), names(cases))
  expect_identical(people_numbers(c(0.05166133, 2/3), digits = 2), c("0.052", "0.67"))
  expect_identical(people_percent(c(34.47023, 5.939716, 100, NaN)), c("34.47%", "5.940%", "100.0%", "NaN"))
})

test_that("p-values drop their trailing zeros and show the smallest the permutations allow", {
  expect_identical(people_p(c(0.001, 0.0423, 0.5, 0.006, 1, NaN, 0.0101), floor = 0.001),
                   c("<= 0.001", "0.0423", "0.5", "0.006", "1", "NaN", "0.0101"))
  expect_identical(people_p(c(0.01, 0.03), floor = 1 / 100), c("<= 0.01", "0.03"))
  expect_identical(people_p(1 / 1000000), "1e-06")
})

test_that("columns of numbers align on the decimal point, text on the left", {
  lines <- table_lines(list(name = c("a", "bbbbbb", "c"),
                            value = c("0.05166", "12.50", "NaN"),
                            share = c("100.0%", "2.500%", "1e-05%"),
                            p = c("<= 0.001", "0.2", "1")),
                       numbers = c(FALSE, TRUE, TRUE, TRUE))
  expect_identical(lines, c("name        value     share         p",
                            "a         0.05166  100.0%    <= 0.001",
                            "bbbbbb   12.50       2.500%     0.2",
                            "c       NaN          1e-05%     1"))
  m <- matrix(c(0, 0.05166, 0.16, 0.05166, 0, NaN, 0.16, NaN, 0), 3,
              dimnames = list(c("one", "two", "three"), c("one", "two", "three")))
  expect_identical(matrix_lines(m, 4L),
                   c("           one        two     three",
                     "one    0          0.05166    0.1600",
                     "two    0.05166    0        NaN",
                     "three  0.1600   NaN          0"))
})
