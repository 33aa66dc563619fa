/*
 * Keeps one error code per thread, starting at 0.
 */
#include "foundation/ffLastError.h"

thread_local int ffLastError = 0;
