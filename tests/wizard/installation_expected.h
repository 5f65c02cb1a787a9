// The two text files the installation writes, byte for byte, for the install drive C:.
#pragma once

namespace zenlo::enginetest {

// The whole my.ini as written for install drive C:, with every line ending in CR LF, 19 lines in
// all including the last. The files test builds the D: version by replacing "=C:/" with "=D:/",
// which changes exactly four lines: basedir, the commented language line, datadir and Server. The
// bind-address and port lines hold no drive, so they stay as they are.
inline constexpr char kMyIniOnC[] =
    "#This File was made using the WinMySQLAdmin 1.4 Tool\r\n"
    "#14-Sep-04 7:11:35 PM\r\n"
    "\r\n"
    "#Uncomment or Add only the keys that you know how works.\r\n"
    "#Read the MySQL Manual for instructions\r\n"
    "\r\n"
    "[mysqld]\r\n"
    "basedir=C:/mysql\r\n"
    "#bind-address=128.0.0.1\r\n"
    "datadir=C:/mysql/data\r\n"
    "#language=C:/mysql/share/your language directory\r\n"
    "#slow query log#=\r\n"
    "#tmpdir#=\r\n"
    "#port=3306\r\n"
    "#set-variable=key_buffer=16M\r\n"
    "[WinMySQLadmin]\r\n"
    "Server=C:/mysql/bin/mysqld-nt.exe\r\n"
    "user=zenlouser\r\n"
    "Password=velvetcobalt\r\n";

// The response file handed to the database installer, 28 CR LF lines. Only szDir under
// [SdAskDestPath-0] holds the install drive. The szDir under [SetupType-0] is "%temp%", so
// replacing "=C:\" changes just that one line.
inline constexpr char kSetupIssOnC[] =
    "[InstallShield Silent]\r\n"
    "Version=v4.90.000\r\n"
    "File=Response File\r\n"
    "[DlgOrder]\r\n"
    "Dlg0=SdWelcome-0\r\n"
    "Count=5\r\n"
    "Dlg1=SdShowInfoList-0\r\n"
    "Dlg2=SdAskDestPath-0\r\n"
    "Dlg3=SetupType-0\r\n"
    "Dlg4=SdFinish-0\r\n"
    "[SdWelcome-0]\r\n"
    "Result=1\r\n"
    "[SdShowInfoList-0]\r\n"
    "Result=1\r\n"
    "[SdAskDestPath-0]\r\n"
    "szDir=C:\\mysql\r\n"
    "Result=1\r\n"
    "[SetupType-0]\r\n"
    "Result = 301\r\n"
    "szDir=%temp%\r\n"
    "[Application]\r\n"
    "Name=MySQL Servers and Clients 4.0.15\r\n"
    "Version=MySQL Servers and Clients 4.0.15\r\n"
    "Company=MySQL AB\r\n"
    "[SdFinish-0]\r\n"
    "Result=1\r\n"
    "bOpt1=0\r\n"
    "bOpt2=0\r\n";

}  // namespace zenlo::enginetest
