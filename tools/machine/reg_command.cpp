// `zenlo-machine reg`: query, add, delete, export and dump the machine's HKEY_LOCAL_MACHINE.
#include "reg_command.h"

#include <unistd.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

#include "host_replace.h"
#include "platform/error.h"
#include "platform/win_text.h"
#include "reg_format.h"

namespace zenlo::machine {

using platform::DWORD;
using platform::EqualsIgnoreCase;
using platform::posix::Hive;
using platform::posix::HiveKey;
using platform::posix::HiveValue;
using platform::posix::KeyId;

// The switches listed here are the ones ParseSwitches recognizes, each matched without regard to
// case.
const char kRegUsage[] =
    "  zenlo-machine reg query KEY [/v NAME | /ve] [/s]\n"
    "  zenlo-machine reg add KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "  zenlo-machine reg delete KEY [/v NAME | /ve] [/f]\n"
    "  zenlo-machine reg export [KEY [FILE]]\n"
    "  zenlo-machine reg dump [KEY]\n"
    "KEY is HKLM\\PATH or HKEY_LOCAL_MACHINE\\PATH. TYPE is REG_SZ (the default), REG_EXPAND_SZ,\n"
    "REG_MULTI_SZ (parts separated by \\0), REG_DWORD (decimal or 0x-hex), REG_BINARY or\n"
    "REG_NONE (hex digits). Text is stored with its terminating NUL, as the platform's reg does.\n"
    "delete without /v deletes the key and everything below it. export writes to the host file\n"
    "FILE when given. dump writes % and control characters in names as % and two hex digits.\n";

namespace {

// FullPath puts this name in front of every key it shows, and Key returns it as the KEY when
// export or dump get no positional argument.
constexpr char kRootName[] = "HKEY_LOCAL_MACHINE";
constexpr char kSuccess[] = "The operation completed successfully.";
// Query, delete, export and dump send this through Fail whenever the key cannot be opened or the
// value is absent, so they exit with status 1.
constexpr char kNotFound[] =
    "ERROR: The system was unable to find the specified registry key or value.";

// The switches and positional words of one reg command as ParseSwitches collects them; each
// operation reads only the fields it uses.
struct RegArguments {
  std::vector<std::string> positional;
  std::optional<std::string> valueName;  // "" for /ve, the default value
  // The raw name from /t; Add resolves it with ParseType.
  std::optional<std::string> type;
  std::optional<std::string> data;
  // Set by /f; makes Confirm answer yes without asking.
  bool force = false;
  // Set by /s; only Query reads it.
  bool recursive = false;
};

// Scans every word after the operation word (arguments[0]). A later /v, /ve, /t or /d replaces an
// earlier one. For example, `add HKLM\A /v X /d 5 /t REG_DWORD` gives positional {HKLM\A},
// valueName X, data 5 and type REG_DWORD.
RegArguments ParseSwitches(const std::vector<std::string>& arguments) {
  RegArguments parsed;
  // `export KEY FILE`: a FILE that is an absolute host path begins with a slash too.
  const bool exporting = EqualsIgnoreCase(arguments[0], "export");
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Advances i past the value it returns, so the loop resumes after it; a value switch in last
    // place is a usage error.
    auto next = [&]() -> std::string {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value.");
      return arguments[++i];
    };
    if (EqualsIgnoreCase(argument, "/v")) {
      parsed.valueName = next();
    } else if (EqualsIgnoreCase(argument, "/ve")) {
      parsed.valueName = "";
    } else if (EqualsIgnoreCase(argument, "/t")) {
      parsed.type = next();
    } else if (EqualsIgnoreCase(argument, "/d")) {
      parsed.data = next();
    } else if (EqualsIgnoreCase(argument, "/f")) {
      parsed.force = true;
    } else if (EqualsIgnoreCase(argument, "/s")) {
      parsed.recursive = true;
    } else if (argument.size() > 1 && argument[0] == '/' &&
               !(exporting && parsed.positional.size() == 1)) {
      throw UsageError("Unknown switch " + argument + ".");
    } else {
      parsed.positional.push_back(argument);
    }
  }
  return parsed;
}

// The path below HKEY_LOCAL_MACHINE that KEY names.
std::string KeyBelowRoot(const std::string& key) {
  // Splits at the first backslash: `HKLM\Software\X` gives root HKLM and path `Software\X`. A bare
  // `HKLM` has no separator, so the whole key is the root and the path is empty, which names the
  // root itself.
  const std::size_t separator = key.find('\\');
  const std::string root = key.substr(0, separator);
  if (!EqualsIgnoreCase(root, "HKLM") && !EqualsIgnoreCase(root, kRootName)) {
    throw UsageError("Invalid key name " + key +
                     ": this machine has HKEY_LOCAL_MACHINE (HKLM) only.");
  }
  return separator == std::string::npos ? "" : key.substr(separator + 1);
}

// The empty name is the default value, shown as (Default) in query lines and prompts.
std::string ValueLabel(const std::string& name) { return name.empty() ? "(Default)" : name; }

// Asks on a terminal only; scripts (no terminal) get the answer yes, as with /f.
bool Confirm(const RegArguments& arguments, const std::string& question, std::ostream& out) {
  if (arguments.force || !::isatty(STDIN_FILENO)) return true;
  out << question << " (Yes/No)? " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  // Only an answer whose first character is y or Y counts as yes; an empty line or end of input
  // counts as no.
  return !answer.empty() && (answer[0] | 0x20) == 'y';
}

// Runs one reg operation against the hive, writing results to out and messages to err; each public
// method returns the exit status, 0 on success and 1 through Fail.
class Reg {
 public:
  Reg(Hive& hive, std::ostream& out, std::ostream& err) : hive_(hive), out_(out), err_(err) {}

