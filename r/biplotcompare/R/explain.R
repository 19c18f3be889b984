# biplot_explain(): which pairs, objects and variables make two biplots of a
# run differ, each by its share of their squared distance.

biplot_explain <- function(x, a, b, top = NULL, svg = NULL, option = NULL, names = NULL,
                           tools = getOption("biplotcompare.tools", "biplot-tools")) {
  source <- verb_source(x, option, names)
  first <- which_ordination(a, source)
  second <- which_ordination(b, source)
  if (!is.null(top)) top <- as.integer(whole_number(top, "top", 1))
  # The command runs in the run's folder: the picture's path made whole.
  if (!is.null(svg)) svg <- file.path(normalizePath(dirname(svg)), basename(svg))
  found <- engine("explain", source, list(tools = tools, a = first$operand, b = second$operand,
                                          svg = svg))
  labels <- point_labels(source)
  tables <- lapply(found[c("pairs", "objects", "variables")], function(t) {
    for (kind in c("object", "variable")) {
      column <- paste0(kind, "_name")
      if (column %in% names(t)) t[[column]] <- named(t[[column]], t[[kind]], labels[[paste0(kind, "s")]], kind)
    }
    t
  })
  if (!is.null(top)) tables <- lapply(tables, utils::head, top)
  structure(c(list(call = match.call(),
                   settings = c(verb_settings(source),
                                list(a = first$label, b = second$label, top = top)),
                   summary = found$summary),
              tables),
            class = "biplot_explanation")
}

# An ordination of the run by name or number: the operand for the command
# and the label to show.
which_ordination <- function(o, source) {
  labels <- source$labels
  points <- !inherits(source, "biplot_run_files")
  if (is.character(o) && length(o) == 1L && !is.na(o)) {
    at <- match(o, labels)
    if (!is.na(at)) return(list(operand = as.character(at), label = o))
    if (points) stop(sprintf("there is no ordination '%s'", o), call. = FALSE)
    return(list(operand = o, label = o))
  }
  k <- whole_number(o, "an ordination", 1, if (points) length(labels) else Inf)
  list(operand = k, label = if (as.numeric(k) <= length(labels)) labels[as.numeric(k)] else
    paste("ordination", k))
}

# The names of the run's objects and variables, NA where there is none.
point_labels <- function(source) {
  if (inherits(source, "biplot_run_files")) {
    names <- as_names(source$names)
    return(list(objects = names$objects, variables = names$variables))
  }
  list(objects = source$object_names, variables = source$variable_names)
}

# Each point's name: the command's, the run's, or its kind and number.
named <- function(given, index, names, kind) {
  out <- as.character(given)
  blank <- is.na(out) | !nzchar(out)
  out[blank] <- names[index[blank]]
  blank <- is.na(out) | !nzchar(out)
  out[blank] <- paste(kind, index[blank])
  out
}

explanation_header <- function(x) {
  sprintf("Explanation of the distance between '%s' and '%s', of %s",
          x$settings$a, x$settings$b, run_line(x$settings))
}

summary_lines <- function(summary, digits) {
  table_lines(list(" " = c("distance", "normalized distance", "normalizing constant",
                           "squared distance"),
                   " " = people_numbers(summary, digits)),
              numbers = c(FALSE, TRUE))[-1L]
}

# Why no share can be told, when none can.
explanation_caveat <- function(x) {
  d <- x$summary[["distance"]]
  if (is.nan(d)) {
    return(paste0("The distance is NaN: a pair has a NaN weight in one of the two biplots, ",
                  "so no share can be told (biplot_check() tells where the NaNs come from)."))
  }
  if (identical(d, 0)) {
    return("The two biplots have the same weights: no pair contributes to their distance.")
  }
  NULL
}

print.biplot_explanation <- function(x, top = 10L, digits = 4L, ...) {
  cat(explanation_header(x), "\n\n", sep = "")
  print_lines(summary_lines(x$summary, digits))
  caveat <- explanation_caveat(x)
  if (!is.null(caveat)) {
    cat("\n", caveat, "\n", sep = "")
    return(invisible(x))
  }
  shown <- function(t, title, cells) {
    rows <- utils::head(t, top)
    cat(sprintf("\n%s (%s):\n", title, if (nrow(rows) < nrow(t)) {
      sprintf("the first %d of %d", nrow(rows), nrow(t))
    } else {
      sprintf("all %d", nrow(t))
    }))
    cells <- cells(rows)
    print_lines(table_lines(cells, numbers = !names(cells) %in% c("object", "variable")))
  }
  shown(x$pairs, "Pairs by share", function(r) {
    list(rank = as.character(r$rank), object = r$object_name, variable = r$variable_name,
         "weight A" = people_numbers(r$weight_a, digits), "weight B" = people_numbers(r$weight_b, digits),
         "A - B" = people_numbers(r$difference, digits), share = people_percent(r$share, digits),
         cumulative = people_percent(r$cumulative_share, digits))
  })
  shown(x$objects, "Objects by share", function(r) {
    list(rank = as.character(r$rank), object = r$object_name,
         share = people_percent(r$share, digits), cumulative = people_percent(r$cumulative_share, digits))
  })
  shown(x$variables, "Variables by share", function(r) {
    list(rank = as.character(r$rank), variable = r$variable_name,
         share = people_percent(r$share, digits), cumulative = people_percent(r$cumulative_share, digits))
  })
  invisible(x)
}

