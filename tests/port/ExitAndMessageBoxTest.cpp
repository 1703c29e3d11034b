/*
 * Checks how the program ends and how it reports fatal errors: a capture object turns exits and
 * message boxes into values a test can read, while the other exit tests run the real paths. The
 * wrapping test then checks line breaks and the width derived from the screen.
 */
#include <gtest/gtest.h>

#include "port/Exit.h"
#include "port/MessageBox.h"
#include "support/TestSupport.h"

namespace {

TEST(PortExit, CaptureTurnsExitIntoACodeAndRecordsBoxes) {
  testsupport::FatalCapture capture;
  capture.SetAnswer(port::IDNO);
  EXPECT_EQ(port::PortMessageBox("Title", "Text", port::MB_YESNO), port::IDNO);
  int code = testsupport::CaptureExit([] { port::PortExitProcess(-1); });
  // The capture passes on the code as given; a real process exit keeps just its low 8 bits, which
  // is why the death test expects 255 for the same -1.
  EXPECT_EQ(code, -1);
  ASSERT_EQ(capture.Boxes().size(), 1u);
  EXPECT_EQ(capture.Boxes()[0].Title, "Title");
  EXPECT_EQ(capture.Boxes()[0].Text, "Text");
}

TEST(PortExit, HeadlessBoxPrintsAndAnswersTheDefaultButton) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(port::PortMessageBox("Fatal Error", "Broken data", port::MB_OK), port::IDOK);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Fatal Error"), std::string::npos);
  EXPECT_NE(err.find("Broken data"), std::string::npos);
}

TEST(PortExitDeathTest, RealExitUsesTheGivenCode) {
  EXPECT_EXIT(port::PortExitProcess(-1), ::testing::ExitedWithCode(255), "");
}

}  // namespace

namespace {

// Long texts are broken at blanks so the box fits the screen; a long path breaks after a
// separator rather than running off the edge.
TEST(MessageBoxWrap, BreaksAtBlanksWithinTheWidth) {
  // A 25-character path cannot fit 20 columns, so it splits after its last separator within reach.
  // Text with neither blank nor separator is cut at the width, and leading blanks are kept instead
  // of becoming a break.
  struct Case {
    const char* text;
    size_t columns;
    const char* wrapped;
  } cases[] = {
      {"short text", 20, "short text"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"exactly nine", 12, "exactly nine"},
      {"keeps\nits own breaks and wraps", 10, "keeps\nits own\nbreaks and\nwraps"},
      {"File: /data/levels/LongName.zip is compressed", 20,
       "File:\n/data/levels/\nLongName.zip is\ncompressed"},
      {"abcdefghijklmnop", 5, "abcde\nfghij\nklmno\np"},
      {"two  blanks", 6, "two\nblanks"},
      {"  lead", 3, "  l\nead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string wrapped = port::WrapMessageText(c.text, c.columns);
    EXPECT_EQ(wrapped, c.wrapped);
    size_t start = 0;
    // Measures the lines between breaks; the last one has no newline, so the exit test sits inside
    // the loop.
    for (size_t end = wrapped.find('\n');; end = wrapped.find('\n', start)) {
      size_t length = (end == std::string::npos ? wrapped.size() : end) - start;
      EXPECT_LE(length, c.columns);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // 60 % of a 1,024-pixel screen.
  EXPECT_EQ(port::MessageBoxColumns(1024), 87u);
  // A screen width of 0 gets the same columns as 1,024 pixels.
  EXPECT_EQ(port::MessageBoxColumns(0), 87u);
}

}  // namespace
