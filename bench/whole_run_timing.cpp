// Whole runs of the program on generated inputs of growing size, each set
// against two floors measured right after it, in the same round:
//
//   formatting floor: the run's weights formatted as the run formats a row,
//                     in runs of whole vectors straight into an 8192-byte
//                     block, and written out block by block;
//   I/O floor:        the run's own Q.TXT bytes copied through an 8192-byte
//                     block and written with write(2).
//
// Every run starts in a fresh folder (no Q.TXT), as the goals are stated;
// each round then runs the program once more over the Q.TXT the fresh run
// left, the case of a folder that already holds one. Each is measured ROUNDS
// times (at least 5): min and median are printed, and the ratios are the
// median of each round's own ratio, so that a busy spell of the machine
// falls on both sides of a ratio alike.
//
//   whole_run_timing PROGRAM [ROUNDS [SCALE...]]   (scales: divisors of the largest run)

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Storage the child of fork does not inherit: the program's peak memory,
// which counts what its process held before exec, then leaves out the
// floors' copies of the weights and of Q.TXT.
template <typename T>
class Unshared {
 public:
  explicit Unshared(std::size_t count) : count_(count), bytes_(std::max<std::size_t>(1, count * sizeof(T))) {
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      std::perror("mmap");
      std::exit(1);
    }
    madvise(p, bytes_, MADV_DONTFORK);
    data_ = static_cast<T*>(p);
  }
  ~Unshared() { munmap(data_, bytes_); }
  Unshared(const Unshared&) = delete;
  Unshared& operator=(const Unshared&) = delete;
  T* begin() const { return data_; }
  T* end() const { return data_ + count_; }
  std::size_t size() const { return count_; }
  T* data() const { return data_; }

 private:
  std::size_t count_, bytes_;
  T* data_ = nullptr;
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

using Seconds = std::vector<double>;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The weights formatted straight into an 8192-byte block, in runs of whole
// vectors as the run formats a row (textio::format_real32_run), each full
// block then handed to `full` and the bytes past its end moved to the start.
constexpr std::size_t block_bytes = 8192;
constexpr std::size_t run_values = 16;
template <typename Full>
void format_into_blocks(const Unshared<float>& weights, Full full) {
  char block[block_bytes + run_values * textio::item_buffer_size];
  std::size_t fill = 0;
  for (std::size_t n = 0; n < weights.size();) {
    const std::size_t fits = (block_bytes - fill) / 14 / run_values * run_values;
    const std::size_t here = std::min(weights.size() - n, std::max(fits, run_values));
    fill += textio::format_real32_run(weights.data() + n, here, 1, block + fill);
    n += here;
    if (fill >= block_bytes) {
      full(block, block_bytes);
      fill -= block_bytes;
      std::memmove(block, block + block_bytes, fill);
    }
  }
  full(block, fill);
}

// The formatting floor: the same weights formatted into a block and written out.
double formatting_floor(const Unshared<float>& weights, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = Clock::now();
  format_into_blocks(weights, [fd](const char* block, std::size_t length) {
    if (write(fd, block, length) != static_cast<ssize_t>(length)) std::perror("write");
  });
  close(fd);
  const double seconds = seconds_since(start);
  unlink(path.c_str());
  return seconds;
}

// The I/O floor: the bytes of `q` copied through a block and written out.
double io_floor(const Unshared<char>& q, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char block[8192];
  const auto start = Clock::now();
  for (std::size_t at = 0; at < q.size(); at += sizeof block) {
    const std::size_t n = std::min(sizeof block, q.size() - at);
    std::memcpy(block, q.data() + at, n);
    if (write(fd, block, n) != static_cast<ssize_t>(n)) std::perror("write");
  }
  close(fd);
  const double seconds = seconds_since(start);
  unlink(path.c_str());
  return seconds;
}

// The formatting alone, into memory: in runs as a row is formatted, or one
// value at a time with format_real32.
double formatting_alone(const Unshared<float>& weights, bool in_runs) {
  char block[8192 + textio::item_buffer_size];
  std::size_t fill = 0, total = 0;
  const auto start = Clock::now();
  if (in_runs) {
    format_into_blocks(weights, [&](const char*, std::size_t length) { total += length; });
  } else {
    for (const float w : weights) {
      fill += static_cast<std::size_t>(textio::format_real32(w, block + fill));
      if (fill >= 8192) {
        total += fill;
        fill = 0;
      }
    }
  }
  const double seconds = seconds_since(start);
  if (total == 1) std::puts("");  // keeps the loops' results alive
  return seconds;
}

template <typename T>
void copy_into(const std::vector<T>& from, Unshared<T>& to) {
  std::copy(from.begin(), from.end(), to.begin());
}

void read_into(const std::string& path, Unshared<char>& to) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return;
  if (std::fread(to.data(), 1, to.size(), f) != to.size()) std::perror("read");
  std::fclose(f);
}

