# biplot_check(), biplot_explain() and biplot_permute() through biplot-tools.

# A stand-in for biplot-tools: a shell script answering every VERB --help
# with the verb's usage, adding its arguments, one a line and a line "--"
# after them, to the file named by BIPLOT_ARGUMENTS, and then running `body`.
fake_tools <- function(body) {
  fake <- file.path(tempfile(), "biplot tools")
  dir.create(dirname(fake))
  writeLines(c("#!/bin/sh",
               "[ \"$2\" = --help ] && echo \"Usage: biplot-tools $1 [OPTIONS] ANSWERS\" && exit 0",
               "printf '%s\\n' \"$@\" -- >> \"$BIPLOT_ARGUMENTS\"", body), fake)
  Sys.chmod(fake, "0755")
  fake
}

# The arguments of every run of the stand-in while `code` runs: one a run.
with_arguments <- function(code) {
  file <- tempfile()
  Sys.setenv(BIPLOT_ARGUMENTS = file)
  on.exit(Sys.unsetenv("BIPLOT_ARGUMENTS"))
  force(code)
  lines <- readLines(file)
  ends <- which(lines == "--")
  lapply(seq_along(ends), function(k) lines[(c(0L, ends)[k] + 1L):(ends[k] - 1L)])
}

# A folder holding the files of the USArrests run, broken.dat with its
# answers and names, where line 5 of the data file holds "abc", no number.
broken_run_on_disk <- function() {
  dir <- tempfile()
  dir.create(dir)
  files <- write_biplot_data(usarrests_ordinations(), file.path(dir, "broken.dat"))
  lines <- readLines(files$data)
  lines[5] <- "abc 1"
  writeLines(lines, files$data)
  dir
}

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
  for (verb in list(quote(biplot_permute(usarrests_ordinations(), tools = fake)),
                    quote(biplot_explain(usarrests_ordinations(), 1, 2, tools = fake)),
                    quote(biplot_check(usarrests_ordinations(), tools = fake)))) {
    expect_error(eval(verb), sprintf("does not know the verb '%s'", sub("biplot_", "", verb[[1]])),
                 fixed = TRUE)
  }
  # A command that answers a verb it does not know with its general help.
  writeLines(c("#!/bin/sh", "echo 'Usage: biplot-tools [OPTIONS] SUBCOMMAND'"), fake)
  expect_error(biplot_permute(usarrests_ordinations(), tools = fake),
               "does not know the verb 'permute'", fixed = TRUE)
  expect_error(biplot_explain(usarrests_ordinations(), "corr1", "nothing", tools = fake),
               "there is no ordination 'nothing'", fixed = TRUE)
  expect_error(biplot_explain(usarrests_ordinations(), 1, 5, tools = fake), "from 1 to 4", fixed = TRUE)
  expect_error(biplot_permute(usarrests_ordinations(), permutations = 0, tools = fake), "permutations")
})

test_that("seeds are whole numbers from 0 to 2^64 - 1, beyond 2^53 as strings of digits", {
  accepted <- list(list(0, "0"), list(1L, "1"), list(2^53, "9007199254740992"), list("007", "7"),
                   list("0", "0"), list("18446744073709551615", "18446744073709551615"),
                   list("9007199254740993", "9007199254740993"))
  for (case in accepted) expect_identical(seed_digits(case[[1]]), case[[2]])
  rule <- "the seed is a whole number from 0 to 18446744073709551615"
  refused <- list(-1, 1.5, NA, NaN, Inf, 2^64, c(1, 2), TRUE, "18446744073709551616", "99999999999999999999",
                  "-1", "1e5", " 1", "", "0x10", list(1), NULL)
  for (seed in refused) expect_error(seed_digits(seed), rule, fixed = TRUE, info = deparse(seed))
  expect_error(seed_digits(2^53 + 2), paste0(rule, ": above 2^53"), fixed = TRUE)
  expect_error(biplot_permute(usarrests_ordinations(), seed = -1, tools = "no-such-tools"), rule,
               fixed = TRUE)
})

