# The R peer of the whole-run benchmark: on the largest generated run (20
# ordinations x 2000 objects x 500 variables x 5 dimensions), the program's
# wall time beside that of R reading the same data file, computing the same
# weights and distances with biplot_weights() and writing the weights one
# line to an ordination, as Q.TXT holds them.
#
#   Rscript r/bench/weights_peer.R MAKE_DATA PROGRAM [OBJECTS]

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 2L) stop("usage: Rscript r/bench/weights_peer.R MAKE_DATA PROGRAM [OBJECTS]")
make_data <- normalizePath(args[1L])
program <- normalizePath(args[2L])
objects <- if (length(args) >= 3L) as.integer(args[3L]) else 2000L
counts <- c(dimensions = 5L, ordinations = 20L, objects = objects, variables = 500L)

# The package's code, straight from the source tree.
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
package <- new.env()
for (f in list.files(file.path(dirname(normalizePath(script)), "..", "biplotcompare", "R"),
                     full.names = TRUE)) {
  sys.source(f, envir = package)
}

folder <- tempfile("biplot-peer-")
dir.create(folder)
on.exit(unlink(folder, recursive = TRUE))
status <- system2(make_data, c(counts, 0, 7, shQuote(folder)))
if (status != 0L) stop("make_data failed")
setwd(folder)

program_time <- system.time(
  status <- system2(program, stdin = "answers.txt", stdout = "report.txt", stderr = "stderr.txt"))[["elapsed"]]
if (status != 0L) stop("the program failed: ", paste(readLines("stderr.txt"), collapse = "\n"))

read_time <- system.time({
  values <- matrix(scan("bench.dat", quiet = TRUE), ncol = counts[["dimensions"]], byrow = TRUE)
  points <- counts[["objects"]] + counts[["variables"]]
  ordinations <- lapply(seq_len(counts[["ordinations"]]), function(i) {
    rows <- (i - 1L) * points + seq_len(points)
    list(objects = values[rows[seq_len(counts[["objects"]])], ],
         variables = values[rows[-seq_len(counts[["objects"]])], ])
  })
  names(ordinations) <- paste("ordination", seq_along(ordinations))
})[["elapsed"]]
weights_time <- system.time(computed <- package$biplot_weights(ordinations))[["elapsed"]]
write_time <- system.time({
  con <- file("weights.txt", "wb")
  for (i in seq_along(ordinations)) {
    # Object by object, as the program's pairs go.
    w <- t(computed$weights[i, , ])
    writeLines(paste(sprintf("%.6g", w), collapse = " "), con)
  }
  close(con)
})[["elapsed"]]

report <- package$read_distance_report("report.txt")
difference <- max(abs(report$normalized - computed$normalized))
r_time <- read_time + weights_time + write_time
label <- sprintf("%d x %d x %d x %d", counts[["dimensions"]], counts[["ordinations"]],
                 counts[["objects"]], counts[["variables"]])
cat(sprintf("R peer (biplot_weights, double precision) on %s:\n", label))
cat(sprintf("  %-34s %7.2f s\n", "biplot-compare, whole run", program_time))
cat(sprintf("  %-34s %7.2f s\n", "R: read the data file", read_time))
cat(sprintf("  %-34s %7.2f s\n", "R: weights and distances", weights_time))
cat(sprintf("  %-34s %7.2f s\n", "R: write the weights", write_time))
cat(sprintf("  %-34s %7.2f s  (%.1f times the program's)\n", "R: in all", r_time, r_time / program_time))
cat(sprintf("  largest difference of the normalized distances: %.2g\n", difference))
