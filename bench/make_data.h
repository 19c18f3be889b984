#pragma once
// Generated inputs for whole runs: a data file of realistic biplot
// coordinates and the answers that go with it, deterministic from a seed.
//
// Every ordination is the same underlying configuration seen through its own
// scaling, rotation and noise, as several ordinations of one data set are;
// values are written with six significant digits.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchdata {

struct Counts {
  int dimensions, ordinations, objects, variables, option;
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 2862933555777941757ull + 3037000493ull) {}
  double uniform() {  // in [0, 1)
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
  }
  double normal() {  // Box-Muller
    const double u = 1.0 - uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uniform());
  }

 private:
  std::uint64_t state_;
};

// Writes the data file to `data_path`; returns the answers (the dialogue's
// input), naming the data file by `data_name`.
inline std::string make_data(const Counts& c, std::uint64_t seed, const std::string& data_path,
                             const std::string& data_name) {
  Random random(seed);
  const int points = c.objects + c.variables;
  std::vector<double> base(static_cast<std::size_t>(points) * static_cast<std::size_t>(c.dimensions));
  for (int j = 0; j < points; ++j) {
    const double spread = j < c.objects ? 1.0 : 2.5;
    for (int k = 0; k < c.dimensions; ++k) {
      base[static_cast<std::size_t>(j) * static_cast<std::size_t>(c.dimensions) + static_cast<std::size_t>(k)] =
          spread * random.normal() / (1.0 + k);
    }
  }
  std::FILE* f = std::fopen(data_path.c_str(), "wb");
  if (f == nullptr) return {};
  std::vector<char> buffer(1 << 16);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  for (int i = 0; i < c.ordinations; ++i) {
    const double object_scale = 0.5 + random.uniform();
    const double variable_scale = 0.5 + random.uniform();
    const double angle = 0.3 * random.normal();
    const double noise = 0.05 + 0.1 * random.uniform();
    for (int j = 0; j < points; ++j) {
      const double scale = j < c.objects ? object_scale : variable_scale;
      const double* x = &base[static_cast<std::size_t>(j) * static_cast<std::size_t>(c.dimensions)];
      for (int k = 0; k < c.dimensions; ++k) {
        double v = x[k];
        if (k + 1 < c.dimensions && k % 2 == 0) {
          v = std::cos(angle) * x[k] - std::sin(angle) * x[k + 1];
        } else if (k % 2 == 1) {
          v = std::sin(angle) * x[k - 1] + std::cos(angle) * x[k];
        }
        v = scale * v + noise * random.normal();
        std::fprintf(f, k == 0 ? "%.6g" : " %.6g", v);
      }
      std::fputc('\n', f);
    }
  }
  std::fclose(f);
  return data_name + "\n" + std::to_string(c.dimensions) + "\n" + std::to_string(c.ordinations) +
         "\n" + std::to_string(c.objects) + "\n" + std::to_string(c.variables) + "\n" +
         std::to_string(c.option) + "\n";
}

}  // namespace benchdata
