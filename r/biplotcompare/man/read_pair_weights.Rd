\name{read_pair_weights}
\alias{read_pair_weights}
\alias{read_distance_report}
\alias{biplot_distance_report}
\alias{print.biplot_distance_report}
\alias{as.dist.biplot_distance_report}
\title{Read the Output of a Run of biplot-compare}
\description{
  \code{read_pair_weights} reads \file{Q.TXT}, the pair weights of every
  ordination; \code{read_distance_report} reads the distance report the
  program prints (kept with \code{biplot-compare < answers > report.txt}).
}
\usage{
read_pair_weights(file = "Q.TXT", names = NULL, variables = NULL)
read_distance_report(file, names = NULL)

\method{print}{biplot_distance_report}(x, digits = 4L, \dots)
\method{as.dist}{biplot_distance_report}(m, diag = FALSE, upper = FALSE)
}
\arguments{
  \item{file}{the file.}
  \item{names}{the names of the run: a names file (tab-separated, with the
    header \code{kind}, \code{index}, \code{name}, kind one of
    \code{ordination}, \code{object}, \code{variable}), or a list of
    character vectors \code{ordinations}, \code{objects},
    \code{variables}.  For \code{read_distance_report} also a character
    vector with one name to an ordination.  What has no name is labelled
    by its number: \code{"ordination 3"}, \code{"object 12"}.}
  \item{variables}{the number of variables of the run.  \file{Q.TXT} holds
    only the number of pairs: without \code{variables}, and without
    variable or object names to count, the weights stay one row of pairs
    to an ordination.}
  \item{x, m}{a \code{"biplot_distance_report"}.}
  \item{digits}{the significant digits of the numbers shown, as for a
    comparison's \code{print}.}
  \item{diag, upper}{as for \code{\link{as.dist}}.}
  \item{\dots}{passed on to \code{print}.}
}
\details{
  Both read the program's text as it is: records ending in CR LF (LF alone
  does as well), numbers in fixed form (\code{.375000}, \code{123457.}) or
  exponent form (\code{5.166133E-02}), infinities as \code{INF} and values
  that are not a number as \code{NaN} or \code{-NaN}.  Every record is one
  row, however long; a row with too few or too many numbers, a file that
  ends early, or a token that is not a number is an error naming the file
  and the record.

  With a names file, the number of variables is the largest variable index
  it names.

  A report of a run that failed holds no distances: the error then shows
  the program's report of the failure, when the file holds it.
}
\value{
  \code{read_pair_weights}: an array [ordination, object, variable] of the
  weights (object-variable pair \eqn{(j, m)} is the program's pair
  \eqn{(j - 1) V + m}{(j - 1) * V + m} for \eqn{V} variables), or a matrix
  [ordination, pair]; its attribute \code{data_file} is the data file name
  the first record holds.

  \code{read_distance_report}: an object of class
  \code{"biplot_distance_report"}, a list of the matrices
  \code{distances} and \code{normalized} and the number
  \code{normalizing_constant}.  \code{as.dist} gives the normalized
  distances as a \code{dist}.
}
\seealso{\code{\link{biplot_compare}}, which reads both for a run it makes.}
\examples{
dir <- tempfile()
dir.create(dir)
q <- file.path(dir, "Q.TXT")
writeBin(charToRaw(paste0(" biplots.dat              \r\n   2  4\r\n",
                          "   .375000  .116673  .800000  .381838\r\n",
                          "   .247487  .237171  .000000 -.447214\r\n")), q)
read_pair_weights(q, variables = 2)
read_pair_weights(q, names = list(ordinations = c("A", "B"),
                                  objects = c("s1", "s2"),
                                  variables = c("v1", "v2")))
}
\keyword{file}
