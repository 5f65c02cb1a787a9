// Case-insensitive lookups of names in host folders, each folder listed once while it is unchanged.
#include "folder_listings.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>

#include "host_listing.h"
#include "platform/win_text.h"

namespace platform::posix {

namespace {

namespace fs = std::filesystem;

// What tells one state of a folder from another.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};

  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

std::optional<Stamp> StampOf(const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) return std::nullopt;
  return Stamp{info.st_dev, info.st_ino, info.st_mtim};
}

// Nothing, with errno set, when `folder` is missing or no folder.
std::optional<Stamp> StampOf(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return std::nullopt;
  }
  return StampOf(info);
}

struct Listing {
  Stamp stamp;
  std::set<std::string, std::less<>> names;
  std::map<std::string, std::string> byFoldedName;  // folded name -> first spelling in byte order
};

// A few folders are enough: lookups walk a path, and writes fill one folder at a time.
constexpr std::size_t kKeptListings = 32;

std::mutex mutex;
std::map<std::string, Listing> listings;  // by host folder path

void Add(Listing& listing, const std::string& name) {
  listing.names.insert(name);
  auto [it, added] = listing.byFoldedName.try_emplace(AsciiFold(name), name);
  if (!added && name < it->second) it->second = name;
}

// The listing of `folder` as it is now (`folderNow` its status when the caller has just taken
// it), listed again when the folder changed; nullptr with errno set when it cannot be listed.
// Called with the mutex held.
const Listing* CurrentListing(const fs::path& folder, const struct stat* folderNow = nullptr) {
  // Taken before the listing: a change while listing leaves a stamp that no longer matches.
  const std::optional<Stamp> stamp = folderNow ? StampOf(*folderNow) : StampOf(folder);
  if (folderNow && !stamp) errno = ENOTDIR;
  if (!stamp) return nullptr;
  auto it = listings.find(folder.string());
  if (it != listings.end() && it->second.stamp == *stamp) return &it->second;
  Listing listing{*stamp, {}, {}};
  if (const int error =
          ListFolder(folder, [&](const std::string& entry) { Add(listing, entry); })) {
    errno = error;
    return nullptr;
  }
  if (listings.size() >= kKeptListings) listings.clear();
  return &listings.insert_or_assign(folder.string(), std::move(listing)).first->second;
}

}  // namespace

int FindIgnoringCase(const fs::path& folder, const std::string& name,
                     std::optional<std::string>* entry) {
  std::lock_guard lock(mutex);
  const Listing* listing = CurrentListing(folder);
  if (!listing) return errno ? errno : ENOENT;
  const auto found = listing->byFoldedName.find(AsciiFold(name));
  *entry = found == listing->byFoldedName.end() ? std::nullopt
                                                : std::optional<std::string>(found->second);
  return 0;
}

bool FindInKeptListing(const fs::path& folder, const std::string& name,
                       std::optional<std::string>* entry) {
  std::lock_guard lock(mutex);
  if (!listings.contains(folder.string())) return false;
  const Listing* listing = CurrentListing(folder);
  if (!listing) return false;
  if (listing->names.contains(name)) {
    *entry = name;
    return true;
  }
  const auto found = listing->byFoldedName.find(AsciiFold(name));
  *entry = found == listing->byFoldedName.end() ? std::nullopt
                                                : std::optional<std::string>(found->second);
  return true;
}

int EntriesStartingWith(const fs::path& folder, std::string_view prefix,
                        std::vector<std::string>* names, const struct stat* folderNow) {
  std::lock_guard lock(mutex);
  const Listing* listing = CurrentListing(folder, folderNow);
  if (!listing) return errno ? errno : ENOENT;
  std::vector<std::string> found;
  for (auto it = listing->names.lower_bound(prefix);
       it != listing->names.end() && it->starts_with(prefix); ++it) {
    found.push_back(*it);
  }
  *names = std::move(found);
  return 0;
}

void NoteCreated(const fs::path& path, const struct stat& folderNow) {
  const fs::path folder = path.parent_path();
  std::lock_guard lock(mutex);
  const auto it = listings.find(folder.string());
  if (it == listings.end()) return;
  const std::optional<Stamp> stamp = StampOf(folderNow);
  if (!stamp) {
    listings.erase(it);
    return;
  }
  Add(it->second, path.filename().string());
  it->second.stamp = *stamp;
}

void NoteRemoved(const fs::path& path) {
  std::lock_guard lock(mutex);
  listings.erase(path.parent_path().string());
}

}  // namespace platform::posix
