// A private temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace zenlo::testing {

// Created in the system's temporary folder ($TMPDIR, else /tmp; %TMP% on Windows) as
// <prefix>-XXXXXX; read-only files and folders that the
// test made do not keep it from being removed.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "zenlo");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zenlo::testing
