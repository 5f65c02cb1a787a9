// The error texts of every code the layer reports, and the names Windows keeps for no file.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/win_text.h"

namespace platform {
namespace {

// Each code must map to a real description: not a generic "Error …" or "No description" fallback,
// and ending with a period.
TEST(DescribeError, GivesTheSystemsWordingOfEveryCodeTheLayerReports) {
  // The layer's own codes, and those the system's file, process and registry calls give.
  const DWORD codes[] = {
      0,    1,    2,    3,    4,    5,    6,    8,    13,   14,   15,   17,   18,   19,  21,   23,
      29,   30,   31,   32,   33,   39,   50,   53,   59,   64,   67,   80,   82,   87,  111,  112,
      122,  123,  126,  127,  145,  161,  183,  193,  206,  234,  267,  303,  740,  998, 1005, 1009,
      1010, 1011, 1012, 1013, 1015, 1016, 1018, 1117, 1167, 1224, 1314, 1392, 1450, 1920};
  for (const DWORD code : codes) {
    SCOPED_TRACE(code);
    const std::string text = DescribeError(code);
    EXPECT_FALSE(text.starts_with("Error ")) << text;
    EXPECT_FALSE(text.starts_with("No description")) << text;
    EXPECT_TRUE(text.ends_with(".")) << text;
  }
  // Pins one exact wording so that a well-formed but wrong text also fails.
  EXPECT_EQ(DescribeError(206), "The filename or extension is too long.");
}

TEST(IsDeviceOrStrippedName, RefusesDevicesAndNamesWindowsShortens) {
  struct Row {
    const char* name;
    bool refused;
  };
  // Device names are refused whatever their case and extension, and so are names ending in a dot
  // or a space, which Windows strips. COM10, a bare LPT and names that only contain a device name
  // pass.
  const Row rows[] = {
      {"CON", true},          {"con", true},       {"Prn", true},           {"AUX", true},
      {"NUL", true},          {"nul.frm", true},   {"PRN.MYI", true},       {"con.txt", true},
      {"COM1", true},         {"com9.fr_", true},  {"LPT1", true},          {"lpt5.a.b", true},
      {"COM0", true},         {"nul .frm", true},  {"CON ", true},          {"t1.frm.", true},
      {"t1.frm ", true},      {"COM\xb9", true},   {"lpt\xc2\xb2.x", true}, {"T1.fr_", false},
      {"console.frm", false}, {"nul_.frm", false}, {"xnul.frm", false},     {"COM10", false},
      {"LPT", false},         {"COMA.frm", false}, {"aux1.MYD", false},     {".hidden", false},
      {"a b.frm", false},     {"fr_", false},      {"T1.frm.x", false},
  };
  // SCOPED_TRACE shows which name failed.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(IsDeviceOrStrippedName(row.name), row.refused);
  }
}

}  // namespace
}  // namespace platform
