/*
 * Checks how a switch is found in the stored command line: case is ignored, and a longer word that
 * merely begins with the switch does not count.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SwitchMustEndTheLineOrBeFollowedByWhitespace) {
  struct Case {
    const char* line;
    bool expected;
  } cases[] = {
      {"Trovel.exe /SkipMovies", true},
      {"Trovel.exe /skipmovies /NoJPEG", true},
      {"Trovel.exe /SkipMovies\t", true},
      {"Trovel.exe /SKIPMOVIES\r\n", true},
      {"Trovel.exe /SkipMoviesNow", false},
      {"Trovel.exe", false},
      // Only the first occurrence counts.
      {"Trovel.exe /SkipMoviesNow /SkipMovies", false},
  };
  for (const Case& c : cases) {
    SetCommandLineText(c.line);
    EXPECT_EQ(HasCommandLineSwitch("/SkipMovies"), c.expected) << c.line;
  }
  // The text stays stored after the loop, so it is emptied afterwards for other tests.
  EXPECT_STREQ(GetCommandLineText().GetText(), "Trovel.exe /SkipMoviesNow /SkipMovies");
  SetCommandLineText("");
}

}  // namespace
