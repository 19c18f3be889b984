\name{biplot_weights}
\alias{biplot_weights}
\title{Pair Weights and Distances Computed in R}
\description{
  The pair weights and the distances between ordinations that
  \code{biplot-compare} computes, computed in R in double precision by the
  same formulas: a cross-check of the program to within its 32-bit
  precision.
}
\usage{
biplot_weights(ordinations, option = 0)
}
\arguments{
  \item{ordinations}{a named list of ordinations, as for
    \code{\link{write_biplot_data}}.}
  \item{option}{the weighting option.}
}
\details{
  For object \eqn{j} and variable \eqn{m} of one ordination, with squared
  lengths \eqn{s_j}{s_j} and \eqn{s_m}{s_m} and the largest squared lengths
  \eqn{S_o}{S_o} among its objects and \eqn{S_v}{S_v} among its variables,
  the weight is the cosine of the angle between the two vectors times
  \deqn{(s_j / S_o + s_m / S_v) / 2}{(s_j / S_o + s_m / S_v) / 2}
  under option 0, and
  \deqn{(\sqrt{s_j / S_o} + \sqrt{s_m / S_v}) / 2}{(sqrt(s_j / S_o) + sqrt(s_m / S_v)) / 2}
  under option 1.  Any other option takes
  \eqn{(\sqrt{s_j} / S_o + \sqrt{s_m} / S_v) / 2}{(sqrt(s_j) / S_o + sqrt(s_m) / S_v) / 2}.
  The distance between two ordinations is the Euclidean distance between
  their weights over all pairs; the normalizing constant is 2 times the
  square root of the number of pairs.  A point of zero length makes its
  weights NaN, and every distance of its ordination to another.
}
\value{
  A \code{"biplot_comparison"} as \code{\link{biplot_compare}} returns it,
  with \code{files} \code{NULL} and \code{computed_by} \code{"R"}.
}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
w <- biplot_weights(list(scale1 = pca, scale0 = biplot_points(pca, scaling = 0)))
w
w$weights[, "Alabama", ]
}
\keyword{multivariate}
