# The run's three files: the data file (coordinates only), the answers the
# program reads on its standard input, and the names file of biplot-tools.

# The longest data file name the program takes; the rest of a longer line is
# cut off.
max_data_name <- 25L

write_biplot_data <- function(ordinations, file, option = 0,
                              names_file = sibling_file(file, "-names.tsv"),
                              answers_file = sibling_file(file, "-answers.txt"),
                              data_name = basename(file)) {
  run <- as_run(ordinations, option)
  write_run(run, file, names_file, answers_file, data_name)
}

# The files of a run that as_run() has checked. Nothing is written before
# the names are known to fit a names file.
write_run <- function(run, file, names_file, answers_file, data_name = basename(file)) {
  check_data_name(data_name)
  warn_zero_length(run)
  names <- if (!is.null(names_file)) names_file_lines(run)

  # One point to a line, objects before variables, ordination after
  # ordination; %.9g gives back every double rounded to the program's
  # 32-bit reals.
  lines <- unlist(lapply(run$points, function(p) {
    m <- rbind(p$objects, p$variables)
    digits <- matrix(sprintf("%.9g", m), nrow = nrow(m))
    do.call(paste, c(lapply(seq_len(ncol(digits)), function(k) digits[, k]), sep = " "))
  }), use.names = FALSE)
  write_lines(lines, file, "the data file")

  if (!is.null(answers_file)) {
    write_lines(c(data_name, run$dimensions, length(run$points), run$objects, run$variables,
                  run$option), answers_file, "the answers file")
  }
  if (!is.null(names_file)) write_lines(names, names_file, "the names file")
  invisible(list(data = file, answers = answers_file, names = names_file))
}

sibling_file <- function(file, suffix) {
  file.path(dirname(file), paste0(sub("\\.[^.]*$", "", basename(file)), suffix))
}

write_lines <- function(lines, file, what) {
  con <- open_file(file, "wb", what)
  on.exit(close(con))
  writeLines(enc2utf8(as.character(lines)), con, sep = "\n", useBytes = TRUE)
}

# The ordinations as points, checked against one another: a list with the
# points, their labels, the counts and the option.
as_run <- function(ordinations, option = 0) {
  one <- inherits(ordinations, "biplot_points") ||
    setequal(names(ordinations), c("objects", "variables")) &&
      (is.numeric(ordinations$objects) || is.data.frame(ordinations$objects))
  if (one || !is.list(ordinations) ||
      !is.null(oldClass(ordinations)) && !identical(oldClass(ordinations), "list")) {
    stop("give the ordinations as a list, one element an ordination: list(A = fit1, B = fit2)",
         call. = FALSE)
  }
  if (length(ordinations) == 0L) stop("there are no ordinations to compare", call. = FALSE)
  if (!is.numeric(option) || length(option) != 1L || is.na(option) || option != round(option) ||
      abs(option) > .Machine$integer.max) {
    stop("'option' is a whole number: 0 for squared lengths, 1 for lengths", call. = FALSE)
  }
  labels <- names(ordinations)
  if (is.null(labels)) labels <- character(length(ordinations))
  given <- nzchar(labels) & !is.na(labels)
  labels[!given] <- paste("ordination", which(!given))
  if (anyDuplicated(labels)) {
    stop(sprintf("two ordinations are named '%s': every ordination needs a name of its own",
                 labels[anyDuplicated(labels)]), call. = FALSE)
  }
  points <- lapply(ordinations, function(o) {
    if (inherits(o, "biplot_points")) o else biplot_points(o)
  })
  names(points) <- labels

  for (i in seq_along(points)) {
    bad <- !is.finite(rbind(points[[i]]$objects, points[[i]]$variables))
    if (any(bad)) {
      point <- row(bad)[bad][1L]
      stop(sprintf("ordination '%s' has a coordinate that is not a finite number (%s): %s",
                   labels[i], format(rbind(points[[i]]$objects, points[[i]]$variables)[bad][1L]),
                   point_label(points[[i]], point)), call. = FALSE)
    }
  }
  first <- points[[1L]]
  for (i in seq_along(points)[-1L]) {
    p <- points[[i]]
    if (ncol(p$objects) != ncol(first$objects)) {
      stop(sprintf("ordination '%s' has %d dimensions and '%s' %d: draw every ordination on as many axes",
                   labels[i], ncol(p$objects), labels[1L], ncol(first$objects)), call. = FALSE)
    }
    for (kind in c("objects", "variables")) {
      check_same_points(rownames(first[[kind]]), rownames(p[[kind]]),
                        nrow(first[[kind]]), nrow(p[[kind]]), kind, labels[1L], labels[i])
    }
  }
  if (nrow(first$objects) == 0L || nrow(first$variables) == 0L) {
    stop("a biplot needs at least one object and one variable", call. = FALSE)
  }

  point_names <- function(kind) {
    for (p in points) if (!is.null(rownames(p[[kind]]))) return(rownames(p[[kind]]))
    NULL
  }
  list(points = points, labels = labels, given = given,
       object_names = point_names("objects"), variable_names = point_names("variables"),
       dimensions = ncol(first$objects), objects = nrow(first$objects),
       variables = nrow(first$variables), option = as.integer(option))
}