  int Query(const RegArguments& arguments) {
    // Query takes exactly one positional, the KEY.
    const std::optional<KeyId> key = OpenNamedKey(arguments, 1, 1);
    if (!key) return Fail(kNotFound);
    if (arguments.valueName) {
      HiveValue value;
      // Any nonzero result from QueryValue is reported with the not-found text.
      if (hive_.QueryValue(*key, *arguments.valueName, &value)) return Fail(kNotFound);
      out_ << "\n" << FullPath(*key) << "\n" << QueryLine(value) << "\n\n";
      return 0;
    }
    // Without /v or /ve, the key's values and subkeys are listed, recursively with /s.
    return ListKey(*key, arguments.recursive);
  }

  int Add(const RegArguments& arguments) {
    const std::string path = KeyBelowRoot(Key(arguments, 1, 1));
    // Type and data are converted before the hive is touched, so bad /t or /d input changes
    // nothing. Without /t the type is REG_SZ; without /d the data is empty text, which REG_SZ
    // stores as a lone NUL.
    const DWORD type = ParseType(arguments.type.value_or("REG_SZ"));
    const std::optional<std::string> bytes = DataBytes(type, arguments.data.value_or(""));
    if (!bytes)
      throw UsageError("The data \"" + *arguments.data + "\" does not fit " + TypeName(type) + ".");
    KeyId key = 0;
    // Without /v or /ve only the key is created and success is printed; the checked data is not
    // stored.
    if (DWORD code = hive_.CreateKey(Hive::kRoot, path, &key)) return Fail(code);
    if (arguments.valueName) {
      HiveValue existing;
      // An existing value must be confirmed before it is overwritten; a missing one is written
      // without asking.
      const bool exists = hive_.QueryValue(key, *arguments.valueName, &existing) == 0;
      if (exists &&
          !Confirm(arguments, "Value " + ValueLabel(*arguments.valueName) + " exists, overwrite",
                   out_)) {
        // A canceled add still exits 0, as does a canceled delete.
        out_ << "The operation was canceled by the user.\n";
        return 0;
      }
      if (DWORD code = hive_.SetValue(key, *arguments.valueName, type, *bytes)) return Fail(code);
    }
    out_ << kSuccess << "\n";
    return 0;
  }

