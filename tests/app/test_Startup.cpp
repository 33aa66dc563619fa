#include <gtest/gtest.h>

#include <string>

#include "app/Startup.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsPublish.h"
#include "foundation/text/NumFormat.h"

namespace {

// Puts the settings and the size units back as they were for the next test.
class StartupOptions : public ::testing::Test {
 protected:
  void TearDown() override {
    Settings = Saved_;
    SetBinaryUnits(false);
  }

 private:
  ProgramSettings Saved_ = Settings;
};

TEST_F(StartupOptions, SizeTextsFollowTheUnitSettingsFromTheStart) {
  struct Case {
    bool Binary;
    bool ForceNames;
    const char* Expected;
  };
  const Case cases[] = {
      {true, false, "1.46 MiB"},
      {true, true, "1.46 MB"},
      {false, false, "1.54 MB"},
      {false, true, "1.54 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Binary ? "binary" : "metric") +
                 (c.ForceNames ? ", metric names" : ""));
    // Start from the other system, so a start-up that leaves the units alone shows.
    if (c.Binary)
      SetDecimalUnits();
    else
      SetBinaryUnits(false);
    Settings.UseBinaryUnits = c.Binary;
    Settings.MetricUnitNames = c.ForceNames;
    PublishSettings(Settings);
    EXPECT_EQ(SizeToStr(1536000), c.Expected);
  }
}

}  // namespace
