// Case-insensitive lookups of names in host folders, each folder listed once while it is unchanged.
#include "folder_listings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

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

// Hashed lookups of names without regard to case, which copy nothing: a folder filled file by
// file is asked once per file.
struct FoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return HashIgnoreCase(name); }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoreCase(a, b); }
};

// The entries of a folder that are one name but for case; almost always one.
struct Spellings {
  std::string first;                // the first in byte order
  std::vector<std::string> others;  // the rest, in no order

  bool Holds(std::string_view name) const {
    return first == name || std::find(others.begin(), others.end(), name) != others.end();
  }
  void Add(std::string_view name) {
    if (Holds(name)) return;
    if (name < first) {
      others.push_back(std::exchange(first, std::string(name)));
    } else {
      others.emplace_back(name);
    }
  }
};

struct Listing {
  Stamp stamp;
  // Any spelling of a name -> the entries spelled so: one hashed look answers both questions.
  std::unordered_map<std::string, Spellings, FoldedHash, FoldedEqual> names;
  // The hidden names, in order, where temporary files are looked for by their prefix.
  std::set<std::string, std::less<>> hidden;
};

// A few folders are enough: lookups walk a path, and writes fill one folder at a time.
constexpr std::size_t kKeptListings = 32;

// The kept listings by host folder path, and the one asked for last: a folder being filled is
// asked for several times per file, and its path is long to hash.
class KeptListings {
 public:
  Listing* Find(const std::string& folder) {
    if (last_ && lastFolder_ == folder) return last_;
    const auto it = listings_.find(folder);
    if (it == listings_.end()) return nullptr;
    lastFolder_ = folder;
    return last_ = &it->second;
  }
  Listing& Keep(const std::string& folder, Listing listing) {
    if (listings_.size() >= kKeptListings) Forget();
    lastFolder_ = folder;
    return *(last_ = &listings_.insert_or_assign(folder, std::move(listing)).first->second);
  }
  void Forget(const std::string& folder) {
    listings_.erase(folder);
    last_ = nullptr;
  }

 private:
  void Forget() {
    listings_.clear();
    last_ = nullptr;
  }

  std::unordered_map<std::string, Listing> listings_;
  std::string lastFolder_;
  Listing* last_ = nullptr;  // the element of lastFolder_ (its address stays while it is kept)
};

std::mutex mutex;
KeptListings listings;  // guarded by mutex

void Add(Listing& listing, std::string_view name) {
  auto [it, added] = listing.names.try_emplace(std::string(name), Spellings{std::string(name), {}});
  if (!added) it->second.Add(name);
  if (name.starts_with('.')) listing.hidden.emplace(name);
}

// The first spelling of `name` in `listing` but for case (the exact one when it is there), or
// nothing.
std::optional<std::string> Spelling(const Listing& listing, std::string_view name) {
  const auto found = listing.names.find(name);
  if (found == listing.names.end()) return std::nullopt;
  return std::string(found->second.Holds(name) ? name : found->second.first);
}

// The listing of `folder` as it is now (`folderNow` its status when the caller has just taken
// it), listed again when the folder changed; nullptr with errno set when it cannot be listed.
// Called with the mutex held.
const Listing* CurrentListing(const std::string& folder, const struct stat* folderNow = nullptr) {
  // Taken before the listing: a change while listing leaves a stamp that no longer matches.
  const std::optional<Stamp> stamp = folderNow ? StampOf(*folderNow) : StampOf(folder);
  if (folderNow && !stamp) errno = ENOTDIR;
  if (!stamp) return nullptr;
  if (Listing* kept = listings.Find(folder); kept && kept->stamp == *stamp) return kept;
  Listing listing{*stamp, {}, {}};
  if (const int error =
          ListFolder(folder, [&](const std::string& entry) { Add(listing, entry); })) {
    errno = error;
    return nullptr;
  }
  return &listings.Keep(folder, std::move(listing));
}

}  // namespace

int FindIgnoringCase(const std::string& folder, std::string_view name,
                     std::optional<std::string>* entry) {
  std::lock_guard lock(mutex);
  const Listing* listing = CurrentListing(folder);
  if (!listing) return errno ? errno : ENOENT;
  const auto found = listing->names.find(name);
  *entry = found == listing->names.end() ? std::nullopt
                                         : std::optional<std::string>(found->second.first);
  return 0;
}

bool FindInKeptListing(const std::string& folder, std::string_view name,
                       std::optional<std::string>* entry, FolderIdentity* identity) {
  std::lock_guard lock(mutex);
  if (!listings.Find(folder)) return false;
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
    for (const auto& [name, spellings] : listing->names) {
      if (spellings.first.starts_with(prefix)) found.push_back(spellings.first);
      for (const std::string& other : spellings.others) {
        if (other.starts_with(prefix)) found.push_back(other);
      }
    }
    std::sort(found.begin(), found.end());
  }
  *names = std::move(found);
  return 0;
}

void NoteCreated(const std::string& folder, std::string_view name, const struct stat& folderNow) {
  std::lock_guard lock(mutex);
  Listing* kept = listings.Find(folder);
  if (!kept) return;
  const std::optional<Stamp> stamp = StampOf(folderNow);
  if (!stamp) {
    listings.Forget(folder);
    return;
  }
  Add(*kept, name);
  kept->stamp = *stamp;
}

void NoteRemoved(const std::string& folder) {
  std::lock_guard lock(mutex);
  listings.Forget(folder);
}

std::string JoinFolder(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

FolderAndName SplitFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), std::string_view(path).substr(slash + 1)};
}

}  // namespace platform::posix
