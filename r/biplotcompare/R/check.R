# biplot_check(): will the run go through, and what is wrong where.

biplot_check <- function(x, option = NULL, names = NULL,
                         tools = getOption("biplotcompare.tools", "biplot-tools")) {
  source <- verb_source(x, option, names)
  found <- engine("check", source, list(tools = tools))
  structure(list(call = match.call(), settings = verb_settings(source),
                 passes = found$passes, findings = found$findings),
            class = "biplot_check")
}

# What every verb's result says of its run: the answers file it was given,
# or the counts and labels of the run of points.
verb_settings <- function(source) {
  if (inherits(source, "biplot_run_files")) {
    return(list(answers = source$answers, names = source$names))
  }
  list(option = source$option, ordinations = source$labels, objects = source$objects,
       variables = source$variables, dimensions = source$dimensions)
}

# "4 biplots of 50 objects and 4 variables (option 0)", or the answers file.
run_line <- function(settings) {
  if (!is.null(settings$answers)) return(sprintf("the run of %s", basename(settings$answers)))
  sprintf("%d biplots of %d objects and %d variables (option %d)", length(settings$ordinations),
          settings$objects, settings$variables, settings$option)
}

# A finding as the command writes it: FILE:LINE:COLUMN: severity: message.
finding_lines <- function(findings) {
  place <- findings$file
  place[!is.na(findings$line)] <- paste0(place, ":", findings$line)[!is.na(findings$line)]
  at_column <- !is.na(findings$line) & !is.na(findings$column)
  place[at_column] <- paste0(place, ":", findings$column)[at_column]
  ifelse(is.na(place), paste0(findings$severity, ": ", findings$message),
         paste0(place, ": ", findings$severity, ": ", findings$message))
}

severity_counts <- function(findings) {
  vapply(c(error = "error", warning = "warning", note = "note"),
         function(s) sum(findings$severity == s, na.rm = TRUE), 0L)
}

check_verdict <- function(x) {
  counts <- severity_counts(x$findings)
  plural <- function(n, word) sprintf("%d %s%s", n, word, if (n == 1L) "" else "s")
  sprintf("%s: %s, %s", if (x$passes) "the run goes through with finite results" else "the run has a problem",
          plural(counts[["error"]], "error"), plural(counts[["warning"]], "warning"))
}

print.biplot_check <- function(x, notes = TRUE, ...) {
  cat(sprintf("Check of %s\n\n", run_line(x$settings)))
  shown <- if (notes) x$findings else x$findings[x$findings$severity != "note", , drop = FALSE]
  if (nrow(shown)) {
    print_lines(finding_lines(shown))
    cat("\n")
  }
  cat(check_verdict(x), "\n", sep = "")
  invisible(x)
}

summary.biplot_check <- function(object, ...) {
  structure(list(settings = object$settings, passes = object$passes,
                 counts = severity_counts(object$findings),
                 first = utils::head(object$findings[object$findings$severity != "note", , drop = FALSE], 1L),
                 verdict = check_verdict(object)),
            class = "summary.biplot_check")
}

print.summary.biplot_check <- function(x, ...) {
  cat(sprintf("Check of %s\n", run_line(x$settings)))
  cat(x$verdict, "\n", sep = "")
  if (nrow(x$first)) cat("first: ", finding_lines(x$first), "\n", sep = "")
  invisible(x)
}

as.data.frame.biplot_check <- function(x, ...) x$findings