test_that("the verbs' tables come back as data frames of their columns, numbers as numbers", {
  fake <- fake_tools(c(
    "printf 'first\\tsecond\\tdistance\\tnormalized\\tnull_mean\\tnull_2.5%%\\tnull_97.5%%\\tscore\\tp\\tp_holm\\tpermuted\\tpermutations\\tseed\\n'",
    "printf 'corr1\\tcorr0\\t1.4612\\t5.166133E-02\\t8.05\\t7.1\\t8.8\\t0.8185\\t0.001\\t0.006\\tobjects\\t999\\t18446744073709551615\\n'",
    "printf 'corr1\\tcov1\\t-NaN\\tINF\\t-INF\\t.000000\\tNaN\\t0.5\\t1\\t1\\tobjects\\t999\\t18446744073709551615\\n'"))
  ords <- usarrests_ordinations()
  arguments <- with_arguments(
    p <- biplot_permute(ords, permutations = 999, seed = "18446744073709551615", permute = "both",
                        threads = 2, tools = fake))
  expect_s3_class(p, "biplot_permutation")
  expect_identical(as.data.frame(p),
                   data.frame(first = c("corr1", "corr1"), second = c("corr0", "cov1"),
                              distance = c(1.4612, NaN), normalized = c(5.166133E-02, Inf),
                              null_mean = c(8.05, -Inf), "null_2.5%" = c(7.1, 0), "null_97.5%" = c(8.8, NaN),
                              score = c(0.8185, 0.5), p = c(0.001, 1), p_holm = c(0.006, 1),
                              check.names = FALSE))
  expect_identical(arguments, list(c("permute", "answers.txt", "--names", "names.tsv", "--tsv",
                                     "--permutations", "999", "--permute", "both",
                                     "--seed", "18446744073709551615", "--threads", "2")))
  expect_identical(p$settings[c("permutations", "seed", "permute", "threads", "option")],
                   list(permutations = 999, seed = "18446744073709551615", permute = "both",
                        threads = 2L, option = 0L))
  expect_identical(p$call, quote(biplot_permute(x = ords, permutations = 999, seed = "18446744073709551615",
                                                permute = "both", threads = 2, tools = fake)))

  # A number that is no number is named, not read as NA.
  broken <- fake_tools(c("printf 'first\\tsecond\\tdistance\\tnormalized\\tnull_mean\\tnull_2.5%%\\tnull_97.5%%\\tscore\\tp\\tp_holm\\n'",
                         "printf 'a\\tb\\t1.5x\\t1\\t1\\t1\\t1\\t1\\t1\\t1\\n'"))
  expect_error(with_arguments(biplot_permute(ords, tools = broken)),
               "the table of biplot-tools permute: '1.5x' is not a number", fixed = TRUE)
})

test_that("explain's table of kinds becomes a table for each kind, with every point named", {
  fake <- fake_tools(c(
    "printf 'kind\\trank\\tobject\\tobject_name\\tvariable\\tvariable_name\\tweight_a\\tweight_b\\tdifference\\tshare\\tcumulative_share\\tstatistic\\tvalue\\n'",
    "printf 'summary\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\tdistance\\t4.5267463\\n'",
    "printf 'summary\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\tnormalized_distance\\t0.16004466\\n'",
    "printf 'summary\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\tnormalizing_constant\\t28.284271\\n'",
    "printf 'summary\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\tsquared_distance\\t20.491432\\n'",
    "printf 'pair\\t1\\t5\\tCalifornia\\t3\\tUrbanPop\\t0.8517761\\t0.23455767\\t0.61721843\\t60.5\\t60.5\\t\\t\\n'",
    "printf 'pair\\t2\\t1\\t\\t3\\t\\t-0.051234428\\t0\\t-0.051234428\\t39.5\\t100\\t\\t\\n'",
    "printf 'object\\t1\\t5\\tCalifornia\\t\\t\\t\\t\\t\\t60.5\\t60.5\\t\\t\\n'",
    "printf 'variable\\t1\\t\\t\\t3\\tUrbanPop\\t\\t\\t\\t100\\t100\\t\\t\\n'"))
  ords <- usarrests_ordinations()
  ords$cov1 <- biplot_points(ords$cov1)
  for (o in names(ords)) rownames(ords[[o]]$objects)[1] <- ""
  arguments <- with_arguments(e <- biplot_explain(ords, "corr0", 4, tools = fake))
  expect_s3_class(e, "biplot_explanation")
  expect_identical(arguments, list(c("explain", "answers.txt", "2", "4", "--names", "names.tsv", "--tsv")))
  expect_identical(e$summary, c(distance = 4.5267463, normalized = 0.16004466, normalizing_constant = 28.284271,
                                squared_distance = 20.491432))
  expect_identical(e$pairs, data.frame(rank = 1:2, object = c(5L, 1L),
                                       object_name = c("California", "object 1"),
                                       variable = c(3L, 3L), variable_name = c("UrbanPop", "UrbanPop"),
                                       weight_a = c(0.8517761, -0.051234428), weight_b = c(0.23455767, 0),
                                       difference = c(0.61721843, -0.051234428), share = c(60.5, 39.5),
                                       cumulative_share = c(60.5, 100)))
  expect_identical(e$objects, data.frame(rank = 1L, object = 5L, object_name = "California",
                                         share = 60.5, cumulative_share = 60.5))
  expect_identical(e$variables, data.frame(rank = 1L, variable = 3L, variable_name = "UrbanPop",
                                           share = 100, cumulative_share = 100))
  expect_identical(e$settings[c("a", "b", "top")], list(a = "corr0", b = "cov1", top = NULL))
  # The picture's path goes whole to the run of the table.
  picture <- file.path(tempdir(), "a b;'c'.svg")
  arguments <- with_arguments(biplot_explain(ords, 1, 2, svg = picture, top = 1, tools = fake))
  expect_identical(arguments[[1]][7:9], c("--tsv", "-o", file.path(normalizePath(tempdir()), "a b;'c'.svg")))
  expect_identical(nrow(biplot_explain(ords, 1, 2, top = 1, tools = fake)$pairs), 1L)
})

