// A trace hook that long-running core code calls at interesting points. It
// does nothing; a developer can route it to the debug window while hunting a
// problem.
#pragma once

template <typename... TArgs>
inline void DbgTrace(const TArgs&...) {}
