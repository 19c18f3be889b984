# The object and variable points of one ordination, as its own biplot
# function draws them.

biplot_points <- function(x, choices = 1:2, scaling, ...) {
  UseMethod("biplot_points")
}

biplot_points.default <- function(x, choices = 1:2, scaling, ...) {
  stop(sprintf(paste0("cannot take biplot points from an object of class %s: ",
                      "give a prcomp, princomp, vegan rda/cca or ade4 dudi fit, ",
                      "or list(objects = , variables = )"),
               paste0("'", class(x), "'", collapse = "/")), call. = FALSE)
}

biplot_points.biplot_points <- function(x, choices = seq_len(ncol(x$objects)), scaling, ...) {
  if (!missing(scaling)) {
    stop("these are biplot points already: give the scaling when they are made", call. = FALSE)
  }
  new_biplot_points(x$objects, x$variables, choices, attr(x, "description"))
}

# A plain list of two coordinate matrices (or data frames) with the same
# number of columns.
biplot_points.list <- function(x, choices = NULL, scaling, ...) {
  if (!missing(scaling)) {
    stop("a list of points has no scaling: scale the coordinates before", call. = FALSE)
  }
  if (!all(c("objects", "variables") %in% names(x))) {
    stop("a list of points needs the elements 'objects' and 'variables'", call. = FALSE)
  }
  objects <- as_coordinates(x$objects, "objects")
  variables <- as_coordinates(x$variables, "variables")
  if (ncol(objects) != ncol(variables)) {
    stop(sprintf("the objects have %d columns and the variables %d: they must have as many",
                 ncol(objects), ncol(variables)), call. = FALSE)
  }
  if (is.null(choices)) choices <- seq_len(ncol(objects))
  new_biplot_points(objects, variables, choices, "coordinates")
}

# biplot.prcomp: scores divided by lambda^scale, loadings multiplied by it,
# where lambda is each axis's standard deviation times sqrt(n).
biplot_points.prcomp <- function(x, choices = 1:2, scaling = 1, pc.biplot = FALSE, ...) {
  if (is.null(x$x)) stop("the prcomp fit holds no scores: fit it with retx = TRUE", call. = FALSE)
  check_choices(choices, ncol(x$x))
  lambda <- principal_lambda(x$sdev[choices], NROW(x$x), scaling, pc.biplot)
  new_biplot_points(t(t(x$x[, choices, drop = FALSE]) / lambda),
                    t(t(x$rotation[, choices, drop = FALSE]) * lambda),
                    seq_along(choices), sprintf("prcomp, scale %s", format(scaling)))
}

# biplot.princomp: the same with the scores and loadings of princomp and the
# number of observations it was fitted to.
biplot_points.princomp <- function(x, choices = 1:2, scaling = 1, pc.biplot = FALSE, ...) {
  if (is.null(x$scores)) stop("the princomp fit holds no scores: fit it with scores = TRUE", call. = FALSE)
  check_choices(choices, ncol(x$scores))
  lambda <- principal_lambda(x$sdev[choices], x$n.obs, scaling, pc.biplot)
  loadings <- unclass(x$loadings)[, choices, drop = FALSE]
  new_biplot_points(t(t(x$scores[, choices, drop = FALSE]) / lambda),
                    t(t(loadings) * lambda),
                    seq_along(choices), sprintf("princomp, scale %s", format(scaling)))
}

principal_lambda <- function(sdev, n, scaling, pc.biplot) {
  if (!is.numeric(scaling) || length(scaling) != 1L || is.na(scaling)) {
    stop("'scaling' of a principal component biplot is one number, usually between 0 and 1",
         call. = FALSE)
  }
  lambda <- sdev * sqrt(n)
  lambda <- if (scaling != 0) lambda^scaling else rep(1, length(lambda))
  if (pc.biplot) lambda <- lambda / sqrt(n)
  lambda
}