test_that("a failing biplot-tools is an error carrying its message, not its table", {
  fake <- fake_tools(c("printf 'kind\\trank\\npair\\t1\\npair\\t2\\n'",
                       "echo 'biplot-tools explain: biplot.dat:5:1: error: this is what went wrong' >&2",
                       "exit 2"))
  err <- expect_error(with_arguments(biplot_explain(usarrests_ordinations(), 1, 2, tools = fake)),
                      "biplot tools failed (exit status 2):\nbiplot-tools explain: biplot.dat:5:1: error: this is what went wrong",
                      fixed = TRUE, class = "biplot_run_error")
  expect_false(grepl("pair", conditionMessage(err)))
  expect_identical(err$status, 2L)
  # Through the real command: a data file that does not fit its answers.
  tools <- tools_program("explain")
  here <- setwd(broken_run_on_disk())
  on.exit(setwd(here))
  expect_error(biplot_explain("broken-answers.txt", 1, 2, names = "broken-names.tsv", tools = tools),
               "biplot-tools failed (exit status 2):\nbiplot-tools explain: broken.dat:5:1: error: 'abc' at ordination 1",
               fixed = TRUE)
})

test_that("biplot_check tells whether the run goes through, and what is wrong where", {
  tools <- tools_program("check")
  program <- compare_program()
  ords <- usarrests_ordinations()
  k <- biplot_check(ords, tools = tools)
  expect_s3_class(k, "biplot_check")
  expect_true(k$passes)
  expect_identical(names(k$findings), c("severity", "file", "line", "column", "error", "ordination",
                                        "point", "dimension", "message"))
  expect_identical(k$findings$severity, rep("note", 3L))
  expect_identical(k$findings$file, c("answers.txt", "answers.txt", "biplot.dat"))
  expect_identical(k$findings$line, c(1L, 2L, NA))
  expect_identical(k$settings$ordinations, names(ords))
  # A comparison is checked as its ordinations are.
  r <- biplot_compare(ords, program = program)
  expect_identical(biplot_check(r, tools = tools)$findings, k$findings)
  expect_error(biplot_check(r, option = 1, tools = tools), "keeps its own option")

  # A point at the origin: the run goes through with NaN distances.
  ords$cov1 <- biplot_points(ords$cov1)
  ords$cov1$objects["Iowa", ] <- 0
  k <- suppressWarnings(biplot_check(ords, tools = tools))
  expect_false(k$passes)
  errors <- k$findings[k$findings$severity == "error", ]
  expect_identical(errors$ordination, c(4L, 4L))
  expect_identical(errors$point[1], 15L)
  expect_match(errors$message[1], "object 15 (Iowa) is at the origin", fixed = TRUE)

  # A run on disk, from the folder it resolves its data file from.
  here <- setwd(broken_run_on_disk())
  on.exit(setwd(here))
  k <- biplot_check("broken-answers.txt", names = "broken-names.tsv", tools = tools)
  expect_false(k$passes)
  error <- k$findings[k$findings$severity == "error", ]
  expect_identical(unlist(error[c("line", "column", "error", "ordination", "point", "dimension")]),
                   c(line = 5L, column = 1L, error = 10016L, ordination = 1L, point = 5L, dimension = 1L))
  expect_identical(error$file, "broken.dat")
  expect_match(error$message, "ordination 1 (corr1), object 5 (California)", fixed = TRUE)
  expect_identical(k$settings$answers, normalizePath("broken-answers.txt"))
  expect_error(biplot_check("no-such-answers.txt", tools = tools), "'no-such-answers.txt' is no answers file")
  expect_error(biplot_check("broken-answers.txt", option = 1, tools = tools), "the answers file gives")
  expect_error(biplot_check(ords, names = "broken-names.tsv", tools = tools), "'names' goes with an answers file")
})

