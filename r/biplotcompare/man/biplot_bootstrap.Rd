\name{biplot_bootstrap}
\alias{biplot_bootstrap}
\alias{print.biplot_bootstrap}
\alias{summary.biplot_bootstrap}
\alias{print.summary.biplot_bootstrap}
\alias{plot.biplot_bootstrap}
\alias{as.data.frame.biplot_bootstrap}
\title{How Far Would the Distances Move with Another Sample of Sites?}
\description{
  A bootstrap over the sites that refits every method: the rows of the
  data are drawn with replacement, every method makes its ordination of
  the drawn rows again, its biplot points are taken as
  \code{\link{biplot_points}} takes them, and the distances between the
  biplots are computed as \code{\link{biplot_compare}} computes them.  It
  gives every distance's distribution and percentile interval, and the
  support of every cluster of the tree of the biplots.
}
\usage{
biplot_bootstrap(data, fits, R = 199, seed = 1, level = 0.95, option = 0,
                 program = getOption("biplotcompare.program", "biplot-compare"))

\method{print}{biplot_bootstrap}(x, digits = 4L, \dots)
\method{summary}{biplot_bootstrap}(object, \dots)
\method{plot}{biplot_bootstrap}(x, which = c("tree", "intervals"), main = NULL, \dots)
\method{as.data.frame}{biplot_bootstrap}(x, \dots)
}
\arguments{
  \item{data}{the data the methods are fitted to: a matrix or data frame,
    one row a site (an object).  Missing and infinite values are refused.}
  \item{fits}{a named list of functions, each making an ordination of a
    data matrix, such as \code{list(PCA = function(x) rda(x), CA =
    function(x) cca(x))}: anything \code{biplot_points} takes, or the
    points it gave (\code{function(x) biplot_points(rda(x), scaling = 1)}).}
  \item{R}{the number of replicates.}
  \item{seed}{the seed, as for \code{\link{biplot_permute}}.}
  \item{level}{the share of the replicates an interval holds.}
  \item{option}{the weighting option.}
  \item{program}{\code{biplot-compare}: a path, or a name looked for on the
    \env{PATH}.}
  \item{x, object}{a \code{"biplot_bootstrap"}.}
  \item{digits}{the significant digits of the numbers shown.}
  \item{which}{the picture: \code{"tree"}, the dendrogram of the observed
    normalized distances (average linkage) with the support of every
    cluster at its node; \code{"intervals"}, every pair's observed
    normalized distance with its bootstrap interval and mean.}
  \item{main}{the title of the picture.}
  \item{\dots}{passed on to \code{plot}; ignored by the others.}
}
\details{
  The rows of every replicate are drawn first, with R's own generator
  (Mersenne-Twister, inversion, rejection sampling) seeded by
  \code{set.seed} with the seed modulo 2147483647; the methods, which may
  draw random numbers of their own, draw after them.  The same data, fits
  and seed give the same replicates; R's generator is left as it was
  found.  The drawn rows are named apart (\code{make.unique}) before the
  methods see them.

  No replicate needs its axes matched to the observed ones.  A distance
  does not change, to the last bit, when an axis of an ordination changes
  sign: the flip turns both the objects' and the variables' coordinates on
  that axis, and every product of the two stays as it was.  Nor does it
  change, but for the rounding of the sums, when two of the chosen axes
  change places.  An axis that leaves the chosen ones (two close
  eigenvalues trading places) changes the biplot itself, and the bootstrap
  shows it as the variation it is.

  A method that leaves out variables absent from the drawn rows (as
  \code{cca} and \code{decorana} do) is compared with the others on the
  variables every method placed, matched by name; the replicate says how
  many it compared.  A method that fails in a replicate leaves that
  replicate out, and the replicate, the method and the error are reported;
  a replicate with a NaN distance is counted and left out of the tree's
  support.  Warnings of the methods are kept with their replicate.

  The support of a cluster of the observed tree is the share of the whole
  replicates (those with every distance finite) whose tree, made with the
  same linkage from their distances, holds exactly that cluster, as a set
  of leaves.
}
\value{
  An object of class \code{"biplot_bootstrap"}, a list of
  \item{call}{the call.}
  \item{settings}{\code{R}, \code{seed} (its digits), \code{level},
    \code{option}, \code{resampled} (\code{"sites"}), \code{linkage},
    \code{generator}, and the run's \code{ordinations}, \code{objects},
    \code{variables} and \code{dimensions}.}
  \item{observed}{the observed \code{distances}, \code{normalized}
    distances and \code{normalizing_constant}.}
  \item{pairs}{a data frame, one row a pair of ordinations: \code{first},
    \code{second}, the observed \code{distance} and \code{normalized}
    distance, the bootstrap \code{mean} and the percentile interval
    (\code{lower}, \code{upper}; \code{quantile} of type 7) of the
    normalized distance, and the number of \code{replicates} that gave it.}
  \item{distances}{the normalized distance of every pair in every
    replicate, a matrix with one row a replicate and one column a pair
    (\code{"first | second"}); \code{NA} where a replicate failed.}
  \item{replicates}{a data frame: \code{replicate}, \code{status}
    (\code{"ok"}, \code{"NaN"} or \code{"failed"}) and the number of
    \code{variables} compared.}
  \item{problems}{a data frame of what went wrong: \code{replicate},
    \code{method} (\code{NA} when the methods could not be compared),
    \code{kind} (\code{"error"} or \code{"warning"}) and \code{message}.}
  \item{tree}{the observed \code{hclust} tree, or \code{NULL} with fewer
    than three ordinations or a NaN distance.}
  \item{support}{a data frame, one row a cluster of the tree but the
    whole: \code{cluster} (its ordinations), \code{size}, \code{height} and
    \code{support}.}
  \code{as.data.frame} gives \code{pairs}.
}
\seealso{\code{\link{biplot_compare}}, \code{\link{biplot_permute}}.}
\examples{
if (nzchar(Sys.which("biplot-compare")) && requireNamespace("vegan", quietly = TRUE)) {
  data("dune", package = "vegan")
  b <- biplot_bootstrap(dune, list(PCA = function(x) vegan::rda(x),
                                   CA = function(x) vegan::cca(x),
                                   DCA = function(x) vegan::decorana(x)), R = 19)
  b
  plot(b)
  plot(b, which = "intervals")
}
}
\keyword{multivariate}
