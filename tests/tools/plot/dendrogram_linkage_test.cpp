// Clustering merge by merge: a worked example, the tie rule, and R's hclust
// on the same matrices where R is installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/in_process.h"
#include "tools/plot/dendrogram_linkage.h"

namespace {

using tools::cluster;
using tools::Dendrogram;
using tools::Linkage;

// The dissimilarities of points on a line.
std::vector<double> line_distances(const std::vector<double>& at) {
  const std::size_t n = at.size();
  std::vector<double> d(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) d[i + n * j] = at[i] > at[j] ? at[i] - at[j] : at[j] - at[i];
  }
  return d;
}

struct Expected {
  std::vector<std::int32_t> merges;  // left, right, row by row
  std::vector<double> heights;
  std::vector<std::int32_t> order;
};

void expect_tree(const Dendrogram& tree, const Expected& expected) {
  std::vector<std::int32_t> merges;
  std::vector<double> heights;
  for (const auto& m : tree.merges) {
    merges.push_back(m.left);
    merges.push_back(m.right);
    heights.push_back(m.height);
  }
  EXPECT_EQ(merges, expected.merges);
  EXPECT_EQ(heights, expected.heights);
  EXPECT_EQ(tree.order, expected.order);
}

// Points at 0, 1, 3, 7 and 15, worked by hand. Average: {1,2} at 1; with 3
// at (3 + 2) / 2; with 4 at (7 + 6 + 4) / 3; with 5 at (15 + 14 + 12 + 8) / 4.
TEST(DendrogramLinkage, WorkedExampleEachLinkage) {
  const auto d = line_distances({0, 1, 3, 7, 15});
  const std::vector<std::int32_t> merges = {-1, -2, -3, 1, -4, 2, -5, 3};
  const std::vector<std::int32_t> order = {5, 4, 3, 1, 2};
  expect_tree(cluster(d, 5, Linkage::average), {merges, {1.0, 2.5, 17.0 / 3.0, 12.25}, order});
  expect_tree(cluster(d, 5, Linkage::complete), {merges, {1.0, 3.0, 7.0, 15.0}, order});
  expect_tree(cluster(d, 5, Linkage::single), {merges, {1.0, 2.0, 4.0, 8.0}, order});
}

// Two groups, {1, 4} and {2, 3}: merges are labelled leaf first, lower
// merge first, and the order expands the last merge left side first.
TEST(DendrogramLinkage, LabelsAndOrderOfTwoGroups) {
  const auto d = line_distances({0, 10, 11, 0.5});
  expect_tree(cluster(d, 4, Linkage::average), {{-1, -4, -2, -3, 1, 2}, {0.5, 1.0, 10.25}, {1, 4, 2, 3}});
}

// Every distance equal: the pair met first is joined, (1, 2), then the
// cluster at 1 with its first neighbour 3, then 4.
TEST(DendrogramLinkage, TiesGoToTheLowerIndices) {
  const std::vector<double> d(16, 1.0);
  expect_tree(cluster(d, 4, Linkage::average), {{-1, -2, -3, 1, -4, 2}, {1, 1, 1}, {4, 3, 1, 2}});
}

TEST(DendrogramLinkage, OneLeafAndNames) {
  const Dendrogram one = cluster({0.0}, 1, Linkage::single);
  EXPECT_TRUE(one.merges.empty());
  EXPECT_EQ(one.order, std::vector<std::int32_t>{1});
  EXPECT_EQ(tools::parse_linkage("complete"), Linkage::complete);
  EXPECT_EQ(tools::parse_linkage("ward"), std::nullopt);
  EXPECT_STREQ(tools::linkage_name(Linkage::average), "average");
}

// SplitMix64, for matrices that are the same on every machine.
std::uint64_t next_random(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// R's hclust on random matrices, some with many ties (values of one digit),
// for each linkage: the same merges, the same heights to the bit, the same
// order.
TEST(DendrogramLinkage, AgreesWithRHclust) {
  if (std::system("Rscript --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "R is not installed";
  testsupport::TempDir dir;
  struct Case {
    std::int32_t n;
    std::vector<double> d;
    Linkage linkage;
  };
  std::vector<Case> cases;
  std::uint64_t state = 15;
  const Linkage linkages[] = {Linkage::average, Linkage::complete, Linkage::single};
  for (const std::int32_t n : {2, 3, 5, 8, 13, 30}) {
    for (const bool ties : {false, true}) {
      for (const Linkage linkage : linkages) {
        std::vector<double> d(static_cast<std::size_t>(n * n), 0.0);
        for (std::int32_t i = 0; i < n; ++i) {
          for (std::int32_t j = i + 1; j < n; ++j) {
            const double u = static_cast<double>(next_random(state) >> 11) * 0x1p-53;
            const double v = ties ? static_cast<double>(static_cast<int>(u * 4.0)) : u;
            d[static_cast<std::size_t>(i + n * j)] = d[static_cast<std::size_t>(j + n * i)] = v;
          }
        }
        cases.push_back({n, d, linkage});
      }
    }
  }
  std::ostringstream input;
  input.precision(17);
  for (const Case& c : cases) {
    input << c.n << ' ' << tools::linkage_name(c.linkage);
    for (const double v : c.d) input << ' ' << v;
    input << '\n';
  }
  dir.write_file("matrices.txt", input.str());
  dir.write_file("hclust.R",
                 "for (line in readLines('matrices.txt')) {\n"
                 "  f <- strsplit(line, ' ')[[1]]; n <- as.integer(f[1])\n"
                 "  m <- matrix(as.numeric(f[-(1:2)]), n, n)\n"
                 "  h <- hclust(as.dist(m), method = f[2])\n"
                 "  cat(t(h$merge), sprintf('%.17g', h$height), h$order, '\\n')\n"
                 "}\n");
  ASSERT_EQ(std::system("Rscript hclust.R > trees.txt 2> r.err"), 0) << dir.read_file("r.err");
  std::istringstream trees(dir.read_file("trees.txt"));
  for (const Case& c : cases) {
    const Dendrogram tree = cluster(c.d, c.n, c.linkage);
    std::string line;
    ASSERT_TRUE(std::getline(trees, line));
    std::istringstream r(line);
    Expected expected;
    for (std::int32_t k = 0; k < 2 * (c.n - 1); ++k) {
      std::int32_t v;
      r >> v;
      expected.merges.push_back(v);
    }
    for (std::int32_t k = 0; k < c.n - 1; ++k) {
      std::string v;
      r >> v;
      expected.heights.push_back(std::strtod(v.c_str(), nullptr));
    }
    for (std::int32_t k = 0; k < c.n; ++k) {
      std::int32_t v;
      r >> v;
      expected.order.push_back(v);
    }
    SCOPED_TRACE(testing::Message() << c.n << " leaves, " << tools::linkage_name(c.linkage));
    expect_tree(tree, expected);
  }
}

}  // namespace
