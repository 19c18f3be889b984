# A whole run of biplot-compare from R: the files written into a folder, the
# program started there with the answers on its standard input, its output
# read back.

biplot_compare <- function(ordinations, option = 0,
                           program = getOption("biplotcompare.program", "biplot-compare"),
                           dir = tempfile("biplot-")) {
  run <- as_run(ordinations, option)
  program <- find_program(program, "biplot-compare")
  dir <- make_folder(dir)
  files <- list(dir = dir,
                data = file.path(dir, "biplot.dat"),
                answers = file.path(dir, "answers.txt"),
                names = file.path(dir, "names.tsv"),
                pair_weights = file.path(dir, "Q.TXT"),
                report = file.path(dir, "report.txt"))
  unlink(files$pair_weights)
  write_run(run, files$data, names_file = files$names, answers_file = files$answers)
  # The program opens the data file and writes Q.TXT in the folder it runs in.
  run_program(program, character(), dir, stdin = files$answers, stdout = files$report)
  if (!file.exists(files$pair_weights)) {
    stop(sprintf("%s ended without writing Q.TXT in '%s'", basename(program), dir), call. = FALSE)
  }

  names <- list(ordinations = run$labels,
                objects = run$object_names, variables = run$variable_names)
  weights <- read_pair_weights(files$pair_weights, names = names, variables = run$variables)
  attr(weights, "data_file") <- NULL
  report <- read_distance_report(files$report, names = run$labels)
  new_comparison(report$distances, report$normalized, report$normalizing_constant, weights,
                 run$option, files = files, computed_by = basename(program))
}

