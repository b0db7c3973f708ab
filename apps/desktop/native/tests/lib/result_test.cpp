// Value or error: the side a Result holds is the side it was given, also when both
// sides are of one type, and the other side is never read as if it were there.

#include "lib/result.hpp"
#include "lib/command_result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace {

using tamrel::CommandResult;
using tamrel::fail;
using tamrel::make_error;
using tamrel::Result;

struct HttpLikeFailure {
  int kind = 0;
  std::string text;
  bool operator==(const HttpLikeFailure&) const = default;
};

TEST(Result, OneTypeOnBothSidesKeepsTheSideItWasGiven) {
  // A path, or the reason there is none: both texts.
  Result<std::string> path = std::string("/home/u/İndirilenler/a.xlsx");
  Result<std::string> why = make_error("No space left on device");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), "/home/u/İndirilenler/a.xlsx");
  ASSERT_FALSE(why.ok());
  EXPECT_EQ(why.error(), "No space left on device");
  EXPECT_NE(path, Result<std::string>(make_error("/home/u/İndirilenler/a.xlsx")));
}

TEST(Result, ReadingTheAbsentSideThrowsInsteadOfAnsweringEmpty) {
  Result<int> failed = make_error("bad");
  EXPECT_THROW((void)failed.value(), std::bad_variant_access);
  Result<int> done = 3;
  EXPECT_THROW((void)done.error(), std::bad_variant_access);
  Result<void> ok;
  EXPECT_THROW((void)ok.error(), std::bad_optional_access);
}

TEST(Result, CarriesAnErrorRecordAndMovesOnlyValuesOut) {
  Result<int, HttpLikeFailure> refused = fail(HttpLikeFailure{4, "certificate refused"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (HttpLikeFailure{4, "certificate refused"}));

  Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
  std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);

  Result<void, int> status = fail(2);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.error(), 2);
  EXPECT_TRUE((Result<void, int>::success().ok()));
}

TEST(Result, CommandAnswerIsNullByDefaultAndComparesBySideAndContent) {
  EXPECT_TRUE(CommandResult::success().value().is_null());
  EXPECT_EQ(CommandResult::success("a"), CommandResult::success("a"));
  EXPECT_NE(CommandResult::success("a"), CommandResult::success("b"));
  // An answer whose value reads like an error is still an answer.
  EXPECT_NE(CommandResult::success("bad_name"), CommandResult::failure("bad_name"));
  EXPECT_EQ(CommandResult::failure("bad_name").error(), "bad_name");
}

}  // namespace
