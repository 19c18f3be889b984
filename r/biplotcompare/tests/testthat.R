library(testthat)
library(biplotcompare)

test_check("biplotcompare")
