// The file layer's last-error code: 0 after success, else a Windows error
// number (platform/WindowsErrors.h) or one of the layer's own codes. Each thread
// has its own, so a worker never sees the GUI thread's error.
#pragma once

extern thread_local int ffLastError;