check_same_points <- function(a, b, na, nb, kind, label_a, label_b) {
  singular <- sub("s$", "", kind)
  if (na != nb) {
    stop(sprintf("ordination '%s' has %d %s and '%s' %d: every ordination must have the same %s",
                 label_b, nb, kind, label_a, na, kind), call. = FALSE)
  }
  if (is.null(a) || is.null(b) || identical(a, b)) return(invisible(TRUE))
  j <- which(a != b)[1L]
  hint <- if (setequal(a, b)) {
    sprintf(": the same %s in another order; put the rows in one order", kind)
  } else {
    ""
  }
  stop(sprintf("%s %d is '%s' in ordination '%s' but '%s' in '%s'%s",
               singular, j, b[j], label_b, a[j], label_a, hint), call. = FALSE)
}

point_label <- function(p, j) {
  n <- nrow(p$objects)
  if (j <= n) {
    name <- rownames(p$objects)[j]
    if (is.null(name)) paste("object", j) else sprintf("object '%s'", name)
  } else {
    name <- rownames(p$variables)[j - n]
    if (is.null(name)) paste("variable", j - n) else sprintf("variable '%s'", name)
  }
}

check_data_name <- function(data_name) {
  if (!is.character(data_name) || length(data_name) != 1L || is.na(data_name) ||
      !nzchar(trimws(data_name)) || grepl("[\r\n]", data_name)) {
    stop("'data_name' is the data file's name on one line, as the program is to open it",
         call. = FALSE)
  }
  if (nchar(data_name, type = "bytes") > max_data_name) {
    warning(sprintf(paste0("the data file name '%s' is longer than %d characters: ",
                           "the program cuts it to '%s'; run it in the file's folder with a shorter name"),
                    data_name, max_data_name, substr(data_name, 1L, max_data_name)),
            call. = FALSE)
  }
}

# A point whose 32-bit squared length is 0 has no direction: its cosines, its
# weights and every distance of its ordination are NaN.
zero_length <- function(m) {
  if (nrow(m) == 0L) return(logical())
  rowSums(abs(m) >= 2^-75) == 0L
}

warn_zero_length <- function(run) {
  found <- character()
  for (i in seq_along(run$points)) {
    p <- run$points[[i]]
    zero <- which(c(zero_length(p$objects), zero_length(p$variables)))
    if (length(zero)) {
      found <- c(found, sprintf("'%s': %s", run$labels[i],
                                paste(vapply(zero, point_label, "", p = p), collapse = ", ")))
    }
  }
  if (length(found)) {
    warning(paste0("points of zero length give NaN weights and NaN distances for their ordination: ",
                   paste(found, collapse = "; ")), call. = FALSE)
  }
}

# The lines of the run's names file: a header, then a line for every
# ordination, object and variable that has a name.
names_file_lines <- function(run) {
  rows <- function(kind, names) {
    if (is.null(names)) return(NULL)
    keep <- !is.na(names) & nzchar(names)
    data.frame(kind = rep(kind, sum(keep)), index = which(keep), name = names[keep])
  }
  table <- rbind(rows("ordination", ifelse(run$given, run$labels, NA_character_)),
                 rows("object", run$object_names),
                 rows("variable", run$variable_names))
  if (is.null(table)) table <- data.frame(kind = character(), index = integer(), name = character())
  bad <- grepl("[\t\r\n]", table$name)
  if (any(bad)) {
    stop(sprintf("the %s name '%s' holds a tab or a line end, which a names file cannot hold",
                 table$kind[bad][1L], table$name[bad][1L]), call. = FALSE)
  }
  c("kind\tindex\tname", paste(table$kind, table$index, table$name, sep = "\t"))
}
