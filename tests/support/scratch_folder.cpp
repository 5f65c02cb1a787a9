// A private temporary folder for one test, removed with everything in it afterwards.
#include "scratch_folder.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace zenlo::testing {

namespace fs = std::filesystem;

namespace {

// $TMPDIR (else /tmp) on Linux, %TMP% or %TEMP% on Windows.
fs::path TemporaryFolder() {
  std::error_code error;
  fs::path system = fs::temp_directory_path(error);
  if (error) throw std::runtime_error("no temporary folder: " + error.message());
  return system;
}

}  // namespace

// Portable mkdtemp: a random name taken only if creating it makes a new folder.
ScratchFolder::ScratchFolder(const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const fs::path base = TemporaryFolder();
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    std::error_code error;
    if (fs::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
    if (error) throw std::runtime_error("cannot create a folder in " + base.string());
  }
  throw std::runtime_error("cannot create a folder in " + base.string());
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Read-only files and folders made by a test must not keep it from being removed.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

}  // namespace zenlo::testing
