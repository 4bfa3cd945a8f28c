#include "util/progress_throttle.h"

#include <gtest/gtest.h>

#include <string>

namespace vw {
namespace {

// Which of a run of calls are due, as a string of '1' (due) and '.' (not); `moves` marks the
// calls whose bar would move.
std::string DueCalls(ProgressThrottle& throttle, int calls, const std::string& moves = "") {
  std::string due;
  for (int i = 0; i < calls; ++i) {
    const bool moved =
        i < static_cast<int>(moves.size()) && moves[static_cast<std::size_t>(i)] == 'm';
    due += throttle.Due(moved) ? '1' : '.';
  }
  return due;
}

TEST(ProgressThrottleTest, DueEveryNthCallAndWheneverTheBarMoves) {
  const struct {
    int every;
    int calls;
    const char* moves;
    const char* due;
  } cases[] = {
      {3, 9, "", "..1..1..1"},           // every third call
      {3, 9, ".m......m", ".1..1..11"},  // a move is due at once and starts a new count
      {0, 6, "..m..m", "..1..1"},        // only moves
      {0, 4, "", "...."},                // no count, no move: never
      {1, 3, "", "111"},                 // every call
  };
  for (const auto& c : cases) {
    ProgressThrottle throttle(c.every);
    EXPECT_EQ(DueCalls(throttle, c.calls, c.moves), c.due) << c.every << " " << c.moves;
  }
}

TEST(ProgressThrottleTest, DueOnNextCallThenCountsAgain) {
  ProgressThrottle tenth(10);
  EXPECT_EQ(DueCalls(tenth, 5), ".....");
  tenth.DueOnNextCall();
  EXPECT_EQ(DueCalls(tenth, 11), "1.........1");
}

}  // namespace
}  // namespace vw
