# biplot_permute() and biplot_explain() through biplot-tools.

test_that("a missing biplot-tools or a verb it does not know stops with a clear message", {
  expect_error(biplot_permute(usarrests_ordinations(), tools = file.path(tempdir(), "no-such-tools")),
               "biplot-tools not found at", fixed = TRUE)
  expect_error(biplot_permute(usarrests_ordinations(), tools = "no-such-biplot-tools"),
               "options(biplotcompare.tools = ", fixed = TRUE)
  # A command that knows no verb at all: every --help fails.
  fake <- file.path(tempfile(), "biplot tools")
  dir.create(dirname(fake))
  writeLines(c("#!/bin/sh", "exit 2"), fake)
  Sys.chmod(fake, "0755")
  expect_error(biplot_permute(usarrests_ordinations(), tools = fake),
               "does not know the verb 'permute'", fixed = TRUE)
  expect_error(biplot_explain(usarrests_ordinations(), 1, 2, tools = fake),
               "does not know the verb 'explain'", fixed = TRUE)
  # A command that answers a verb it does not know with its general help.
  writeLines(c("#!/bin/sh", "echo 'Usage: biplot-tools [OPTIONS] SUBCOMMAND'"), fake)
  expect_error(biplot_permute(usarrests_ordinations(), tools = fake),
               "does not know the verb 'permute'", fixed = TRUE)
  expect_error(biplot_explain(usarrests_ordinations(), "corr1", "nothing", tools = fake),
               "there is no ordination 'nothing'", fixed = TRUE)
  expect_error(biplot_explain(usarrests_ordinations(), 1, 5, tools = fake), "from 1 to 4", fixed = TRUE)
  expect_error(biplot_permute(usarrests_ordinations(), permutations = 0, tools = fake), "permutations")
})

test_that("the verbs' tables come back as data frames, numbers as numbers", {
  # A stand-in that answers as the verbs do, to check what reaches it and
  # how its table is read.
  fake <- file.path(tempfile(), "biplot tools")
  dir.create(dirname(fake))
  writeLines(c("#!/bin/sh",
               "[ \"$2\" = --help ] && echo \"Usage: biplot-tools $1 [OPTIONS] ANSWERS\" && exit 0",
               "printf '%s\\n' \"$@\" > arguments.txt",
               "printf 'first\\tsecond\\tdistance\\tnull 2.5%%\\tp\\tseed\\n'",
               "printf 'corr1\\tcorr0\\t1.4612\\t5.166133E-02\\t-NaN\\t18446744073709551615\\n'",
               "printf 'corr1\\tcov1\\t4.52675\\t.000000\\tinf\\t7\\n'"), fake)
  Sys.chmod(fake, "0755")
  ords <- usarrests_ordinations()
  table <- biplot_permute(ords, permutations = 99, seed = 7, threads = 2, tools = fake)
  expect_identical(table, data.frame(first = c("corr1", "corr1"), second = c("corr0", "cov1"),
                                     distance = c(1.4612, 4.52675), "null 2.5%" = c(5.166133E-02, 0),
                                     p = c(NaN, Inf), seed = c("18446744073709551615", "7"),
                                     check.names = FALSE))
  program <- compare_program()
  r <- biplot_compare(ords, program = program)
  biplot_permute(r, permutations = 99, seed = 7, permute = "both", threads = 2, tools = fake)
  expect_identical(readLines(file.path(r$files$dir, "arguments.txt")),
                   c("permute", "answers.txt", "--names", "names.tsv", "--tsv", "--permutations", "99",
                     "--permute", "both", "--seed", "7", "--threads", "2"))
  expect_identical(biplot_explain(r, "corr0", 4, top = 1, tools = fake), table[1, ])
  expect_identical(readLines(file.path(r$files$dir, "arguments.txt")),
                   c("explain", "answers.txt", "2", "4", "--names", "names.tsv", "--tsv"))
  picture <- file.path(tempdir(), "a b;'c'.svg")
  biplot_explain(r, 1, 2, svg = picture, tools = fake)
  expect_identical(readLines(file.path(r$files$dir, "arguments.txt"))[8:9],
                   c("-o", file.path(normalizePath(tempdir()), "a b;'c'.svg")))
  expect_error(biplot_explain(biplot_weights(ords), 1, 2, tools = fake), "computed in R")
})

