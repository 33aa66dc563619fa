/*
 * Hands one ProgramSettings value set to the lower layers: date format, TAB width, folder time
 * tolerance, ping options and size units.
 */
#include "foundation/settings/SettingsPublish.h"

#include "foundation/files/FileInfo.h"
#include "foundation/files/LineFile.h"
#include "foundation/files/NetPath.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumFormat.h"

void PublishSettings(const ProgramSettings& s) {
  SetDateFormatIndex(s.DateTimeFormat);
  ffSetTabWidth(s.TextTabSize);
  SetTimeTolerance(s.FolderTimeTolerance);
  SetPingOptions(s.PingBeforeAccess, s.PingRetries, s.PingTimeout);
  // MetricUnitNames reaches the unit code only when binary units are chosen.
  if (s.UseBinaryUnits)
    SetBinaryUnits(s.MetricUnitNames);
  else
    SetDecimalUnits();
}