double min_of(Seconds s) { return *std::min_element(s.begin(), s.end()); }
double median_of(Seconds s) {
  std::sort(s.begin(), s.end());
  const std::size_t n = s.size();
  return n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: whole_run_timing PROGRAM [ROUNDS [SCALE...]]\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const int rounds = std::max(5, argc > 2 ? std::atoi(argv[2]) : 7);
  std::vector<int> divisors;
  for (int a = 3; a < argc; ++a) divisors.push_back(std::atoi(argv[a]));
  if (divisors.empty()) divisors = {16, 4, 1};

  std::printf("%d rounds each, fresh folders; times are min / median in seconds, ratios the\n"
              "median of each round's own ratio.\n\n", rounds);
  std::printf("%-20s %15s %15s %15s %8s %8s %9s %9s %9s %9s\n", "dims x ords x objs x vars",
              "whole run", "format floor", "I/O floor", "run/fmt", "run/I/O", "ns/weight", "ns/runs",
              "ns/alone", "peak+MiB");
  std::vector<double> per_weight;
  for (const int divisor : divisors) {
    // The largest run: 20 ordinations x 2000 objects x 500 variables x 5
    // dimensions; smaller runs have fewer objects.
    const benchdata::Counts counts{5, 20, 2000 / divisor, 500, 0};
    std::string pattern = (std::filesystem::temp_directory_path() / "biplot-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string folder = pattern;
    const std::string q_path = folder + "/Q.TXT";
    const std::string answers = benchdata::make_data(counts, 7, folder + "/bench.dat", "bench.dat");
    std::FILE* f = std::fopen((folder + "/answers.txt").c_str(), "wb");
    std::fwrite(answers.data(), 1, answers.size(), f);
    std::fclose(f);

    // A first run leaves the Q.TXT whose weights and bytes the floors use.
    Measured first = run_whole(program, folder);
    Unshared<float> written(static_cast<std::size_t>(counts.ordinations) * counts.objects * counts.variables);
    {
      const std::vector<float> read = weights_of(q_path);
      if (read.size() == written.size()) copy_into(read, written);
      else first.status = -1;
    }
    Unshared<char> q_bytes(first.q_bytes);
    read_into(q_path, q_bytes);
    const double weights = static_cast<double>(counts.ordinations) * counts.objects * counts.variables;

    Seconds run, over_existing, format_floor, input_output, in_lanes, alone;
    Seconds run_to_format, run_to_io, existing_to_fresh;
    double peak_mib = 0;
    bool failed = first.status != 0;
    for (int r = 0; r < rounds; ++r) {
      // Each measurement starts with the disk quiet: what earlier ones wrote
      // is on disk, so their write-back does not fall into this one.
      unlink(q_path.c_str());
      sync();
      const Measured m = run_whole(program, folder);
      run.push_back(m.seconds);
      peak_mib = std::max(peak_mib, m.peak_mib);
      failed = failed || m.status != 0;
      sync();
      input_output.push_back(io_floor(q_bytes, folder + "/floor.bin"));
      sync();
      format_floor.push_back(formatting_floor(written, folder + "/floor.bin"));
      sync();
      // The same run over the Q.TXT just written: the file is cut and
      // written anew in place.
      const Measured again = run_whole(program, folder);
      over_existing.push_back(again.seconds);
      failed = failed || again.status != 0;
      in_lanes.push_back(formatting_alone(written, true));
      alone.push_back(formatting_alone(written, false));
      run_to_io.push_back(run.back() / input_output.back());
      run_to_format.push_back(run.back() / format_floor.back());
      existing_to_fresh.push_back(over_existing.back() / run.back());
    }

    const double points = static_cast<double>(counts.objects + counts.variables);
    // The arrays as the program holds them: one of 2 MiB or more takes whole
    // 2 MiB pages.
    const auto array_mib = [](double elements) {
      const double mib = 4.0 * elements / (1024.0 * 1024.0);
      return mib >= 2.0 ? 2.0 * std::ceil(mib / 2.0) : mib;
    };
    const double arrays_mib = array_mib(counts.ordinations * points * counts.dimensions) +
                              array_mib(weights) + array_mib(points) +
                              array_mib(counts.ordinations * counts.ordinations);
    char label[64];
    std::snprintf(label, sizeof label, "%d x %d x %d x %d", counts.dimensions, counts.ordinations,
                  counts.objects, counts.variables);
    const auto pair = [](const Seconds& s) {
      static char text[4][32];
      static int next = 0;
      char* t = text[next++ % 4];
      std::snprintf(t, 32, "%.3f / %.3f", min_of(s), median_of(s));
      return t;
    };
    per_weight.push_back(1e9 * median_of(run) / weights);
    std::printf("%-20s %15s %15s %15s %8.2f %8.2f %9.1f %9.1f %9.1f %9.1f%s\n", label, pair(run),
                pair(format_floor), pair(input_output), median_of(run_to_format),
                median_of(run_to_io), per_weight.back(), 1e9 * min_of(in_lanes) / weights,
                1e9 * min_of(alone) / weights, peak_mib - arrays_mib, failed ? "  (run failed)" : "");
    std::printf("%-20s over an existing Q.TXT %s s, %.2f times the fresh run\n", "",
                pair(over_existing), median_of(existing_to_fresh));
    std::printf("%-20s Q.TXT %.1f MB; arrays %.1f MiB, peak %.1f MiB\n", "",
                static_cast<double>(q_bytes.size()) / 1e6, arrays_mib, peak_mib);
    std::filesystem::remove_all(folder);
  }
  const auto [fewest, most] = std::minmax_element(per_weight.begin(), per_weight.end());
  std::printf("\nns/weight: the median run over the weights; from the smallest to the largest per\n"
              "weight %.0f%% apart. ns/runs and ns/alone: the run's weights formatted into memory,\n"
              "in runs of whole vectors (as Q.TXT rows are) and one by one with format_real32, the\n"
              "minimum. peak+MiB: peak memory above the arrays.\n"
              "Goals: run/I/O at most 3.0 on the largest run; ns/weight flat within 20%%; peak\n"
              "memory at most the arrays plus 16 MiB.\n",
              100.0 * (*most / *fewest - 1.0));
  return 0;
}
