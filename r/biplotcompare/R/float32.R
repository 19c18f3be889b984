# 32-bit reals: biplot-compare reads every coordinate into one and computes
# with them. writeBin() converts a double to 32 bits as C does, to the
# nearest (ties to even), beyond the range to an infinity.

# x rounded to 32 bits, as doubles (which hold every 32-bit real exactly),
# in the shape of x.
as_float32 <- function(x) {
  f <- readBin(writeBin(as.double(x), raw(), size = 4L), "double", n = length(x), size = 4L)
  dim(f) <- dim(x)
  f
}

# The bits of x rounded to 32 bits, as signed 32-bit integers: for
# magnitudes only, as the pattern of -0 (the sign bit alone) is R's NA.
float32_bits <- function(x) {
  readBin(writeBin(as.double(x), raw(), size = 4L), "integer", n = length(x), size = 4L)
}

# The 32-bit reals of the given bits, as doubles.
float32_of_bits <- function(bits) {
  readBin(writeBin(as.integer(bits), raw(), size = 4L), "double", n = length(bits), size = 4L)
}

# The largest finite 32-bit real.
float32_max <- float32_of_bits(0x7F7FFFFFL)

# The text to write for each x, finite once rounded to 32 bits: the shortest
# decimal (at most 9 significant digits, in the form of %g) that reads back
# as x's 32-bit real, however the reader rounds on its way there. A decimal
# on the edge of the real's rounding interval or within 2^-40 of it, which a
# reader might take either way, is passed over for one digit more.
#
# A reader that takes the decimal first to a double (R's as.numeric, and the
# program's own reader, which scales the digits by a power of ten in double
# precision) lands within a few units of 2^-53 of the decimal; the decimal
# chosen here lies inside the 32-bit real's rounding interval by at least
# 2^-40 of its magnitude, so that step cannot carry it out, and rounding the
# double to 32 bits gives the real back. The nine-digit form always has that
# room: it is within 5e-9 of the real (relative to the power of ten below
# it), where the interval reaches 2^-25 (3e-8) on either side.
float32_text <- function(x) {
  f <- as_float32(x)
  text <- sprintf("%.9g", f)
  a <- abs(f)
  pending <- which(a != 0)
  if (length(pending) == 0L) return(text)
  bits <- float32_bits(a[pending])
  above <- float32_of_bits(bits + 1L)
  below <- float32_of_bits(bits - 1L)
  magnitude <- a[pending]
  # The edges of each real's rounding interval, exact in double precision;
  # above the largest real the interval reaches as far as below it.
  high <- ifelse(is.finite(above), (magnitude + above) / 2, magnitude + (magnitude - below) / 2)
  low <- (magnitude + below) / 2
  room <- magnitude * 2^-40
  sign <- ifelse(f[pending] < 0, "-", "")
  open <- seq_along(pending)
  for (digits in 1:8) {
    candidate <- sprintf(paste0("%.", digits, "g"), magnitude[open])
    value <- as.numeric(candidate)
    inside <- value > low[open] + room[open] & value < high[open] - room[open]
    text[pending[open[inside]]] <- paste0(sign[open[inside]], candidate[inside])
    open <- open[!inside]
    if (length(open) == 0L) break
  }
  text
}
