#include "preview/csv_table.h"

#include <gtest/gtest.h>

namespace hg::preview {
namespace {

// Only what must be quoted is quoted, and quotes are doubled.
TEST(CsvField, Quoting) {
  struct Case {
    std::string text, field;
  };
  const Case cases[] = {
      {"", ""},
      {"10", "10"},
      {"a b;c\t'", "a b;c\t'"},
      {"1,5", "\"1,5\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\rb", "\"a\rb\""},
      {"a\nb", "\"a\nb\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace hg::preview
