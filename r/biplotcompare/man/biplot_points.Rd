\name{biplot_points}
\alias{biplot_points}
\alias{biplot_points.default}
\alias{biplot_points.biplot_points}
\alias{biplot_points.list}
\alias{biplot_points.prcomp}
\alias{biplot_points.princomp}
\alias{biplot_points.cca}
\alias{biplot_points.dudi}
\alias{print.biplot_points}
\title{The Object and Variable Points of One Ordination}
\description{
  The points a biplot of an ordination draws: the objects (rows, sites,
  individuals) and the variables (columns, species, descriptors), as two
  matrices with one row a point and one column an axis.
}
\usage{
biplot_points(x, choices = 1:2, scaling, \dots)

\method{biplot_points}{prcomp}(x, choices = 1:2, scaling = 1, pc.biplot = FALSE, \dots)
\method{biplot_points}{princomp}(x, choices = 1:2, scaling = 1, pc.biplot = FALSE, \dots)
\method{biplot_points}{cca}(x, choices = 1:2, scaling = "species", \dots)
\method{biplot_points}{dudi}(x, choices = 1:2, scaling = c(rows = "li", columns = "c1"), \dots)
\method{biplot_points}{list}(x, choices = NULL, scaling, \dots)
\method{biplot_points}{biplot_points}(x, choices = seq_len(ncol(x$objects)), scaling, \dots)
\method{biplot_points}{default}(x, choices = 1:2, scaling, \dots)

\method{print}{biplot_points}(x, \dots)
}
\arguments{
  \item{x}{an ordination: a \code{prcomp} or \code{princomp} fit, a
    \pkg{vegan} \code{rda}, \code{cca} or \code{capscale} fit, an \pkg{ade4}
    \code{dudi}, or a list with the matrices (or data frames)
    \code{objects} and \code{variables}.}
  \item{choices}{the axes to take, by number.}
  \item{scaling}{how objects and variables share each axis's stretch, in
    the terms of the ordination's own biplot:
    \describe{
      \item{prcomp, princomp}{the \code{scale} of \code{\link{biplot.prcomp}}:
        the objects are the scores divided by \eqn{\lambda^{scale}}{lambda^scale},
        the variables the loadings multiplied by it, where \eqn{\lambda}{lambda}
        is each axis's standard deviation times the square root of the
        number of objects. 1, the default, is the usual biplot; 0 gives the
        scores and loadings themselves.}
      \item{vegan}{the \code{scaling} of \code{\link[vegan]{scores}}: 1 or
        \code{"sites"}, 2 or \code{"species"} (the default, as vegan's), 3 or
        \code{"symmetric"}, 0 or \code{"none"}; negative values as in vegan.}
      \item{ade4}{the two tables to draw: \code{"li"} (row coordinates) or
        \code{"l1"} (row normed scores) for the objects, \code{"c1"} (column
        normed scores) or \code{"co"} (column coordinates) for the
        variables. The default, \code{li} with \code{c1}, is what
        \code{\link[ade4]{scatter.dudi}} draws.}
    }
    A list of points and points already taken have no scaling.}
  \item{pc.biplot}{as in \code{\link{biplot.prcomp}}: \eqn{\lambda}{lambda}
    without the square root of the number of objects.}
  \item{\dots}{further arguments to \pkg{vegan}'s \code{scores} (such as
    \code{correlation} or \code{hill}); ignored by the other methods.}
}
\value{
  An object of class \code{"biplot_points"}: a list of two numeric matrices,
  \code{objects} and \code{variables}, with the same columns, the axes, and
  row names as the fit gives them.
}
\seealso{
  \code{\link{write_biplot_data}} and \code{\link{biplot_compare}}, which
  take a list of ordinations or of their points.
}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
biplot_points(pca)               # what biplot(pca) draws
biplot_points(pca, scaling = 0)  # scores and loadings
biplot_points(list(objects = matrix(1:4, 2), variables = diag(2)))
}
\keyword{multivariate}
