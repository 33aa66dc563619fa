/*
 * Tests RetryPolicy through a fake prompter that records each question and replays queued
 * decisions, and through wait and random callbacks that only record their arguments, so no test
 * sleeps or opens a dialog. Each Fixture takes four settings, which the cases read as retry count,
 * least and greatest delay in milliseconds, and whether the error box shows. The tests call
 * AskRetry repeatedly for one failure kind. They check how many retries it grants per direction,
 * and when it asks or instead retries unattended after a wait. They also check that sticky answers
 * last until Reset.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "foundation/settings/Settings.h"
#include "foundation/shared/RetryPolicy.h"

namespace {

// Each question is stored before an answer is chosen, so tests can check both how often the policy
// asked and what it showed.
struct FakePrompter : IErrorPrompter {
  std::deque<ErrorDecision> answers;
  std::vector<ErrorQuestion> asked;
  ErrorDecision Ask(const ErrorQuestion& q) override {
    asked.push_back(q);
    // An empty queue answers edNo, so a test that queues nothing sees each asked retry refused.
    ErrorDecision d = answers.empty() ? edNo : answers.front();
    if (!answers.empty()) answers.pop_front();
    return d;
  }
};

struct Fixture {
  FakePrompter prompter;
  std::vector<int> waits;
  std::vector<int> randomArgs;
  int randomResult = 0;
  // policy is declared after prompter, waits and randomArgs, so those members exist before the
  // policy is built from them.
  RetryPolicy policy{prompter, [this](int ms) { waits.push_back(ms); },
                     [this](int n) {
                       randomArgs.push_back(n);
                       // Returns randomResult modulo n, or 0 when n is zero or negative, so an
                       // empty delay range never divides by zero.
                       return n <= 0 ? 0 : randomResult % n;
                     }};
  explicit Fixture(RetrySettings s) { policy.SetSettings(s); }
};

}  // namespace

TEST(RetryPolicy, NoRetriesAllowedMeansNoDialog) {
  Fixture f({0, 100, 1000, true});
  EXPECT_FALSE(f.policy.AskRetry("/a/b", "ReadFile error", false, dirRead));
  EXPECT_FALSE(f.policy.AskRetry("/a/b", "WriteFile error", false, dirWrite));
  EXPECT_TRUE(f.prompter.asked.empty());
}

TEST(RetryPolicy, RemainingRetriesCountDownThenFinal) {
  Fixture f({3, 100, 1000, true});
  f.prompter.answers = {edYes, edYes, edYes, edYes};
  int granted = 0;
  while (f.policy.AskRetry("/x", "ReadFile failed", false, dirRead)) ++granted;
  EXPECT_EQ(granted, 3);
  ASSERT_EQ(f.prompter.asked.size(), 3u);
  EXPECT_EQ(f.prompter.asked[0].RetryCountText, "Remaining Retries: 3");
  EXPECT_EQ(f.prompter.asked[1].RetryCountText, "Remaining Retries: 2");
  EXPECT_EQ(f.prompter.asked[2].RetryCountText, "Remaining Retries: 1");
  EXPECT_TRUE(f.waits.empty());
}

TEST(RetryPolicy, YesToAllRetriesUnattendedWithRandomWait) {
  Fixture f({4, 100, 1000, true});
  // The random callback receives the spread 1000 - 100 = 900 and returns 899 % 900 = 899, so the
  // wait is 100 + 899 = 999.
  f.randomResult = 899;
  f.prompter.answers = {edYesAll};
  // The first call asks and gets edYesAll; the second is granted without asking and is the one
  // that waits; both count as write retries.
  EXPECT_TRUE(f.policy.AskRetry("/x", "Open failed", true, dirWrite));
  EXPECT_TRUE(f.policy.AskRetry("/x", "Open failed", true, dirWrite));
  EXPECT_EQ(f.prompter.asked.size(), 1u);
  ASSERT_EQ(f.waits.size(), 1u);
  EXPECT_EQ(f.waits[0], 999);  // at most MaxDelayMs - 1
  EXPECT_EQ(f.randomArgs.back(), 900);
  EXPECT_EQ(f.policy.GetRetries(dirWrite), 2);
}

TEST(RetryPolicy, EqualDelaysWaitExactlyTheMinimum) {
  Fixture f({2, 250, 250, false});
  EXPECT_TRUE(f.policy.AskRetry("/x", "ReadFile", false, dirRead));
  ASSERT_EQ(f.waits.size(), 1u);
  EXPECT_EQ(f.waits[0], 250);
}

// With the error box off, a read failure is retried without a question, while a write failure
// still goes to the prompter.
TEST(RetryPolicy, ErrorBoxOffRetriesReadsUnattendedButAsksForWrites) {
  Fixture f({2, 100, 1000, false});
  EXPECT_TRUE(f.policy.AskRetry("/x", "ReadFile", false, dirRead));
  EXPECT_TRUE(f.prompter.asked.empty());
  f.prompter.answers = {edNo};
  EXPECT_FALSE(f.policy.AskRetry("/x", "WriteFile", false, dirWrite));
  EXPECT_EQ(f.prompter.asked.size(), 1u);
}

// edNoAll also refuses later failures on other paths without asking, until Reset clears it.
TEST(RetryPolicy, NoToAllSticksUntilReset) {
  Fixture f({5, 100, 1000, true});
  f.prompter.answers = {edNoAll};
  EXPECT_FALSE(f.policy.AskRetry("/x", "ReadFile", true, dirRead));
  EXPECT_FALSE(f.policy.AskRetry("/y", "ReadFile", true, dirRead));
  EXPECT_EQ(f.prompter.asked.size(), 1u);
  f.policy.Reset();
  f.prompter.answers = {edYes};
  EXPECT_TRUE(f.policy.AskRetry("/y", "ReadFile", true, dirRead));
}

TEST(RetryPolicy, CancelAllAndClosingAreFinal) {
  Fixture f({5, 100, 1000, true});
  f.prompter.answers = {edCancelAll};
  EXPECT_FALSE(f.policy.AskRetry("/x", "ReadFile", true, dirRead));
  EXPECT_EQ(f.policy.StickyRetryDecision, edCancelAll);
  // An out-of-range decision value is queued, yet the sticky edCancelAll still decides what
  // ShowError returns.
  f.prompter.answers = {static_cast<ErrorDecision>(200)};
  EXPECT_EQ(f.policy.ShowError("/x", "ReadFile", true, dirRead, qkRetry), edCancelAll);
}

TEST(RetryPolicy, DirectionsCountApartAndExhaust) {
  Fixture f({2, 100, 1000, true});
  f.policy.IncRetries(dirRead);
  EXPECT_EQ(f.policy.GetRetries(dirRead), 1);
  EXPECT_EQ(f.policy.GetRetries(dirWrite), 0);
  f.policy.ExhaustRetries(dirWrite);
  EXPECT_TRUE(f.policy.RetriesExhausted(dirWrite));
  EXPECT_FALSE(f.policy.RetriesExhausted(dirRead));
  f.policy.ResetRetries(dirWrite);
  EXPECT_FALSE(f.policy.RetriesExhausted(dirWrite));
}

// In these cases the operation name is the error text up to its first blank, or empty if there is
// none. A CheckDrive error names a folder and drops "file" from the question, and a keep-partly
// question has its own colour and no retry count.
TEST(ErrorQuestion, TextsOfBothKinds) {
  struct Case {
    const char* error;
    int kind;
    const char* sentence;
    const char* question;
    uint32_t colour;
  } cases[] = {
      {"ReadFile error: device not ready", qkRetry,
       "was indicated by the ReadFile operation for file:", "Retry file ReadFile", 0xF2F9FF},
      {"CheckDrive failed", qkRetry,
       "was indicated by the CheckDrive operation for folder:", "Retry CheckDrive", 0xF2F9FF},
      {"NoBlank", qkRetry, "was indicated by the  operation for file:", "Retry file ", 0xF2F9FF},
      {"WriteFile failed", qkKeepPartly, "was indicated by the WriteFile operation for file:",
       "Keep the partly file at the destination", 0xFFFFEC},
  };
  for (const Case& c : cases) {
    ErrorQuestion q = BuildErrorQuestion("/f", c.error, false, dirRead, c.kind, 2);
    EXPECT_EQ(q.Sentence, c.sentence) << c.error;
    EXPECT_EQ(q.Question, c.question) << c.error;
    EXPECT_EQ(q.Colour, c.colour) << c.error;
    EXPECT_EQ(q.RetryCountText.empty(), c.kind == qkKeepPartly) << c.error;
  }
}

// The windows' policies read the program's settings at every decision: a
// limit raised in the settings dialog counts from the next failure on.
TEST(RetryPolicy, SettingsSourceIsReadAtEveryDecision) {
  Fixture f({0, 100, 1000, true});
  ProgramSettings settings;
  settings.RetryCount = 0;
  // The source is read at each call and overrides the fixture's settings, so each change to
  // settings below applies to the next AskRetry.
  f.policy.SetSettingsSource([&settings] { return RetrySettingsOf(settings); });
  f.prompter.answers = {edYes, edYes};
  EXPECT_FALSE(f.policy.AskRetry("/x", "ReadFile failed", false, dirRead));
  EXPECT_TRUE(f.prompter.asked.empty());

  settings.RetryCount = 2;
  settings.RetryMinDelay = settings.RetryMaxDelay = 250;
  EXPECT_TRUE(f.policy.AskRetry("/x", "ReadFile failed", false, dirRead));
  ASSERT_EQ(f.prompter.asked.size(), 1u);
  EXPECT_EQ(f.prompter.asked[0].RetryCountText, "Remaining Retries: 2");

  settings.ShowErrorBox = false;  // reads now retry unattended after the set wait
  EXPECT_TRUE(f.policy.AskRetry("/x", "ReadFile failed", false, dirRead));
  EXPECT_EQ(f.prompter.asked.size(), 1u);
  // The unattended retry waits exactly 250, because the least and greatest delays are equal.
  EXPECT_EQ(f.waits, std::vector<int>{250});
  EXPECT_FALSE(f.policy.AskRetry("/x", "ReadFile failed", false, dirRead));  // 2 used up
}
