// The classic looks drawn whole and compared pixel for pixel with reference pictures kept
// beside this file (tests/ui/golden, binary PPM). A missing or different picture fails;
// TROVEL_REGENERATE_GOLDEN=1 writes the pictures from what is drawn now instead, for a
// change to the looks that is meant.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFont.h"
#include "frame/Frame.h"
#include "frame/ProxyFrame.h"
#include "ui/Button.h"
#include "ui/FramedWindow.h"
#include "ui/TabControl.h"

namespace {

// Three bytes for each pixel, red, green, blue, row by row from the top without padding: pixel (x,
// y) starts at (y * width + x) * 3. Alpha is not kept.
struct SPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::string rgb;
};

SPicture Capture(CFrame& frame) {
  SPicture p;
  p.width = frame.GetWidth();
  p.height = frame.GetHeight();
  p.rgb.reserve(size_t(p.width * p.height * 3));
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      CColor c;
      frame.GetPixel(x, y, c);
      p.rgb += char(c.GetRed());
      p.rgb += char(c.GetGreen());
      p.rgb += char(c.GetBlue());
    }
  }
  return p;
}

// A 2 x 1 picture becomes "P6\n2 1\n255\n" and 6 bytes. Exactly one newline may follow 255,
// because Decode skips a single byte there.
std::string Encode(const SPicture& p) {
  return "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n" + p.rgb;
}

// Reads the layout that Encode writes; comment lines in the header are not understood. On false, p
// may already hold a width and height.
bool Decode(const std::string& bytes, SPicture& p) {
  size_t pos = 0;
  // Returns the next word of the header, or an empty string at the end of the input. An empty size
  // becomes 0 in atoi and is refused below.
  auto field = [&]() {
    while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    size_t start = pos;
    while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  if (field() != "P6") return false;
  p.width = std::atoi(field().c_str());
  p.height = std::atoi(field().c_str());
  // The limits are tested before the multiplication: the largest accepted picture has 4096 x 4096
  // x 3 = 50331648 bytes.
  if (field() != "255" || p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096) return false;
  // Skips one byte and not a run of white space, since the first pixel bytes may themselves look
  // like white space. If the input ends right after 255, the subtraction below wraps to a huge
  // value, which differs from size, so it is refused.
  ++pos;
  const size_t size = size_t(p.width) * size_t(p.height) * 3;
  if (bytes.size() - pos != size) return false;
  p.rgb = bytes.substr(pos);
  return true;
}

// A failed ASSERT leaves only this function; the calling test goes on.
void ExpectMatchesGolden(CFrame& frame, const char* name) {
  const SPicture drawn = Capture(frame);
  const std::string path = std::string(TROVEL_GOLDEN_DIR) + "/" + name + ".ppm";
  const char* regenerate = std::getenv("TROVEL_REGENERATE_GOLDEN");
  // Only the exact value 1 regenerates. Nothing is compared in that run, so it passes whatever was
  // drawn.
  if (regenerate && std::string(regenerate) == "1") {
    std::ofstream(path, std::ios::binary) << Encode(drawn);
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path << " is missing; TROVEL_REGENERATE_GOLDEN=1 writes it";
  SPicture golden;
  ASSERT_TRUE(
      Decode(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), golden))
      << path << " is not a binary PPM";
  ASSERT_EQ(golden.width, drawn.width) << name;
  ASSERT_EQ(golden.height, drawn.height) << name;
  if (golden.rgb == drawn.rgb) return;
  // The search needs no bound: the sizes are equal, both strings hold width * height * 3 bytes,
  // and they are known to differ.
  size_t first = 0;
  while (golden.rgb[first] == drawn.rgb[first]) ++first;
  // With a width of 120, byte 725 belongs to pixel 241, which is (1, 2).
  const size_t pixel = first / 3;
  // Goes to the working directory under another name, so the reference picture stays untouched.
  std::ofstream(std::string(name) + ".actual.ppm", std::ios::binary) << Encode(drawn);
  ADD_FAILURE() << name << " differs first at (" << pixel % size_t(drawn.width) << ", "
                << pixel / size_t(drawn.width) << "); what was drawn is in " << name << ".actual.ppm";
}

// A two-colour pattern, so that the texture's offset shows.
void MakeTexture(CFrame& texture, CColor a, CColor b) {
  texture.Create(4, 4, 32);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) texture.FillRect(CRect{x, y, x + 1, y + 1}, (x + y) % 2 ? a : b);
  }
}

class ClassicLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests change the default depth, which is shared by the whole process; TearDown restores
    // this value.
    m_PreviousDepth = GetDefaultFrameBitDepth();
    CJWindow::SetDefaultFont(&font);
    MakeTexture(m_Window, CColor::CColorRGBA(180, 180, 170, 255), CColor::CColorRGBA(170, 170, 160, 255));
    MakeTexture(m_Title, CColor::CColorRGBA(40, 60, 140, 255), CColor::CColorRGBA(50, 70, 150, 255));
    MakeTexture(m_Inactive, CColor::CColorRGBA(120, 120, 120, 255), CColor::CColorRGBA(110, 110, 110, 255));
    MakeTexture(m_InactiveTitle, CColor::CColorRGBA(90, 90, 100, 255), CColor::CColorRGBA(80, 80, 90, 255));
    CJWindow::SetWindowTextures(&m_Window, &m_Title, &m_Inactive, &m_InactiveTitle);
    // The toolkit's default spacing is the first window's, unless a window set its own since:
    // two units of this font, whatever ran before.
    CJWindow probe(nullptr);
    probe.SetFont(&font);
    probe.SetLineSpacing(2);
    root.SetRectXYWH(0, 0, 400, 300);
  }
  void TearDown() override {
    // Children go first, while the font and textures they draw with are still set. The static
    // pointers are cleared next, before the members they point to are destroyed.
    root.CloseChildren();
    CJWindow::SetWindowTextures(nullptr, nullptr, nullptr, nullptr);
    CJWindow::SetDefaultFont(nullptr);
    SetDefaultFrameBitDepth(m_PreviousDepth);
  }
  static void DrawInto(CJWindow* window, CFrame& frame, int32_t bits) {
    frame.Create(window->GetWidth(), window->GetHeight(), bits);
    // Magenta is in none of the looks, so a spot the window leaves unpainted stands out in the
    // picture. Windows are expected at (0, 0), where the frame begins.
    frame.FillAll(CColor::CColorRGBA(255, 0, 255, 255));
    COffsetClippedProxyFrame target(&frame);
    target.SetClipRect(CRect{0, 0, window->GetWidth(), window->GetHeight()});
    window->Draw(&target);
  }
  CTestFont font;
  CJWindow root{nullptr};
  CFrame m_Window, m_Title, m_Inactive, m_InactiveTitle;
  uint32_t m_PreviousDepth = 8;
};

}  // namespace

TEST_F(ClassicLooks, TabControlWithOverlappingTabs) {
  SetDefaultFrameBitDepth(24);
  auto* tabs = new CJTabControl(&root);
  root.AddChild(tabs, 0, nullptr, 0, 0, 1);
  tabs->SetRectXYWH(0, 0, 120, 50);
  for (const char* title : {"First", "Second", "Third"})
    tabs->AddTab(new CJPanelWindow(tabs, DString(title)));
  // The middle tab is selected, so that it has a neighbour on both sides.
  tabs->SelectTab(1, true);
  CFrame frame;
  DrawInto(tabs, frame, 32);
  ExpectMatchesGolden(frame, "tab-control");
}

TEST_F(ClassicLooks, ButtonsPlainPressedAndDisabled) {
  SetDefaultFrameBitDepth(24);
  auto* panel = new CJPanelWindow(&root, DString());
  root.AddChild(panel, 0, nullptr, 0, 0, 1);
  panel->SetRectXYWH(0, 0, 170, 24);
  CFrame image, disabledImage;
  image.Create(8, 8, 32);
  image.FillAll(CColor::CColorRGBA(0, 160, 0, 255));
  disabledImage.Create(8, 8, 32);
  disabledImage.FillAll(CColor::CColorRGBA(120, 120, 120, 255));
  int32_t x = 2;
  // Lays the buttons out from left to right with gaps of 2; x is where the next one starts.
  auto add = [&](CJButton* button) {
    button->SizeToTitle();
    panel->AddChild(button, 0, nullptr, 0, 0, 1);
    button->MoveTo(x, 2);
    x += button->GetWidth() + 2;
  };
  add(new CJButton(panel, "Plain", nullptr));
  auto* pressed = new CJButton(panel, "Down", nullptr);
  // Checked stands in for held down, so no mouse input is needed.
  pressed->SetChecked(true);
  add(pressed);
  auto* disabled = new CJButton(panel, "Off", nullptr);
  disabled->SetEnabled(false);
  add(disabled);
  auto* picture = new CJButton(panel, "", nullptr);
  picture->SetImages(&image, nullptr, nullptr, false, 0, 0);
  picture->SetDisabledImage(&disabledImage);
  picture->SetEnabled(false);
  add(picture);
  // add has already moved x past this button, so taking its width and the gap off again gives its
  // own left edge. The arguments are worked out before the width changes to 20.
  picture->SetRectXYWH(x - picture->GetWidth() - 2, 2, 20, 20);
  CFrame frame;
  DrawInto(panel, frame, 32);
  ExpectMatchesGolden(frame, "buttons");
}

TEST_F(ClassicLooks, FramedWindowAtFullDepthAndAtDepth8) {
  // clang-format off
  const struct { uint32_t depth; const char* name; } cases[] = {
      {24, "framed-window"},
      {8,  "framed-window-depth8"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Set before the window is made. The frame drawn into has 32 bits in both cases, so only the
    // default depth can make the two pictures differ.
    SetDefaultFrameBitDepth(c.depth);
    auto* window = new CJFramedWindow(&root, DString("Title"));
    root.AddChild(window, 0, nullptr, 0, 0, 1);
    window->SetRectXYWH(0, 0, 90, 50);
    CFrame frame;
    DrawInto(window, frame, 32);
    ExpectMatchesGolden(frame, c.name);
    // Removes the window before the next round, which adds a new one at the same place.
    window->Destroy();
  }
}
