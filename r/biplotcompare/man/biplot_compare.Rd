\name{biplot_compare}
\alias{biplot_compare}
\alias{biplot_comparison}
\alias{print.biplot_comparison}
\alias{plot.biplot_comparison}
\alias{as.dist.biplot_comparison}
\title{Run biplot-compare on Ordinations Made in R}
\description{
  Writes the ordinations into a folder, runs \code{biplot-compare} there
  with the answers on its standard input, and reads its pair weights and
  distance report back, labelled by the names of the ordinations, objects
  and variables.
}
\usage{
biplot_compare(ordinations, option = 0,
               program = getOption("biplotcompare.program", "biplot-compare"),
               dir = tempfile("biplot-"))

\method{print}{biplot_comparison}(x, digits = 4L, \dots)
\method{plot}{biplot_comparison}(x, method = "average",
     main = "Normalized distances between biplots",
     col = grDevices::hcl.colors(64L, "viridis"), digits = 3L, \dots)
\method{as.dist}{biplot_comparison}(m, diag = FALSE, upper = FALSE)
}
\arguments{
  \item{ordinations}{a named list of ordinations, as for
    \code{\link{write_biplot_data}}.}
  \item{option}{the weighting option, 0 or 1.}
  \item{program}{the program: a path, or a name looked for on the
    \env{PATH}.}
  \item{dir}{the folder to run in; created when missing.  It keeps the
    data file \file{biplot.dat}, \file{answers.txt}, \file{names.tsv},
    \file{Q.TXT} and the report \file{report.txt}.  A folder that cannot be
    made or written is an error naming it.}
  \item{x, m}{a \code{"biplot_comparison"}.}
  \item{digits}{the significant digits of every number shown: \code{print}
    writes plain decimals with a leading zero (\code{0.05166},
    \code{0.1600}), aligned on the decimal point, and the scientific form
    only outside 1e-4 to 1e6; \code{plot} writes the cells' values so.}
  \item{method}{the linkage of the dendrogram, as for \code{\link{hclust}}.}
  \item{main}{the title over the heatmap.}
  \item{col}{the colours of the heatmap, from the smallest distance to the
    largest.}
  \item{diag, upper}{as for \code{\link{as.dist}}.}
  \item{\dots}{passed on to \code{print} or \code{image}.}
}
\details{
  The program is started with \code{system2}: the names of the program, the
  folder and the files reach it whole, whatever blanks, quotes or
  semicolons they hold.  A run that fails is an error of class
  \code{"biplot_run_error"} whose message carries the program's three-line
  report; its elements \code{status} and \code{report} hold the exit
  status and those lines.

  The weights come from \file{Q.TXT}, which holds them to seven
  significant digits; the distances from the report, which the program
  computes from its own 32-bit weights.  A run that ends without writing
  \file{Q.TXT} is an error naming the folder.
}
\value{
  An object of class \code{"biplot_comparison"}, a list of
  \item{call}{the call.}
  \item{distances}{the Euclidean distances between the ordinations, a
    symmetric matrix with the ordinations' names.}
  \item{normalized}{the distances divided by the normalizing constant.}
  \item{normalizing_constant}{2 times the square root of the number of
    pairs (objects times variables).}
  \item{weights}{the pair weights, an array [ordination, object,
    variable].}
  \item{option}{the weighting option.}
  \item{points}{the biplot points of every ordination, a named list of
    \code{"biplot_points"}: what \code{\link{biplot_check}},
    \code{\link{biplot_explain}} and \code{\link{biplot_permute}} take from
    a comparison.}
  \item{files}{the paths of the run's folder and files: \code{dir},
    \code{data}, \code{answers}, \code{names}, \code{pair_weights},
    \code{report}.}
  \item{computed_by}{the program's name (\code{"R"} for
    \code{\link{biplot_weights}}).}

  \code{print} shows the normalized distances; \code{as.dist} gives them
  as a \code{dist} (the raw distances are the element \code{distances});
  \code{plot} draws a dendrogram (\code{\link{hclust}}, average linkage)
  beside a heatmap of the normalized distances in its leaf order, each
  cell with its value, and a colour key.  Ordinations whose distances are NaN (a point of
  zero length) are left out of the dendrogram and drawn last, in grey.
}
\seealso{\code{\link{biplot_weights}}, the same computation in R;
  \code{\link{read_pair_weights}} for runs made outside R.}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
ordinations <- list(scale1 = pca,
                    scale0 = biplot_points(pca, scaling = 0),
                    covariances = prcomp(USArrests))
if (nzchar(Sys.which("biplot-compare"))) {
  r <- biplot_compare(ordinations)
  print(r)
  as.dist(r)
  plot(r)
}
}
\keyword{multivariate}
