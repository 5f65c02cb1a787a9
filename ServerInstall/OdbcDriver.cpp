// The ODBC driver's entries, written straight into the driver manager's registry layout.
#include "Installation.h"

#include "SystemFolders.h"

namespace zenlo {

namespace {
constexpr char kDriverList[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers";
constexpr char kDriverKey[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver";
}  // namespace

// The registry module reports nothing: a write that fails leaves only its value out.
void Installation::RegisterODBCDriver() {
  using platform::kHkeyLocalMachine;
  platform::SysInfo& sysinfo = platform_.sysinfo();
  const auto writeString = [&](const char* name, const std::string& text) {
    registry_.WriteRegString(kHkeyLocalMachine, kDriverKey, name, text);
  };

  registry_.WriteRegString(kHkeyLocalMachine, kDriverList, "MySQL ODBC 3.51 Driver", "Installed");
  registry_.CreateRegKey(kHkeyLocalMachine, kDriverKey);
  writeString("Driver", QuerySystemFolder(sysinfo) + "myodbc3.dll");
  registry_.WriteRegDword(kHkeyLocalMachine, kDriverKey, "UsageCount", 12);
  writeString("Setup", QuerySystemFolder(sysinfo) + "myodbc3.dll");
  writeString("APILevel", "2");
  writeString("ConnectFunctions", "YYN");
  writeString("DriverODBCVer", "03.51");
  writeString("FileUsage", "0");
  writeString("FileExtns", "*.txt");
  writeString("SQLLevel", "1");
  writeString("CPTimeout", "60");
  writeString("DSNHelpFile", QuerySystemFolder(sysinfo) + "my3dsn.hlp");
}

}  // namespace zenlo
