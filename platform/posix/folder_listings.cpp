// Case-insensitive lookups of names in host folders, each folder listed once while it is unchanged.
#include "folder_listings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "host_listing.h"
#include "platform/win_text.h"

namespace platform::posix {

namespace {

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
std::optional<Stamp> StampOf(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return std::nullopt;
  }
  return StampOf(info);
}

// Hashed lookups by exact spelling and by spelling but for case, neither of which copies the
// name asked for: a folder filled file by file is asked once per file.
struct ExactHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};
struct FoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return HashIgnoreCase(name); }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoreCase(a, b); }
};

struct Listing {
  Stamp stamp;
  std::unordered_set<std::string, ExactHash, std::equal_to<>> names;
  // Any spelling of a name -> its first spelling in byte order.
  std::unordered_map<std::string, std::string, FoldedHash, FoldedEqual> firstSpelling;
  // The hidden names, in order, where temporary files are looked for by their prefix.
  std::set<std::string, std::less<>> hidden;
};

// A few folders are enough: lookups walk a path, and writes fill one folder at a time.
constexpr std::size_t kKeptListings = 32;

std::mutex mutex;
std::unordered_map<std::string, Listing, ExactHash, std::equal_to<>>
    listings;  // by host folder path

void Add(Listing& listing, std::string_view name) {
  listing.names.emplace(name);
  auto [it, added] = listing.firstSpelling.try_emplace(std::string(name), name);
  if (!added && name < it->second) it->second = name;
  if (name.starts_with('.')) listing.hidden.emplace(name);
}

// The first spelling of `name` in `listing` but for case (the exact one when it is there), or
// nothing.
std::optional<std::string> Spelling(const Listing& listing, std::string_view name) {
  if (listing.names.contains(name)) return std::string(name);
  const auto found = listing.firstSpelling.find(name);
  return found == listing.firstSpelling.end() ? std::nullopt
                                              : std::optional<std::string>(found->second);
}

// The listing of `folder` as it is now (`folderNow` its status when the caller has just taken
// it), listed again when the folder changed; nullptr with errno set when it cannot be listed.
// Called with the mutex held.
const Listing* CurrentListing(const std::string& folder, const struct stat* folderNow = nullptr) {
  // Taken before the listing: a change while listing leaves a stamp that no longer matches.
  const std::optional<Stamp> stamp = folderNow ? StampOf(*folderNow) : StampOf(folder);
  if (folderNow && !stamp) errno = ENOTDIR;
  if (!stamp) return nullptr;
  auto it = listings.find(folder);
  if (it != listings.end() && it->second.stamp == *stamp) return &it->second;
  Listing listing{*stamp, {}, {}, {}};
  if (const int error =
          ListFolder(folder, [&](const std::string& entry) { Add(listing, entry); })) {
    errno = error;
    return nullptr;
  }
  if (listings.size() >= kKeptListings) listings.clear();
  return &listings.insert_or_assign(folder, std::move(listing)).first->second;
}

}  // namespace

int FindIgnoringCase(const std::string& folder, std::string_view name,
                     std::optional<std::string>* entry) {
  std::lock_guard lock(mutex);
  const Listing* listing = CurrentListing(folder);
  if (!listing) return errno ? errno : ENOENT;
  const auto found = listing->firstSpelling.find(name);
  *entry = found == listing->firstSpelling.end() ? std::nullopt
                                                 : std::optional<std::string>(found->second);
  return 0;
}

bool FindInKeptListing(const std::string& folder, std::string_view name,
                       std::optional<std::string>* entry, FolderIdentity* identity) {
  std::lock_guard lock(mutex);
  if (!listings.contains(folder)) return false;
  const Listing* listing = CurrentListing(folder);
  if (!listing) return false;
  *entry = Spelling(*listing, name);
  if (identity) *identity = {listing->stamp.device, listing->stamp.inode};
  return true;
}

int EntriesStartingWith(const std::string& folder, std::string_view prefix,
                        std::vector<std::string>* names, const struct stat* folderNow) {
  std::lock_guard lock(mutex);
  const Listing* listing = CurrentListing(folder, folderNow);
  if (!listing) return errno ? errno : ENOENT;
  std::vector<std::string> found;
  if (prefix.starts_with('.')) {
    for (auto it = listing->hidden.lower_bound(prefix);
         it != listing->hidden.end() && it->starts_with(prefix); ++it) {
      found.push_back(*it);
    }
  } else {
    for (const std::string& name : listing->names) {
      if (name.starts_with(prefix)) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
  }
  *names = std::move(found);
  return 0;
}

void NoteCreated(const std::string& folder, std::string_view name, const struct stat& folderNow) {
  std::lock_guard lock(mutex);
  const auto it = listings.find(folder);
  if (it == listings.end()) return;
  const std::optional<Stamp> stamp = StampOf(folderNow);
  if (!stamp) {
    listings.erase(it);
    return;
  }
  Add(it->second, name);
  it->second.stamp = *stamp;
}

void NoteRemoved(const std::string& folder) {
  std::lock_guard lock(mutex);
  if (const auto it = listings.find(folder); it != listings.end()) listings.erase(it);
}

FolderAndName SplitFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), std::string_view(path).substr(slash + 1)};
}

}  // namespace platform::posix
