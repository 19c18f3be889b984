\name{biplot_permute}
\alias{biplot_permute}
\alias{biplot_explain}
\title{Permutation Tests and Explanations from biplot-tools}
\description{
  Call the verbs \code{permute} and \code{explain} of the companion command
  \code{biplot-tools} on a run and return their tables as data frames.
  \code{permute} tests every pair of ordinations: is their distance smaller
  than that of ordinations placing the objects independently?
  \code{explain} shows which object-variable pairs, objects and variables
  make two ordinations differ.
}
\usage{
biplot_permute(x, permutations = 999, seed = NULL,
               permute = c("objects", "variables", "both"), threads = NULL,
               option = 0, tools = getOption("biplotcompare.tools", "biplot-tools"))
biplot_explain(x, a, b, top = NULL, svg = NULL, option = 0,
               tools = getOption("biplotcompare.tools", "biplot-tools"))
}
\arguments{
  \item{x}{a run: what \code{\link{biplot_compare}} returned, or a named
    list of ordinations (written into a new folder with \code{option}).}
  \item{permutations}{the number of permutations of each pair.}
  \item{seed}{the seed of the permutations, a whole number (as a string of
    digits beyond 2^53); \code{NULL} for the command's
    own fixed default, so that the same call gives the same table.}
  \item{permute}{what is permuted: the objects, the variables or both.}
  \item{threads}{the number of threads; \code{NULL} for all cores.  The
    table does not depend on it.}
  \item{option}{the weighting option, when \code{x} is a list.}
  \item{tools}{the command: a path, or a name looked for on the
    \env{PATH}.}
  \item{a, b}{the two ordinations, by name or number.}
  \item{top}{the number of rows to keep of each table (the largest
    contributors first), or \code{NULL} for all.}
  \item{svg}{a file to draw the heatmap of the weight differences in
    (\code{-o}), or \code{NULL} for none.}
}
\details{
  The command runs in the run's folder on its answers and names files
  with \code{--tsv}; its tab-separated output is read as it is, the
  columns of numbers as numbers.  When the command is missing, or does not
  know the verb, the call stops and says so.
}
\value{
  \code{biplot_permute}: a data frame, one row a pair of ordinations: their
  names, the raw and normalized distance, the mean and the 2.5\% and 97.5\%
  quantiles of the permuted distances, the agreement score, the p-value and
  its Holm adjustment, and what was permuted, how many times, with which
  seed.

  \code{biplot_explain}: a list of three data frames, \code{pairs},
  \code{objects} and \code{variables}, each ranked by its share (in
  percent) of the squared distance between the two ordinations, with the
  cumulative share; \code{pairs} also holds both weights and their
  difference.

  The columns are those of the command's table, numbers as numbers.
}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
ordinations <- list(scale1 = pca, scale0 = biplot_points(pca, scaling = 0),
                    covariances = prcomp(USArrests))
if (nzchar(Sys.which("biplot-tools"))) {
  try(biplot_permute(ordinations, permutations = 99))
}
}
\keyword{htest}
