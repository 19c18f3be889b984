#include "analysis/run_analysis.h"

#include <cstring>

#include "analysis/dialogue.h"
#include "analysis/distance_report.h"
#include "analysis/ordination_data.h"
#include "analysis/pair_weight_file.h"
#include "analysis/pair_weights.h"
#include "analysis/run_parameters.h"
#include "textio/run_time_errors.h"
#include "textio/units.h"

namespace analysis {

namespace {

// The arrays live until the process ends.
Arrays arrays;
char data_file_name[data_file_name_length];

}  // namespace

void run_analysis() {
  std::memset(data_file_name, ' ', sizeof data_file_name);
  RunParameters parameters;
  hold_dialogue(data_file_name, parameters);

  const DerivedCounts counts = derive_counts(parameters);
  // Counts whose arrays could not be addressed with 32-bit sizes are refused
  // before anything is allocated or read.
  if (!counts_fit(parameters)) textio::report_error(textio::error_buffer_allocation);

  release_arrays(arrays);  // holds nothing, unless an earlier run shared this process
  arrays = allocate_arrays(parameters, counts);
  read_coordinates(arrays.coordinates, parameters, counts);
  if (!compute_pair_weights(parameters, counts, arrays)) {
    textio::report_error(textio::error_buffer_allocation);
  }
  write_pair_weight_file(data_file_name, parameters, counts, arrays.pair_weights);
  write_distance_report(parameters, counts, arrays.pair_weights, arrays.distances);
  textio::stop_run(" ");
}

}  // namespace analysis
