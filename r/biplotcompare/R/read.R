# The program's output files as R objects: Q.TXT, the pair weights, and the
# distance report it prints. Every record is one line, ending in CR LF;
# numbers are in fixed or exponent form, INF and NaN behind their sign.

read_records <- function(file, n = -1L, what = "the file") {
  con <- open_file(file, "rb", what)
  on.exit(close(con))
  # readLines takes CR LF as one line end.
  readLines(con, n = n, warn = FALSE, encoding = "bytes")
}

# The numbers of one record, each token as the program writes it.
record_numbers <- function(tokens, file, record) {
  # as.numeric reads both forms, INF and NaN (either sign) as they are; only
  # what is no number at all becomes NA.
  values <- suppressWarnings(as.numeric(tokens))
  bad <- is.na(values) & !is.nan(values)
  if (any(bad)) {
    stop(sprintf("%s%s: '%s' is not a number", file, if (is.na(record)) "" else paste0(":", record),
                 tokens[bad][1L]), call. = FALSE)
  }
  values
}

record_tokens <- function(line) {
  tokens <- strsplit(line, " ", fixed = TRUE)[[1L]]
  tokens[nzchar(tokens)]
}

read_pair_weights <- function(file = "Q.TXT", names = NULL, variables = NULL) {
  # The two leading records; the weights are counted and read from the file
  # itself, each once.
  records <- read_records(file, n = 2L, what = "the pair-weight file")
  if (length(records) < 2L) {
    stop(sprintf("%s holds %d records: a pair-weight file begins with the data file name and the counts",
                 file, length(records)), call. = FALSE)
  }
  data_file <- sub(" +$", "", sub("^ ", "", records[1L]))
  counts <- record_numbers(record_tokens(records[2L]), file, 2L)
  if (length(counts) != 2L || any(counts != round(counts))) {
    stop(sprintf("%s:2: expected the number of ordinations and the number of pairs", file),
         call. = FALSE)
  }
  n <- max(counts[1L], 0)
  pairs <- max(counts[2L], 0)
  # The number of weights in each record after the counts: every record
  # holds one ordination's weights, however long it is.
  counts <- utils::count.fields(file, sep = "", quote = "", comment.char = "", skip = 2L,
                                blank.lines.skip = FALSE)
  if (length(counts) != n) {
    stop(sprintf("%s holds the weights of %d ordinations where its counts say %d%s", file,
                 length(counts), n,
                 if (length(counts) < n) ": the run that wrote it did not finish" else ""),
         call. = FALSE)
  }
  short <- which(counts != pairs)
  if (length(short)) {
    stop(sprintf("%s:%d: %d weights where the counts say %d pairs", file, short[1L] + 2L,
                 counts[short[1L]], pairs), call. = FALSE)
  }
  values <- tryCatch(scan(file, what = double(), skip = 2L, na.strings = character(), quiet = TRUE),
                     error = function(e) NULL)
  if (is.null(values)) {
    # Something scan does not take: record by record, naming the first token
    # that is no number.
    rows <- read_records(file)[-(1:2)]
    values <- unlist(lapply(seq_len(n), function(i) {
      record_numbers(record_tokens(rows[i]), file, i + 2L)
    }))
  }
  weights <- matrix(values, n, pairs, byrow = TRUE)

  names <- as_names(names)
  if (is.null(variables)) {
    variables <- if (!is.null(names$variables)) {
      length(names$variables)
    } else if (!is.null(names$objects) && length(names$objects) > 0L) {
      pairs %/% length(names$objects)
    }
  }
  ordination_labels <- labels_for(names$ordinations, n, "ordination")
  if (is.null(variables)) {
    dimnames(weights) <- list(ordination_labels, paste("pair", seq_len(pairs)))
    return(structure(weights, data_file = data_file))
  }
  if (length(variables) != 1L || is.na(variables) || variables < 1 ||
      pairs %% variables != 0) {
    stop(sprintf("%d pairs cannot be %s variables for every object", pairs, format(variables)),
         call. = FALSE)
  }
  objects <- pairs %/% variables
  # Pairs go object by object: pair (j - 1) * variables + m is object j with
  # variable m.
  weights <- aperm(array(weights, c(n, variables, objects)), c(1L, 3L, 2L))
  dimnames(weights) <- list(ordination = ordination_labels,
                            object = labels_for(names$objects, objects, "object"),
                            variable = labels_for(names$variables, variables, "variable"))
  structure(weights, data_file = data_file)
}