test_that("biplot_permute tests every pair of the run, the same table on any number of threads", {
  tools <- tools_program("permute")
  program <- compare_program()
  ords <- usarrests_ordinations()
  r <- biplot_compare(ords, program = program)
  p <- biplot_permute(r, permutations = 99, seed = 1, threads = 1, tools = tools)
  expect_s3_class(p, "biplot_permutation")
  table <- p$table
  expect_identical(table[c("first", "second")],
                   data.frame(first = names(ords)[c(1, 1, 1, 2, 2, 3)],
                              second = names(ords)[c(2, 3, 4, 3, 4, 4)]))
  # The observed distances are the report's, every bit of them.
  at <- cbind(c(1, 1, 1, 2, 2, 3), c(2, 3, 4, 3, 4, 4))
  expect_identical(as_report_number(table$distance), r$distances[at])
  expect_identical(as_report_number(table$normalized), r$normalized[at])
  expect_true(all(table$p > 0 & table$p <= 1))
  expect_identical(biplot_permute(r, permutations = 99, seed = "1", threads = 3, tools = tools)$table, table)
  expect_false(identical(biplot_permute(r, permutations = 99, seed = 2, threads = 1, tools = tools)$table,
                         table))
  # The command's own table for the same seed.
  seed <- "18446744073709551615"
  own <- tempfile()
  here <- setwd(r$files$dir)
  status <- system2(tools, shQuote(c("permute", "answers.txt", "--names", "names.tsv", "--tsv",
                                     "--permutations", "99", "--seed", seed)), stdout = own)
  setwd(here)
  expect_identical(status, 0L)
  expect_identical(biplot_permute(r, permutations = 99, seed = seed, tools = tools)$table,
                   tsv_table(readLines(own), permute_columns, "permute"))
  # An ordination against itself: score 1 and the smallest p there is.
  same <- biplot_permute(list(a = ords$corr1, b = ords$corr1), permutations = 99, tools = tools)
  expect_identical(same$table$p, 1 / 100)
})

test_that("biplot_explain ranks pairs, objects and variables by their share of the difference", {
  tools <- tools_program("explain")
  program <- compare_program()
  r <- biplot_compare(usarrests_ordinations(), program = program)
  e <- biplot_explain(r, "corr1", "cov1", tools = tools)
  expect_s3_class(e, "biplot_explanation")
  expect_identical(c(nrow(e$pairs), nrow(e$objects), nrow(e$variables)), c(200L, 50L, 4L))
  for (t in e[c("pairs", "objects", "variables")]) {
    expect_equal(sum(t$share), 100, tolerance = 1e-9)
    expect_false(is.unsorted(rev(t$share)))
  }
  # The weights and the distance are the program's, every bit of them.
  at <- cbind(e$pairs$object, e$pairs$variable)
  expect_identical(as_report_number(e$pairs$weight_a), r$weights["corr1", , ][at])
  expect_identical(as_report_number(e$pairs$weight_b), r$weights["cov1", , ][at])
  expect_identical(e$pairs$object_name, rownames(USArrests)[e$pairs$object])
  expect_identical(as_report_number(unname(e$summary[c("distance", "normalized", "normalizing_constant")])),
                   c(r$distances["corr1", "cov1"], r$normalized["corr1", "cov1"], r$normalizing_constant))
  expect_equal(e$summary[["squared_distance"]], e$summary[["distance"]]^2, tolerance = 1e-5)
  top <- biplot_explain(r, 1, 4, top = 3, tools = tools)
  expect_identical(top[c("pairs", "objects", "variables")], lapply(e[c("pairs", "objects", "variables")], head, 3))
  picture <- tempfile(fileext = ".svg")
  biplot_explain(r, 1, 4, svg = picture, tools = tools)
  expect_match(readLines(picture, n = 2L)[1:2], "<svg|<\\?xml", all = FALSE)

  # Two identical ordinations, or one against itself: nothing to explain.
  ords <- usarrests_ordinations()
  for (e in list(biplot_explain(r, 1, 1, tools = tools),
                 biplot_explain(list(a = ords$corr1, b = ords$corr1), "a", "b", tools = tools))) {
    expect_identical(e$summary[["distance"]], 0)
    expect_identical(vapply(e[c("pairs", "objects", "variables")], nrow, 0L),
                     c(pairs = 0L, objects = 0L, variables = 0L))
    expect_identical(names(e$pairs), names(explain_columns$pairs))
    expect_output(print(e), "The two biplots have the same weights: no pair contributes to their distance.",
                  fixed = TRUE)
    expect_error(plot(e), "nothing to draw")
  }
  # A NaN distance: its summary, no table.
  ords$cov1 <- biplot_points(ords$cov1)
  ords$cov1$objects["Iowa", ] <- 0
  e <- suppressWarnings(biplot_explain(ords, 1, 4, tools = tools))
  expect_true(is.nan(e$summary[["distance"]]))
  expect_output(print(e), "The distance is NaN", fixed = TRUE)
})
