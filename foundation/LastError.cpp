/*
 * Holds the last error code, one per thread, starting at zero.
 */
#include "foundation/LastError.h"

thread_local int ffLastError = 0;
