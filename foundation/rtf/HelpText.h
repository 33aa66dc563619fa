// The help window's document: a plain help text with "\r" line breaks as a
// small RTF document with a fixed font and a colour table (1 black, 2 red,
// 3 green, 4 blue) that help texts may switch to.
#pragma once

#include <string>

std::string BuildHelpRtf(const std::string& text);
// "Help: " + title, or "Help" for an empty title.
std::string HelpCaption(const std::string& title);
