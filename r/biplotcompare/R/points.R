# The object and variable points of one ordination, as its own biplot
# function draws them.

biplot_points <- function(x, choices = 1:2, scaling, ...) {
  UseMethod("biplot_points")
}

biplot_points.default <- function(x, choices = 1:2, scaling, ...) {
  stop(sprintf(paste0("cannot take biplot points from an object of class %s: ",
                      "give a prcomp or princomp fit, a vegan rda, cca, capscale, dbrda, ",
                      "decorana or metaMDS ordination, an ade4 dudi, ",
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

# vegan rda, cca, capscale, dbrda: site and species scores in the scaling
# asked for. `display` names the two kinds of points: the sites as "sites"
# (their weighted averages, "wa", as vegan's plot draws them) or "lc" (the
# linear combinations of the constraints), and the variables as "species" or
# "bp" (the constraints' biplot arrows). The arguments of vegan's scores(),
# such as hill or correlation, go through `...`.
biplot_points.cca <- function(x, choices = 1:2, scaling = "species",
                              display = c("sites", "species"), ...) {
  display <- vegan_display(display, c("sites", "wa", "lc"), c("species", "bp"))
  what <- class(x)[1L]
  constrained <- length(x$CCA$eig) > 0L
  if (!constrained && (display[1L] == "lc" || display[2L] == "bp")) {
    stop(sprintf("this %s ordination has no constraints: it has no \"%s\" scores; take display = c(\"sites\", \"species\")",
                 what, if (display[1L] == "lc") "lc" else "bp"), call. = FALSE)
  }
  check_choices(choices, length(x$CA$eig) + length(x$CCA$eig))
  objects <- vegan_scores(x, display[1L], choices = choices, scaling = scaling, ...)
  variables <- vegan_scores(x, display[2L], choices = choices, scaling = scaling, ...)
  if (is.null(variables)) stop(no_species(what), call. = FALSE)
  vegan_points(objects, variables, choices,
               sprintf("%s, scaling %s%s", what, format(scaling),
                       if (identical(display, c("sites", "species"))) "" else
                         paste0(", ", display[1L], " and ", display[2L])))
}

# vegan decorana: its site and species scores, as its plot draws them (from
# the origin unless origin = FALSE goes through `...`). It has no scaling.
biplot_points.decorana <- function(x, choices = 1:2, scaling, display = c("sites", "species"), ...) {
  no_scaling(scaling, "decorana")
  display <- vegan_display(display, "sites", "species")
  check_choices(choices, ncol(x$rproj))
  vegan_points(vegan_scores(x, "sites", choices = choices, ...),
               vegan_scores(x, "species", choices = choices, ...), choices, "decorana")
}

# vegan metaMDS: its site scores and the species scores it holds when it was
# fitted to community data. It has no scaling; shrink goes through `...`.
biplot_points.metaMDS <- function(x, choices = 1:2, scaling, display = c("sites", "species"), ...) {
  no_scaling(scaling, "metaMDS")
  display <- vegan_display(display, "sites", "species")
  check_choices(choices, x$ndim)
  variables <- vegan_scores(x, "species", choices = choices, ...)
  if (is.null(variables)) stop(no_species("metaMDS"), call. = FALSE)
  vegan_points(vegan_scores(x, "sites", choices = choices, ...), variables, choices, "metaMDS")
}

# The kinds of points to take: one value or two, the objects' kind first.
vegan_display <- function(display, objects, variables) {
  if (!is.character(display) || !length(display) %in% 1:2 || anyNA(display) ||
      !display[1L] %in% objects || length(display) == 2L && !display[2L] %in% variables) {
    stop(sprintf("'display' names the objects' points (%s) and the variables' (%s)",
                 paste0("\"", objects, "\"", collapse = " or "),
                 paste0("\"", variables, "\"", collapse = " or ")), call. = FALSE)
  }
  c(display[1L], if (length(display) == 2L) display[2L] else variables[1L])
}

# One kind of vegan scores as a matrix, or NULL when the ordination has none.
vegan_scores <- function(x, display, ...) {
  if (!requireNamespace("vegan", quietly = TRUE)) {
    stop("the points of a vegan ordination need the package vegan (Debian: r-cran-vegan)",
         call. = FALSE)
  }
  if ("tidy" %in% names(list(...))) {
    stop("'tidy' is not taken: the points are matrices", call. = FALSE)
  }
  s <- vegan::scores(x, display = display, ...)
  if (is.list(s) && length(s) == 1L) s <- s[[1L]]
  if (!is.matrix(s) || length(s) == 0L) NULL else s
}

vegan_points <- function(objects, variables, choices, description) {
  if (ncol(objects) != length(choices) || ncol(variables) != length(choices)) {
    stop(sprintf("the ordination has only %d axes of those chosen", min(ncol(objects), ncol(variables))),
         call. = FALSE)
  }
  new_biplot_points(objects, variables, seq_along(choices), description)
}

no_species <- function(what) {
  sprintf(paste0("this %s ordination has no species scores (it was fitted to dissimilarities): ",
                 "give it the species with vegan's sppscores(x) <- the community data, ",
                 "or pass list(objects = , variables = )"), what)
}

no_scaling <- function(scaling, what) {
  if (!missing(scaling)) {
    stop(sprintf("a %s ordination has no scaling: its points are taken as its plot draws them", what),
         call. = FALSE)
  }
}

# ade4 dudi: the row table, li (row coordinates) or l1 (row normed scores),
# and the column table, co (column coordinates) or c1 (column normed
# scores), or for a dudi.acm the category means of li ("means"). The
# default is what the dudi's own scatter() draws.
biplot_points.dudi <- function(x, choices = 1:2, scaling = dudi_drawn(x), ...) {
  columns_taken <- c("co", "c1", if (inherits(x, "acm")) "means")
  if (inherits(x, "pco")) {
    stop(paste0("a dudi.pco has no variables (its columns are the axes of the distance's ",
                "Euclidean representation): pass list(objects = x$li, variables = ) ",
                "with the variables' points"), call. = FALSE)
  }
  if (!is.character(scaling) || length(scaling) != 2L || anyNA(scaling) ||
      !scaling[1L] %in% c("li", "l1") || !scaling[2L] %in% columns_taken) {
    stop(sprintf(paste0("'scaling' of a dudi names its two tables: \"li\" or \"l1\" for the rows, ",
                        "%s for the columns"), paste0("\"", columns_taken, "\"", collapse = " or ")),
         call. = FALSE)
  }
  rows <- as.matrix(x[[scaling[1L]]])
  check_choices(choices, ncol(rows), "the dudi keeps only %d axes (its nf)")
  columns <- if (scaling[2L] == "means") {
    # The mean of li over the rows of each category, with the rows' weights:
    # co times the square root of each axis's eigenvalue.
    t(t(as.matrix(x$co)[, choices, drop = FALSE]) * sqrt(x$eig[choices]))
  } else {
    as.matrix(x[[scaling[2L]]])[, choices, drop = FALSE]
  }
  new_biplot_points(rows[, choices, drop = FALSE], columns, seq_along(choices),
                    sprintf("%s, %s and %s", class(x)[1L], scaling[1L], scaling[2L]))
}

# The tables a dudi's scatter() draws: li and co for a correspondence
# analysis (scatter.coa), l1 with the modalities' means of it, co, for a
# fuzzy one (scatter.fca), li with its category means for a multiple one
# (scatter.acm), li and c1 for the others (scatter.dudi).
dudi_drawn <- function(x) {
  if (inherits(x, "coa")) return(c(rows = "li", columns = "co"))
  if (inherits(x, "fca")) return(c(rows = "l1", columns = "co"))
  if (inherits(x, "acm")) return(c(rows = "li", columns = "means"))
  c(rows = "li", columns = "c1")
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
