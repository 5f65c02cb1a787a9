// The two files written before the server is installed: its my.ini and the installer's answers.
#include "Installation.h"

#include <vector>

#include "platform/error.h"

namespace zenlo {

// installDrive holds two characters such as "D:", which Next cuts from the drive list on the last
// page. With it, basedir becomes D:/mysql and datadir D:/mysql/data, the folder the response file
// sends the installer to.
void Installation::WriteMyIni() {
  const std::string& drive = settings_.installDrive;
  // windowsFolder is joined to the file name with no separator added, so it has to end in one
  // already.
  const std::string path = settings_.windowsFolder + "my.ini";
  const std::vector<std::string> lines = {
      "#This File was made using the WinMySQLAdmin 1.4 Tool",
      "#14-Sep-04 7:11:35 PM",
      "",
      "#Uncomment or Add only the keys that you know how works.",
      "#Read the MySQL Manual for instructions",
      "",
      "[mysqld]",
      "basedir=" + drive + "/mysql",
      "#bind-address=128.0.0.1",
      "datadir=" + drive + "/mysql/data",
      "#language=" + drive + "/mysql/share/your language directory",
      "#slow query log#=",
      "#tmpdir#=",
      "#port=3306",
      "#set-variable=key_buffer=16M",
      "[WinMySQLadmin]",
      "Server=" + drive + "/mysql/bin/mysqld-nt.exe",
      "user=zenlouser",
      "Password=velvetcobalt",
  };
  // ThrowIfFailed turns a failed write into platform::Error naming this action and the path.
  // RunInstallation writes this file before it starts any program, so such a failure stops the
  // installation there.
  platform::ThrowIfFailed(platform_.files().WriteTextFile(path, lines),
                          "Write the database server configuration file", path);
}

// The installer reads this as its silent-install answers; the odd spacing of "Result = 301" and
// the place of "Count=5" are what the installer was recorded with.
void Installation::WriteSetupIss() {
  // The file goes to kResponseFile on drive C: whatever the install drive. InstallDatabaseServer
  // passes it to the installer with -f1, and RunInstallation deletes it at the end. Drive "D:"
  // gives szDir=D:\mysql, the same folder my.ini names as basedir.
  const std::vector<std::string> lines = {
      "[InstallShield Silent]",
      "Version=v4.90.000",
      "File=Response File",
      "[DlgOrder]",
      "Dlg0=SdWelcome-0",
      "Count=5",
      "Dlg1=SdShowInfoList-0",
      "Dlg2=SdAskDestPath-0",
      "Dlg3=SetupType-0",
      "Dlg4=SdFinish-0",
      "[SdWelcome-0]",
      "Result=1",
      "[SdShowInfoList-0]",
      "Result=1",
      "[SdAskDestPath-0]",
      "szDir=" + settings_.installDrive + "\\mysql",
      "Result=1",
      "[SetupType-0]",
      "Result = 301",
      "szDir=%temp%",
      "[Application]",
      "Name=MySQL Servers and Clients 4.0.15",
      "Version=MySQL Servers and Clients 4.0.15",
      "Company=MySQL AB",
      "[SdFinish-0]",
      "Result=1",
      "bOpt1=0",
      "bOpt2=0",
  };
  platform::ThrowIfFailed(platform_.files().WriteTextFile(kResponseFile, lines),
                          "Write the database server installer's response file", kResponseFile);
}

}  // namespace zenlo
