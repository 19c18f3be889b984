# The reference statistics of relate's tests: ordinations of real data sets
# made with vegan and ade4, their coordinates rounded to 32 bits as a data
# file holds them, and for every pair of them, on the sites (the objects)
# and on the species (the variables), vegan's protest() and
# procrustes(symmetric = TRUE), ade4's RV and FactoMineR's coeffRV; for the
# first pair also the permuted statistics of protest() and RV.rtest().
#
#   Rscript relate_reference.R FOLDER
#
# Writes, for each set NAME, NAME.points (the shape on the first line, then
# one point to a line, ordination by ordination, objects first),
# NAME.statistics (one line per pair and side) and NAME.null (four lines of
# permuted statistics). Exits with 77, naming what to install, where a
# package is missing.

args <- commandArgs(trailingOnly = TRUE)
folder <- if (length(args) > 0) args[1] else "."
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

# The values a 32-bit data file holds.
f32 <- function(m) {
  m <- as.matrix(m)
  v <- readBin(writeBin(as.vector(m), raw(), size = 4), "double", size = 4, n = length(m))
  matrix(v, nrow(m), ncol(m), dimnames = list(seq_len(nrow(m)), NULL))
}

vegan_scores <- function(o, choices, scaling = 2) {
  list(sites = f32(scores(o, display = "sites", choices = choices, scaling = scaling)),
       species = f32(scores(o, display = "species", choices = choices, scaling = scaling)))
}

data(varespec, package = "vegan")
data(dune, package = "vegan")
data(doubs, package = "ade4")
fish <- doubs$fish[-8, ]  # site 8 holds no fish, which a correspondence analysis cannot take

sets <- list(
  varespec = list(vegan_scores(rda(varespec), 1:2), vegan_scores(cca(varespec), 1:2),
                  vegan_scores(decorana(varespec), 1:2), vegan_scores(rda(varespec, scale = TRUE), 1:2)),
  dune = list(vegan_scores(rda(dune), 1:3, 1), vegan_scores(rda(dune), 1:3, 2),
              vegan_scores(cca(dune), 1:3, 2), vegan_scores(cca(dune), 1:3, 3),
              vegan_scores(decorana(dune), 1:3)),
  doubs = local({
    pca <- dudi.pca(fish, scannf = FALSE, nf = 2)
    covariances <- dudi.pca(fish, scale = FALSE, scannf = FALSE, nf = 2)
    coa <- dudi.coa(fish, scannf = FALSE, nf = 2)
    list(list(sites = f32(pca$li), species = f32(pca$co)),
         list(sites = f32(covariances$li), species = f32(covariances$co)),
         list(sites = f32(coa$li), species = f32(coa$co)),
         list(sites = f32(coa$l1), species = f32(coa$c1)))
  })
)

number <- function(x) sprintf("%.17g", x)

for (name in names(sets)) {
  ordinations <- sets[[name]]
  objects <- nrow(ordinations[[1]]$sites)
  variables <- nrow(ordinations[[1]]$species)
  dimensions <- ncol(ordinations[[1]]$sites)
  points <- sprintf("%d %d %d %d", length(ordinations), objects, variables, dimensions)
  for (o in ordinations) {
    m <- rbind(o$sites, o$species)
    points <- c(points, apply(m, 1, function(row) paste(number(row), collapse = " ")))
  }
  writeLines(points, file.path(folder, paste0(name, ".points")))

  statistics <- character()
  null <- character()
  for (i in seq_along(ordinations)) {
    for (l in seq_along(ordinations)) {
      if (l <= i) next
      for (side in c("sites", "species")) {
        X <- ordinations[[i]][[side]]
        Y <- ordinations[[l]][[side]]
        first <- i == 1 && l == 2
        set.seed(1)
        tested <- protest(X, Y, permutations = how(nperm = if (first) 999 else 9))
        symmetric <- procrustes(X, Y, symmetric = TRUE)
        rv_ade4 <- RV.rtest(data.frame(X), data.frame(Y), nrepet = 0)
        rv_factominer <- coeffRV(X, Y)$rv
        statistics <- c(statistics, paste(i, l, if (side == "sites") "objects" else "variables",
                                          number(tested$ss), number(tested$t0), number(symmetric$ss),
                                          number(rv_ade4), number(rv_factominer), number(tested$signif)))
        if (first) {
          set.seed(2)
          rv_null <- RV.rtest(data.frame(X), data.frame(Y), nrepet = 999, output = "full")
          null <- c(null, paste(c(side, "procrustes", number(tested$t)), collapse = " "),
                    paste(c(side, "rv", number(rv_null$sim)), collapse = " "))
        }
      }
    }
  }
  writeLines(statistics, file.path(folder, paste0(name, ".statistics")))
  writeLines(null, file.path(folder, paste0(name, ".null")))
}
