#include "tools/cli/verb_run.h"

#include <iostream>

#include "tools/output/output_file.h"
#include "tools/run/diagnostics.h"

namespace tools {

LoadedRun load_for_verb(const RunFiles& files) {
  LoadResult loaded = load_run(files);
  if (!loaded.warning.empty()) std::cerr << loaded.warning << '\n';
  return std::move(loaded.run);
}

void write_output_file(const std::string& path, const std::string& bytes) {
  std::cout.flush();  // what the verb printed comes first
  const OutputStatus status = write_output(path, bytes);
  if (!status.ok()) throw InputError(status.message);
}

int run_guarded(const char* verb, const std::function<int()>& work) {
  try {
    return work();
  } catch (const InputError& e) {
    std::cout.flush();
    std::cerr << "biplot-tools " << verb << ": " << e.what() << '\n';
    return 2;
  }
}

}  // namespace tools
