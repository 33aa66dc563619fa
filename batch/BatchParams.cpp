/*
 * Keeps the batch command line in 20 fixed slots, splits path parameters and builds the banner and
 * usage texts. Every slot exists, so Param and FindOption never index past the vector. FindOption
 * stores the index of its match, which GetOptionValue then reads as the value in the following
 * slot, so FindOption must come first.
 */
#include "batch/BatchParams.h"

#include <algorithm>

BatchParams::BatchParams(const std::vector<std::string>& args) : Params_(MaxParams) {
  // Arguments past the 20th are dropped; slots with no argument stay empty strings.
  for (size_t i = 0; i < args.size() && i < MaxParams; ++i) Params_[i] = args[i];
}

const std::string& BatchParams::Param(int i) const {
  static const std::string empty;
  return i >= 0 && i < MaxParams ? Params_[i] : empty;
}

bool BatchParams::FindOption(const std::string& name) {
  // Reset first, so a failed search makes GetOptionValue return false instead of reading the
  // previously found option's value.
  Found_ = -1;
  // The first four slots are skipped; the first matching slot wins when an option appears twice.
  for (int i = FirstOption; i < MaxParams; ++i) {
    if (Params_[i] == name) {
      Found_ = i;
      return true;
    }
  }
  return false;
}

bool BatchParams::GetOptionValue(std::string& value) const {
  value.clear();
  // An option in the last slot has no value slot; any other found option returns true, with an
  // empty value when its next slot is empty.
  if (Found_ < 0 || Found_ + 1 >= MaxParams) return false;
  const std::string& p = Params_[Found_ + 1];
  // For example, "*.pas;p1*.ini" given in quotes arrives as *.pas;p1*.ini.
  std::copy_if(p.begin(), p.end(), std::back_inserter(value), [](char c) { return c != '"'; });
  return true;
}

bool SplitPathParam(const std::string& param, const std::string& cwd, std::string& folder,
                    std::string& name) {
  // "dir/a.txt" gives "dir/" and "a.txt"; "a.txt" with cwd "/home" gives "/home/" and "a.txt";
  // "dir/" gives an empty name and false.
  auto cut = param.find_last_of('/');
  if (cut == std::string::npos) {
    folder = cwd;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    name = param;
  } else {
    folder = param.substr(0, cut + 1);
    name = param.substr(cut + 1);
  }
  return !folder.empty() && !name.empty();
}

namespace {
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
  // Searching resumes after the inserted text, so a replacement that contains the token is not
  // replaced again.
  for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size()))
    s.replace(pos, what.size(), with);
}
}  // namespace

std::string BatchBanner(const std::string& fileVersion, const std::string& copyright) {
  std::string banner = "\nTarvik.exe - Velloran\nVersion #VI#  -  #CR#";
  ReplaceAll(banner, "#VI#", fileVersion);
  ReplaceAll(banner, "#CR#", copyright);
  return banner;
}

const std::string& BatchUsageText() {
  static const std::string text =
      "Commandline usage:\n"
      "Tarvik cmd f1 f2 [options]\n"
      "\n"
      "   cmd f1      f1\n"
      "    /?                  This helptext\n"
      "    /f file1   file2    Compare file1 with file2\n"
      "    /d folder1 folder2  Compare folder1 with folder2\n"
      "\n"
      " General options:\n"
      "    /ld = list different lines/files (folder and file compare)\n"
      "\n"
      " File compare options:\n"
      "    /ic = ignore case\n"
      "    /iw = ignore all white spaces\n"
      "    /il = ignore leading white spaces\n"
      "    /it = ignore trailing white spaces\n"
      "\n"
      " Folder compare options:\n"
      "    /ia = ignore (file) attributes\n"
      "    /it = ignore (file) timestamp\n"
      "    /cs = check sub-folders\n"
      "    /ip \"include patterns\" = semicolon separated include pattern list\n"
      "                             (example: /ip \"*.pas;p1*.ini\")\n"
      "    /ep \"exclude patterns\" = semicolon separated exclude pattern list\n"
      "                             (example: /ep \"*.bak;test*.~*\")\n"
      "    /ef \"exclude folders\" = semicolon separated exclude folders list\n"
      "                             (example: /ef \"Temp;test*;dummy*\")\n"
      "\n"
      "Return value:\n"
      "    0 = Files or Folders are equal (no error)\n"
      "    1 = Files or Folders are not equal\n"
      "    2 = File1 or Folder1 not found\n"
      "    3 = File2 or Folder2 not found\n"
      "    4 = Not enough memory for the compare\n"
      "    5 = The output could not be written\n"
      "    9 = Invalid parameters\n";
  return text;
}
