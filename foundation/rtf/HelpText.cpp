/*
 * Wraps plain help text in a fixed RTF header and a closing brace, turning each CR into \par.
 */
#include "foundation/rtf/HelpText.h"

std::string BuildHelpRtf(const std::string& text) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Segoe "
      "UI;}}\r\n"
      "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green127\\blue0;"
      "\\red0\\green0\\blue255;}\r\n"
      "{\\*\\generator tarvik}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs18\r\n";
  for (const char c : text) {
    // Only CR starts a paragraph; every other byte, LF included, is copied unchanged.
    if (c == '\r')
      rtf += "\\par ";
    else
      rtf += c;
  }
  rtf += "\r\n}\r\n";
  return rtf;
}

std::string HelpCaption(const std::string& title) {
  return title.empty() ? "Help" : "Help: " + title;
}
