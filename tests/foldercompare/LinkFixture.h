// Two trees L and R with symbolic links that lead out of them, and a victim
// folder outside both that no operation on the trees may change.
//
//   victim/v1.txt, victim/deep/v2.txt   outside both trees
//   victimfile.txt                      outside both trees
//   L/linkdir/ (a real folder: v1.txt, own.txt)
//   R/linkdir -> ../victim              a link to the victim folder
//   L/onlyleft/new.txt                  copied to R, lands below R/onlyleft
//   R/onlyleft -> ../victim             ... which is a link on the right
//   L/a/f.txt, R/a/f.txt (different), L/a/loop -> .., R/a/loop -> ..
//   L/linkfile.txt (regular), R/linkfile.txt -> ../victimfile.txt
//   L/dangling -> nowhere               a dangling link, left only
//   L/same -> x, R/same -> x            equal links
//   L/difflink -> one, R/difflink -> two
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "FcTempTree.h"

struct LinkFixture {
  explicit LinkFixture(const FcTempTree& t) : T(t) {
    t.File("victim/v1.txt", "victim one", 1000000);
    t.File("victim/deep/v2.txt", "victim two", 1000000);
    t.File("victimfile.txt", "victim file", 1000000);
    t.File("L/linkdir/v1.txt", "left one", 1000000);
    t.File("L/linkdir/own.txt", "left own", 1000000);
    t.File("L/onlyleft/new.txt", "new file", 1000000);
    t.File("L/a/f.txt", "left f", 1000000);
    t.File("R/a/f.txt", "right f!", 1000000);
    t.File("L/linkfile.txt", "left file body", 1000000);
    Link("../victim", "R/linkdir");
    Link("../victim", "R/onlyleft");
    Link("..", "L/a/loop");
    Link("..", "R/a/loop");
    Link("../victimfile.txt", "R/linkfile.txt");
    Link("nowhere", "L/dangling");
    Link("x", "L/same");
    Link("x", "R/same");
    Link("one", "L/difflink");
    Link("two", "R/difflink");
  }

  void Link(const std::string& target, const std::string& rel) const {
    std::filesystem::create_symlink(target, T.Path(rel));
  }

  // Everything below folder, byte for byte: files by content, links by
  // target text, folders by name; links are not followed.
  static std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
      const fs::path& p = it->path();
      const std::string rel = fs::relative(p, folder).string();
      const fs::file_status st = fs::symlink_status(p);
      if (fs::is_symlink(st)) {
        out[rel] = "-> " + fs::read_symlink(p).string();
      } else if (fs::is_directory(st)) {
        out[rel + "/"] = "";
      } else {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out[rel] = s.str();
      }
    }
    return out;
  }

  std::map<std::string, std::string> Victims() const {
    auto all = Snapshot(T.Path("victim"));
    std::ifstream in(T.Path("victimfile.txt"), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    all["../victimfile.txt"] = s.str();
    return all;
  }

  const FcTempTree& T;
};
