/*
 * Routes user messages to one replaceable notifier: NotifyMessage goes through Notifier(), which
 * uses the object given to SetNotifier when there is one and otherwise the built-in one that
 * prints to stderr.
 */
#include "foundation/desktop/Notifier.h"

#include <atomic>
#include <cstdio>

namespace {

class StderrNotifier final : public INotifier {
 public:
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    // Example: Warning, caption "Save", text "disk full" prints "WARNING: Save: disk full"; with
    // an empty caption it prints "WARNING: disk full".
    const char* prefix = kind == MessageKind::Error     ? "ERROR"
                         : kind == MessageKind::Warning ? "WARNING"
                                                        : "INFO";
    std::fprintf(stderr, "%s: %s%s%s\n", prefix, caption.c_str(), caption.empty() ? "" : ": ",
                 text.c_str());
  }
};

StderrNotifier g_stderrNotifier;
std::atomic<INotifier*> g_notifier{nullptr};

}  // namespace

INotifier& Notifier() {
  INotifier* n = g_notifier.load(std::memory_order_acquire);
  return n ? *n : g_stderrNotifier;
}

// The pointer is stored but not owned, so the object must outlive every call made through it.
void SetNotifier(INotifier* notifier) { g_notifier.store(notifier, std::memory_order_release); }

void NotifyMessage(MessageKind kind, const std::string& caption, const std::string& text) {
  Notifier().ShowMessage(kind, caption, text);
}
