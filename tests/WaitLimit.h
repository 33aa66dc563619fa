// How long a window test lets a wait go unanswered before it counts as
// stuck and is freed: long enough for a slow sanitizer build, short enough
// that a broken behaviour fails in seconds instead of hanging.
#pragma once

inline constexpr int kStuckWaitMs = 10000;
