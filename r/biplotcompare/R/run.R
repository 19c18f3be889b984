# A run: the ordinations as points, checked against one another and against
# what biplot-compare can read, with their labels, counts and option.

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
  option <- check_option(option)
  labels <- element_labels(ordinations, "ordination")
  given <- attr(labels, "given")
  labels <- as.vector(labels)
  points <- Map(function(o, label) {
    if (inherits(o, "biplot_points")) return(o)
    tryCatch(biplot_points(o), error = function(e) {
      stop(sprintf("ordination '%s': %s", label, conditionMessage(e)), call. = FALSE)
    })
  }, ordinations, labels)
  names(points) <- labels

  for (i in seq_along(points)) check_coordinates(points[[i]], labels[i])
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
       variables = nrow(first$variables), option = option)
}

# The names of a list's elements, "ordination 3" for one without a name;
# an error when two are the same. Which were given is the attribute "given".
element_labels <- function(x, kind) {
  labels <- names(x)
  if (is.null(labels)) labels <- character(length(x))
  given <- nzchar(labels) & !is.na(labels)
  labels[!given] <- paste("ordination", which(!given))
  if (anyDuplicated(labels)) {
    stop(sprintf("two %ss are named '%s': every %s needs a name of its own", kind,
                 labels[anyDuplicated(labels)], kind), call. = FALSE)
  }
  structure(labels, given = given)
}

check_option <- function(option) {
  if (!is.numeric(option) || length(option) != 1L || is.na(option) || option != round(option) ||
      abs(option) > .Machine$integer.max) {
    stop("'option' is a whole number: 0 for squared lengths, 1 for lengths", call. = FALSE)
  }
  as.integer(option)
}

# Every coordinate a finite number that a 32-bit real holds: the program
# reads a larger one as an infinity, and its distances become NaN.
check_coordinates <- function(p, label) {
  m <- rbind(p$objects, p$variables)
  bad <- !is.finite(m)
  if (any(bad)) {
    stop(sprintf("ordination '%s' has a coordinate that is not a finite number (%s): %s",
                 label, format(m[bad][1L]), point_label(p, row(bad)[bad][1L])), call. = FALSE)
  }
  beyond <- !is.finite(as_float32(m))
  if (any(beyond)) {
    stop(sprintf(paste0("ordination '%s' has a coordinate beyond the 32-bit reals of biplot-compare ",
                        "(%s, where the largest is %s): %s; scale the ordination down"),
                 label, format(m[beyond][1L], digits = 7L), format(float32_max, digits = 8L),
                 point_label(p, row(beyond)[beyond][1L])), call. = FALSE)
  }
  invisible(TRUE)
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

# Each point's squared length as biplot-compare computes it: the 32-bit
# square of each coordinate added in turn, each sum rounded to 32 bits.
float32_squared_lengths <- function(m) {
  f <- as_float32(m)
  length <- numeric(nrow(f))
  for (k in seq_len(ncol(f))) length <- as_float32(as_float32(f[, k] * f[, k]) + length)
  length
}

# A point whose squared length is 0 has no direction, and one whose squared
# length is beyond the 32-bit reals has none the program can tell: their
# cosines, their weights and every distance of their ordination are NaN.
warn_degenerate_points <- function(run) {
  zero <- character()
  huge <- character()
  for (i in seq_along(run$points)) {
    p <- run$points[[i]]
    lengths <- c(float32_squared_lengths(p$objects), float32_squared_lengths(p$variables))
    list_points <- function(at) {
      sprintf("'%s': %s", run$labels[i], paste(vapply(at, point_label, "", p = p), collapse = ", "))
    }
    if (any(lengths == 0)) zero <- c(zero, list_points(which(lengths == 0)))
    if (any(is.infinite(lengths))) huge <- c(huge, list_points(which(is.infinite(lengths))))
  }
  if (length(zero)) {
    warning(paste0("points of zero length give NaN weights and NaN distances for their ordination: ",
                   paste(zero, collapse = "; ")), call. = FALSE)
  }
  if (length(huge)) {
    warning(paste0("points whose squared length is beyond the 32-bit reals give NaN weights and ",
                   "NaN distances for their ordination: ", paste(huge, collapse = "; ")), call. = FALSE)
  }
}

# What a verb works on: a run of points (a list of ordinations, or the points
# of a comparison), or the answers file of a run on disk with its names file.
# The option is a list's (0 when NULL), a comparison's own, or the one the
# answers give.
verb_source <- function(x, option = NULL, names = NULL) {
  if (inherits(x, "biplot_comparison")) {
    if (!is.null(option) && !identical(check_option(option), x$option)) {
      stop("a comparison keeps its own option: compare the ordinations again for another",
           call. = FALSE)
    }
    return(as_run(x$points, x$option))
  }
  if (is.character(x) && length(x) == 1L && !is.na(x)) {
    if (!file.exists(x) || dir.exists(x)) {
      stop(sprintf("'%s' is no answers file: give a list of ordinations, a comparison, or the path of the answers of a run",
                   x), call. = FALSE)
    }
    if (!is.null(names) && (!is.character(names) || length(names) != 1L || !file.exists(names))) {
      stop("'names' is the path of the run's names file", call. = FALSE)
    }
    if (!is.null(option)) {
      stop("the answers file gives the run's option: 'option' goes with a list of ordinations",
           call. = FALSE)
    }
    labels <- as_names(names)$ordinations
    return(structure(list(answers = normalizePath(x),
                          names = if (!is.null(names)) normalizePath(names),
                          labels = labels_for(labels, length(labels), "ordination"),
                          option = NA_integer_),
                     class = "biplot_run_files"))
  }
  if (!is.null(names)) {
    stop("'names' goes with an answers file: the names of a list are its own", call. = FALSE)
  }
  as_run(x, if (is.null(option)) 0 else option)
}

# A whole number as the text of a command's argument.
whole_number <- function(x, what, lowest, highest = Inf) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || x != round(x) || x < lowest || x > highest) {
    stop(sprintf("'%s' must be a whole number from %s%s", what, format(lowest),
                 if (is.finite(highest)) sprintf(" to %s", format(highest)) else ""), call. = FALSE)
  }
  format(x, scientific = FALSE)
}
