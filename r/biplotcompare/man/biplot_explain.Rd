\name{biplot_explain}
\alias{biplot_explain}
\alias{biplot_explanation}
\alias{print.biplot_explanation}
\alias{summary.biplot_explanation}
\alias{print.summary.biplot_explanation}
\alias{plot.biplot_explanation}
\alias{as.data.frame.biplot_explanation}
\title{What Makes Two Biplots Differ}
\description{
  Ranks the object-variable pairs, the objects and the variables of a run
  by their share of the squared distance between two of its ordinations.
  The verb \code{explain} of \code{biplot-tools}.
}
\usage{
biplot_explain(x, a, b, top = NULL, svg = NULL, option = NULL, names = NULL,
               tools = getOption("biplotcompare.tools", "biplot-tools"))

\method{print}{biplot_explanation}(x, top = 10L, digits = 4L, \dots)
\method{summary}{biplot_explanation}(object, \dots)
\method{plot}{biplot_explanation}(x, main = NULL,
     col = grDevices::hcl.colors(65L, "Blue-Red 2"), \dots)
\method{as.data.frame}{biplot_explanation}(x, \dots)
}
\arguments{
  \item{x}{a run, as for \code{\link{biplot_permute}}: a named list of
    ordinations, a comparison, or the path of an answers file.  For the
    methods, a \code{"biplot_explanation"}.}
  \item{a, b}{the two ordinations, by name or number.  The same one twice,
    or two with the same weights, is no error: their distance is 0 and
    nothing contributes to it.}
  \item{top}{the number of rows to keep of each table (the largest shares
    first), or \code{NULL} for all; for \code{print}, the number of rows to
    show.}
  \item{svg}{a file to draw the command's heatmap of the weight differences
    in, or \code{NULL} for none.}
  \item{option, names, tools}{as for \code{\link{biplot_permute}}.}
  \item{digits}{the significant digits of the numbers shown.}
  \item{object}{a \code{"biplot_explanation"}.}
  \item{main}{the title of the picture; by default it names the two
    ordinations.}
  \item{col}{the colours of the picture, from the most negative difference
    to the most positive, white at 0.}
  \item{\dots}{passed on to \code{image}; ignored by the others.}
}
\details{
  \code{print} shows the pair's distance, normalized distance, normalizing
  constant and squared distance, then the pairs, objects and variables of
  largest share; when the distance is 0 or NaN it says so instead of
  listing shares.  \code{summary} says how many of the objects and of the
  variables make half of the squared distance.  \code{plot} draws the
  differences of the two biplots' weights as a heatmap, objects by rows
  and variables by columns, each in the order of its share.
}
\value{
  An object of class \code{"biplot_explanation"}, a list of
  \item{call}{the call.}
  \item{settings}{the run, as for \code{\link{biplot_permute}}, and
    \code{a}, \code{b} (the two ordinations' names) and \code{top}.}
  \item{summary}{a named vector: \code{distance}, \code{normalized},
    \code{normalizing_constant} and \code{squared_distance}, the program's
    32-bit values.}
  \item{pairs}{a data frame, one row an object-variable pair, ranked by
    share: \code{rank}, \code{object}, \code{object_name},
    \code{variable}, \code{variable_name}, both weights \code{weight_a}
    and \code{weight_b}, their \code{difference}, its \code{share} of the
    squared distance in percent and the \code{cumulative_share}.}
  \item{objects, variables}{the same for each object and each variable:
    \code{rank}, the index and the name, \code{share} and
    \code{cumulative_share}.}
  A point without a name is named by its kind and number (\code{"object
  12"}).  The tables have no rows when the distance is 0 or NaN.
  \code{as.data.frame} gives the pairs.
}
\seealso{\code{\link{biplot_compare}}, \code{\link{biplot_check}}.}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
ordinations <- list(scale1 = pca, covariances = prcomp(USArrests))
if (nzchar(Sys.which("biplot-tools"))) {
  e <- biplot_explain(ordinations, "scale1", "covariances")
  e
  summary(e)
  plot(e)
}
}
\keyword{multivariate}
