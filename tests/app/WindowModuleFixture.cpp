// A window module of a chosen version (FIXTURE_VERSION), as a stale install
// or an update server may hold: its window only says that it ran.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) const char TarvikWindowVersion[] =
    FIXTURE_VERSION;

extern "C" __attribute__((visibility("default"))) int TarvikRunWindow(int, char**) {
  std::puts("fixture window ran");
  return 42;
}
