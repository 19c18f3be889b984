# The program route of the engine: the run written into a folder, the built
# biplot-compare or biplot-tools started there, what they write read back.

# The files of a run in the folder `dir`.
run_file_names <- function(dir) {
  list(dir = dir,
       data = file.path(dir, "biplot.dat"),
       answers = file.path(dir, "answers.txt"),
       names = file.path(dir, "names.tsv"),
       pair_weights = file.path(dir, "Q.TXT"),
       report = file.path(dir, "report.txt"))
}

# biplot-compare on the run, in settings$dir (kept) or in a folder of its
# own (removed after).
program_distances <- function(run, settings) {
  program <- find_program(settings$program, "biplot-compare")
  keep <- !is.null(settings$dir)
  dir <- make_folder(if (keep) settings$dir else tempfile("biplot-"))
  if (!keep) on.exit(unlink(dir, recursive = TRUE))
  files <- run_file_names(dir)
  unlink(files$pair_weights)
  write_run(run, files$data, names_file = files$names, answers_file = files$answers)
  # The program opens the data file and writes Q.TXT in the folder it runs in.
  run_program(program, character(), dir, stdin = files$answers, stdout = files$report)
  if (!file.exists(files$pair_weights)) {
    stop(sprintf("%s ended without writing Q.TXT in '%s'", basename(program), dir), call. = FALSE)
  }
  report <- read_distance_report(files$report, names = run$labels)
  weights <- NULL
  if (isTRUE(settings$weights)) {
    weights <- read_pair_weights(files$pair_weights)
    attributes(weights) <- list(dim = dim(weights))
    if (!identical(dim(weights), c(length(run$points), run$objects * run$variables))) {
      stop(sprintf("%s holds %d ordinations of %d pairs, where the run has %d of %d",
                   files$pair_weights, nrow(weights), ncol(weights), length(run$points),
                   run$objects * run$variables), call. = FALSE)
    }
  }
  list(weights = weights, distances = report$distances, normalized = report$normalized,
       normalizing_constant = report$normalizing_constant, files = if (keep) files,
       computed_by = basename(program))
}

program_check <- function(source, settings) {
  in_run_folder(source, function(dir, answers, names) {
    out <- tool_output(settings$tools, "check", dir, c(answers, names, "--tsv"), allowed = 0:1)
    list(findings = tsv_table(out$lines, check_columns, "the findings of biplot-tools check"),
         passes = out$status == 0L)
  })
}

# The tables of explain --tsv: its summary rows (the distance, the
# normalized distance, the normalizing constant and the squared distance of
# the pair), then its ranked pairs, objects and variables. Where the
# distance is NaN or 0 its pairs are not ranked, and left out here.
program_explain <- function(source, settings) {
  options <- if (!is.null(settings$svg)) c("-o", settings$svg)
  in_run_folder(source, function(dir, answers, names) {
    operands <- c(answers, settings$a, settings$b, names)
    # Exit status 1: the distance is NaN.
    tsv <- tool_output(settings$tools, "explain", dir, c(operands, "--tsv", options), allowed = 0:1)
    columns <- c(kind = "character", unlist(unname(explain_columns)),
                 statistic = "character", value = "double")
    table <- tsv_table(tsv$lines, columns[!duplicated(names(columns))],
                       "the table of biplot-tools explain")
    tables <- lapply(names(explain_columns), function(kind) {
      rows <- table[table$kind == sub("s$", "", kind) & !is.na(table$rank), , drop = FALSE]
      rownames(rows) <- NULL
      typed_columns(rows, explain_columns[[kind]])
    })
    names(tables) <- names(explain_columns)
    c(list(summary = explain_summary(table)), tables)
  })
}

explain_summary <- function(table) {
  statistics <- c(distance = "distance", normalized = "normalized_distance",
                  normalizing_constant = "normalizing_constant", squared_distance = "squared_distance")
  vapply(statistics, function(statistic) {
    value <- table$value[table$kind == "summary" & table$statistic == statistic]
    if (length(value) != 1L) {
      stop(sprintf("biplot-tools explain did not give the pair's %s", statistic), call. = FALSE)
    }
    value
  }, 0)
}

program_permute <- function(source, settings) {
  options <- c("--permutations", settings$permutations, "--permute", settings$permute,
               "--seed", settings$seed, if (!is.null(settings$threads)) c("--threads", settings$threads))
  in_run_folder(source, function(dir, answers, names) {
    out <- tool_output(settings$tools, "permute", dir, c(answers, names, "--tsv", options))
    tsv_table(out$lines, permute_columns, "the table of biplot-tools permute")
  })
}

# `work(dir, answers, names)` on the run's files: those of a run on disk,
# from the current folder (where the program resolves the data file's name),
# or the run of points written into a folder of its own, removed after.
# `names` is the names option, or nothing.
in_run_folder <- function(source, work) {
  if (inherits(source, "biplot_run_files")) {
    return(work(getwd(), source$answers, if (!is.null(source$names)) c("--names", source$names)))
  }
  dir <- make_folder(tempfile("biplot-"))
  on.exit(unlink(dir, recursive = TRUE))
  files <- run_file_names(dir)
  write_run(source, files$data, names_file = files$names, answers_file = files$answers)
  work(dir, "answers.txt", c("--names", "names.tsv"))
}

