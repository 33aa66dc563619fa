// Messages that a window would show in a message box. Core code reports
// through this interface; the windows install one that shows dialogs, the
// batch mode keeps the default, which writes to stderr.
#pragma once

#include <string>

enum class MessageKind { Info, Warning, Error };

class INotifier {
 public:
  virtual ~INotifier() = default;
  virtual void ShowMessage(MessageKind kind, const std::string& caption,
                           const std::string& text) = 0;
};

// The notifier in use; never null. SetNotifier(nullptr) restores the default.
INotifier& Notifier();
void SetNotifier(INotifier* notifier);

// Shorthand for Notifier().ShowMessage(...).
void NotifyMessage(MessageKind kind, const std::string& caption, const std::string& text);
