// Failures of the print preview and its page store are reported by exceptions.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

class EPrintPreviewError : public std::runtime_error {
 public:
  explicit EPrintPreviewError(const std::string& msg) : std::runtime_error(msg) {}
};

class EPreviewLoadError : public EPrintPreviewError {
 public:
  EPreviewLoadError() : EPrintPreviewError(kText) {}
  static constexpr const char* kText = "The content cannot be loaded";
};

// A page (or its painter) could not be made.
class EPreviewOutOfMemory : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return kText; }
  static constexpr const char* kText = "There is not enough memory to create a new page";
};