  int Delete(const RegArguments& arguments) {
    const std::optional<KeyId> key = OpenNamedKey(arguments, 1, 1);
    if (!key) return Fail(kNotFound);
    const std::string question =
        arguments.valueName ? "Delete the registry value " + ValueLabel(*arguments.valueName)
                            : "Permanently delete the registry key " + FullPath(*key);
    if (!Confirm(arguments, question, out_)) {
      out_ << "The operation was canceled by the user.\n";
      return 0;
    }
    // /v or /ve removes only that value; otherwise the whole key goes through DeleteKey.
    const DWORD code =
        arguments.valueName ? hive_.DeleteValue(*key, *arguments.valueName) : hive_.DeleteKey(*key);
    // kErrorFileNotFound gets the same text as a missing key; other codes are described by
    // DescribeError.
    if (code == platform::kErrorFileNotFound) return Fail(kNotFound);
    if (code) return Fail(code);
    out_ << kSuccess << "\n";
    return 0;
  }

  int Export(const RegArguments& arguments) {
    // Export takes an optional KEY and FILE; with neither, it exports from the root.
    const std::optional<KeyId> key = OpenNamedKey(arguments, 0, 2);
    if (!key) return Fail(kNotFound);
    // The whole text is built in memory first, so a walk error or an uncarried name leaves neither
    // output nor a file.
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    std::optional<std::string> uncarried;  // the first name regedit text cannot hold
    DWORD code = Walk(*key, [&](KeyId id, const std::vector<HiveValue>& values) {
      const std::string path = FullPath(id);
      // Only the first offending name is kept for the message; DumpField makes its control
      // characters visible, so a line feed shows as %0A.
      if (HasControlCharacter(path) && !uncarried) uncarried = "key " + DumpField(path);
      text += "[" + path + "]\n";
      for (const HiveValue& value : values) {
        if (HasControlCharacter(value.name) && !uncarried) {
          uncarried = "value " + DumpField(value.name) + " of " + DumpField(path);
        }
        text += ExportLine(value) + "\n";
      }
      text += "\n";
    });
    if (code) return Fail(code);
    if (uncarried) {
      return Fail("ERROR: The " + *uncarried +
                  " has a control character in its name, which regedit text cannot hold "
                  "(shown here as %XX). Nothing was exported; reg dump shows every name.");
    }
    // Without FILE the text goes to out with no success line.
    if (arguments.positional.size() < 2) {
      out_ << text;
      return 0;
    }
    // ReplaceWithBytes gives an errno value, 0 on success, which strerror turns into text.
    if (int error = platform::posix::ReplaceWithBytes(arguments.positional[1], text)) {
      return Fail("ERROR: Cannot write " + arguments.positional[1] + ": " + std::strerror(error));
    }
    out_ << kSuccess << "\n";
    return 0;
  }

  int Dump(const RegArguments& arguments) {
    // Dump takes an optional KEY, the root by default.
    const std::optional<KeyId> key = OpenNamedKey(arguments, 0, 1);
    if (!key) return Fail(kNotFound);
    std::string text;
    // One TAB-separated line per value: path, name, type number and bytes. Keys without values
    // produce no line. For example, value X of HKLM\A added as REG_DWORD 12 gives
    // `HKEY_LOCAL_MACHINE\A`, X, 4 and 0c000000.
    DWORD code = Walk(*key, [&](KeyId id, const std::vector<HiveValue>& values) {
      for (const HiveValue& value : values) {
        text += DumpField(FullPath(id)) + "\t" + DumpField(value.name) + "\t" +
                std::to_string(value.type) + "\t" + LowerHex(value.bytes) + "\n";
      }
    });
    if (code) return Fail(code);
    out_ << text;
    return 0;
  }

 private:
  using Visit = std::function<void(KeyId, const std::vector<HiveValue>&)>;

  // Checks the positional count against least and most. With none given where none are required,
  // it returns the root name. For export, where most is 2, three positionals report the third
  // (index 2) as extra.
  static std::string Key(const RegArguments& arguments, std::size_t least, std::size_t most) {
    const std::size_t count = arguments.positional.size();
    if (count < least) throw UsageError("A KEY is needed.");
    if (count > most) throw UsageError("Too many arguments: " + arguments.positional[most]);
    return count == 0 ? kRootName : arguments.positional[0];
  }

