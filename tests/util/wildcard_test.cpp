#include "util/wildcard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/wildcard_oracle.h"

namespace vw {
namespace {

using testing::BacktrackingWildcardMatch;

TEST(UtilWildcard, MasksAgainstNames) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"REPORT.BAK", "*.bak", true},
      {".bak", "*.bak", true},
      {"unit1.~pas", "*.~*", true},
      {"unit1.pas", "*.~*", false},
      {"a.tmp.txt", "*.tmp", false},  // the whole name must match
      {"x", "?", true},
      {"xy", "?", false},
      {"", "?", false},
      {"anything.at.all", "*", true},
      {"", "*", true},
      {"\u00C4pple", "\u00E4*", true},
      {"\u00C9clair", "\u00E9*", false},  // é and É stay different
      {"", "", true},
      {"a", "", false},
      {"**", "", true},  // an empty mask matches only an empty text or stars
      {"C:\\x.txt", "c:\\*.TXT", true},
      {"ab", "a*b*", true},
      {"ab", "a**c", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.name, c.mask), c.match) << c.name << " / " << c.mask;
    EXPECT_EQ(WildcardMatch(c.mask, c.name), c.match) << "symmetric: " << c.name;
    EXPECT_EQ(BacktrackingWildcardMatch(c.name, c.mask), c.match)
        << "oracle: " << c.name << " / " << c.mask;
  }
}

TEST(UtilWildcard, WildcardsOnBothSidesFollowTheRuleOrder) {
  // A "?" on either side takes one character of each text, even a star.
  EXPECT_TRUE(WildcardMatch("?", "*"));
  EXPECT_FALSE(WildcardMatch("?b", "*"));
  EXPECT_TRUE(WildcardMatch("*?", ""));  // an empty text against a text beginning with a star
  EXPECT_FALSE(WildcardMatch("?*", ""));
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"?", "*"}, {"?b", "*"}, {"*?", ""}, {"?*", ""}, {"a*?", "*b"}, {"*a", "a*"}})
    EXPECT_EQ(WildcardMatch(a, b), BacktrackingWildcardMatch(a, b)) << a << " / " << b;
}

// Memoized and plain backtracking give the same answer on thousands of random short texts.
TEST(UtilWildcard, SameAnswersAsTheBacktrackingAlgorithm) {
  const std::vector<std::string> alphabet = {"a", "A", "*", "?", "\u00E4", "\u00C4", "."};
  std::mt19937 random(4404);
  auto text = [&] {
    std::string t;
    for (unsigned n = random() % 8; n > 0; --n) t += alphabet[random() % alphabet.size()];
    return t;
  };
  int matches = 0;
  for (int n = 0; n < 5000; ++n) {
    const std::string a = text(), b = text();
    const bool expected = BacktrackingWildcardMatch(a, b);
    matches += expected;
    ASSERT_EQ(WildcardMatch(a, b), expected) << a << " / " << b;
  }
  EXPECT_GT(matches, 500);  // both answers occur often enough to mean something
}

TEST(UtilWildcard, ManyStarsAndLongTexts) {
  // Plain backtracking would try an astronomical number of splits here.
  std::string mask;
  for (int n = 0; n < 15; ++n) mask += "*a";
  EXPECT_FALSE(WildcardMatch(mask + "*b", std::string(60, 'a')));
  EXPECT_TRUE(WildcardMatch(mask + "*", std::string(60, 'a')));
  EXPECT_FALSE(WildcardMatch(std::string(300, '*') + "b", std::string(300, 'a')));

  // No length limit: 400 characters match like 4.
  const std::string longName = std::string(400, 'x') + ".bak";
  EXPECT_TRUE(WildcardMatch(longName, "*.BAK"));
  EXPECT_TRUE(WildcardMatch(longName, longName));
  EXPECT_FALSE(WildcardMatch(longName, std::string(399, 'x') + ".bak"));
  EXPECT_TRUE(
      WildcardMatch(std::string(1000, 'q'), std::string(500, '?') + "*" + std::string(499, '?')));
}

// Real names are taken literally: wildcards count on the pattern's side only.
TEST(UtilWildcard, FileNamesAreNamesNotPatterns) {
  const std::vector<std::string> defaults = {"*.bak", "*.~*", "*.tmp"};
  for (const char* name : {"notes*2024.txt", "a*b", "data.ba?", "*", "?", "x.tm?", "*.*"})
    EXPECT_FALSE(IsMaskedOut(name, defaults)) << name;
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"a*b", "a*b", true},
      {"a*b", "a?b", true},
      {"axb", "a\\*b", false},
      {"keep*", "*.zip", false},
      {"notes.zi?", "*.zip", false},
      {"old*.zip", "*.zip", true},
      {"*", "*", true},
      {"*", "?", true},
      {"data.BA?", "*.ba?", true},
      {"mississippi", "*sip*", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchFileName(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;

  // For names without wildcards the answer is WildcardMatch's.
  const std::vector<std::string> nameLetters = {"a", "A", "b", "\u00E4", "\u00C4", "."};
  const std::vector<std::string> patternLetters = {"a", "A", "b", "*", "?", "\u00E4", "."};
  std::mt19937 random(9);
  auto text = [&](const std::vector<std::string>& letters, unsigned least) {
    std::string t;
    for (unsigned n = least + random() % 8; n > 0; --n) t += letters[random() % letters.size()];
    return t;
  };
  for (int n = 0; n < 5000; ++n) {
    const std::string name = text(nameLetters, 1), pattern = text(patternLetters, 0);
    ASSERT_EQ(MatchFileName(name, pattern), WildcardMatch(name, pattern))
        << name << " / " << pattern;
  }
}

TEST(UtilWildcard, IsMaskedOut) {
  const std::vector<std::string> defaults = {"*.bak", "*.~*", "*.tmp"};
  EXPECT_TRUE(IsMaskedOut("data.TMP", defaults));
  EXPECT_TRUE(IsMaskedOut("unit1.~pas", defaults));
  EXPECT_FALSE(IsMaskedOut("data.txt", defaults));
  EXPECT_FALSE(IsMaskedOut("data.txt", {}));
  EXPECT_FALSE(IsMaskedOut("", {}));
  EXPECT_TRUE(IsMaskedOut("", {"x", "*"}));
}

}  // namespace
}  // namespace vw