read_distance_report <- function(file, names = NULL) {
  records <- read_records(file, what = "the distance report")
  heading <- function(text) {
    at <- grep(sprintf("^ *%s *$", text), records)
    if (length(at) == 0L) {
      errors <- grep("^\\? ", records, value = TRUE)
      stop(sprintf("%s holds no distance report%s", file,
                   if (length(errors)) paste0(": the run failed\n", paste(errors, collapse = "\n")) else ""),
           call. = FALSE)
    }
    at[1L]
  }
  raw_at <- heading("EUCLIDEAN DISTANCES BETWEEN BIPLOTS")
  constant_at <- grep("^ *NORMALIZING CONSTANT =", records)
  normalized_at <- heading("NORMALIZED EUCLIDEAN DISTANCES BETWEEN BIPLOTS")
  if (length(constant_at) == 0L) stop(sprintf("%s holds no normalizing constant", file), call. = FALSE)
  constant_at <- constant_at[1L]

  # The rows of a matrix: from the record after the empty one that follows
  # its heading, up to the next empty record.
  rows_after <- function(at) {
    first <- at + 2L
    end <- first
    while (end <= length(records) && nzchar(trimws(records[end]))) end <- end + 1L
    if (end > length(records)) {
      stop(sprintf("%s ends inside a distance matrix: the report is incomplete", file), call. = FALSE)
    }
    rows <- lapply(seq_len(end - first), function(r) {
      record_numbers(record_tokens(records[first + r - 1L]), file, first + r - 1L)
    })
    n <- length(rows)
    for (r in seq_len(n)) {
      if (length(rows[[r]]) != n + 1L || rows[[r]][1L] != r) {
        stop(sprintf("%s:%d: expected row %d with %d distances", file, first + r - 1L, r, n),
             call. = FALSE)
      }
    }
    matrix(unlist(lapply(rows, `[`, -1L)), n, n, byrow = TRUE)
  }
  distances <- rows_after(raw_at)
  normalized <- rows_after(normalized_at)
  if (nrow(normalized) != nrow(distances)) {
    stop(sprintf("%s: %d raw and %d normalized rows", file, nrow(distances), nrow(normalized)),
         call. = FALSE)
  }
  constant <- record_numbers(record_tokens(sub("^ *NORMALIZING CONSTANT =", "", records[constant_at])),
                             file, constant_at)
  if (length(constant) != 1L) stop(sprintf("%s:%d: expected one constant", file, constant_at), call. = FALSE)

  # One name to an ordination, or a names file, or a list of names.
  if (!(is.character(names) && length(names) == nrow(distances) &&
        !(length(names) == 1L && file.exists(names)))) {
    names <- as_names(names)$ordinations
  }
  labels <- labels_for(names, nrow(distances), "ordination")
  dimnames(distances) <- dimnames(normalized) <- list(labels, labels)
  structure(list(distances = distances, normalized = normalized, normalizing_constant = constant),
            class = "biplot_distance_report")
}

# Names: a names file (kind, index, name), a list of character vectors
# (ordinations, objects, variables) or NULL; what has no name is NA.
as_names <- function(names) {
  if (is.null(names)) return(list())
  if (is.list(names)) return(names[intersect(c("ordinations", "objects", "variables"), names(names))])
  if (!is.character(names) || length(names) != 1L) {
    stop("'names' is a names file, or a list of ordinations, objects and variables names",
         call. = FALSE)
  }
  lines <- read_records(names, what = "the names file")
  Encoding(lines) <- "UTF-8"
  table <- if (length(lines)) {
    utils::read.delim(text = lines, colClasses = "character", quote = "", comment.char = "",
                      na.strings = character(), check.names = FALSE)
  }
  if (!identical(colnames(table), c("kind", "index", "name"))) {
    stop(sprintf("%s:1: a names file begins with the header kind, index and name, tab-separated",
                 names), call. = FALSE)
  }
  index <- suppressWarnings(as.integer(table$index))
  bad <- !table$kind %in% c("ordination", "object", "variable") | is.na(index) | index < 1L
  if (any(bad)) {
    stop(sprintf("%s:%d: expected a kind (ordination, object or variable) and an index from 1",
                 names, which(bad)[1L] + 1L), call. = FALSE)
  }
  out <- list()
  for (kind in c("ordination", "object", "variable")) {
    rows <- table$kind == kind
    if (any(rows)) {
      v <- rep(NA_character_, max(index[rows]))
      v[index[rows]] <- table$name[rows]
      out[[paste0(kind, "s")]] <- v
    }
  }
  out
}

labels_for <- function(names, n, kind) {
  labels <- paste(kind, seq_len(n))
  if (length(names) > n) {
    stop(sprintf("names are given for %d %ss, but there are %d", length(names), kind, n), call. = FALSE)
  }
  given <- seq_along(names)[!is.na(names) & nzchar(names)]
  labels[given] <- names[given]
  labels
}