  // Matching goes through TypeFromName, so reg_dword is accepted too.
  static DWORD ParseType(const std::string& name) {
    const std::optional<DWORD> type = TypeFromName(name);
    if (!type) throw UsageError("Unknown type " + name + ".");
    return *type;
  }

  // A wrong root throws UsageError; any OpenKey failure becomes nullopt, which callers report as
  // not found.
  std::optional<KeyId> OpenNamedKey(const RegArguments& arguments, std::size_t least,
                                    std::size_t most) {
    const std::string path = KeyBelowRoot(Key(arguments, least, most));
    KeyId key = 0;
    if (hive_.OpenKey(Hive::kRoot, path, &key) != 0) return std::nullopt;
    return key;
  }

  // An empty path from KeyPath is shown as the bare root name.
  std::string FullPath(KeyId key) {
    std::string path;
    hive_.KeyPath(key, &path);
    return path.empty() ? kRootName : std::string(kRootName) + "\\" + path;
  }

  // Columns are separated by four spaces, for example `    X    REG_DWORD    0xc`.
  static std::string QueryLine(const HiveValue& value) {
    return "    " + ValueLabel(value.name) + "    " + TypeName(value.type) + "    " +
           QueryData(value);
  }

  // Both lists are read before anything is printed, so a list failure prints nothing for this key.
  // Without /s, output shows the values, a blank line, then each subkey's full path. With /s, each
  // subkey is listed in full in turn, and the first failure stops the listing with status 1.
  int ListKey(KeyId key, bool recursive) {
    std::vector<HiveValue> values;
    std::vector<HiveKey> subkeys;
    if (DWORD code = hive_.ListValues(key, &values)) return Fail(code);
    if (DWORD code = hive_.ListSubkeys(key, &subkeys)) return Fail(code);
    out_ << "\n" << FullPath(key) << "\n";
    for (const HiveValue& value : values) out_ << QueryLine(value) << "\n";
    if (!recursive) out_ << "\n";
    for (const HiveKey& subkey : subkeys) {
      if (recursive) {
        if (int status = ListKey(subkey.id, true)) return status;
      } else {
        out_ << FullPath(subkey.id) << "\n";
      }
    }
    return 0;
  }

  // Depth first, each key's values and subkeys in case-insensitive order.
  DWORD Walk(KeyId key, const Visit& visit) {
    std::vector<HiveValue> values;
    std::vector<HiveKey> subkeys;
    // Returns the first hive error; keys visited before it have already been passed to visit.
    if (DWORD code = hive_.ListValues(key, &values)) return code;
    if (DWORD code = hive_.ListSubkeys(key, &subkeys)) return code;
    // A key's values are handed to visit before any subkey is walked, so in export a parent's
    // section precedes its subkeys' sections.
    visit(key, values);
    for (const HiveKey& subkey : subkeys) {
      if (DWORD code = Walk(subkey.id, visit)) return code;
    }
    return 0;
  }

  // Writes the message to err and gives exit status 1.
  int Fail(const std::string& message) {
    err_ << message << "\n";
    return 1;
  }
  int Fail(DWORD code) { return Fail("ERROR: " + platform::DescribeError(code)); }

  Hive& hive_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

int RunReg(Hive& hive, const std::vector<std::string>& arguments, std::ostream& out,
           std::ostream& err) {
  // Switches are parsed before the operation word is checked, so an unknown switch is reported
  // even for an unknown operation.
  if (arguments.empty()) throw UsageError("reg needs an operation.");
  const RegArguments parsed = ParseSwitches(arguments);
  Reg reg(hive, out, err);
  const std::string& operation = arguments[0];
  if (EqualsIgnoreCase(operation, "query")) return reg.Query(parsed);
  if (EqualsIgnoreCase(operation, "add")) return reg.Add(parsed);
  if (EqualsIgnoreCase(operation, "delete")) return reg.Delete(parsed);
  if (EqualsIgnoreCase(operation, "export")) return reg.Export(parsed);
  if (EqualsIgnoreCase(operation, "dump")) return reg.Dump(parsed);
  throw UsageError("Unknown reg operation " + operation + ".");
}

}  // namespace zenlo::machine
