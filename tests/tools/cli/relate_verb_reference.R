# The statistics relate's end-to-end test holds the verb against: for every
# pair of ordinations of a data file (one point to a line), on the objects
# and on the variables, vegan's protest() m12² and r, ade4's RV and
# FactoMineR's coeffRV.
#
#   Rscript relate_verb_reference.R DATA ORDINATIONS OBJECTS VARIABLES OUTPUT
#
# Writes one line per pair and set, "FIRST SECOND objects|variables M12 R
# RV_ADE4 RV_FACTOMINER", every number with 17 significant digits. The
# coordinates are the 32-bit values the program reads. Exits
# with 77, naming what to install, where a package is missing.

args <- commandArgs(trailingOnly = TRUE)
needed <- c("vegan", "ade4", "FactoMineR")
missing <- needed[!vapply(needed, requireNamespace, logical(1), quietly = TRUE)]
if (length(missing) > 0) {
  message("missing R packages: ", paste(missing, collapse = ", "),
          " (Debian: apt-get install ", paste0("r-cran-", tolower(missing), collapse = " "), ")")
  quit(status = 77)
}
suppressPackageStartupMessages({
  library(vegan)
  library(ade4)
  library(FactoMineR)
})
# The 32-bit values the program reads from the file's decimals.
f32 <- function(m) matrix(readBin(writeBin(as.vector(m), raw(), size = 4), "double", size = 4, n = length(m)), nrow(m))
points <- f32(as.matrix(read.table(args[1])))
ordinations <- as.integer(args[2])
objects <- as.integer(args[3])
variables <- as.integer(args[4])
per <- objects + variables
set_of <- function(i, side) {
  first <- (i - 1) * per + if (side == "objects") 0 else objects
  points[first + seq_len(if (side == "objects") objects else variables), , drop = FALSE]
}
number <- function(x) sprintf("%.17g", x)
lines <- character()
for (i in seq_len(ordinations - 1)) {
  for (l in (i + 1):ordinations) {
    for (side in c("objects", "variables")) {
      X <- set_of(i, side)
      Y <- set_of(l, side)
      tested <- protest(X, Y, permutations = 0)
      lines <- c(lines, paste(i, l, side, number(tested$ss), number(tested$t0),
                              number(RV.rtest(data.frame(X), data.frame(Y), nrepet = 0)),
                              number(coeffRV(X, Y)$rv)))
    }
  }
}
writeLines(lines, args[5])