test_that("a table of several kinds becomes one table for each kind, without its empty columns", {
  file <- tempfile()
  writeLines(c("kind\trank\tobject\tvariable\tshare",
               "pair\t1\t5\t3\t60.5", "pair\t2\t1\t3\t39.5",
               "object\t1\t5\t\t60.5", "variable\t1\t\t3\t100"), file)
  expect_identical(by_kind(read_tables(file)),
                   list(pairs = data.frame(rank = 1:2, object = c(5L, 1L), variable = c(3L, 3L),
                                           share = c(60.5, 39.5)),
                        objects = data.frame(rank = 1L, object = 5L, share = 60.5),
                        variables = data.frame(rank = 1L, variable = 3L, share = 100)))
})

test_that("biplot_permute tests every pair of the run, the same table on any number of threads", {
  tools <- tools_program("permute")
  program <- compare_program()
  ords <- usarrests_ordinations()
  r <- biplot_compare(ords, program = program)
  table <- biplot_permute(r, permutations = 99, seed = 1, threads = 1, tools = tools)
  expect_s3_class(table, "data.frame")
  expect_identical(table[c("first", "second")],
                   data.frame(first = names(ords)[c(1, 1, 1, 2, 2, 3)],
                              second = names(ords)[c(2, 3, 4, 3, 4, 4)]))
  # The observed distances are the report's.
  expect_identical(table$distance, r$distances[cbind(c(1, 1, 1, 2, 2, 3), c(2, 3, 4, 3, 4, 4))])
  expect_identical(table$normalized, r$normalized[cbind(c(1, 1, 1, 2, 2, 3), c(2, 3, 4, 3, 4, 4))])
  expect_true(all(table$p > 0 & table$p <= 1))
  expect_identical(biplot_permute(r, permutations = 99, seed = "1", threads = 3, tools = tools), table)
  expect_false(identical(biplot_permute(r, permutations = 99, seed = 2, threads = 1, tools = tools), table))
  # An ordination against itself: score 1 and the smallest p there is.
  same <- biplot_permute(list(a = ords$corr1, b = ords$corr1), permutations = 99, tools = tools)
  expect_identical(same$p, 1 / 100)
})

test_that("biplot_explain ranks pairs, objects and variables by their share of the difference", {
  tools <- tools_program("explain")
  program <- compare_program()
  r <- biplot_compare(usarrests_ordinations(), program = program)
  e <- biplot_explain(r, "corr1", "cov1", tools = tools)
  expect_named(e, c("pairs", "objects", "variables"))
  expect_identical(c(nrow(e$pairs), nrow(e$objects), nrow(e$variables)), c(200L, 50L, 4L))
  for (t in e) {
    expect_equal(sum(t$share), 100, tolerance = 1e-9)
    expect_false(is.unsorted(rev(t$share)))
  }
  # The weights are the program's, digit for digit.
  at <- cbind(e$pairs$object, e$pairs$variable)
  expect_identical(e$pairs$weight_a, r$weights["corr1", , ][at])
  expect_identical(e$pairs$weight_b, r$weights["cov1", , ][at])
  expect_identical(e$pairs$object_name, rownames(USArrests)[e$pairs$object])
  expect_identical(biplot_explain(r, 1, 4, top = 3, tools = tools), lapply(e, head, 3))
  picture <- tempfile(fileext = ".svg")
  biplot_explain(r, 1, 4, svg = picture, tools = tools)
  expect_match(readLines(picture, n = 2L)[1:2], "<svg|<\\?xml", all = FALSE)
})
