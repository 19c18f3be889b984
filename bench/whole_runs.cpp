// Whole runs of the program on generated inputs of growing size, each set
// against its floor, measured in the same run: formatting as many weights
// with format_real32 and writing that many bytes in 8192-byte blocks.
//
//   whole_run_bench PROGRAM [SCALE...]   (scales: fractions of the largest run)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "make_data.h"
#include "textio/free_format_input.h"
#include "textio/free_format_output.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Measured {
  double seconds = 0;
  double peak_mib = 0;
  int status = -1;
  std::uintmax_t q_bytes = 0;
};

// Runs the program in `folder` with answers.txt as standard input.
Measured run_whole(const std::string& program, const std::string& folder) {
  Measured m;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int in = open("answers.txt", O_RDONLY);
    const int out = open("report.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::error_code ignored;
  m.q_bytes = std::filesystem::file_size(folder + "/Q.TXT", ignored);
  return m;
}

// The weights of a Q.TXT, read back (records 3 and on).
std::vector<float> weights_of(const std::string& path) {
  std::vector<float> weights;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return weights;
  std::string token;
  int records = 0;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!token.empty() && records >= 2) weights.push_back(textio::parse_real32(token).value_or(0.0f));
      token.clear();
      if (c == '\n') ++records;
    } else {
      token.push_back(static_cast<char>(c));
    }
  }
  std::fclose(f);
  return weights;
}

// The floor: the same weights formatted into a block and written out.
double output_floor(const std::vector<float>& weights, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char block[8192 + textio::item_buffer_size];
  std::size_t fill = 0;
  const auto start = Clock::now();
  for (const float w : weights) {
    fill += static_cast<std::size_t>(textio::format_real32(w, block + fill));
    if (fill >= 8192) {
      if (write(fd, block, 8192) != 8192) std::perror("write");
      fill -= 8192;
      std::copy(block + 8192, block + 8192 + fill, block);
    }
  }
  if (write(fd, block, fill) != static_cast<ssize_t>(fill)) std::perror("write");
  close(fd);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  unlink(path.c_str());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: whole_run_bench PROGRAM [SCALE...]\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  std::vector<int> divisors;
  for (int a = 2; a < argc; ++a) divisors.push_back(std::atoi(argv[a]));
  if (divisors.empty()) divisors = {16, 4, 1};

  std::printf("%-28s %8s %9s %9s %10s %9s %7s\n", "run (dims x ords x objs x vars)", "wall s",
              "peak MiB", "arrays", "ns/weight", "floor s", "ratio");
  for (const int divisor : divisors) {
    // The largest run: 20 ordinations x 2000 objects x 500 variables x 5
    // dimensions; smaller runs have fewer objects.
    const benchdata::Counts counts{5, 20, 2000 / divisor, 500, 0};
    std::string pattern = (std::filesystem::temp_directory_path() / "biplot-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string folder = pattern;
    const std::string answers = benchdata::make_data(counts, 7, folder + "/bench.dat", "bench.dat");
    std::FILE* f = std::fopen((folder + "/answers.txt").c_str(), "wb");
    std::fwrite(answers.data(), 1, answers.size(), f);
    std::fclose(f);

    // Each measurement starts with the disk quiet: what earlier runs wrote is
    // on disk, so their write-back does not fall into this one.
    sync();
    const Measured m = run_whole(program, folder);
    const double weights = static_cast<double>(counts.ordinations) * counts.objects * counts.variables;
    const std::vector<float> written = weights_of(folder + "/Q.TXT");
    sync();
    const double floor = output_floor(written, folder + "/floor.bin");
    const double points = static_cast<double>(counts.objects + counts.variables);
    const double arrays_mib =
        4.0 * (counts.ordinations * points * counts.dimensions + weights + points +
               counts.ordinations * counts.ordinations) / (1024.0 * 1024.0);
    char label[64];
    std::snprintf(label, sizeof label, "%d x %d x %d x %d", counts.dimensions, counts.ordinations,
                  counts.objects, counts.variables);
    std::printf("%-28s %8.3f %9.1f %9.1f %10.2f %9.3f %7.2f%s\n", label, m.seconds,
                m.peak_mib, arrays_mib, 1e9 * m.seconds / weights, floor, m.seconds / floor,
                m.status == 0 ? "" : "  (run failed)");
    std::printf("%-28s Q.TXT %.1f MB; peak memory above the arrays: %.1f MiB\n", "",
                static_cast<double>(m.q_bytes) / 1e6, m.peak_mib - arrays_mib);
    std::filesystem::remove_all(folder);
  }
  std::printf("\nGoals: ratio at most 1.5 on the largest run; ns/weight flat within 20%%;\n"
              "peak memory at most the arrays plus 16 MiB.\n");
  return 0;
}
