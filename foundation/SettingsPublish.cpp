#include "foundation/SettingsPublish.h"

#include "foundation/NetPath.h"
#include "foundation/NumFormat.h"
#include "foundation/Settings.h"
#include "foundation/ffAccess32.h"
#include "foundation/ffFileInfo.h"

void PublishSettings(const TSettings& s) {
  SetDateFormatIndex(s.GSDateTimeFmt);
  ffSetTabWidth(s.TCTabSize);
  SetTimeTolerance(s.FCIgnTimeDif);
  SetPingOptions(s.ESUsePing, s.ESMaxPings, s.ESPingTimeOut);
  if (s.GSBinaryUnits)
    SetBinaryUnits(s.GSForceMUnits);
  else
    SetDecimalUnits();
}
