#pragma once
// A generated data set and the pair weights and distances of it, computed
// here straight from the formulas, in a layout of their own (nested vectors,
// per ordination), so that a slip in index order or rounding shows.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct GeneratedRun {
  std::int32_t dimensions, ordinations, objects, variables, option;
  std::string data;                                    // the data file's text
  std::vector<std::vector<std::vector<std::string>>> texts;  // [ordination][point][dimension]
};

// Coordinates with up to four significant digits, some negative, some zero,
// deterministic from the seed.
inline GeneratedRun generate_run(std::int32_t dimensions, std::int32_t ordinations,
                                 std::int32_t objects, std::int32_t variables, std::int32_t option,
                                 std::uint32_t seed) {
  GeneratedRun run{dimensions, ordinations, objects, variables, option, {}, {}};
  std::uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  run.texts.resize(static_cast<std::size_t>(ordinations));
  for (auto& ordination : run.texts) {
    ordination.resize(static_cast<std::size_t>(objects + variables));
    for (auto& point : ordination) {
      for (std::int32_t k = 0; k < dimensions; ++k) {
        const std::int32_t value = static_cast<std::int32_t>(next() % 6001) - 3000;
        const std::int32_t magnitude = value < 0 ? -value : value;
        std::string text = value < 0 ? "-" : "";
        text.append(std::to_string(magnitude / 1000));
        text.push_back('.');
        text.append(std::to_string(1000 + magnitude % 1000), 1);
        if (k > 0) run.data.push_back(' ');
        run.data.append(text);
        point.push_back(text);
      }
      run.data += "\n";
    }
  }
  return run;
}

// The generated texts read as the program reads them; `parse` is the
// reader's conversion of one text.
template <typename Parse>
std::vector<std::vector<std::vector<float>>> read_coordinates(const GeneratedRun& run, Parse parse) {
  std::vector<std::vector<std::vector<float>>> coordinates;
  for (const auto& ordination : run.texts) {
    coordinates.emplace_back();
    for (const auto& point : ordination) {
      coordinates.back().emplace_back();
      for (const auto& text : point) coordinates.back().back().push_back(parse(text));
    }
  }
  return coordinates;
}

struct ReferenceResult {
  std::vector<std::vector<float>> weights;    // [ordination][pair]
  std::vector<std::vector<float>> distances;  // [row][column], normalized separately
  std::vector<std::vector<float>> normalized;
  float constant = 0;
};

inline float fl32(double x) { return static_cast<float>(x); }

// `coordinates[i][j][k]` as read; the weights and distances of the formulas.
inline ReferenceResult reference_analysis(const std::vector<std::vector<std::vector<float>>>& coordinates,
                                          std::int32_t objects, std::int32_t option) {
  ReferenceResult result;
  for (const auto& points : coordinates) {
    std::vector<float> squared;
    float object_max = 0, variable_max = 0;
    for (std::size_t j = 0; j < points.size(); ++j) {
      float s = 0;
      for (const float x : points[j]) s = fl32(static_cast<double>(fl32(double(x) * double(x))) + s);
      squared.push_back(s);
      float& max = static_cast<std::int32_t>(j) < objects ? object_max : variable_max;
      if (s > max || std::isnan(s) || std::isnan(max)) max = s;
    }
    if (option == 1) {
      object_max = fl32(std::sqrt(double(object_max)));
      variable_max = fl32(std::sqrt(double(variable_max)));
    }
    std::vector<float> weights;
    for (std::size_t j = 0; j < static_cast<std::size_t>(objects); ++j) {
      for (std::size_t m = static_cast<std::size_t>(objects); m < points.size(); ++m) {
        float dot = 0;
        for (std::size_t k = 0; k < points[j].size(); ++k) {
          dot = fl32(double(points[j][k]) * double(points[m][k]) + double(dot));
        }
        const float cosine = fl32(double(dot) / std::sqrt(double(squared[j]) * double(squared[m])));
        const double a = option == 0 ? double(squared[j]) : std::sqrt(double(squared[j]));
        const double b = option == 0 ? double(squared[m]) : std::sqrt(double(squared[m]));
        weights.push_back(fl32(double(cosine) * (a / object_max + b / variable_max) / 2));
      }
    }
    result.weights.push_back(weights);
  }
  const std::size_t n = result.weights.size();
  const std::size_t pairs = n > 0 ? result.weights[0].size() : 0;
  result.constant = fl32(2 * std::sqrt(double(pairs)));
  result.distances.assign(n, std::vector<float>(n, 0.0f));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t l = i + 1; l < n; ++l) {
      float sum = 0;
      for (std::size_t p = 0; p < pairs; ++p) {
        const float difference = fl32(double(result.weights[i][p]) - double(result.weights[l][p]));
        sum = fl32(double(fl32(double(difference) * double(difference))) + double(sum));
      }
      result.distances[i][l] = result.distances[l][i] = fl32(std::sqrt(double(sum)));
    }
  }
  result.normalized = result.distances;
  for (auto& row : result.normalized) {
    for (float& d : row) d = fl32(double(d) / double(result.constant));
  }
  return result;
}

}  // namespace testsupport
