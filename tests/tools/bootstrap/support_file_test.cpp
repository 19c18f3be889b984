// The support of a tree read back from bootstrap's table: the cluster rows
// in merge order, each of the very ordinations of its merge; any other table
// refused at the line and column of its fault.

#include "tools/bootstrap/support_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/run/diagnostics.h"

namespace {

// Three leaves, ordinations 2, 5 and 3: merge 1 joins 2 and 3, merge 2 all.
tools::ObservedTree three() {
  tools::ObservedTree tree;
  tree.tree.merges = {{-1, -3, 0.1}, {-2, 1, 0.4}};
  tree.leaves = {2, 5, 3};
  return tree;
}

const std::string header = "table\tfirst\tmerge\tordinations\tshare\n";

TEST(SupportFile, TheClusterRowsInMergeOrder) {
  const std::string table = header + "pair\ta\t\t\t\ncluster\t\t1\t2 3\t0.25\nnearest\tb\t\t\t\ncluster\t\t2\t2 3 5\t1\n";
  EXPECT_EQ(tools::read_support_table(table, "s.tsv", three()), (std::vector<double>{0.25, 1.0}));
  // Line ends of either kind; NaN where no replicate had a tree.
  const std::string crlf = "table\tmerge\tordinations\tshare\r\ncluster\t1\t2 3\tNaN\r\ncluster\t2\t2 3 5\t0\r\n";
  const std::vector<double> read = tools::read_support_table(crlf, "s.tsv", three());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_TRUE(std::isnan(read[0]));
  EXPECT_EQ(tools::cluster_members_text({2, 3, 5}), "2 3 5");
}

TEST(SupportFile, OtherTablesAreRefusedAtTheirFault) {
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {"", "s.tsv: error: the support table is empty: write it with biplot-tools bootstrap --tsv"},
      {"table\tmerge\tshare\n", "s.tsv:1:1: error: not a table of biplot-tools bootstrap --tsv: its header has no column \"ordinations\""},
      {header + "cluster\t\t1\t2 3\n", "s.tsv:2:1: error: a row of 4 cells under a header of 5"},
      {header + "cluster\t\t2\t2 3 5\t1\n", "s.tsv:2:10: error: merge 1 expected here, not \"2\""},
      {header + "cluster\t\t1\t2 5\t1\n",
       "s.tsv:2:12: error: cluster 1 of the table holds the ordinations 2 5, merge 1 of the dendrogram 2 3: the table "
       "is of another run or linkage"},
      {header + "cluster\t\t1\t2,3\t1\n", "s.tsv:2:12: error: the ordinations of a cluster are numbers one space apart"},
      {header + "cluster\t\t1\t2 3\t1.5\n", "s.tsv:2:16: error: the support of a cluster is a share from 0 to 1"},
      {header + "cluster\t\t1\t2 3\t1\n", "s.tsv:2:1: error: the table holds the support of 1 cluster, the dendrogram has 2 merges"},
      {header + "cluster\t\t1\t2 3\t1\ncluster\t\t2\t2 3 5\t1\ncluster\t\t3\t2 3 5\t1\n",
       "s.tsv:4:10: error: the table holds more clusters than the dendrogram's 2 merges: it is of another run"},
  };
  for (const Case& c : cases) {
    try {
      (void)tools::read_support_table(c.text, "s.tsv", three());
      ADD_FAILURE() << c.message;
    } catch (const tools::InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
