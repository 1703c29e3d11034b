// The main menu's drawn frame round its title, and the hover texts of the options screen.
// The frame is vector shapes, grouped as a designer groups the props of one ornament so that
// they move together in the editor: a woven ribbon behind the title with a gold edge, a woven
// border round the screen, and gold diamonds past the ribbon's tips. The options' labels
// carry their explanations as hover areas over the words.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ContentKit.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/PolygonProps.h"
#include "script/PropPluginKinds.h"
#include "script/PropShape.h"
#include "script/SmallProps.h"
#include "vector/Polygon2D.h"

namespace content {

namespace {

CPropShape* Shape(const char* name, int x, int y, std::initializer_list<std::pair<float, float>> corners) {
  auto* prop = new CPropShape;
  prop->SetName(DString(name));
  prop->SetInitialPositionInt({x, y});
  CShape2D& shape = prop->GetShape();
  shape.Clear();
  bool first = true;
  for (const auto& [cx, cy] : corners) {
    if (first)
      shape.MoveTo(cx, cy);
    else
      shape.LineTo(cx, cy);
    first = false;
  }
  shape.ClosePolygon();
  return prop;
}

CPropPluginToolTip* Explanation(const char* text) {
  auto* tip = new CPropPluginToolTip;
  Set(tip, "Display Text", text);
  Set(tip, "Font", "Small White");
  Set(tip, "Offset Position", "18,-22");
  return tip;
}

// A hover area of the words of a label: the polygon's outline in the prop's own coordinates.
void HoverArea(CPlayfieldLayer* layer, CPropPolygon* area, const char* name, int x, int y,
               std::initializer_list<std::pair<float, float>> points, const char* text) {
  area->SetName(DString(name));
  area->SetInitialPositionInt({x, y});
  std::vector<FPoint> corners;
  for (const auto& [px, py] : points) corners.push_back({px, py});
  Polygon2D& outline = area->GetPolygonRef();
  outline.Clear();
  outline.AppendPoints(corners.data(), static_cast<uint32_t>(corners.size()));
  // An area is stored closed; a line under a word stays open.
  if (corners.size() > 2) outline.Close();
  SetToolTipOfProp(area, Explanation(text));
  layer->AppendProp(area);
}

}  // namespace

void WriteMenuShapeFiles() {
  // A basket weave of gold and deep blue, eight pixels a strand, that repeats every 16.
  Frames("Menu Weave", 1, 16, 16, [](int, int x, int y) {
    const bool across = ((x / 8) + (y / 8)) % 2 == 0;
    const int along = across ? x % 8 : y % 8;
    const int edge = std::abs((across ? y : x) % 8 - 4);
    if (edge > 3) return CColor::CColorRGBA(20, 26, 60, 255);
    const auto shade = static_cast<uint8_t>(150 + 8 * along - 12 * edge);
    return across ? CColor::CColorRGBA(shade, static_cast<uint8_t>(shade * 0.78f), 70, 255)
                  : CColor::CColorRGBA(60, 80, static_cast<uint8_t>(shade), 255);
  });
}

void WriteMenuShapeObjects() {
  CPlayfieldLayer* band = ContentLayer(ContentLayout("MenuMain"), "Background");
  auto* group = new CPropGroup;
  group->SetName("Title Frame");
  group->SetInitialPositionInt({400, 165});

  // The ribbon behind the title: woven, faint, with notched ends; its gold edge drawn apart.
  const std::initializer_list<std::pair<float, float>> ribbon = {{-250, -34}, {250, -34}, {232, 0},
                                                                 {250, 34},   {-250, 34}, {-232, 0}};
  CPropShape* weave = Shape("Title Ribbon", 400, 165, ribbon);
  Set(weave, "Fill Texture", "Menu Weave");
  Set(weave, "Fill Color", "255,255,255,70");
  Set(weave, "Outline Color", "0,0,0,0");
  CPropShape* edge = Shape("Title Ribbon Edge", 400, 165, ribbon);
  Set(edge, "Fill Color", "0,0,0,0");
  Set(edge, "Outline Color", "255,214,120,220");
  Set(edge, "Outline Width", "2");
  // Diamonds just past the ribbon's tips, lit additively.
  CPropShape* left = Shape("Title Diamond Left", 138, 165, {{0, -11}, {11, 0}, {0, 11}, {-11, 0}});
  CPropShape* right = Shape("Title Diamond Right", 662, 165, {{0, -11}, {11, 0}, {0, 11}, {-11, 0}});
  for (CPropShape* diamond : {left, right}) {
    Set(diamond, "Fill Color", "110,160,255,200");
    Set(diamond, "Additive Blend Fill", "1");
    Set(diamond, "Outline Color", "255,214,120,255");
  }
  for (CPropShape* part : {weave, edge, left, right}) {
    band->AppendProp(part);
    group->AddMember(part);
  }
  band->AppendProp(group);

  // A woven border round the whole screen, just inside its edge: the weave's cross-section a
  // quarter of its height, 4 pixels.
  CPropShape* border = Shape("Menu Border", 400, 300, {{-394, -294}, {394, -294}, {394, 294}, {-394, 294}});
  Set(border, "Fill Color", "0,0,0,0");
  Set(border, "Outline Texture", "Menu Weave");
  Set(border, "Outline Color", "255,255,255,200");
  Set(border, "Outline Width", "0.25");
  band->AppendProp(border);

  // The options' labels explain themselves while the mouse rests on them: the effects and
  // mice labels by their area, the screen and brightness labels by the line under the word.
  CPlayfieldLayer* options = ContentLayer(ContentLayout("Options"), "Front");
  HoverArea(options, new CPropPolygon, "Effects Hover", 80, 88, {{0, 0}, {120, 0}, {120, 24}, {0, 24}},
            "Fewer effects: fewer particles, for a slower computer");
  HoverArea(options, new CPropPolygonClosedReactive, "Mice Hover", 80, 448,
            {{0, 0}, {120, 0}, {120, 24}, {0, 24}},
            "A mouse each: every player plugs in a mouse of their own");
  HoverArea(options, new CPropPolygonOpen, "Screen Hover", 80, 410, {{0, 0}, {120, 0}},
            "Full screen or a window: the game keeps its size in both");
  HoverArea(options, new CPropPolygonOpenReactive, "Brightness Hover", 80, 254, {{0, 0}, {150, 0}},
            "Brightness of the whole screen, for a dark or a bright room");
}

}  // namespace content