# vegan rda, cca, capscale and the like: sites and species scores, in the
# scaling asked for (the arguments of vegan's scores(), such as hill or
# correlation, go through ...).
biplot_points.cca <- function(x, choices = 1:2, scaling = "species", ...) {
  if (!requireNamespace("vegan", quietly = TRUE)) {
    stop("the points of a vegan ordination need the package vegan (Debian: r-cran-vegan)",
         call. = FALSE)
  }
  check_choices(choices, length(x$CA$eig) + length(x$CCA$eig))
  s <- vegan::scores(x, choices = choices, display = c("sites", "species"),
                     scaling = scaling, ...)
  if (is.null(s$species)) {
    stop("this ordination has no species scores: it cannot be drawn as a biplot", call. = FALSE)
  }
  if (ncol(s$sites) != length(choices)) {
    stop(sprintf("the ordination has only %d axes of those chosen", ncol(s$sites)), call. = FALSE)
  }
  new_biplot_points(s$sites, s$species, seq_along(choices),
                    sprintf("%s, scaling %s", class(x)[1L], format(scaling)))
}

# ade4 dudi: row coordinates (li) or row normed scores (l1), and column
# coordinates (co) or column normed scores (c1); scatter.dudi draws li with c1.
biplot_points.dudi <- function(x, choices = 1:2, scaling = c(rows = "li", columns = "c1"), ...) {
  if (!is.character(scaling) || length(scaling) != 2L ||
      !scaling[1L] %in% c("li", "l1") || !scaling[2L] %in% c("co", "c1")) {
    stop("'scaling' of a dudi names its two tables: \"li\" or \"l1\" for the rows, ",
         "\"co\" or \"c1\" for the columns", call. = FALSE)
  }
  rows <- as.matrix(x[[scaling[1L]]])
  columns <- as.matrix(x[[scaling[2L]]])
  check_choices(choices, ncol(rows), "the dudi keeps only %d axes (its nf)")
  new_biplot_points(rows[, choices, drop = FALSE], columns[, choices, drop = FALSE],
                    seq_along(choices),
                    sprintf("%s, %s and %s", class(x)[1L], scaling[1L], scaling[2L]))
}

check_choices <- function(choices, available, what = "the fit has only %d axes") {
  if (!is.numeric(choices) || length(choices) < 1L || anyNA(choices) ||
      any(choices != round(choices)) || any(choices < 1)) {
    stop("'choices' are the numbers of the axes to draw, from 1", call. = FALSE)
  }
  if (any(choices > available)) stop(sprintf(what, available), call. = FALSE)
  invisible(TRUE)
}

as_coordinates <- function(m, what) {
  if (is.data.frame(m)) m <- as.matrix(m)
  if (is.null(dim(m))) m <- matrix(m, ncol = 1L, dimnames = list(names(m), NULL))
  if (!is.numeric(m) || length(dim(m)) != 2L) {
    stop(sprintf("the %s must be a numeric matrix, one row a point", what), call. = FALSE)
  }
  storage.mode(m) <- "double"
  m
}

new_biplot_points <- function(objects, variables, choices, description) {
  objects <- as_coordinates(objects, "objects")
  variables <- as_coordinates(variables, "variables")
  check_choices(choices, min(ncol(objects), ncol(variables)))
  objects <- objects[, choices, drop = FALSE]
  variables <- variables[, choices, drop = FALSE]
  axes <- colnames(objects)
  if (is.null(axes)) axes <- paste0("Axis", choices)
  dimnames(objects) <- list(rownames(objects), axes)
  dimnames(variables) <- list(rownames(variables), axes)
  structure(list(objects = objects, variables = variables),
            description = description, class = "biplot_points")
}

print.biplot_points <- function(x, ...) {
  cat(sprintf("Biplot points (%s): %d objects and %d variables in %d dimensions\n",
              attr(x, "description"), nrow(x$objects), nrow(x$variables), ncol(x$objects)))
  cat("Objects:\n")
  print(utils::head(x$objects, 6L), ...)
  if (nrow(x$objects) > 6L) cat(sprintf("... and %d more\n", nrow(x$objects) - 6L))
  cat("Variables:\n")
  print(utils::head(x$variables, 6L), ...)
  if (nrow(x$variables) > 6L) cat(sprintf("... and %d more\n", nrow(x$variables) - 6L))
  invisible(x)
}
