#include "util/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace vw {
namespace {

// A text becomes a failure only when it is named one: never by conversion, also not where the
// value is a text itself.
static_assert(!std::is_convertible_v<std::string, Status>);
static_assert(!std::is_convertible_v<std::string, Error>);
static_assert(!std::is_convertible_v<Error, std::string>);

Result<std::string> Echo(bool fail) {
  if (fail) return Error("cannot echo");
  return std::string("echo");
}

TEST(ResultTest, HoldsEitherTheValueOrTheFailureText) {
  const Result<std::string> value = Echo(false);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), "echo");
  EXPECT_THROW((void)value.error(), std::bad_variant_access);

  const Result<std::string> failure = Echo(true);
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(failure.error(), "cannot echo");
  EXPECT_THROW((void)failure.value(), std::bad_variant_access);

  // A value that can only be moved is handed on.
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
  const std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);
}

TEST(ResultTest, StatusIsSuccessUntilMadeFromAnError) {
  const Status success;
  EXPECT_TRUE(success.ok());
  EXPECT_THROW((void)success.error(), std::bad_optional_access);

  const Status failure = Error("disk full");
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(failure.error(), "disk full");
  // A failure without a text is still a failure.
  EXPECT_FALSE(Status(Error("")).ok());
}

TEST(ResultTest, AFailureCarriesItsCodeBesideItsText) {
  const Result<int> taken = Error(17, "File exists");
  EXPECT_EQ(taken.errorCode(), 17);
  EXPECT_EQ(taken.error(), "File exists");
  const Status refused = Error(2, "No such file or directory");
  EXPECT_EQ(refused.errorCode(), 2);
  EXPECT_EQ(refused.error(), "No such file or directory");
  // Without a code, or without a failure, there is none to branch on.
  EXPECT_EQ(Result<int>(Error("cannot read")).errorCode(), std::nullopt);
  EXPECT_EQ(Result<int>(3).errorCode(), std::nullopt);
  EXPECT_EQ(Status().errorCode(), std::nullopt);
}

}  // namespace
}  // namespace vw
