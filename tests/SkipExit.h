// How a test program tells CTest that it skipped: by this exit code alone,
// never by what it printed, since a failing test may print anything (even
// a test framework's own skip marker inside the bytes of a file it shows).
#pragma once

// Every test the program ran was skipped, or (a Qt Test program) some of its
// functions were and none failed. CTest registers it as SKIP_RETURN_CODE.
inline constexpr int kSkipExitCode = 77;
