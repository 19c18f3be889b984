// The words of the Q.TXT stage.
#include "tools/check/pair_weight_file_stage.h"

namespace tools {

void tell_pair_weight_file(const UnitFileAccess& access, Findings& findings) {
  if (access.outcome == UnitFileAccess::Outcome::fails) {
    findings.add(Finding::Severity::error, "Q.TXT", {}, access.code, {},
                 "biplot-compare cannot write its pair weights here: " +
                     findings.stops_with(access.code));
  } else if (access.outcome == UnitFileAccess::Outcome::opens && !findings.stopped) {
    findings.add(Finding::Severity::note, "Q.TXT", {}, 0, {},
                 "exists here: the run will overwrite it");
  }
}

}  // namespace tools
