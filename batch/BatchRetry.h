// The waits and random numbers of a retry policy in a batch run, where no
// window has to stay alive while the policy waits.
#pragma once

// Sleeps ms milliseconds.
void BatchWait(int ms);
// A random number in 0 .. n - 1 (0 when n <= 0).
int BatchRandomBelow(int n);
