/*
 * Measures time with the monotonic clock in nanosecond ticks and formats tick differences. It
 * keeps a shared running average of the processor clock, read from /proc/cpuinfo. It paces work
 * per thread through a start mark that WaitMicroseconds both reads and resets.
 */
#include "foundation/desktop/Timing.h"

#include <QCoreApplication>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

#include "foundation/desktop/Delay.h"
#include "foundation/text/NumFormat.h"

namespace {

// Readings of the processor clock; the main window takes them.
struct CpuClockState {
  // Guards Count and Sum when several threads measure.
  std::mutex Mutex;
  int Count = 0;
  double Sum = 0;  // GHz
};

CpuClockState& CpuClock() {
  static CpuClockState clock;
  return clock;
}

// One mark per thread; it is 0 until StartMicroTimer runs, so the elapsed time is huge and the
// first wait ends at once.
thread_local std::int64_t MicroTimerStart = 0;

// The clock of the first processor in GHz as the kernel reports it; 0 when
// it reports none.
double ReadCpuGHz() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) != 0) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return 0;
    double mhz = 0;
    std::size_t start = line.find_first_not_of(" \t", colon + 1);
    if (start == std::string::npos) return 0;
    // Example: "cpu MHz : 2400.000" gives 2.4; a number that does not parse leaves 0.
    std::from_chars(line.data() + start, line.data() + line.size(), mhz);
    return mhz / 1000.0;
  }
  return 0;
}

}  // namespace

std::int64_t ReadTSC() {
  // The clock's epoch is unspecified, so only differences between readings mean anything.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string TicksToUsText(std::int64_t ticks) {
  // Example: 12345 ticks gives "12.345µs".
  return FixedToStr(static_cast<double>(ticks) / kTicksPerUs, 3) + "\u00b5s";
}

std::string TicksToMsText(std::int64_t ticks) {
  return FixedToStr(static_cast<double>(ticks) / kTicksPerMs, 3) + "ms";
}

std::string CpuClockText(double averageGHz, bool complete) {
  std::string text = FixedToStr(averageGHz, 2);
  // Example: an average of 3.10 reads "3.1"; 3.00 reads "3.0".
  if (text.back() == '0') text.pop_back();
  return complete ? text + " GHz" : text;
}

void MeasureCpuClock(int neededCount, std::string& text) {
  double ghz = ReadCpuGHz();
  CpuClockState& c = CpuClock();
  std::lock_guard lock(c.Mutex);
  ++c.Count;
  c.Sum += ghz;
  text = CpuClockText(c.Sum / c.Count, c.Count >= neededCount);
}

void StartMicroTimer() { MicroTimerStart = ReadTSC(); }

bool WaitMicroseconds(std::int64_t microseconds) {
  bool waited = false;
  // Example: for 25000 µs, 5 ms sleeps with events processed repeat until under 10000 µs remain;
  // one sleep then covers the rest, and the loop checks again.
  while (microseconds >= 1) {
    auto elapsed = std::llround(static_cast<double>(ReadTSC() - MicroTimerStart) / kTicksPerUs);
    std::int64_t remaining = microseconds - elapsed;
    if (remaining < 1) break;
    waited = true;
    if (remaining >= 10000) {
      if (OnGuiThread()) QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(remaining));
    }
  }
  // The next call paces from this point. Zero or negative durations still reset the mark and
  // return false.
  MicroTimerStart = ReadTSC();
  return waited;
}
