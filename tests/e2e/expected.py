"""What a finished installation leaves on the machine: file texts, renamed files, registry."""

MY_INI_LINES = [
    "#This File was made using the WinMySQLAdmin 1.4 Tool",
    "#14-Sep-04 7:11:35 PM",
    "",
    "#Uncomment or Add only the keys that you know how works.",
    "#Read the MySQL Manual for instructions",
    "",
    "[mysqld]",
    "basedir={drive}/mysql",
    "#bind-address=128.0.0.1",
    "datadir={drive}/mysql/data",
    "#language={drive}/mysql/share/your language directory",
    "#slow query log#=",
    "#tmpdir#=",
    "#port=3306",
    "#set-variable=key_buffer=16M",
    "[WinMySQLadmin]",
    "Server={drive}/mysql/bin/mysqld-nt.exe",
    "user=zenlouser",
    "Password=velvetcobalt",
]

SETUP_ISS_LINES = [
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
    "szDir={drive}\\mysql",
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
]

# Medium "Source" file -> name in the product database folder. The medium's hidden file and its
# sub-folder are not ordinary files and are not installed.
DATABASE_FILES = {
    "Customers.fr_": "Customers.frm",
    "Customers.MY_": "Customers.MYd",
    "Customers.MYI": "Customers.MYI",
    "Invoices.frm": "Invoices.frm",
    "Invoices.my_": "Invoices.myd",
    "Invoices.MYI": "Invoices.MYI",
    "Items.FR_": "Items.FRm",
    "Items.MYI": "Items.MYI",
    "db.opt": "db.opt",
}

# Medium "Support" file -> name in the system folder.
SYSTEM_FILES = {
    "MSVBVM60.DL_": "MSVBVM60.DLL",
    "RICHTX32.OC_": "RICHTX32.OCX",
    "myodbc3.dl_": "myodbc3.dll",
    "myodbc3.li_": "myodbc3.lib",
    "myodbc3d.dl_": "myodbc3d.dll",
}

PROGRESS_TEXTS = [
    "Staring Installation....",
    "Copying prerequisities....",
    "Installing Database Server....",
    "Starting Server....",
    "Copying databases....",
    "Installing ODBC Driver....",
    "Performing Post Installation Steps....",
]

SYSTEM32 = "C:\\WINDOWS\\system32\\"
HKLM = "HKEY_LOCAL_MACHINE\\"
RUN_KEY = HKLM + "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"
DRIVER_LIST_KEY = HKLM + "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"
DRIVER_KEY = HKLM + "SOFTWARE\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver"
REGSVR32_KEY = HKLM + "SOFTWARE\\Stand-ins\\regsvr32"


def text_file(lines, drive="C:"):
    """The bytes of a text file the installer writes: ANSI, every line ended by CR LF."""
    return "".join(line.format(drive=drive) + "\r\n" for line in lines).encode("ascii")


def string_value(key, name, text):
    """A `reg dump` line of a REG_SZ value stored without terminator."""
    return f"{key}\t{name}\t1\t{text.encode('ascii').hex()}"


def dword_value(key, name, number):
    return f"{key}\t{name}\t4\t{number.to_bytes(4, 'little').hex()}"


def registry_after_installation(drive="C:", system32=SYSTEM32, standin_regsvr32=True):
    """Every value a finished installation leaves in the hive, as sorted `reg dump` lines, with the
    system folder as the machine spells it; with `standin_regsvr32` also the note of the machine's
    stand-in regsvr32."""
    lines = [
        string_value(RUN_KEY, "WinmySQLAdmin", drive + "\\mysql\\bin\\winmysqladmin.exe"),
        string_value(DRIVER_LIST_KEY, "MySQL ODBC 3.51 Driver", "Installed"),
        string_value(DRIVER_KEY, "Driver", system32 + "myodbc3.dll"),
        dword_value(DRIVER_KEY, "UsageCount", 12),
        string_value(DRIVER_KEY, "Setup", system32 + "myodbc3.dll"),
        string_value(DRIVER_KEY, "APILevel", "2"),
        string_value(DRIVER_KEY, "ConnectFunctions", "YYN"),
        string_value(DRIVER_KEY, "DriverODBCVer", "03.51"),
        string_value(DRIVER_KEY, "FileUsage", "0"),
        string_value(DRIVER_KEY, "FileExtns", "*.txt"),
        string_value(DRIVER_KEY, "SQLLevel", "1"),
        string_value(DRIVER_KEY, "CPTimeout", "60"),
        string_value(DRIVER_KEY, "DSNHelpFile", system32 + "my3dsn.hlp"),
    ]
    if standin_regsvr32:
        lines.append(string_value(REGSVR32_KEY, system32 + "RICHTX32.OCX", "registered"))
    return sorted(lines)
