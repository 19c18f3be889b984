// make_data DIMENSIONS ORDINATIONS OBJECTS VARIABLES OPTION SEED FOLDER
// writes FOLDER/bench.dat and FOLDER/answers.txt for one whole run:
//   (cd FOLDER && biplot-compare < answers.txt)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "make_data.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: make_data DIMENSIONS ORDINATIONS OBJECTS VARIABLES OPTION SEED FOLDER\n");
    return 2;
  }
  const benchdata::Counts counts{std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                                 std::atoi(argv[4]), std::atoi(argv[5])};
  const std::string folder = argv[7];
  const std::string answers = benchdata::make_data(
      counts, std::strtoull(argv[6], nullptr, 10), folder + "/bench.dat", "bench.dat");
  std::FILE* f = std::fopen((folder + "/answers.txt").c_str(), "wb");
  if (answers.empty() || f == nullptr) {
    std::fprintf(stderr, "make_data: cannot write into %s\n", folder.c_str());
    return 1;
  }
  std::fwrite(answers.data(), 1, answers.size(), f);
  std::fclose(f);
  return 0;
}
