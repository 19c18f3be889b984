# Seeds: a whole number from 0 to 2^64 - 1, as biplot-tools takes them. A
# number is taken up to 2^53, below which a double holds every whole number;
# any seed can be given as a string of digits.

seed_rule <- "the seed is a whole number from 0 to 18446744073709551615"

# The seed's digits, without leading zeros; an error for anything else.
seed_digits <- function(seed) {
  if (is.character(seed) && length(seed) == 1L && !is.na(seed) && grepl("^[0-9]+$", seed)) {
    digits <- sub("^0+(?=[0-9])", "", seed, perl = TRUE)
    # Twenty digits: compared in two halves of ten, each exact in a double.
    if (nchar(digits) < 20L ||
        nchar(digits) == 20L &&
          (as.numeric(substr(digits, 1L, 10L)) < 1844674407 ||
             as.numeric(substr(digits, 1L, 10L)) == 1844674407 &&
               as.numeric(substr(digits, 11L, 20L)) <= 3709551615)) {
      return(digits)
    }
  } else if (is.numeric(seed) && length(seed) == 1L && is.finite(seed) &&
             seed == floor(seed) && seed >= 0) {
    if (seed <= 2^53) return(format(seed, scientific = FALSE, digits = 16L))
    if (seed < 2^64) {
      stop(seed_rule, ": above 2^53 a number may not hold the seed meant; give its digits as a string",
           call. = FALSE)
    }
  }
  stop(seed_rule, call. = FALSE)
}

# A seed for R's own generator, set.seed(), which takes 32-bit integers: the
# seed modulo 2147483647 (2^31 - 1), worked out digit by digit.
r_seed <- function(digits) {
  r <- 0
  for (d in as.integer(strsplit(digits, "", fixed = TRUE)[[1L]])) r <- (r * 10 + d) %% 2147483647
  as.integer(r)
}
