// The words of the results stage: points without a direction, weights that
// are not finite, a normalizing constant that fails, infinite distances.
#include <cmath>

#include "tools/check/results_stage.h"
#include "tools/check/wording.h"

namespace tools {

namespace {

using Severity = Finding::Severity;

const char* why_no_direction(PointWithoutDirection::Why why) {
  switch (why) {
    case PointWithoutDirection::Why::too_long:
      return "has a squared length too large for a 32-bit real";
    case PointWithoutDirection::Why::at_origin:
      return "is at the origin: it has no direction";
    case PointWithoutDirection::Why::too_short:
      return "is so short that its squared length is 0: it has no direction";
  }
  return "";
}

// "all 4 pair weights are", "the weights of object 2 with every variable are".
std::string which_weights(const WeightsNotFinite& w, const LoadedRun& run) {
  const analysis::RunParameters& p = run.parameters;
  const std::int32_t pairs = run.counts.pair_count;
  if (w.count == pairs) return "all " + counted(w.count, "pair weight", "pair weights") + " are";
  if (w.one_object && w.count == p.variable_count) {
    return "the weights of " + run.names.labelled(Names::Kind::object, w.first_object) +
           " with every variable are";
  }
  if (w.one_variable && w.count == p.object_count) {
    return "the weights of every object with " +
           run.names.labelled(Names::Kind::variable, w.first_variable) + " are";
  }
  return std::to_string(w.count) + " of its " + counted(pairs, "pair weight", "pair weights") +
         " are";
}

}  // namespace

void tell_results(const ResultsStage& stage, const LoadedRun& run, const std::string& data_file,
                  Findings& findings) {
  const analysis::RunParameters& p = run.parameters;
  const std::string nan_fault = "gives NaN or infinite results";
  for (const OrdinationResults& results : stage.ordinations) {
    const std::int32_t i = results.ordination;
    for (const PointWithoutDirection& point : results.points) {
      findings.add(Severity::error, data_file, {point.line, 1}, 0, {i, point.point, 0},
                   coordinate_label(run.names, p, {i, point.point, 0}, false) + " " +
                       why_no_direction(point.why) + ", so its cosines are NaN");
      findings.add_fault(nan_fault);
    }
    if (results.weights.count == 0) continue;
    findings.add(Severity::error, data_file, {}, 0, {i, 0, 0},
                 run.names.labelled(Names::Kind::ordination, i) + ": " +
                     which_weights(results.weights, run) + " NaN or infinite" +
                     (p.ordination_count > 1
                          ? ", and so is every distance from it to another ordination"
                          : ", and so is its row of Q.TXT"));
    findings.add_fault(nan_fault);
  }
  if (stage.constant_fails) {
    const std::int32_t pairs = run.counts.pair_count;
    findings.add(Severity::error, data_file, {}, 0, {},
                 "with " + counted(pairs, "pair", "pairs") + " the normalizing constant is " +
                     (std::isnan(stage.constant) ? "NaN" : "0") +
                     (p.ordination_count > 0 ? ", and every normalized distance NaN" : ""));
    findings.add_fault(nan_fault);
    return;
  }
  if (stage.infinite_distances != 0) {
    findings.add(Severity::error, data_file, {}, 0, {},
                 counted(stage.infinite_distances, "distance is", "distances are") +
                     " infinite: the pair weights are too large (see the weighting option)");
    findings.add_fault(nan_fault);
  }
}

}  // namespace tools
