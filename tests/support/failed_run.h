#pragma once
// In-process runs that must fail: the report they leave on the console.

#include <gtest/gtest.h>

#include <string>

#include "support/in_process.h"

namespace testsupport {

// Runs `body`, which must end the run as a failure does (status -1), and
// returns what reached standard error; a body that returns, or ends the run
// with another status, fails the test.
template <typename Body>
std::string report_of_failed_run(const FakeConsole& console, Body body) {
  try {
    body();
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, -1);
    return console.err;
  }
  ADD_FAILURE() << "the run did not end";
  return console.err;
}

}  // namespace testsupport
