# Numbers and tables for people: what the print and summary methods show.

# Plain decimals with a leading zero and `digits` significant digits
# (0.02378, 1.461, 0.1600), the scientific form (1.2e-05) only outside 1e-4
# to 1e6; zero is 0; NaN, Inf and NA as R writes them.
people_numbers <- function(x, digits = 4L) {
  x <- as.double(x)
  text <- rep("NA", length(x))
  text[is.nan(x)] <- "NaN"
  text[x %in% Inf] <- "Inf"
  text[x %in% -Inf] <- "-Inf"
  at <- which(is.finite(x))
  v <- signif(x[at], digits)
  a <- abs(v)
  plain <- a == 0 | (a >= 1e-4 & a < 1e6)
  # The power of ten of the leading digit, exact at the powers themselves.
  e <- floor(log10(ifelse(a == 0, 1, a)))
  e <- e + (a >= 10^(e + 1)) - (a < 10^e & a != 0)
  shown <- character(length(v))
  shown[a == 0] <- "0"
  decimal <- plain & a != 0
  shown[decimal] <- sprintf("%.*f", as.integer(pmax(0, digits - 1 - e[decimal])), v[decimal])
  # The scientific form without the zeros that end its mantissa.
  shown[!plain] <- sub("\\.?0+e", "e", sprintf("%.*e", as.integer(digits - 1L), v[!plain]))
  text[at] <- shown
  text
}

# Shares in percent: 2.378%.
people_percent <- function(x, digits = 4L) {
  ifelse(is.na(x), people_numbers(x), paste0(people_numbers(x, digits), "%"))
}

# p-values as R prints them (0.001, 0.0423, 0.5), with "<= floor" for those
# at the smallest value the permutations allow.
people_p <- function(p, floor = 0, digits = 3L) {
  text <- sub("(\\.[0-9]*[1-9])0+$|\\.0+$", "\\1", people_numbers(p, digits))
  at_floor <- !is.na(p) & floor > 0 & abs(p - floor) <= floor * 1e-9
  text[at_floor] <- paste("<=", sub("(\\.[0-9]*[1-9])0+$|\\.0+$", "\\1",
                                    people_numbers(floor, digits)))
  text
}

# Text padded with blanks to `width` display columns, on the left (numbers)
# or on the right.
pad <- function(text, width, left = FALSE) {
  blanks <- strrep(" ", pmax(0L, width - nchar(text, type = "width")))
  if (left) paste0(blanks, text) else paste0(text, blanks)
}

# A column of numbers aligned on their decimal points: the part before the
# point (or before an exponent or a percent sign) right-aligned, the rest
# left-aligned.
align_on_point <- function(text) {
  at <- regexpr("[.e%]", text)
  before <- ifelse(at > 0L, substr(text, 1L, at - 1L), text)
  after <- ifelse(at > 0L, substring(text, at), "")
  paste0(pad(before, max(nchar(before, type = "width")), left = TRUE),
         pad(after, max(nchar(after, type = "width"))))
}

# The lines of a table: `cells` is a named list of character columns, the
# names its header; the columns where `numbers` is TRUE are aligned on the
# point and headed on the right, the others on the left. Two blanks between
# columns.
table_lines <- function(cells, numbers) {
  columns <- lapply(seq_along(cells), function(k) {
    v <- cells[[k]]
    if (numbers[k]) v <- align_on_point(v)
    width <- max(nchar(c(names(cells)[k], v), type = "width"))
    c(pad(names(cells)[k], width, left = numbers[k]), pad(v, width, left = numbers[k]))
  })
  sub(" +$", "", do.call(paste, c(columns, sep = "  ")))
}

print_lines <- function(lines) cat(paste0(lines, "\n"), sep = "")

# A matrix of numbers under its column names, its row names on the left.
matrix_lines <- function(m, digits) {
  cells <- c(list(rownames(m)), lapply(seq_len(ncol(m)), function(k) people_numbers(m[, k], digits)))
  names(cells) <- c("", colnames(m))
  table_lines(cells, numbers = c(FALSE, rep(TRUE, ncol(m))))
}
