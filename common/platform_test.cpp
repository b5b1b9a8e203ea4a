// The RA variable as each platform reads it.
#include "common/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace hg {
namespace {

// On Windows the value as cmd sets it: blanks ending it go, then one pair of quotes around
// the rest. Elsewhere the value is the directory exactly.
TEST(DirectoryOfRaValue, AsEachPlatformReadsIt) {
  struct Case {
    std::string value;
    std::string windows;
  };
  const Case cases[] = {
      {"C:\\RA", "C:\\RA"},
      {"C:\\RA  ", "C:\\RA"},
      {"\"C:\\My BBS\"", "C:\\My BBS"},
      {"\"C:\\My BBS\" ", "C:\\My BBS"},  // the blank first, then the quotes
      {"\"C:\\RA \"", "C:\\RA "},         // a blank inside the quotes stays
      {"\"\"C:\\RA\"\"", "\"C:\\RA\""},   // one pair only
      {"\"C:\\RA", "\"C:\\RA"},           // a quote without its pair stays
      {"C:\\\"RA\"", "C:\\\"RA\""},       // quotes not around the whole stay
      {"\"", "\""},
      {"\"\"", ""},
      {"  ", ""},
      {" C:\\RA", " C:\\RA"},   // a blank at the start stays
      {"C:\\RA\t", "C:\\RA\t"},  // a tab is no blank
  };
  const bool windows = platform::kDirectorySeparator == '\\';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(platform::DirectoryOfRaValue(c.value), windows ? c.windows : c.value);
  }
}

}  // namespace
}  // namespace hg
