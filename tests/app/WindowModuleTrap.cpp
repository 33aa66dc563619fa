// A window module of the next version whose code leaves a trace as soon as it
// is loaded: its constructor creates the file named in TARVIK_TRAP_MARKER.
// Looking at it must never load it.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) const char TarvikWindowVersion[] =
    FIXTURE_VERSION;

extern "C" __attribute__((visibility("default"))) int TarvikRunWindow(int, char**) { return 42; }

namespace {

__attribute__((constructor)) void LeaveTrace() {
  const char* marker = std::getenv("TARVIK_TRAP_MARKER");
  if (marker == nullptr) return;
  if (std::FILE* f = std::fopen(marker, "w")) {
    std::fputs("the module's code ran\n", f);
    std::fclose(f);
  }
}

}  // namespace
