// Time measurement for the debug window, the statistics and pacing. A "tick"
// is one nanosecond of the monotonic clock, so tick differences turn into
// microseconds and milliseconds without a calibration.
#pragma once

#include <cstdint>
#include <string>

// The monotonic clock in ticks (nanoseconds).
std::int64_t ReadTSC();

inline constexpr double kTicksPerUs = 1000.0;
inline constexpr double kTicksPerMs = 1000000.0;

// "12.345µs" / "12.345ms" for a tick difference.
std::string TicksToUsText(std::int64_t ticks);
std::string TicksToMsText(std::int64_t ticks);

// Adds one reading of the processor's clock (as the system reports it; it
// does not block) to the running average and returns its text in `text`:
// two decimals with a final "0" dropped, and " GHz" once at least
// `neededCount` readings were taken.
void MeasureCpuClock(int neededCount, std::string& text);
// The text for an average clock in GHz.
std::string CpuClockText(double averageGHz, bool complete);

// Pacing of small steps on the calling thread: StartMicroTimer marks a start;
// WaitMicroseconds waits until `microseconds` have passed since the mark
// (processing events during long waits on the GUI thread), then sets the mark
// to now. True when it had to wait.
void StartMicroTimer();
bool WaitMicroseconds(std::int64_t microseconds);
