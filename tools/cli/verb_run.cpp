#include "tools/cli/verb_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "tools/run/diagnostics.h"

namespace tools {

LoadedRun load_for_verb(const RunFiles& files) {
  LoadResult loaded = load_run(files);
  if (!loaded.warning.empty()) std::cerr << loaded.warning << '\n';
  return std::move(loaded.run);
}

void write_output_file(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout << bytes;
    std::cout.flush();
    if (!std::cout) throw input_error("<stdout>", "cannot write the picture");
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << bytes;
  if (out) out.close();
  if (!out) {
    throw input_error(path, std::string("cannot write the picture: ") + std::strerror(errno));
  }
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
