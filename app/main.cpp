#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("Velloran (Tarvik): the batch mode and the window are not built yet.");
  return 9;
}
