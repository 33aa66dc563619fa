// The order in which the pages of a print job go out, so the copies, their
// collation and the reverse order chosen in the print dialog are honoured
// whatever the printer or PDF file does with them itself.
#pragma once

#include <vector>

// Each listed page once per copy (at least one): collated, whole sets one
// after another, else each page's copies together; last page first when
// reverse is set.
std::vector<int> JobPageOrder(const std::vector<int>& pages, int copies, bool collate,
                              bool reverse);
