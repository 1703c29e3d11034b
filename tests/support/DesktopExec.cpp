/*
 * Splits an Exec value into arguments in two passes: the first undoes the value's escapes, the
 * second handles quotes, spaces and percent signs. Four backslashes inside quotes thus become two,
 * then one. Bad input records a test failure, but parsing goes on.
 */
#include "support/DesktopExec.h"

#include <gtest/gtest.h>

namespace testsupport {

std::vector<std::string> DesktopExecArguments(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char c = value[++i];
      text.push_back(c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
      EXPECT_TRUE(c == '\\' || c == 's' || c == 'n' || c == 't' || c == 'r') << "invalid escape in " << value;
    } else {
      text.push_back(value[i]);
    }
  }
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from the word's text so that an empty pair of quotes still yields an
  // empty argument.
  bool quoted = false, inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      word.push_back(text[++i]);
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      word.push_back('%');
      ++i;
      inWord = true;
    } else if (c == '%') {
      // A field code, kept as it stands; a lone percent sign is not one.
      EXPECT_TRUE(i + 1 < text.size() && std::string("fFuUick").find(text[i + 1]) != std::string::npos)
          << "a lone % in " << value;
      // Only the percent sign is added; the code letter follows as an ordinary character.
      word.push_back(c);
      inWord = true;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace testsupport
