# The engine: every computation of the package, the weights and distances
# of a run and the tables of the verbs, goes through engine(). It takes a
# task, a source (a run of points from as_run(), or the answers and names
# files of a run on disk, from verb_source()) and the task's settings, and
# answers with plain R values, the same whichever way it computes them:
#
#   "distances"  list(weights = a matrix, one row an ordination, one column
#                a pair (objects varying slowest), or NULL unless
#                settings$weights; distances, normalized = n x n matrices;
#                normalizing_constant; files = the files written, or NULL;
#                computed_by = what computed them)
#   "check"      list(findings = data frame: severity, file, line, column,
#                error, ordination, point, dimension, message;
#                passes = whether the run goes through with finite results)
#   "explain"    list(summary = c(distance, normalized, normalizing_constant,
#                squared_distance); pairs, objects, variables = data frames
#                with the columns of explain_columns)
#   "permute"    data frame with the columns of permute_columns, one row a
#                pair of ordinations
#
# The numbers are those of the program's 32-bit arithmetic. Today the engine
# runs the built programs (the program route, in programs.R): biplot-compare
# for the distances, biplot-tools for the verbs.
engine <- function(task, source, settings = list()) {
  switch(task,
         distances = program_distances(source, settings),
         check = program_check(source, settings),
         explain = program_explain(source, settings),
         permute = program_permute(source, settings),
         stop(sprintf("the engine has no task '%s'", task), call. = FALSE))
}

# The columns of the verbs' tables, and their types.
explain_columns <- list(
  pairs = c(rank = "integer", object = "integer", object_name = "character",
            variable = "integer", variable_name = "character", weight_a = "double",
            weight_b = "double", difference = "double", share = "double",
            cumulative_share = "double"),
  objects = c(rank = "integer", object = "integer", object_name = "character",
              share = "double", cumulative_share = "double"),
  variables = c(rank = "integer", variable = "integer", variable_name = "character",
                share = "double", cumulative_share = "double"))

permute_columns <- c(first = "character", second = "character", distance = "double",
                     normalized = "double", null_mean = "double", "null_2.5%" = "double",
                     "null_97.5%" = "double", score = "double", p = "double", p_holm = "double")

check_columns <- c(severity = "character", file = "character", line = "integer",
                   column = "integer", error = "integer", ordination = "integer",
                   point = "integer", dimension = "integer", message = "character")

# The columns of `table` named in `columns`, each of its type: an empty text
# is NA, a missing column is all NA.
typed_columns <- function(table, columns) {
  n <- if (is.null(table)) 0L else nrow(table)
  out <- lapply(names(columns), function(name) {
    v <- if (!is.null(table) && name %in% names(table)) table[[name]] else rep(NA, n)
    if (is.character(v)) v[!nzchar(v)] <- NA
    switch(columns[[name]], character = as.character(v), integer = as.integer(v),
           double = as.double(v))
  })
  names(out) <- names(columns)
  as.data.frame(out, stringsAsFactors = FALSE, optional = TRUE)
}
