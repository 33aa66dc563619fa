/*
 * Sleeps and draws random numbers for a batch retry policy.
 */
#include "batch/BatchRetry.h"

#include <chrono>
#include <random>
#include <thread>

void BatchWait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int BatchRandomBelow(int n) {
  // Returning 0 when n <= 0 avoids a modulo by zero.
  return n <= 0 ? 0 : static_cast<int>(std::random_device{}() % static_cast<unsigned>(n));
}