# How many of the first objects (or variables) make `part` of the squared
# distance.
first_making <- function(t, part) {
  if (nrow(t) == 0L) return(NA_integer_)
  at <- which(t$cumulative_share >= 100 * part - 1e-9)
  if (length(at)) at[1L] else NA_integer_
}

summary.biplot_explanation <- function(object, ...) {
  half <- c(objects = first_making(object$objects, 0.5),
            variables = first_making(object$variables, 0.5))
  structure(list(header = explanation_header(object), summary = object$summary,
                 caveat = explanation_caveat(object), half = half,
                 counts = c(objects = nrow(object$objects), variables = nrow(object$variables)),
                 objects = utils::head(object$objects$object_name, min(half[["objects"]], 5L, na.rm = TRUE)),
                 variables = utils::head(object$variables$variable_name,
                                         min(half[["variables"]], 5L, na.rm = TRUE))),
            class = "summary.biplot_explanation")
}

print.summary.biplot_explanation <- function(x, digits = 4L, ...) {
  cat(x$header, "\n\n", sep = "")
  print_lines(summary_lines(x$summary, digits))
  if (!is.null(x$caveat)) {
    cat("\n", x$caveat, "\n", sep = "")
    return(invisible(x))
  }
  cat("\n")
  for (kind in c("objects", "variables")) {
    if (!is.na(x$half[[kind]])) {
      cat(sprintf("Half of the squared distance comes from the first %d of %d %s: %s%s\n",
                  x$half[[kind]], x$counts[[kind]], kind, paste(x[[kind]], collapse = ", "),
                  if (x$half[[kind]] > length(x[[kind]])) ", ..." else ""))
    }
  }
  invisible(x)
}

# A heatmap of the weight differences, A - B, objects by rows and variables
# by columns, each in the order of its share; blue where A's weight is the
# smaller, red where it is the larger, white at 0. Pairs left out by `top`
# are grey.
plot.biplot_explanation <- function(x, main = NULL,
                                    col = grDevices::hcl.colors(65L, "Blue-Red 2"), ...) {
  caveat <- explanation_caveat(x)
  if (!is.null(caveat)) stop(sub("\\.$", "", caveat), ": there is nothing to draw", call. = FALSE)
  objects <- x$objects$object[order(x$objects$rank)]
  variables <- x$variables$variable[order(x$variables$rank)]
  objects <- c(objects, setdiff(unique(x$pairs$object), objects))
  variables <- c(variables, setdiff(unique(x$pairs$variable), variables))
  m <- matrix(NA_real_, length(objects), length(variables))
  m[cbind(match(x$pairs$object, objects), match(x$pairs$variable, variables))] <- x$pairs$difference
  name_of <- function(index, kind) {
    names <- x[[paste0(kind, "s")]][[paste0(kind, "_name")]][match(index, x[[paste0(kind, "s")]][[kind]])]
    from_pairs <- x$pairs[[paste0(kind, "_name")]][match(index, x$pairs[[kind]])]
    named(ifelse(is.na(names), from_pairs, names), index, NULL, kind)
  }
  object_names <- name_of(objects, "object")
  variable_names <- name_of(variables, "variable")
  if (is.null(main)) main <- sprintf("Weights of '%s' minus those of '%s'", x$settings$a, x$settings$b)
  limit <- max(abs(m), na.rm = TRUE)
  old <- par(no.readonly = TRUE)
  on.exit(par(old))
  layout(matrix(1:2, 1L), widths = c(1, 0.15))
  n <- nrow(m)
  par(mar = c(max(4, 0.55 * max(nchar(variable_names)) + 1.5), max(4, 0.55 * max(nchar(object_names)) + 1),
              4, 1))
  image(seq_along(variables), seq_len(n), t(m[n:1, , drop = FALSE]), col = col,
        zlim = c(-limit, limit), axes = FALSE, xlab = "", ylab = "", main = main, ...)
  grey <- which(is.na(t(m[n:1, , drop = FALSE])), arr.ind = TRUE)
  if (nrow(grey)) {
    graphics::rect(grey[, 1L] - 0.5, grey[, 2L] - 0.5, grey[, 1L] + 0.5, grey[, 2L] + 0.5,
                   col = "grey85", border = NA)
  }
  axis(1L, seq_along(variables), variable_names, las = 2L, tick = FALSE, cex.axis = min(1, 20 / length(variables)))
  axis(2L, n:1, object_names, las = 1L, tick = FALSE, cex.axis = min(1, 30 / n))
  box()
  par(mar = c(4, 0.5, 4, 3.5))
  levels <- seq(-limit, limit, length.out = length(col))
  image(1, levels, matrix(levels, 1L), col = col, axes = FALSE, xlab = "", ylab = "", useRaster = TRUE)
  axis(4L, las = 1L)
  mtext("A - B", side = 3L, line = 0.5, cex = 0.8)
  box()
  invisible(x)
}

as.data.frame.biplot_explanation <- function(x, ...) x$pairs
