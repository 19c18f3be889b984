\name{biplotcompare-package}
\alias{biplotcompare-package}
\alias{biplotcompare}
\docType{package}
\title{Compare Several Biplots of One Data Set}
\description{
  \code{biplot-compare} is a console program that tells how far several
  ordinations (biplots) of one data set agree about the relation between
  every object and every variable.  For each ordination it computes a pair
  weight for every object-variable pair (the cosine of their angle, weighted
  by how long the two vectors are), writes these weights to the file
  \file{Q.TXT} and prints the Euclidean distances between the ordinations,
  raw and divided by a normalizing constant.

  This package is the step before and after the program:
  \itemize{
    \item \code{\link{biplot_points}} takes the object and variable points
      of an ordination as its own plot draws them (\code{prcomp},
      \code{princomp}, \pkg{vegan} \code{rda}, \code{cca},
      \code{capscale}, \code{dbrda}, \code{decorana} and \code{metaMDS},
      \pkg{ade4} \code{dudi} of every kind);
    \item \code{\link{write_biplot_data}} writes the data file, the answers
      and the names file of a run;
    \item \code{\link{biplot_compare}} runs the program and reads its
      results back as labelled matrices, an array of pair weights and a
      \code{dist} object, with \code{print} and \code{plot} methods;
    \item \code{\link{read_pair_weights}} and
      \code{\link{read_distance_report}} read the output of runs made
      outside R;
    \item \code{\link{biplot_weights}} computes the same weights and
      distances in R, in double precision;
    \item \code{\link{biplot_check}}, \code{\link{biplot_explain}} and
      \code{\link{biplot_permute}} call the companion command
      \code{biplot-tools} and return classed results with \code{print},
      \code{summary} and \code{plot} methods;
    \item \code{\link{biplot_bootstrap}} draws the sites again, refits every
      method and tells how far each distance moves and how well each
      branch of the tree is supported.
  }
}
\section{The program}{
  The functions that run \code{biplot-compare} look for it on the
  \env{PATH}, or where the option \code{biplotcompare.program} says;
  \code{biplot-tools} likewise, or where \code{biplotcompare.tools} says.
  Both are built from the source tree this package is part of.
}
\keyword{package}
