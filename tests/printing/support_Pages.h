// Pages and files for the page store tests.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPicture>
#include <string>

// A page with one filled rectangle whose width tells it apart (page units).
QPicture MakePage(int id);
// The width of that rectangle, read back by playing the page; -1 when none.
int PageId(const QPicture& page);
// A unique empty folder for this process, removed at exit.
std::string TempDir();
