// The settings that lower layers keep for themselves (the file layer's date
// format, TAB width, time tolerance and ping options; the size units of the
// number texts) are handed over here, and only here: at start-up, after the
// settings dialog applied its values, and by the folder batch.
#pragma once

struct ProgramSettings;

void PublishSettings(const ProgramSettings& s);
