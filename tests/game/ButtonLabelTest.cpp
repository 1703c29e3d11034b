// Every filled button of every shipped screen holds its label: the text, in the font it is
// drawn in, fits inside the button's shape with a little room at each side.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.h"
#include "playfield/PlayfieldLayer.h"
#include "script/PropButton.h"
#include "vector/Font.h"
#include "vector/FontList.h"

namespace {

class ButtonLabelTest : public GameFixture {
 protected:
  void CheckEveryScreen();
};

// What a label needs beside its text so that it does not touch the button's edges.
constexpr int32_t kRoom = 4;

void ButtonLabelTest::CheckEveryScreen() {
  CGameBase* game = CreateGameApplication();
  ASSERT_NE(game, nullptr);
  Frames(game, 3);
  CPlayfieldLayoutList& layouts = GetPlayfieldLayoutList();
  int checked = 0;
  std::vector<std::string> crowded;
  for (int32_t i = 1; i < layouts.GetCount(); ++i) {
    CPlayfieldLayout* layout = layouts.GetAt(i);
    for (uint32_t l = 0; layout && l < layout->GetLayerCount(); ++l) {
      CPlayfieldLayer* layer = layout->GetLayer(l);
      for (uint32_t p = 0; p < layer->GetPropCount(); ++p) {
        auto* button = dynamic_cast<CPropButton*>(layer->GetProp(p));
        // Scripted, clipped and wrapped labels size themselves; an unfilled button shows no edge.
        if (!button || !button->m_bNormalFill || button->m_pScriptedText ||
            button->m_MaxTextWidth != 0xFFFFFFFFu || button->m_ButtonText.m_Text.IsEmpty())
          continue;
        const Polygon2D& shape = button->GetPolygonRef();
        if (shape.GetCount() < 3) continue;
        float left = shape.GetPoint(0).x, right = left;
        for (uint32_t k = 1; k < shape.GetCount(); ++k) {
          left = std::min(left, shape.GetPoint(k).x);
          right = std::max(right, shape.GetPoint(k).x);
        }
        for (int32_t fontIndex : {button->m_NormalFont, button->m_OverFont, button->m_PressedFont}) {
          CFont* font = GetFontList().GetAt(fontIndex);
          if (!font) continue;
          ++checked;
          const int32_t text = font->GetStringWidthByLines(button->m_ButtonText.m_Text);
          if (float(text + 2 * kRoom) > right - left) {
            crowded.push_back(std::string(layout->GetName().GetText()) + " \"" +
                              button->m_ButtonText.m_Text.GetText() + "\": " + std::to_string(text) +
                              " px of text in " + std::to_string(int(right - left)) + " px");
            break;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 50) << "the screens' buttons were not found";
  for (const std::string& one : crowded) ADD_FAILURE() << one;
  delete game;
}

TEST_F(ButtonLabelTest, EveryLabelFitsItsButton) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CheckEveryScreen();
        TellFailuresOfOwnProcess();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