# The lines biplot-tools writes on its standard output for `verb` with
# `args`, run in `dir`, and its exit status (one of `allowed`).
tool_output <- function(tools, verb, dir, args, allowed = 0L) {
  tools <- find_program(tools, "biplot-tools")
  if (!has_verb(tools, verb)) {
    stop(sprintf("%s does not know the verb '%s': install a biplot-tools that has it",
                 tools, verb), call. = FALSE)
  }
  out <- tempfile("table-")
  on.exit(unlink(out))
  status <- run_program(tools, c(verb, args), dir, stdout = out, allowed = allowed)
  lines <- read_records(out, what = sprintf("the output of biplot-tools %s", verb))
  Encoding(lines) <- "UTF-8"
  list(lines = lines, status = status)
}

# A tab-separated table with a header line, its columns (named in
# `columns`, of their types) as a data frame. Numbers are in the program's
# forms or the shortest decimal ones; `what` names the table in errors.
tsv_table <- function(lines, columns, what) {
  lines <- lines[nzchar(lines)]
  if (length(lines) == 0L) stop(sprintf("%s is empty: it has no header line", what), call. = FALSE)
  table <- utils::read.delim(text = lines, colClasses = "character", quote = "", comment.char = "",
                             na.strings = character(), check.names = FALSE)
  missing <- setdiff(names(columns), names(table))
  if (length(missing)) {
    stop(sprintf("%s has no column %s", what, paste0("'", missing, "'", collapse = ", ")),
         call. = FALSE)
  }
  for (name in intersect(names(columns)[columns != "character"], names(table))) {
    v <- table[[name]]
    given <- nzchar(v)
    if (any(given)) record_numbers(v[given], what, NA_integer_)
  }
  typed_columns(table, columns)
}

# The program's full path: as given when it names a folder, else found on
# the PATH.
find_program <- function(program, what) {
  if (!is.character(program) || length(program) != 1L || is.na(program) || !nzchar(program)) {
    stop(sprintf("'program' is the path of %s", what), call. = FALSE)
  }
  given <- grepl("/", program, fixed = TRUE)
  path <- if (given) path.expand(program) else Sys.which(program)[[1L]]
  if (!nzchar(path) || !file.exists(path) || dir.exists(path) || file.access(path, 1L) != 0L) {
    option <- if (what == "biplot-tools") "biplotcompare.tools" else "biplotcompare.program"
    stop(sprintf(paste0("%s not found %s: build it (make build in its source tree) and give ",
                        "its path, for example options(%s = \"/path/to/%s\")"),
                 what, if (given) sprintf("at '%s'", program) else sprintf("on the PATH as '%s'", program),
                 option, what), call. = FALSE)
  }
  normalizePath(path)
}

# Runs `program` with `args` in the folder `dir`; standard output goes to the
# file `stdout`. Its exit status, when it is one of `allowed`; otherwise an
# error of class biplot_run_error carrying what the program said: its
# three-line error report, or what it wrote on standard error (where
# biplot-tools writes its messages), or the last lines of its output. No name
# reaches the shell unquoted: system2 quotes the command and the redirected
# files, the arguments are quoted here.
run_program <- function(program, args, dir, stdin = "", stdout, allowed = 0L) {
  errors <- tempfile("stderr-")
  on.exit(unlink(errors), add = TRUE)
  if (nzchar(stdin)) stdin <- normalizePath(stdin)
  stdout <- file.path(normalizePath(dirname(stdout)), basename(stdout))
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  status <- suppressWarnings(system2(program, shQuote(args), stdin = stdin,
                                     stdout = stdout, stderr = errors))
  status <- as.integer(status)
  if (status %in% allowed) return(status)
  lines <- function(file) {
    if (!file.exists(file)) return(character())
    said <- read_records(file)
    said[nzchar(trimws(said))]
  }
  said_errors <- lines(errors)
  said <- lines(stdout)
  report <- grep("^\\? ", c(said_errors, said), value = TRUE)
  if (length(report) == 0L) report <- utils::tail(said_errors, 10L)
  if (length(report) == 0L) report <- utils::tail(said, 3L)
  stop(structure(class = c("biplot_run_error", "error", "condition"),
                 list(message = sprintf("%s failed (exit status %d)%s", basename(program), status,
                                        if (length(report)) paste0(":\n", paste(report, collapse = "\n")) else ""),
                      call = NULL, status = status, report = report)))
}

# Whether `tools VERB --help` succeeds with the verb's own help (a command
# that does not know the verb may answer with its general help).
has_verb <- function(tools, verb) {
  help <- suppressWarnings(system2(tools, shQuote(c(verb, "--help")), stdout = TRUE, stderr = FALSE))
  status <- attr(help, "status")
  (is.null(status) || status == 0L) &&
    any(grepl(sprintf("^Usage: *[^ ]* %s( |$)", verb), help))
}
