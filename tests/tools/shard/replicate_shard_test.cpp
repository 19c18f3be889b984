// Which replicates a part takes: `K/N` read and refused, every replicate in
// exactly one part, in order; and tasks over threads, each result in its
// own place, with a failing task's exception brought back.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/shard/ordination_pairs.h"
#include "tools/shard/replicate_shard.h"
#include "tools/shard/replicate_threads.h"

namespace {

using tools::Shard;

TEST(ReplicateShard, PartsAreReadAsKOverN) {
  struct Good {
    const char* text;
    Shard shard;
  };
  // Leading zeros are allowed and the numbers stay decimal: 007/010 is part 7 of 10, not of 8.
  // 1099511627776 is the largest number of parts accepted; one more is among the refusals below.
  for (const Good& g : {Good{"0/1", {0, 1}}, Good{"2/7", {2, 7}}, Good{"6/7", {6, 7}}, Good{"007/010", {7, 10}},
                        Good{"0/1099511627776", {0, 1099511627776}}}) {
    EXPECT_EQ(tools::parse_shard(g.text), g.shard) << g.text;
  }
  struct Bad {
    const char* text;
    const char* message;
  };
  // Text without a slash is answered with the K/N form. With a slash, both sides must be plain
  // digits within the limit, so a sign, a blank, a second slash or too large a number gets the
  // "whole numbers" message.
  for (const Bad& b : {Bad{"3/2", "the part number 3 must be below the number of parts 2"},
                       Bad{"2/2", "the part number 2 must be below the number of parts 2"},
                       Bad{"0/0", "at least 1 part"}, Bad{"5", "K/N"}, Bad{"", "K/N"},
                       Bad{"-1/3", "whole numbers"}, Bad{"+1/3", "whole numbers"}, Bad{"1/", "whole numbers"},
                       Bad{"/3", "whole numbers"}, Bad{" 1/3", "whole numbers"}, Bad{"1/3 ", "whole numbers"},
                       Bad{"1/2/3", "whole numbers"}, Bad{"0x1/3", "whole numbers"},
                       Bad{"0/1099511627777", "whole numbers"}, Bad{"1/99999999999999999999999", "whole numbers"}}) {
    std::string error;
    EXPECT_EQ(tools::parse_shard(b.text, &error), std::nullopt) << b.text;
    EXPECT_NE(error.find(b.message), std::string::npos) << b.text << ": " << error;
  }
  EXPECT_EQ(tools::shard_text({3, 7}), "3/7");
}

// Walks through all parts of each total and counts how often each replicate turns up. With 7
// replicates in 3 parts, part 0 has 3 and 6, part 1 has 1, 4 and 7, and part 2 has 2 and 5.
TEST(ReplicateShard, EveryReplicateIsInExactlyOnePartInOrder) {
  for (const std::int64_t total : {0, 1, 2, 6, 7, 8, 999}) {
    for (const std::int64_t parts : {1, 2, 3, 7, 1000}) {
      // Indexed by the replicate's number, which starts at 1; slot 0 stays unused, hence the extra
      // element.
      std::vector<int> seen(static_cast<std::size_t>(total) + 1, 0);
      for (std::int64_t k = 0; k < parts; ++k) {
        const Shard shard{k, parts};
        const std::int64_t size = tools::shard_size(total, shard);
        std::int64_t previous = 0;
        for (std::int64_t n = 0; n < size; ++n) {
          const std::int64_t r = tools::shard_replicate(shard, n);
          // Asserted because `r` is used as an index into `seen` below.
          ASSERT_GE(r, 1);
          ASSERT_LE(r, total);
          EXPECT_EQ(r % parts, k);
          // `previous` starts at 0, below any replicate. Strictly rising numbers also rule out a
          // repeat within the part.
          EXPECT_GT(r, previous);
          previous = r;
          ++seen[static_cast<std::size_t>(r)];
        }
        // The next one would be past the total.
        EXPECT_GT(tools::shard_replicate(shard, size), total);
      }
      for (std::int64_t r = 1; r <= total; ++r) {
        // A count of 0 would be a replicate lost between the parts, and 2 one that is computed
        // twice.
        EXPECT_EQ(seen[static_cast<std::size_t>(r)], 1) << r << " of " << total << " in " << parts << " parts";
      }
    }
  }
  // Part 0 takes N, 2N, ...; part K the numbers K, K + N, ....
  EXPECT_EQ(tools::shard_replicate({0, 3}, 0), 3);
  EXPECT_EQ(tools::shard_replicate({0, 3}, 1), 6);
  EXPECT_EQ(tools::shard_replicate({2, 3}, 1), 5);
  EXPECT_EQ(tools::shard_size(10, {0, 1}), 10);
}

TEST(ReplicateThreads, EveryTaskOnceInItsPlaceWhateverTheThreads) {
  for (const int threads : {1, 2, 8, 100}) {
    // Sized before the work starts, so each task writes an element of its own and no lock is
    // needed. No square is -1, so a task that never ran shows.
    std::vector<std::int64_t> results(1000, -1);
    std::atomic<int> workers{0};
    std::vector<std::int64_t> reported;
    tools::TaskProgress progress;
    // Appends to a plain vector without a lock, so the test relies on run_tasks never making two
    // reports at the same time.
    progress.report = [&](std::int64_t done, std::int64_t total) {
      EXPECT_EQ(total, 1000);
      reported.push_back(done);
    };
    // The outer function makes a worker's own TaskWork; the function it returns is then called
    // with task numbers from 0 to 999.
    tools::run_tasks(1000, threads, [&]() -> tools::TaskWork {
      ++workers;
      return [&](std::int64_t task) { results[static_cast<std::size_t>(task)] = task * task; };
    }, progress);
    for (std::int64_t t = 0; t < 1000; ++t) ASSERT_EQ(results[static_cast<std::size_t>(t)], t * t);
    EXPECT_GE(workers.load(), 1);
    // Fewer workers than threads are allowed, but never more. How the tasks are shared out is left
    // open.
    EXPECT_LE(workers.load(), threads);
    ASSERT_FALSE(reported.empty());
    // Only the last report is fixed; how many come before it is not.
    EXPECT_EQ(reported.back(), 1000);
  }
  // No task: no worker.
  int made = 0;
  tools::run_tasks(0, 4, [&]() -> tools::TaskWork {
    ++made;
    return [](std::int64_t) {};
  });
  EXPECT_EQ(made, 0);
}

TEST(ReplicateThreads, AFailingTaskStopsTheWorkAndItsExceptionComesBack) {
  for (const int threads : {1, 4}) {
    std::atomic<std::int64_t> ran{0};
    EXPECT_THROW(tools::run_tasks(100000, threads, [&]() -> tools::TaskWork {
      return [&](std::int64_t task) {
        ++ran;
        if (task == 10) throw std::runtime_error("task 10");
      };
    }), std::runtime_error);
    // Other workers may finish some tasks after the failure, so the exact count is open. It must
    // only stay below the total, which shows that the remaining tasks were given up.
    EXPECT_LT(ran.load(), 100000);
    // A worker that cannot be made.
    EXPECT_THROW(tools::run_tasks(10, threads, []() -> tools::TaskWork { throw std::bad_alloc(); }),
                 std::bad_alloc);
  }
}

TEST(OrdinationPairs, PairsInTheirOrder) {
  const std::vector<tools::OrdinationPair> pairs = tools::ordination_pairs(4);
  // Four ordinations give 4 * 3 / 2 = 6 pairs. The assertion also keeps the loop within the six
  // rows of `expected`.
  ASSERT_EQ(pairs.size(), tools::ordination_pair_count(4));
  const std::int32_t expected[][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    EXPECT_EQ(pairs[k].first, expected[k][0]);
    EXPECT_EQ(pairs[k].second, expected[k][1]);
  }
  EXPECT_EQ(tools::ordination_pair_count(1), 0u);
  // A plain n(n - 1) / 2 would give 6 for -3, so counts below 2 need an answer of their own.
  EXPECT_EQ(tools::ordination_pair_count(-3), 0u);
  EXPECT_EQ(tools::ordination_pair_count(20), 190u);
}

}  // namespace
