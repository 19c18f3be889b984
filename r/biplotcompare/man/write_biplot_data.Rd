\name{write_biplot_data}
\alias{write_biplot_data}
\title{Write the Data File, the Answers and the Names of a Run}
\description{
  Writes ordinations into the data file \code{biplot-compare} reads (every
  point's coordinates, one point to a line, the objects of an ordination
  before its variables, ordination after ordination), the answers of its
  dialogue and the names file of \code{biplot-tools}.
}
\usage{
write_biplot_data(ordinations, file, option = 0,
                  names_file = sibling_file(file, "-names.tsv"),
                  answers_file = sibling_file(file, "-answers.txt"),
                  data_name = basename(file))
}
\arguments{
  \item{ordinations}{a list of ordinations, named by what they are; each
    element an ordination that \code{\link{biplot_points}} takes (with its
    default choices and scaling) or the points it gave.}
  \item{file}{the data file to write.}
  \item{option}{the weighting option: 0, each point counts as its squared
    length over the largest squared length of its kind; 1, as its length
    over the largest length.  Other whole numbers are passed on as they
    are.}
  \item{names_file}{the names file to write (tab-separated: \code{kind},
    \code{index}, \code{name}), or \code{NULL} for none.  By default beside
    the data file: \file{NAME-names.tsv} for \file{NAME.dat}.}
  \item{answers_file}{the answers file, or \code{NULL} for none; by default
    \file{NAME-answers.txt}.}
  \item{data_name}{the name of the data file as the answers give it, that
    is as the program opens it from the folder it runs in.  The program
    takes at most 25 characters.}
}
\details{
  The program reads every coordinate into a 32-bit real.  Each is written
  as the shortest decimal (nine significant digits at most) that reads back
  as the coordinate rounded to 32 bits, so that the program computes with
  exactly the real R rounds it to, never a neighbour of it.

  The ordinations must have the same objects and the same variables in the
  same order and on as many axes; the first mismatch (in number, in name,
  or the same names in another order) is an error, and nothing is written.
  Coordinates that are not finite numbers are refused too, and so are
  those beyond the 32-bit reals (above 3.4028235e+38 in magnitude), which
  the program would read as infinities.  A file that cannot be written (a
  folder, a missing folder) is an error naming it and saying why.

  A warning names the points of zero length (in the program's 32-bit
  arithmetic): they have no direction, so their weights and every distance
  of their ordination are NaN; another the points whose squared length is
  beyond the 32-bit reals, whose weights and distances are NaN as well.  A warning also says when \code{data_name} is
  longer than the 25 characters the program keeps.
}
\value{
  Invisibly, a list with the paths \code{data}, \code{answers} and
  \code{names}.
}
\seealso{\code{\link{biplot_compare}}, which writes these files into a
  folder of its own and runs the program there.}
\examples{
pca <- prcomp(USArrests, scale. = TRUE)
dir <- tempfile()
dir.create(dir)
files <- write_biplot_data(list(scale1 = pca,
                                scale0 = biplot_points(pca, scaling = 0)),
                           file.path(dir, "usarrests.dat"))
readLines(files$answers)
# then, in that folder:  biplot-compare < usarrests-answers.txt
}
\keyword{file}
