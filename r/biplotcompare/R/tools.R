# The verbs of biplot-tools that answer with tables: they take the run's
# answers and names files, and with --tsv print tab-separated tables with a
# header line, read back here as data frames.

biplot_permute <- function(x, permutations = 999, seed = NULL,
                           permute = c("objects", "variables", "both"), threads = NULL,
                           option = 0, tools = getOption("biplotcompare.tools", "biplot-tools")) {
  permute <- match.arg(permute)
  options <- c("--permutations", whole_number(permutations, "permutations", 1),
               "--permute", permute,
               if (!is.null(seed)) c("--seed", seed_text(seed)),
               if (!is.null(threads)) c("--threads", whole_number(threads, "threads", 1)))
  run_verb(x, "permute", character(), options, option, tools)
}

biplot_explain <- function(x, a, b, top = NULL, svg = NULL, option = 0,
                           tools = getOption("biplotcompare.tools", "biplot-tools")) {
  run <- run_files(x, option)
  which_ordination <- function(o) {
    if (is.character(o) && length(o) == 1L) {
      at <- match(o, run$labels)
      if (is.na(at)) stop(sprintf("there is no ordination '%s'", o), call. = FALSE)
      return(as.character(at))
    }
    whole_number(o, "an ordination", 1, length(run$labels))
  }
  operands <- c(which_ordination(a), which_ordination(b))
  if (!is.null(top)) top <- as.integer(whole_number(top, "top", 1))
  # The command runs in the run's folder: the picture's path made whole.
  options <- if (!is.null(svg)) c("-o", file.path(normalizePath(dirname(svg)), basename(svg)))
  tables <- by_kind(run_verb(run, "explain", operands, options, option, tools))
  if (!is.null(top)) {
    tables <- if (is.data.frame(tables)) utils::head(tables, top) else lapply(tables, utils::head, top)
  }
  tables
}

# A table whose first column is `kind` (pair, object, variable) as one table
# for each kind, without the columns that kind leaves empty: list(pairs = ,
# objects = , variables = ).
by_kind <- function(table) {
  if (!is.data.frame(table) || !identical(names(table)[1L], "kind")) return(table)
  kinds <- unique(table$kind)
  tables <- lapply(kinds, function(k) {
    t <- table[table$kind == k, -1L, drop = FALSE]
    empty <- vapply(t, function(v) all(is.na(v) | (is.character(v) & !nzchar(v))), TRUE)
    t <- t[!empty]
    rownames(t) <- NULL
    t
  })
  names(tables) <- paste0(kinds, "s")
  tables
}

whole_number <- function(x, what, lowest, highest = Inf) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x != round(x) || x < lowest || x > highest) {
    stop(sprintf("'%s' must be a whole number from %s%s", what, format(lowest),
                 if (is.finite(highest)) sprintf(" to %s", format(highest)) else ""), call. = FALSE)
  }
  format(x, scientific = FALSE)
}

# A seed is a whole number from 0 to 2^64 - 1; beyond 2^53 only its digits
# hold it exactly.
seed_text <- function(seed) {
  if (is.character(seed) && length(seed) == 1L && grepl("^[0-9]{1,20}$", seed)) return(seed)
  whole_number(seed, "seed", 0, 2^53)
}

# The folder and labels of a run: those of a comparison made by
# biplot_compare(), or a list of ordinations written into a new folder.
run_files <- function(x, option) {
  if (inherits(x, "biplot_run_files")) return(x)
  if (inherits(x, "biplot_comparison")) {
    if (is.null(x$files)) {
      stop("this comparison was computed in R and has no files: make it with biplot_compare()",
           call. = FALSE)
    }
    return(structure(list(dir = x$files$dir, labels = rownames(x$distances)),
                     class = "biplot_run_files"))
  }
  run <- as_run(x, option)
  dir <- tempfile("biplot-")
  dir.create(dir)
  write_run(run, file.path(dir, "biplot.dat"), names_file = file.path(dir, "names.tsv"),
            answers_file = file.path(dir, "answers.txt"))
  structure(list(dir = normalizePath(dir), labels = run$labels), class = "biplot_run_files")
}

run_verb <- function(x, verb, operands, options, option, tools) {
  tools <- find_program(tools, "biplot-tools")
  if (!has_verb(tools, verb)) {
    stop(sprintf("%s does not know the verb '%s': install a biplot-tools that has it",
                 tools, verb), call. = FALSE)
  }
  run <- run_files(x, option)
  out <- tempfile("table-")
  on.exit(unlink(out))
  run_program(tools, c(verb, "answers.txt", operands, "--names", "names.tsv", "--tsv", options),
              run$dir, stdout = out)
  read_tables(out)
}

# Whether `tools VERB --help` succeeds with the verb's own help (a command
# that does not know the verb may answer with its general help).
has_verb <- function(tools, verb) {
  help <- suppressWarnings(system2(tools, shQuote(c(verb, "--help")), stdout = TRUE, stderr = FALSE))
  status <- attr(help, "status")
  (is.null(status) || status == 0L) &&
    any(grepl(sprintf("^Usage: *[^ ]* %s( |$)", verb), help))
}

# Tab-separated tables, one after another with an empty line between them:
# one data frame, or a list of them named by their first column when there
# are several. Numbers keep the program's forms (INF, NaN behind a sign).
read_tables <- function(file) {
  lines <- read_records(file)
  Encoding(lines) <- "UTF-8"
  block <- cumsum(!nzchar(lines))
  blocks <- split(lines[nzchar(lines)], block[nzchar(lines)])
  tables <- lapply(blocks, function(b) {
    t <- utils::read.delim(text = b, colClasses = "character", quote = "", comment.char = "",
                           na.strings = character(), check.names = FALSE)
    for (k in seq_along(t)) {
      v <- t[[k]]
      given <- nzchar(v)
      if (length(v[given]) && all(grepl("^[+-]?[0-9]{1,9}$", v[given]))) {
        t[[k]] <- as.integer(ifelse(given, v, NA))
      } else if (numeric_column(v[given])) {
        x <- rep(NA_real_, length(v))
        x[given] <- record_numbers(v[given], file, NA_integer_)
        t[[k]] <- x
      }
    }
    t
  })
  if (length(tables) == 1L) return(tables[[1L]])
  names(tables) <- vapply(tables, function(t) names(t)[1L], "")
  tables
}

# A column of numbers, in the program's forms or the shortest decimal ones;
# whole numbers too long for a double to hold exactly (a seed) stay text.
numeric_column <- function(v) {
  number <- "^[+-]?(([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?|inf|infinity|nan)$"
  length(v) > 0L && all(grepl(number, v, ignore.case = TRUE)) &&
    !any(grepl("^[+-]?[0-9]{16,}$", v))
}
