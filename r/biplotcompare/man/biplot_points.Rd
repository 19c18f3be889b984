\name{biplot_points}
\alias{biplot_points}
\alias{biplot_points.default}
\alias{biplot_points.biplot_points}
\alias{biplot_points.list}
\alias{biplot_points.prcomp}
\alias{biplot_points.princomp}
\alias{biplot_points.cca}
\alias{biplot_points.decorana}
\alias{biplot_points.metaMDS}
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
\method{biplot_points}{cca}(x, choices = 1:2, scaling = "species",
              display = c("sites", "species"), \dots)
\method{biplot_points}{decorana}(x, choices = 1:2, scaling, display = c("sites", "species"), \dots)
\method{biplot_points}{metaMDS}(x, choices = 1:2, scaling, display = c("sites", "species"), \dots)
\method{biplot_points}{dudi}(x, choices = 1:2, scaling = dudi_drawn(x), \dots)
\method{biplot_points}{list}(x, choices = NULL, scaling, \dots)
\method{biplot_points}{biplot_points}(x, choices = seq_len(ncol(x$objects)), scaling, \dots)
\method{biplot_points}{default}(x, choices = 1:2, scaling, \dots)

\method{print}{biplot_points}(x, \dots)
}
\arguments{
  \item{x}{an ordination: a \code{prcomp} or \code{princomp} fit, a
    \pkg{vegan} \code{rda}, \code{cca}, \code{capscale}, \code{dbrda},
    \code{decorana} or \code{metaMDS} ordination, an \pkg{ade4}
    \code{dudi} of any kind, or a list with the matrices (or data frames)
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
      \item{rda, cca, capscale, dbrda}{the \code{scaling} of
        \code{\link[vegan]{scores}}: 1 or \code{"sites"}, 2 or
        \code{"species"} (the default, as vegan's), 3 or
        \code{"symmetric"}, 0 or \code{"none"}; negative values as in
        vegan.}
      \item{decorana, metaMDS}{none: their points are taken as their plot
        draws them, and a \code{scaling} is refused.}
      \item{ade4}{the two tables to draw: \code{"li"} (row coordinates) or
        \code{"l1"} (row normed scores) for the objects, \code{"co"}
        (column coordinates) or \code{"c1"} (column normed scores) for the
        variables, or for a \code{dudi.acm} \code{"means"}, the mean of
        \code{li} over the rows of each category (\code{co} times the
        square root of each axis's eigenvalue).  The default is what the
        dudi's own \code{scatter} draws: \code{li} with \code{co} for
        \code{dudi.coa} (\code{scatter.coa}), \code{l1} with \code{co}
        for \code{dudi.fca} (\code{scatter.fca}, whose modalities are the
        means of \code{l1}), \code{li} with \code{"means"} for
        \code{dudi.acm} (\code{scatter.acm}), and \code{li} with
        \code{c1} for the others, \code{dudi.pca}, \code{dudi.nsc},
        \code{dudi.dec}, \code{dudi.mix}, \code{dudi.hillsmith},
        \code{dudi.fpca} (\code{\link[ade4]{scatter.dudi}}, which stretches
        the arrows to the frame: a stretch of all variables alike changes
        no weight).  A \code{dudi.pco} has no variables and is refused.}
    }
    A list of points and points already taken have no scaling.}
  \item{display}{for \pkg{vegan} ordinations, the two kinds of points: the
    objects first, \code{"sites"} (the default; for a constrained
    ordination its sites' weighted averages, as vegan's \code{plot} draws
    them, the same as \code{"wa"}) or \code{"lc"} (the linear combinations
    of the constraints); then the variables, \code{"species"} (the
    default) or \code{"bp"} (the biplot arrows of the constraints).  One
    value names the objects' kind alone.  \code{decorana} and
    \code{metaMDS} take \code{"sites"} and \code{"species"} only.}
  \item{pc.biplot}{as in \code{\link{biplot.prcomp}}: \eqn{\lambda}{lambda}
    without the square root of the number of objects.}
  \item{\dots}{further arguments to \pkg{vegan}'s \code{scores} (such as
    \code{correlation}, \code{hill}, \code{const}, \code{origin} or
    \code{shrink}; \code{tidy} is refused); ignored by the other methods.}
}
\details{
  An ordination fitted to dissimilarities alone (\code{dbrda}, or
  \code{metaMDS} of a \code{dist}) holds no species scores: it is refused
  with the way to give it some, vegan's \code{sppscores(x) <- } the
  community data.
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
if (requireNamespace("vegan", quietly = TRUE)) {
  data("varespec", "varechem", package = "vegan")
  rda <- vegan::rda(varespec ~ N + P + K, varechem)
  biplot_points(rda, display = "lc")           # the constraints' sites
  biplot_points(rda, display = c("wa", "bp"))  # sites and the arrows
}
}
\keyword{multivariate}
