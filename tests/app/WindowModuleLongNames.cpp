// A window module of the next version whose exports only begin with the
// window's names: with LONG_ENTRY the entry has a longer name, otherwise the
// version has. Neither is the module's entry or version.

#ifdef LONG_ENTRY
extern "C" __attribute__((visibility("default"))) const char TarvikWindowVersion[] =
    FIXTURE_VERSION;
extern "C" __attribute__((visibility("default"))) int TarvikRunWindowLater(int, char**) {
  return 42;
}
#else
extern "C" __attribute__((visibility("default"))) const char TarvikWindowVersionText[] =
    FIXTURE_VERSION;
extern "C" __attribute__((visibility("default"))) int TarvikRunWindow(int, char**) { return 42; }
#endif
