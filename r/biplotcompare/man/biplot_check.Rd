\name{biplot_check}
\alias{biplot_check}
\alias{print.biplot_check}
\alias{summary.biplot_check}
\alias{print.summary.biplot_check}
\alias{as.data.frame.biplot_check}
\title{Will the Run Go Through?}
\description{
  Tells before a run whether \code{biplot-compare} reads its data file to
  the end and gives finite distances, and what is wrong where.  The verb
  \code{check} of \code{biplot-tools}.
}
\usage{
biplot_check(x, option = NULL, names = NULL,
             tools = getOption("biplotcompare.tools", "biplot-tools"))

\method{print}{biplot_check}(x, notes = TRUE, \dots)
\method{summary}{biplot_check}(object, \dots)
\method{as.data.frame}{biplot_check}(x, \dots)
}
\arguments{
  \item{x}{a run, as for \code{\link{biplot_permute}}: a named list of
    ordinations, a comparison, or the path of an answers file (its data
    file found from the current folder, as the program finds it).  For the
    methods, a \code{"biplot_check"}.}
  \item{option, names, tools}{as for \code{\link{biplot_permute}}.}
  \item{notes}{whether \code{print} shows the notes as well as the errors
    and warnings.}
  \item{object}{a \code{"biplot_check"}.}
  \item{\dots}{ignored.}
}
\details{
  Ordinations made in R are checked before anything is written (their
  numbers of objects and variables, their names, their coordinates), so
  their check mostly says that the run goes through, or which points give
  NaN distances.  The check of an answers file on disk sees what the
  program would see: a value that is not a number, a data file too short,
  data left unread.  \code{print} shows each finding as the command does,
  \code{FILE:LINE:COLUMN: severity: message}, then the verdict.
}
\value{
  An object of class \code{"biplot_check"}, a list of
  \item{call}{the call.}
  \item{settings}{the run, as for \code{\link{biplot_permute}}.}
  \item{passes}{\code{TRUE} when the run reads the whole data file and
    gives finite distances.}
  \item{findings}{a data frame, one row a finding: \code{severity}
    (\code{"error"}, \code{"warning"} or \code{"note"}), \code{file},
    \code{line}, \code{column}, the program's \code{error} number, the
    \code{ordination}, \code{point} and \code{dimension} it concerns
    (\code{NA} where there is none), and the \code{message}.}
  \code{as.data.frame} gives the findings.
}
\seealso{\code{\link{write_biplot_data}}.}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
if (nzchar(Sys.which("biplot-tools"))) {
  biplot_check(list(scale1 = pca, scale0 = biplot_points(pca, scaling = 0)))
}
}
\keyword{file}
