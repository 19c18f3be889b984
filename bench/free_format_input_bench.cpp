// Free-format input: parse_real32 against the standard library's readers on
// coordinate texts, and whole data files scanned through input statements
// against plain block reads of the same file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "textio/free_format_input.h"
#include "textio/units.h"

namespace {

// Coordinate texts as a data file holds them, each followed by a NUL so that
// strtof can read them in place.
class CoordinateTexts {
 public:
  CoordinateTexts() {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> coordinate(-12.0, 12.0);
    std::uniform_int_distribution<int> shape(0, 9);
    char text[48];
    for (int i = 0; i < 4096; ++i) {
      const double v = coordinate(random);
      const int s = shape(random);
      // Mostly fixed notation with six or seven decimals, some exponents.
      const int n = s < 6   ? std::snprintf(text, sizeof text, "%.6f", v)
                    : s < 8 ? std::snprintf(text, sizeof text, "%.7f", v / 10)
                    : s < 9 ? std::snprintf(text, sizeof text, "%.6E", v * 1e-3)
                            : std::snprintf(text, sizeof text, "%.4f", v);
      starts_.push_back(storage_.size());
      lengths_.push_back(static_cast<std::size_t>(n));
      storage_.append(text, static_cast<std::size_t>(n));
      storage_.push_back('\0');
    }
  }
  std::size_t size() const { return starts_.size(); }
  std::string_view text(std::size_t i) const { return {storage_.data() + starts_[i], lengths_[i]}; }
  const char* c_str(std::size_t i) const { return storage_.data() + starts_[i]; }
  std::size_t total_length() const { return storage_.size() - size(); }

 private:
  std::string storage_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> lengths_;
};

const CoordinateTexts& coordinate_texts() {
  static const CoordinateTexts texts;
  return texts;
}

template <typename Parse>
void run_parse(benchmark::State& state, Parse parse) {
  const CoordinateTexts& texts = coordinate_texts();
  for (auto _ : state) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      float v = parse(texts, i);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(texts.total_length()));
}

void parse_ours(benchmark::State& state) {
  run_parse(state, [](const CoordinateTexts& t, std::size_t i) {
    return *textio::parse_real32(t.text(i));
  });
}

void parse_from_chars(benchmark::State& state) {
  run_parse(state, [](const CoordinateTexts& t, std::size_t i) {
    const std::string_view s = t.text(i);
    float v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
  });
}

void parse_strtof(benchmark::State& state) {
  run_parse(state, [](const CoordinateTexts& t, std::size_t i) {
    return std::strtof(t.c_str(i), nullptr);
  });
}

BENCHMARK(parse_ours)->Name("parse_real32/ours");
BENCHMARK(parse_from_chars)->Name("parse_real32/from_chars");
BENCHMARK(parse_strtof)->Name("parse_real32/strtof");

// A data file of points with three coordinates each, about 2 MB, in a
// directory of its own that is removed at exit.
constexpr int data_points = 60000;
constexpr int data_dimensions = 3;

class DataFile {
 public:
  DataFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ffi-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory_ = pattern;
    path_ = directory_ + "/data.txt";
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-12.0, 12.0);
    std::string text;
    char value[32];
    for (int i = 0; i < data_points; ++i) {
      for (int j = 0; j < data_dimensions; ++j) {
        const int n = std::snprintf(value, sizeof value, "  %10.6f", coordinate(random));
        text.append(value, static_cast<std::size_t>(n));
      }
      text += "\r\n";
    }
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    size_ = text.size();
  }
  ~DataFile() {
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  const std::string& path() const { return path_; }
  std::size_t size() const { return size_; }

 private:
  std::string directory_;
  std::string path_;
  std::size_t size_ = 0;
};

const DataFile& data_file() {
  static const DataFile file;
  return file;
}

void scan_ours(benchmark::State& state) {
  const DataFile& file = data_file();
  if (file.size() == 0) {
    state.SkipWithError("no data file");
    return;
  }
  float point[data_dimensions];
  for (auto _ : state) {
    textio::open_unit(1, file.path().data(), file.path().size());
    for (int i = 0; i < data_points; ++i) {
      textio::start_read(textio::unit_number(1), textio::ReadFormat::free_format);
      for (float& item : point) textio::get_item(item);
      textio::finish_read();
      benchmark::DoNotOptimize(point);
    }
    textio::close_unit(1);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

void scan_block_read(benchmark::State& state) {
  const DataFile& file = data_file();
  if (file.size() == 0) {
    state.SkipWithError("no data file");
    return;
  }
  std::vector<char> block(textio::file_block_size);
  for (auto _ : state) {
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    std::size_t total = 0;
    for (;;) {
      const ssize_t n = ::read(fd, block.data(), block.size());
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
      benchmark::DoNotOptimize(block.data());
    }
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

BENCHMARK(scan_ours)->Name("scan_data_file/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(scan_block_read)->Name("scan_data_file/block_read")->Unit(benchmark::kMillisecond);

}  // namespace