new_comparison <- function(distances, normalized, constant, weights, option, files, computed_by) {
  structure(list(distances = distances, normalized = normalized,
                 normalizing_constant = constant, weights = weights, option = option,
                 files = files, computed_by = computed_by),
            class = "biplot_comparison")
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
# file `stdout`, standard error is kept for the report of a failed run. No
# name reaches the shell unquoted: system2 quotes the command and the
# redirected files, the arguments are quoted here.
run_program <- function(program, args, dir, stdin = "", stdout) {
  errors <- tempfile("stderr-")
  on.exit(unlink(errors), add = TRUE)
  if (nzchar(stdin)) stdin <- normalizePath(stdin)
  stdout <- file.path(normalizePath(dirname(stdout)), basename(stdout))
  old <- setwd(dir)
  on.exit(setwd(old), add = TRUE)
  status <- suppressWarnings(system2(program, shQuote(args), stdin = stdin,
                                     stdout = stdout, stderr = errors))
  if (!identical(as.integer(status), 0L)) {
    said <- c(if (file.exists(errors)) read_records(errors), if (file.exists(stdout)) read_records(stdout))
    report <- grep("^\\? ", said, value = TRUE)
    if (length(report) == 0L) report <- utils::tail(said[nzchar(trimws(said))], 3L)
    stop(structure(class = c("biplot_run_error", "error", "condition"),
                   list(message = sprintf("%s failed (exit status %d)%s", basename(program),
                                          as.integer(status),
                                          if (length(report)) paste0(":\n", paste(report, collapse = "\n")) else ""),
                        call = NULL, status = as.integer(status), report = report)))
  }
  invisible(stdout)
}

print.biplot_comparison <- function(x, digits = 4L, ...) {
  w <- dim(x$weights)
  cat(sprintf("Comparison of %d biplots of %d objects and %d variables (option %d%s)\n\n",
              w[1L], w[2L], w[3L], x$option,
              if (identical(x$computed_by, "R")) ", computed in R" else ""))
  cat(sprintf("Normalized distances (normalizing constant %s):\n",
              people_numbers(x$normalizing_constant, digits)))
  print_lines(matrix_lines(x$normalized, digits))
  invisible(x)
}

print.biplot_distance_report <- function(x, digits = 4L, ...) {
  cat(sprintf("Normalized distances between %d biplots (normalizing constant %s):\n",
              nrow(x$normalized), people_numbers(x$normalizing_constant, digits)))
  print_lines(matrix_lines(x$normalized, digits))
  invisible(x)
}

as.dist.biplot_comparison <- function(m, diag = FALSE, upper = FALSE) {
  stats::as.dist(m$normalized, diag = diag, upper = upper)
}

as.dist.biplot_distance_report <- function(m, diag = FALSE, upper = FALSE) {
  stats::as.dist(m$normalized, diag = diag, upper = upper)
}

# A dendrogram (average linkage by default) beside a heatmap of the
# normalized distances, rows and columns in the dendrogram's leaf order.
# Ordinations whose distances are NaN are left out of the dendrogram and
# drawn last, in grey.
plot.biplot_comparison <- function(x, method = "average", main = "Normalized distances between biplots",
                                   col = grDevices::hcl.colors(64L, "viridis"), digits = 3L, ...) {
  d <- x$normalized
  # An ordination with a NaN weight is NaN away from every other one.
  nan <- if (!is.null(x$weights)) {
    apply(x$weights, 1L, anyNA)
  } else {
    vapply(seq_len(nrow(d)), function(i) nrow(d) > 1L && all(is.nan(d[i, -i])), TRUE)
  }
  kept <- which(!nan)
  old <- par(no.readonly = TRUE)
  on.exit(par(old))
  layout(matrix(1:3, 1L), widths = c(1, 2, 0.3))

  # Both panels share their bottom and top margins, so that the leaves stand
  # beside their rows; the bottom one holds the column labels.
  bottom <- max(4, 0.6 * max(nchar(rownames(d))) + 1.5)
  order <- kept
  par(mar = c(bottom, 1, 4, 0), mgp = c(2, 0.7, 0))
  if (length(kept) >= 2L) {
    tree <- as.dendrogram(hclust(stats::as.dist(d[kept, kept]), method = method))
    order <- kept[order.dendrogram(tree)]
    # The NaN rows take the bottom of the heatmap, below the leaves.
    plot(rev(tree), horiz = TRUE, leaflab = "none", yaxs = "i",
         ylim = c(0.5 - sum(nan), length(kept) + 0.5), main = "", xlab = "distance")
  } else {
    plot.new()
  }
  order <- c(order, which(nan))
  if (any(nan)) {
    mtext(sprintf("left out (NaN): %s", paste(rownames(d)[nan], collapse = ", ")), side = 1L,
          line = max(2.9, bottom - 1.3), adj = 0, cex = 0.8)
  }

  # Row r of the picture, counted from the top, is the r-th leaf.
  m <- d[order, order, drop = FALSE]
  n <- nrow(m)
  par(mar = c(bottom, max(4, 0.6 * max(nchar(rownames(m))) + 1), 4, 1), mgp = c(3, 1, 0))
  finite <- m[is.finite(m)]
  range <- if (length(finite)) range(finite) else c(0, 1)
  image(seq_len(n), seq_len(n), t(m[n:1, , drop = FALSE]), col = col, zlim = range,
        axes = FALSE, xlab = "", ylab = "", main = main, ...)
  grey <- which(is.nan(t(m[n:1, , drop = FALSE])), arr.ind = TRUE)
  if (nrow(grey)) {
    graphics::rect(grey[, 1L] - 0.5, grey[, 2L] - 0.5, grey[, 1L] + 0.5, grey[, 2L] + 0.5,
                   col = "grey80", border = NA)
  }
  labels <- matrix(people_numbers(m, digits), n)
  text(rep(seq_len(n), each = n), rep(n:1, n), labels,
       col = ifelse(m > mean(range) | is.nan(m), "black", "white"), cex = min(1, 8 / n))
  axis(1L, seq_len(n), colnames(m), las = 2L, tick = FALSE)
  axis(2L, n:1, rownames(m), las = 1L, tick = FALSE)
  box()

  # The colour key.
  par(mar = c(bottom, 0.5, 4, 3))
  levels <- seq(range[1L], range[2L], length.out = length(col))
  image(1, levels, matrix(levels, 1L), col = col, axes = FALSE, xlab = "", ylab = "",
        useRaster = TRUE)
  axis(4L, las = 1L)
  box()
  invisible(x)
}
