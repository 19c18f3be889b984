# The run's three files: the data file (coordinates only), the answers the
# program reads on its standard input, and the names file of biplot-tools.

# The longest data file name the program takes; the rest of a longer line is
# cut off.
max_data_name <- 25L

write_biplot_data <- function(ordinations, file, option = 0,
                              names_file = sibling_file(file, "-names.tsv"),
                              answers_file = sibling_file(file, "-answers.txt"),
                              data_name = basename(file)) {
  run <- as_run(ordinations, option)
  write_run(run, file, names_file, answers_file, data_name)
}

# The files of a run that as_run() has checked. Nothing is written before
# the names are known to fit a names file.
write_run <- function(run, file, names_file, answers_file, data_name = basename(file)) {
  check_data_name(data_name)
  warn_degenerate_points(run)
  names <- if (!is.null(names_file)) names_file_lines(run)

  # One point to a line, objects before variables, ordination after
  # ordination; each coordinate as the shortest decimal that the program
  # reads back as the coordinate rounded to 32 bits.
  lines <- unlist(lapply(run$points, function(p) {
    m <- rbind(p$objects, p$variables)
    digits <- matrix(float32_text(m), nrow = nrow(m))
    do.call(paste, c(lapply(seq_len(ncol(digits)), function(k) digits[, k]), sep = " "))
  }), use.names = FALSE)
  write_lines(lines, file, "the data file")

  if (!is.null(answers_file)) {
    write_lines(c(data_name, run$dimensions, length(run$points), run$objects, run$variables,
                  run$option), answers_file, "the answers file")
  }
  if (!is.null(names_file)) write_lines(names, names_file, "the names file")
  invisible(list(data = file, answers = answers_file, names = names_file))
}

sibling_file <- function(file, suffix) {
  file.path(dirname(file), paste0(sub("\\.[^.]*$", "", basename(file)), suffix))
}

write_lines <- function(lines, file, what) {
  con <- open_file(file, "wb", what)
  on.exit(close(con))
  writeLines(enc2utf8(as.character(lines)), con, sep = "\n", useBytes = TRUE)
}

check_data_name <- function(data_name) {
  if (!is.character(data_name) || length(data_name) != 1L || is.na(data_name) ||
      !nzchar(trimws(data_name)) || grepl("[\r\n]", data_name)) {
    stop("'data_name' is the data file's name on one line, as the program is to open it",
         call. = FALSE)
  }
  if (nchar(data_name, type = "bytes") > max_data_name) {
    warning(sprintf(paste0("the data file name '%s' is longer than %d characters: ",
                           "the program cuts it to '%s'; run it in the file's folder with a shorter name"),
                    data_name, max_data_name, substr(data_name, 1L, max_data_name)),
            call. = FALSE)
  }
}

# The lines of the run's names file: a header, then a line for every
# ordination, object and variable that has a name.
names_file_lines <- function(run) {
  rows <- function(kind, names) {
    if (is.null(names)) return(NULL)
    keep <- !is.na(names) & nzchar(names)
    data.frame(kind = rep(kind, sum(keep)), index = which(keep), name = names[keep])
  }
  table <- rbind(rows("ordination", ifelse(run$given, run$labels, NA_character_)),
                 rows("object", run$object_names),
                 rows("variable", run$variable_names))
  if (is.null(table)) table <- data.frame(kind = character(), index = integer(), name = character())
  bad <- grepl("[\t\r\n]", table$name)
  if (any(bad)) {
    stop(sprintf("the %s name '%s' holds a tab or a line end, which a names file cannot hold",
                 table$kind[bad][1L], table$name[bad][1L]), call. = FALSE)
  }
  c("kind\tindex\tname", paste(table$kind, table$index, table$name, sep = "\t"))
}
