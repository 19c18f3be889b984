\name{biplot_permute}
\alias{biplot_permute}
\alias{biplot_permutation}
\alias{print.biplot_permutation}
\alias{summary.biplot_permutation}
\alias{print.summary.biplot_permutation}
\alias{plot.biplot_permutation}
\alias{as.data.frame.biplot_permutation}
\title{A Permutation Test of Every Pair of Biplots}
\description{
  Tests every pair of ordinations of a run: is their distance smaller than
  that of two biplots whose objects (or variables) are placed
  independently?  The verb \code{permute} of \code{biplot-tools}.
}
\usage{
biplot_permute(x, permutations = 999, seed = 1,
               permute = c("objects", "variables", "both"), threads = NULL,
               option = NULL, names = NULL,
               tools = getOption("biplotcompare.tools", "biplot-tools"))

\method{print}{biplot_permutation}(x, digits = 4L, \dots)
\method{summary}{biplot_permutation}(object, \dots)
\method{plot}{biplot_permutation}(x, main = "Observed distances against permuted ones",
     xlab = "distance", \dots)
\method{as.data.frame}{biplot_permutation}(x, \dots)
}
\arguments{
  \item{x}{a run: a named list of ordinations (as for
    \code{\link{write_biplot_data}}), what \code{\link{biplot_compare}}
    returned, or the path of the answers file of a run on disk (its data
    file found from the current folder, as the program finds it).  For
    \code{print}, \code{plot} and \code{as.data.frame}, a
    \code{"biplot_permutation"}.}
  \item{permutations}{the number of permutations of each pair.}
  \item{seed}{the seed of the permutations: a whole number from 0 to
    18446744073709551615, as a number up to 2^53 (where a double holds every
    whole number) and as a string of digits for any.  The same seed gives
    the same table as \code{biplot-tools permute --seed}, on any number of
    threads.}
  \item{permute}{what is permuted in the second ordination of each pair:
    its objects, its variables or both.}
  \item{threads}{the number of threads; \code{NULL} for all cores.  The
    table does not depend on it.}
  \item{option}{the weighting option of a list of ordinations (0 when
    \code{NULL}); a comparison keeps its own, and an answers file gives it.}
  \item{names}{the names file that goes with an answers file.}
  \item{tools}{the command: a path, or a name looked for on the
    \env{PATH}.}
  \item{digits}{the significant digits of the numbers shown.}
  \item{object}{a \code{"biplot_permutation"}.}
  \item{main, xlab}{the title and the axis label of the picture.}
  \item{\dots}{passed on to \code{plot}; ignored by the others.}
}
\details{
  The null hypothesis is a pair of biplots of unrelated points: for
  ordinations of one data set it is nearly always rejected.  How far a
  distance would move with another sample of the sites is what
  \code{\link{biplot_bootstrap}} tells.

  \code{print} shows every pair with its distances, the mean permuted
  distance, the score and the p-values, numbers as people read them; a
  p-value at the smallest the permutations allow, 1 / (permutations + 1),
  is shown as \code{<= } that value.  \code{plot} draws every pair's
  observed distance against the middle 95\% and the mean of its permuted
  ones.
}
\value{
  An object of class \code{"biplot_permutation"}, a list of
  \item{call}{the call.}
  \item{settings}{the run (\code{option}, \code{ordinations},
    \code{objects}, \code{variables}, \code{dimensions}, or \code{answers}
    and \code{names} for a run on disk) and the test's
    \code{permutations}, \code{seed} (its digits), \code{permute} and
    \code{threads}.}
  \item{table}{a data frame, one row a pair of ordinations: \code{first},
    \code{second}, the raw and normalized \code{distance} and
    \code{normalized}, the mean (\code{null_mean}) and the 2.5\% and
    97.5\% quantiles (\code{null_2.5\%}, \code{null_97.5\%}) of the
    permuted distances, the agreement \code{score} (1 minus the distance
    over the mean permuted one), the p-value \code{p} and its Holm
    adjustment \code{p_holm}.}
  \code{as.data.frame} gives the table.
}
\seealso{\code{\link{biplot_bootstrap}}, \code{\link{biplot_explain}}.}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
ordinations <- list(scale1 = pca, scale0 = biplot_points(pca, scaling = 0),
                    covariances = prcomp(USArrests))
if (nzchar(Sys.which("biplot-tools"))) {
  p <- biplot_permute(ordinations, permutations = 99)
  p
  plot(p)
}
}
\keyword{htest}
