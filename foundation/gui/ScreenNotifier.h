// The window program's receiver of the notifier: each message becomes a
// message box over the window the user works in, so a failure is never
// taken for success. The batch mode makes none and keeps stderr.
#pragma once

#include "foundation/desktop/Notifier.h"

class ScreenNotifier final : public INotifier {
 public:
  // Installed for as long as it lives; the one before it comes back after.
  ScreenNotifier();
  ~ScreenNotifier() override;
  ScreenNotifier(const ScreenNotifier&) = delete;
  ScreenNotifier& operator=(const ScreenNotifier&) = delete;

  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;

 private:
  INotifier* Previous_;
};
