// Random edits of DString checked against a plain model (std::u16string), with copies
// taken along the way that must never change.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/DString.h"

namespace {

// Reading through operator[] and GetLength puts narrow and wide strings into one form, so a single
// model serves both widths.
std::u16string Units(const DString& s) {
  std::u16string out;
  for (uint32_t i = 0; i < s.GetLength(); ++i) out += static_cast<char16_t>(s[i]);
  return out;
}

// One seeded generator chooses the operations, positions and texts, so the seed printed by a
// failing check replays the same run.
class Model {
 public:
  explicit Model(uint32_t seed) : m_Random(seed) {}

  // The result lies in 0 to n - 1; n == 0 gives 0 because the modulo would divide by zero.
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(m_Random() % n); }

  char16_t RandomUnit() {
    // 0xE9 fits in a byte but lies above 127, while the last two units need a wide string. Space
    // and tab give the trims something to remove.
    static const char16_t units[] = {u'a', u'b', u'/', u' ', u'\t', u'X', 0xE9, 0x263A, 0x4E2D};
    return units[Below(sizeof units / sizeof units[0])];
  }

  // A text of 8-bit characters only, as a narrow DString and its model.
  std::pair<DString, std::u16string> NarrowText() {
    std::string text;
    for (uint32_t n = Below(6); n > 0; --n) {
      // Units above 255 are drawn again, since the cast to char below would cut them.
      char16_t unit = RandomUnit();
      while (unit > 255) unit = RandomUnit();
      text += static_cast<char>(unit);
    }
    std::u16string units;
    // Without the step through unsigned char, 0xE9 would become 0xFFE9 where char is signed.
    for (char c : text) units += static_cast<char16_t>(static_cast<unsigned char>(c));
    return {DString(text.c_str()), units};
  }

  std::pair<DString, std::u16string> AnyText() {
    if (Below(2)) return NarrowText();
    std::u16string text;
    for (uint32_t n = Below(6); n > 0; --n) text += RandomUnit();
    return {DString(text.c_str()), text};
  }

 private:
  std::mt19937 m_Random;
};

TEST(DStringModel, RandomEditsMatchThePlainModelAndLeaveCopiesAlone) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Model random(seed);
    DString s;
    std::u16string model;
    std::vector<std::pair<DString, std::u16string>> copies;
    for (int step = 0; step < 300; ++step) {
      // Taken before the edit, so the ranges drawn below refer to the text as it stands now.
      const uint32_t length = static_cast<uint32_t>(model.size());
      const uint32_t op = random.Below(11);
      if (op == 0) {
        auto [text, units] = random.AnyText();
        s += text;
        model += units;
      } else if (op == 1) {
        auto [text, units] = random.NarrowText();
        s.AppendText(text.GetText());
        model += units;
      } else if (op == 2) {
        const char16_t unit = random.RandomUnit();
        s.AppendWideChar(unit);
        model += unit;
      } else if (op == 3) {
        // The position may be length + 1, one past the end. The model clamps it: with length 3,
        // position 4 inserts at 3, which appends.
        const uint32_t at = random.Below(length + 2);
        auto [text, units] = random.AnyText();
        s.Insert(at, text);
        model.insert(std::min<size_t>(at, model.size()), units);
      } else if (op == 4) {
        const uint32_t at = random.Below(length + 1);
        const uint32_t count = random.Below(4);
        s.Delete(at, count);
        // erase cuts the count at the end of the text: "abc" with at 2 and count 3 loses one unit.
        // An at equal to the length deletes nothing.
        if (count > 0 && at < model.size()) model.erase(at, count);
      } else if (op == 5 && length > 0) {
        const uint32_t at = random.Below(length);
        const char16_t unit = random.RandomUnit();
        s.SetAt(at, unit);
        model[at] = unit;
      } else if (op == 6) {
        s.TrimRight();
        while (!model.empty() && (model.back() == ' ' || model.back() == '\t')) model.pop_back();
      } else if (op == 7) {
        s.TrimLeft();
        size_t n = 0;
        while (n < model.size() && (model[n] == ' ' || model[n] == '\t')) ++n;
        model.erase(0, n);
      } else if (op == 8) {
        const uint32_t at = random.Below(length + 1);
        const uint32_t count = random.Below(length + 1);
        s = s.Mid(at, count);
        // The position may equal the length, which gives an empty text, and substr cuts a count
        // that runs past the end.
        model = at < model.size() ? model.substr(at, count) : std::u16string();
      } else if (op == 9) {
        auto [find, findUnits] = random.NarrowText();
        auto [with, withUnits] = random.AnyText();
        const uint32_t replaced = s.ReplaceAllString(find, with);
        uint32_t expected = 0;
        // An empty search text must replace nothing; in the model's loop it would match forever.
        if (!findUnits.empty()) {
          // The search goes on behind the inserted text, so a replacement is never searched again:
          // "a" replaced by "aa" in "a" gives "aa" and a count of 1.
          for (size_t at = model.find(findUnits); at != std::u16string::npos;
               at = model.find(findUnits, at + withUnits.size())) {
            model.replace(at, findUnits.size(), withUnits);
            ++expected;
          }
        }
        EXPECT_EQ(replaced, expected);
      } else {
        // Op 10 lands here, and so does op 5 on an empty text. The copy is checked only after all
        // 300 steps, when later edits had their chance to disturb it.
        copies.emplace_back(s, model);
      }
      // ASSERT ends the test at the first difference, because later steps would only compare texts
      // that have already parted.
      ASSERT_EQ(Units(s), model) << "seed " << seed << " step " << step << " op " << op;
      ASSERT_LE(s.GetLength(), s.GetCapacity());
    }
    for (const auto& [copy, units] : copies) EXPECT_EQ(Units(copy), units) << "seed " << seed;
  }
}

TEST(DStringModel, ComparisonSignsAgreeAcrossWidths) {
  Model random(7);
  for (int i = 0; i < 2000; ++i) {
    auto [a, au] = random.NarrowText();
    auto [b, bu] = random.NarrowText();
    DString wideA(a);
    wideA.MakeWide();
    DString wideB(b);
    wideB.MakeWide();
    // An empty text sorts before a filled one; otherwise the units decide, so "a/" comes before
    // "ab" because '/' is 0x2F and 'b' is 0x62.
    const int expected = au == bu ? 0 : (au.empty() ? -1 : (bu.empty() ? 1 : (au < bu ? -1 : 1)));
    // Reduces a result to -1, 0 or 1, so the size of a difference does not matter here.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(a.Compare(b)), expected);
    EXPECT_EQ(sign(wideA.Compare(b)), expected);
    EXPECT_EQ(sign(a.Compare(wideB)), expected);
    EXPECT_EQ(sign(wideA.Compare(wideB)), expected);
    EXPECT_EQ(sign(b.Compare(a)), -expected);
  }
}

}  // namespace
