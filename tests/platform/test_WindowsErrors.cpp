/*
 * Checks the errno-to-Windows-code mapping: MapErrno against a fixed table, errno values outside
 * that table never mapping to the success code 0, and MapErrnoForPath telling a missing file in an
 * existing folder (2) from one whose parent folder is missing too (3).
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/WindowsErrors.h"

TEST(WindowsErrors, TableOfErrnoValues) {
  struct Case {
    int err;
    int win;
  } cases[] = {
      {0, 0},        {ENOENT, 2}, {ENOTDIR, 3},        {EACCES, 5},
      {EPERM, 5},    {EISDIR, 5}, {EEXIST, 183},       {ENOSPC, 112},
      {EDQUOT, 112}, {EROFS, 19}, {ENAMETOOLONG, 123}, {ENOTEMPTY, 145},
      {EXDEV, 17},   {EIO, 23},
  };
  for (const Case& c : cases) EXPECT_EQ(MapErrno(c.err), c.win) << "errno " << c.err;
}

TEST(WindowsErrors, UnknownErrnoIsNeverSuccess) {
  EXPECT_NE(MapErrno(EBADF), 0);
  EXPECT_NE(MapErrno(ENOMEM), 0);
}

TEST(WindowsErrors, MissingParentGivesPathNotFound) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent test runs from sharing a folder.
  fs::path dir = fs::temp_directory_path() / ("tarvik_winerr_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_EQ(MapErrnoForPath(ENOENT, (dir / "missing.txt").string()), 2);
  EXPECT_EQ(MapErrnoForPath(ENOENT, (dir / "nodir" / "missing.txt").string()), 3);
  EXPECT_EQ(MapErrnoForPath(ENOENT, "bare-name-only"), 2);
  fs::remove_all(dir);
}
