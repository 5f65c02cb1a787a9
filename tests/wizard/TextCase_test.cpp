// The wizard's letter-case rules for the names it proposes and the switch it compares.
#include "TextCase.h"

#include <gtest/gtest.h>

namespace zenlo {
namespace {

TEST(TextCaseTest, ProperAndUpperCase) {
  struct Row {
    const char* text;
    const char* proper;
    const char* upper;
  };
  const Row rows[] = {
      {"admin", "Admin", "ADMIN"},
      {"SERVER01", "Server01", "SERVER01"},
      {"john  SMITH", "John  Smith", "JOHN  SMITH"},
      {"mary-ann o'neil", "Mary-ann O'neil", "MARY-ANN O'NEIL"},
      {"a\tb\nc", "A\tB\nC", "A\tB\nC"},
      {"/s:r7kp25hw41", "/s:r7kp25hw41", "/S:R7KP25HW41"},
      {"jos\xc3\xa9 \xc3\xa9mile", "Jos\xc3\xa9 \xc3\xa9mile", "JOS\xc3\xa9 \xc3\xa9MILE"},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ProperCase(row.text), row.proper);
    EXPECT_EQ(UpperCase(row.text), row.upper);
  }
}

}  // namespace
}  // namespace zenlo
