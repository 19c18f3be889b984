# Writes the varespec example: four ordinations of vegan's varespec data
# (lichen pastures, 24 sites x 44 species), two principal component analyses
# and two correspondence analyses, each in the two scalings of its biplot,
# as a data file for biplot-compare, with its answers and names files.
#
#   Rscript make_varespec.R [FOLDER]
#
# The coordinates are those vegan's biplot draws (scores() on the first two
# axes), each written with 9 significant digits, which a 32-bit real reads
# back exactly.

args <- commandArgs(trailingOnly = TRUE)
folder <- if (length(args) > 0) args[1] else "."
suppressPackageStartupMessages(library(vegan))
data(varespec, package = "vegan")

ordinations <- list(
  list(name = "PCA, scaling 2", fit = rda(varespec), scaling = 2),
  list(name = "PCA, scaling 1", fit = rda(varespec), scaling = 1),
  list(name = "CA, scaling 2", fit = cca(varespec), scaling = 2),
  list(name = "CA, scaling 1", fit = cca(varespec), scaling = 1)
)

lines <- character()
for (o in ordinations) {
  s <- scores(o$fit, display = c("sites", "species"), choices = 1:2, scaling = o$scaling)
  points <- rbind(s$sites, s$species)
  lines <- c(lines, sprintf("%.9g %.9g", points[, 1], points[, 2]))
}
writeLines(lines, file.path(folder, "varespec.dat"))
writeLines(c("varespec.dat", "2", length(ordinations), nrow(varespec), ncol(varespec), "0"),
           file.path(folder, "answers.txt"))
names <- c("kind\tindex\tname",
           sprintf("ordination\t%d\t%s", seq_along(ordinations), vapply(ordinations, `[[`, "", "name")),
           sprintf("object\t%d\tsite %s", seq_len(nrow(varespec)), rownames(varespec)),
           sprintf("variable\t%d\t%s", seq_len(ncol(varespec)), colnames(varespec)))
writeLines(names, file.path(folder, "names.tsv"))
