# Opening the files of a run. A file that cannot be opened stops the call
# with its role, its name and the system's reason ("cannot write the data
# file 'x/biplot.dat': No such file or directory"), never with R's bare
# "cannot open the connection".

# A connection to `file` opened in `mode` ("rb" or "wb"); `what` names the
# file's role ("the data file").
open_file <- function(file, mode, what) {
  verb <- if (startsWith(mode, "r")) "read" else "write"
  if (!is.character(file) || length(file) != 1L || is.na(file) || !nzchar(file)) {
    stop(sprintf("%s is named by one path", what), call. = FALSE)
  }
  if (dir.exists(file)) {
    stop(sprintf("cannot %s %s '%s': it is a folder", verb, what, file), call. = FALSE)
  }
  if (verb == "read" && !file.exists(file)) {
    stop(sprintf("cannot read %s '%s': there is no such file", what, file), call. = FALSE)
  }
  # R says why in a warning before its error: the warning's reason is kept,
  # the error's words are not.
  reason <- NULL
  con <- tryCatch(withCallingHandlers(file(file, open = mode), warning = function(w) {
    reason <<- conditionMessage(w)
    invokeRestart("muffleWarning")
  }), error = function(e) {
    if (is.null(reason)) reason <<- conditionMessage(e)
    NULL
  })
  if (is.null(con)) {
    stop(sprintf("cannot %s %s '%s': %s", verb, what, file, sub("^.*: ", "", reason)),
         call. = FALSE)
  }
  con
}

# The folder `dir`, made when it is missing; its full path.
make_folder <- function(dir) {
  if (!is.character(dir) || length(dir) != 1L || is.na(dir) || !nzchar(dir)) {
    stop("'dir' is the path of one folder", call. = FALSE)
  }
  if (file.exists(dir) && !dir.exists(dir)) {
    stop(sprintf("cannot make the folder '%s': a file of that name is there", dir), call. = FALSE)
  }
  if (!dir.exists(dir)) {
    reason <- NULL
    made <- withCallingHandlers(dir.create(dir, recursive = TRUE), warning = function(w) {
      reason <<- conditionMessage(w)
      invokeRestart("muffleWarning")
    })
    if (!made) {
      stop(sprintf("cannot make the folder '%s'%s", dir,
                   if (is.null(reason)) "" else paste0(": ", sub("^.*, reason '(.*)'$", "\\1", reason))),
           call. = FALSE)
    }
  }
  normalizePath(dir)
}
