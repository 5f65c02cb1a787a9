// The bookkeeping every window backend keeps of its shown windows, and their links to the model.
#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui.h"

namespace platform::ui {

// The hosts of a backend's shown windows, one per model window. `Host` is the backend's record
// of a window, with the members `Window* model` and `bool retired`. A retired host (its window
// closed) is kept until no model handler runs, since a handler may be what closed it, and is
// destroyed after the event pass. Handlers run through Deliver, so that a failure never crosses
// the toolkit's callbacks: it leaves through AfterEvents, at the end of the event pass.
template <typename Host>
class ShownWindows {
 public:
  ShownWindows() = default;
  ShownWindows(const ShownWindows&) = delete;
  ShownWindows& operator=(const ShownWindows&) = delete;

  Host& Add(std::unique_ptr<Host> host) { return *hosts_.emplace_back(std::move(host)); }

  Host* Find(const Window& model) const {
    for (const auto& host : hosts_) {
      if (host->model == &model) return host.get();
    }
    return nullptr;
  }
  Host* Find(const Control& control) const { return Find(control.window()); }

  const std::vector<std::unique_ptr<Host>>& hosts() const { return hosts_; }
  bool empty() const { return hosts_.empty(); }

  // Detaches `host` from its model (unless the model's link to it is what is dying) and from
  // the model's controls, and keeps it until it may go. Returns false when it was retired
  // already; the backend then has no window to hide.
  bool Retire(Host& host, bool linkDying) {
    if (host.retired) return false;
    host.retired = true;
    if (!linkDying) host.model->AttachPeer(nullptr);
    for (const auto& control : host.model->controls()) control->AttachPeer(nullptr);
    const auto it =
        std::find_if(hosts_.begin(), hosts_.end(), [&](const auto& h) { return h.get() == &host; });
    if (it != hosts_.end()) {
      retired_.push_back(std::move(*it));
      hosts_.erase(it);
    }
    return true;
  }

  // Runs a model handler for the user's input; the first failure is kept for AfterEvents.
  void Deliver(const std::function<void()>& input) {
    ++depth_;
    try {
      input();
    } catch (...) {
      if (!pending_) pending_ = std::current_exception();
    }
    --depth_;
  }

  // At the end of an event pass: destroys the retired hosts unless a handler still runs, then
  // lets the first kept failure leave.
  void AfterEvents() {
    if (depth_ == 0) retired_.clear();
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
  }

  // Destroys the retired hosts; for the backend's end, once every host is retired.
  void DestroyRetired() { retired_.clear(); }

 private:
  std::vector<std::unique_ptr<Host>> hosts_;
  std::vector<std::unique_ptr<Host>> retired_;
  std::exception_ptr pending_;
  int depth_ = 0;  // model handlers running
};

// The model's link to the window that stands for it: syncs the caption and focus, and retires
// the host when the model drops it (Close, or a window destroyed while shown). `Backend` has
// Retire(Host&, bool linkDying) and SyncWindow(Host&).
template <typename Backend, typename Host>
class WindowLink : public Peer {
 public:
  WindowLink(Backend& backend, Host& host) : backend_(backend), host_(host) {}
  ~WindowLink() override { backend_.Retire(host_, /*linkDying=*/true); }
  void Sync() override { backend_.SyncWindow(host_); }

 private:
  Backend& backend_;
  Host& host_;
};

}  // namespace platform::ui
