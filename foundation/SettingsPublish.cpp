/*
 * Passes the settings that other modules keep for themselves to those modules: date format, tab
 * width, folder time tolerance, ping options and size units.
 */
#include "foundation/SettingsPublish.h"

#include "foundation/FileInfo.h"
#include "foundation/LineFile.h"
#include "foundation/NetPath.h"
#include "foundation/NumFormat.h"
#include "foundation/Settings.h"

void PublishSettings(const ProgramSettings& s) {
  SetDateFormatIndex(s.DateTimeFormat);
  ffSetTabWidth(s.TextTabSize);
  SetTimeTolerance(s.FolderTimeTolerance);
  SetPingOptions(s.PingBeforeAccess, s.PingRetries, s.PingTimeout);
  if (s.UseBinaryUnits)
    SetBinaryUnits(s.MetricUnitNames);
  else
    SetDecimalUnits();
}
