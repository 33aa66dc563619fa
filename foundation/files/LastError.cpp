/*
 * Defines the file layer's error code, one per thread.
 */
#include "foundation/files/LastError.h"

thread_local int ffLastError = 0;
