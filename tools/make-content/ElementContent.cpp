// The board's elements in play: trap, obelisk, eye and trash can.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ContentKit.h"
#include "ScriptKit.h"
#include "frame/SequenceList.h"
#include "game/manager/GameManager.h"
#include "game/manager/GameManagerVocabulary.h"
#include "game/BoardLists.h"
#include "game/BoardPrimitive.h"
#include "game/GridTypes.h"
#include "game/ShapeStyleSheet.h"
#include "game/TazelData.h"
#include "game/elements/Obelisk.h"
#include "game/elements/ObeliskPulley.h"
#include "game/elements/ShapeHintEye.h"
#include "game/elements/Trap.h"
#include "game/elements/TrashCan.h"
#include "platform/sound/AudioObjects.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "script/FlowStatements.h"
#include "script/PropFrameSequence.h"
#include "script/SystemStatements.h"

namespace content {

namespace {

// A property by its full name; the group before the last '/' is not part of the stored name.
void Put(CObject* object, const char* property, const char* text) {
  const char* slash = std::strrchr(property, '/');
  Set(object, slash ? slash + 1 : property, text);
}

const CColor kClear = CColor::CColorRGBA(0, 0, 0, 0);

// Where the elements stand around the board (x 150 to 650) and the belt (x 55).
constexpr int kTrapX = 55, kTrapY = 540;
// The eye stands right of the pulley's rope (8 pixels wide), which hangs straight down to the
// obelisk's tip, with its wheel on the rope's left: the tick ring, with the ticks' own half size,
// keeps a few pixels from the rope and stays inside the screen.
constexpr int kEyeTickRadius = 28, kEyeY = 60;
constexpr int kEyeX = kObeliskX + 4 + 3 + kEyeTickRadius + 6;
constexpr int kCanX = 250, kCanY = 545;

void Sound(const char* name, double seconds, const std::vector<double>& notes) {
  const long rate = 22050;
  WriteBytes(std::string("Sounds/Elements/") + name + ".wav",
             PcmWave(Tone(seconds, rate, notes, 0.35), rate));
}

CStatement* PlayAudio(const char* name) {
  auto* play = new CStatementPlayAudio;
  Put(play, "Which Audio", (std::string("Elements/") + name).c_str());
  return play;
}

// The demo's shapes, as rhombuses of one hexagon of the rhombus tiling with their origin at
// the middle of their cells, as the play set builds them.
struct SDemoShape {
  const char* name;
  std::vector<uint32_t> corners;
};
const SDemoShape kDemoShapes[] = {{"Single Rhombus", {0}}, {"Double Rhombus", {0, 1}}};
constexpr uint32_t kRhombuses = 6;
constexpr int kShapePicture = 64;

std::string ShapePictureName(const char* shape) { return std::string("Shape ") + shape; }

// The shape at angle 0 as one picture about its origin (the picture's middle): the obelisk
// shows it in its tower, and the belt and the board draw shapes with it.
void WriteShapePicture(const SDemoShape& shape) {
  std::vector<CTazelPrimitive*> cells;
  FPoint middle{0.0f, 0.0f};
  for (uint32_t w : shape.corners) {
    CTazelPrimitive* cell = CreateBoardPrimitive(kRhombuses, 1, 1, w, PRIMITIVE_TRANSITION);
    if (!cell) {
      Fail(std::string("no rhombus cell for the picture of ") + shape.name);
      continue;
    }
    cell->RebuildOutline();
    middle.x += cell->GetPositionRef().x;
    middle.y += cell->GetPositionRef().y;
    cells.push_back(cell);
  }
  if (!cells.empty()) {
    middle.x /= static_cast<float>(cells.size());
    middle.y /= static_cast<float>(cells.size());
  }
  const auto inside = [&](int x, int y) {
    const FPoint at{middle.x + static_cast<float>(x - kShapePicture / 2) + 0.5f,
                    middle.y + static_cast<float>(y - kShapePicture / 2) + 0.5f};
    for (CTazelPrimitive* cell : cells)
      if (cell->ContainsPoint(at)) return true;
    return false;
  };
  // The cells keep a hair apart: a pixel between two of them is the shape's, not its rim.
  const auto filled = [&](int x, int y) {
    return inside(x, y) || (inside(x - 1, y) && inside(x + 1, y)) || (inside(x, y - 1) && inside(x, y + 1));
  };
  WriteImage("Resources/-" + ShapePictureName(shape.name) + "/a.tga", kShapePicture, kShapePicture,
             [&](int x, int y) {
               if (!filled(x, y)) return kClear;
               const bool rim =
                   !filled(x - 1, y) || !filled(x + 1, y) || !filled(x, y - 1) || !filled(x, y + 1);
               return rim ? CColor::CColorRGBA(40, 70, 150, 255) : CColor::CColorRGBA(90, 140, 230, 255);
             });
  for (CTazelPrimitive* cell : cells) delete cell;
}

CProp* FindProp(CPlayfieldLayer* layer, const char* name) {
  for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
    if (layer->GetProp(i)->GetName() == name) return layer->GetProp(i);
  return nullptr;
}

void WriteTrap(CPlayfieldLayout* layout) {
  // The play screen may have placed the trap over its belt already; it is dressed here.
  CPlayfieldLayer* board = ContentLayer(layout, "Board");
  auto* trap = dynamic_cast<CPropTazelTrap*>(FindProp(board, "Trap"));
  if (!trap) {
    trap = new CPropTazelTrap;
    trap->SetName("Trap");
    trap->SetInitialPositionInt({kTrapX, kTrapY});
    trap->m_ConveyorName = DString("Belt");
    board->AppendProp(trap);
  }
  Put(trap, "Base/Base", "Trap Base");
  Put(trap, "Base/Base Offset", "0,0");
  Put(trap, "Moving Platform/Moving Platform", "Trap Platform");
  Put(trap, "Moving Platform/Moving Platform Start Offset", "0,-530");
  // The platform pushes the belt down by its travel, and the belt reads as full only while its
  // packed items span it: a travel beyond the entry zone's 14 pixels would never let it fire.
  Put(trap, "Moving Platform/Moving Platform End Offset", "0,-518");
  Put(trap, "Moving Platform/Moving Platform Down", "Elements/Platform Loop.wav");
  Put(trap, "Moving Platform/Moving Platform Up", "Elements/Platform Loop.wav");
  Put(trap, "Moving Platform/Platform Down End Sound", "Elements/Platform Stop");
  Put(trap, "Moving Platform/Platform Up End Sound", "Elements/Platform Stop");
  delete trap->m_pFirstWarningEvent;
  delete trap->m_pSecondWarningEvent;
  delete trap->m_pFinalWarningEvent;
  delete trap->m_pBeginFireEvent;
  delete trap->m_pEndFireEvent;
  trap->m_pFirstWarningEvent = PlayAudio("Trap Warning");
  trap->m_pSecondWarningEvent = PlayAudio("Trap Warning");
  trap->m_pFinalWarningEvent = PlayAudio("Trap Final Warning");
  trap->m_pBeginFireEvent = PlayAudio("Trap Fire");
  // The fire's end has lost the level: the trap records it, the game enters the high scores and
  // the loss is told over the board.
  trap->m_pEndFireEvent = Seq({St("CStatementSaveDataForEndOfGame"), PlaySound("Game/Level Lost"),
                               SetMode(CGameManager::MODE_IDLE), PushLayout("LevelLost")});

  auto* eyes = new CPropTazelTrapEyes;
  eyes->SetName("Trap Eyes");
  eyes->SetInitialPositionInt({kTrapX, kTrapY + 18});
  Put(eyes, "Opening Eyes Sequence", "Trap Eyes");
  board->AppendProp(eyes);
}

void WriteObelisk(CPlayfieldLayout* layout) {
  CPlayfieldLayer* board = ContentLayer(layout, "Board");
  auto* obelisk = new CPropTazelObelisk;
  obelisk->SetName("Obelisk");
  obelisk->SetInitialPositionInt({kObeliskX, kObeliskY});
  Put(obelisk, "Base Sequence", "Obelisk Base");
  Put(obelisk, "Tower Sequence", "Obelisk Tower");
  Put(obelisk, "Tower Peek-A-Boo", std::to_string(kObeliskPeek).c_str());
  Put(obelisk, "Tower Slide Range", std::to_string(kObeliskRise).c_str());
  // Shapes come down the belt for a while before the next one fits: the tower holds between.
  Put(obelisk, "Time Before Fall Per Success", "20");
  Put(obelisk, "Embedded Shapes Offset", "0,120");
  Put(obelisk, "Magic Shapes Count Offset", "0,30");
  Put(obelisk, "Shape Count Font", "Small White");
  Put(obelisk, "Throw Shape Audio", "Elements/Throw");
  Put(obelisk, "Thrown Shape Placed Audio", "Elements/Placed");
  Put(obelisk, "All Used Up Audio", "Elements/Used Up");
  Put(obelisk, "Embedded Shape Gray", "150,150,150,255");
  Put(obelisk, "Progress Audio/First Fall Warning Audio", "Elements/Fall Warning");
  Put(obelisk, "Progress Audio/Second Fall Warning Audio", "Elements/Fall Warning");
  Put(obelisk, "Progress Audio/Progress Stopped Audio", "Elements/Progress Stopped");
  Put(obelisk, "Progress Audio/Progress Maxed Out", "Elements/Maxed Out");
  Put(obelisk, "Max Inset Shape Width", "50");
  std::vector<int32_t> moveUp;
  for (const char* name : {"Elements/Move Up 0", "Elements/Move Up 1", "Elements/Move Up 2"})
    moveUp.push_back(std::max(0, GetAudioList().FindAudio(name)));
  obelisk->SetMoveUpAudios(moveUp);
  board->AppendProp(obelisk);
}

void WriteEye(CPlayfieldLayout* layout) {
  auto* eye = new CPropTazelShapeHintEye;
  eye->SetName("Shape Hint Eye");
  eye->SetInitialPositionInt({kEyeX, kEyeY});
  Put(eye, "Eye Sequence Index", "Hint Eye");
  Put(eye, "Tick Sequence Index", "Hint Tick");
  Put(eye, "Tick Glow Sequence Index", "Hint Tick Glow");
  Put(eye, "Tick Radius", std::to_string(kEyeTickRadius).c_str());
  ContentLayer(layout, "hud")->AppendProp(eye);
}

void WriteTrashCan(CPlayfieldLayout* layout) {
  auto* can = new CPropTazelTrashCan;
  can->SetName("Trash Can");
  can->SetInitialPositionInt({kCanX, kCanY});
  Rectangle(can, -30.0f, -25.0f, 30.0f, 25.0f);
  Put(can, "Shape Squished Sequence", "Trash Squish");
  Put(can, "Sounds/Drop Shape On Trash Can Sound", "Elements/Drop");
  Put(can, "Sounds/Fully Charged Sound", "Elements/Charged");
  Put(can, "Sounds/Pause Before Release Sound", "Elements/Pause");
  Put(can, "Sounds/Release Mallot Sound", "Elements/Release");
  Put(can, "Sounds/Squish Sound", "Elements/Trash Squish");
  Put(can, "Sounds/Rebound Sound", "Elements/Rebound");
  Put(can, "Should Trash Can Start Ready", "1");
  Put(can, "Distance From Squishing To Ready", "60");
  Put(can, "Distance From Squishing To Idle", "20");
  Put(can, "Time To Fully Charge Mallets", "8");
  for (int side = 0; side < 2; ++side) {
    auto* mallet = new CPropTazelMallet;
    Put(mallet, "Mallet Sequence", side == 0 ? "Mallet Left" : "Mallet Right");
    mallet->m_Side = side == 0 ? CPropTazelMallet::SIDE_LEFT : CPropTazelMallet::SIDE_RIGHT;
    (side == 0 ? can->m_pLeftTemplate : can->m_pRightTemplate) = mallet;
  }
  // The can draws only what it holds and its mallets: its body is a picture of its own,
  // beneath it on the same layer, centred on the drop area as pictures are.
  auto* body = new CPropFrameSequence;
  body->SetName("Trash Can Body");
  body->m_FrameSequence = static_cast<uint32_t>(std::max(0, GetSequenceList().Find("Trash Can")));
  body->SetInitialPositionInt({kCanX, kCanY});
  ContentLayer(layout, "Board")->AppendProp(body);
  ContentLayer(layout, "Board")->AppendProp(can);
  // The squish effect plays there.
  ContentLayer(layout, "effects");
}

}  // namespace

void WriteElementFiles() {
  // The tilings' cells need the board's style sheets, which the board content writes later
  // from the same lists.
  if (GetPrimitiveStyleSheetList().GetCount() == 0) InstallBoardContent();
  for (const SDemoShape& shape : kDemoShapes) WriteShapePicture(shape);
  // The trap: a dark base under the belt's end, a platform bar and eyes that open in 8 steps.
  WriteImage("Resources/-Trap Base/a.tga", 80, 40, [](int x, int y) {
    const bool rim = x < 2 || y < 2 || x >= 78 || y >= 38;
    return rim ? CColor::CColorRGBA(200, 60, 40, 255) : CColor::CColorRGBA(70, 30, 30, 255);
  });
  WriteImage("Resources/-Trap Platform/a.tga", 70, 14, [](int x, int y) {
    const bool stripe = ((x + y) / 6) % 2 == 0;
    return stripe ? CColor::CColorRGBA(230, 190, 40, 255) : CColor::CColorRGBA(40, 40, 40, 255);
  });
  Frames("Trap Eyes", 8, 40, 14, [](int frame, int x, int y) {
    const float open = (frame + 1) / 8.0f * 6.0f;
    for (float cx : {10.0f, 30.0f}) {
      const float dx = (x - cx) / 7.0f, dy = (y - 6.5f) / std::max(open, 0.5f);
      if (dx * dx + dy * dy <= 1.0f) return CColor::CColorRGBA(255, 40, 30, 255);
    }
    return kClear;
  });
  // The obelisk: a stone tower and the ground it slides out of.
  WriteImage("Resources/-Obelisk Tower/a.tga", 60, kObeliskTowerHeight, [](int x, int y) {
    const int half = 30 - (y < 30 ? (30 - y) : 0);
    if (std::abs(x - 30) > half) return kClear;
    const uint8_t shade = static_cast<uint8_t>(120 + (x * 2) % 40);
    return CColor::CColorRGBA(shade, static_cast<uint8_t>(shade - 10), static_cast<uint8_t>(shade - 30), 255);
  });
  // Tall enough to hide the tower's foot at every height: both are drawn about their
  // middles, the tower's 130 pixels below it at 0 % and 20 above the base's.
  WriteImage("Resources/-Obelisk Base/a.tga", 60, 220, [](int x, int y) {
    const bool rim = y < 3;
    (void)x;
    return rim ? CColor::CColorRGBA(160, 140, 90, 255) : CColor::CColorRGBA(70, 60, 40, 255);
  });
  // The eye: 10 steps from shut to wide open, and the clock's ticks.
  Frames("Hint Eye", 10, 48, 32, [](int frame, int x, int y) {
    const float open = 1.0f + frame * 1.6f;
    const float dx = (x - 23.5f) / 22.0f, dy = (y - 15.5f) / open;
    if (dx * dx + dy * dy > 1.0f) return kClear;
    if (std::hypot(x - 23.5f, y - 15.5f) < std::min(open, 7.0f)) return CColor::CColorRGBA(30, 60, 160, 255);
    return CColor::CColorRGBA(240, 240, 240, 255);
  });
  WriteImage("Resources/-Hint Tick/a.tga", 6, 6, [](int x, int y) {
    return std::hypot(x - 2.5f, y - 2.5f) < 3.0f ? CColor::CColorRGBA(80, 80, 80, 255) : kClear;
  });
  WriteImage("Resources/-Hint Tick Glow/a.tga", 6, 6, [](int x, int y) {
    return std::hypot(x - 2.5f, y - 2.5f) < 3.0f ? CColor::CColorRGBA(255, 230, 90, 255) : kClear;
  });
  // The trash can: a bin with a lid band, as wide and high as its drop area.
  WriteImage("Resources/-Trash Can/a.tga", 60, 50, [](int x, int y) {
    const int inset = y < 8 ? 0 : 4 + (y - 8) / 8;
    if (x < inset || x >= 60 - inset) return kClear;
    if (y < 8) return y < 2 || y >= 6 ? CColor::CColorRGBA(90, 100, 110, 255) : CColor::CColorRGBA(150, 160, 170, 255);
    const bool rib = (x - inset) % 10 < 2 || y >= 47;
    return rib ? CColor::CColorRGBA(80, 90, 100, 255) : CColor::CColorRGBA(120, 130, 140, 255);
  });
  // The trash can's mallets and the squish.
  WriteImage("Resources/-Mallet Left/a.tga", 40, 30, [](int x, int y) {
    return x > 30 || (y > 10 && y < 20) ? CColor::CColorRGBA(150, 110, 60, 255) : kClear;
  });
  WriteImage("Resources/-Mallet Right/a.tga", 40, 30, [](int x, int y) {
    return x < 10 || (y > 10 && y < 20) ? CColor::CColorRGBA(150, 110, 60, 255) : kClear;
  });
  Frames("Trash Squish", 4, 40, 40, [](int frame, int x, int y) {
    const float r = 6.0f + frame * 5.0f;
    const float d = std::hypot(x - 19.5f, y - 19.5f);
    return d < r && d > r - 4.0f ? CColor::CColorRGBA(255, 255, 255, static_cast<uint8_t>(255 - frame * 60))
                                 : kClear;
  });

  Sound("Trap Warning", 0.12, {660.0});
  Sound("Trap Final Warning", 0.25, {660.0, 880.0});
  Sound("Trap Fire", 0.4, {220.0, 110.0});
  Sound("Platform Loop", 0.5, {98.0});
  Sound("Platform Stop", 0.08, {147.0});
  Sound("Throw", 0.15, {523.3, 784.0});
  Sound("Placed", 0.1, {1046.5});
  Sound("Used Up", 0.3, {392.0, 261.6});
  Sound("Fall Warning", 0.1, {330.0});
  Sound("Progress Stopped", 0.3, {196.0});
  Sound("Maxed Out", 0.2, {1318.5});
  Sound("Move Up 0", 0.08, {440.0});
  Sound("Move Up 1", 0.08, {554.4});
  Sound("Move Up 2", 0.08, {659.3});
  Sound("Drop", 0.08, {300.0});
  Sound("Charged", 0.12, {880.0, 1108.7});
  Sound("Pause", 0.1, {200.0});
  Sound("Release", 0.1, {400.0});
  Sound("Trash Squish", 0.2, {120.0, 90.0});
  Sound("Rebound", 0.1, {250.0});
}

void WriteElementObjects() {
  // The obelisk's insets show the demo's shapes.
  for (const SDemoShape& shape : kDemoShapes) {
    CShapeStyleSheetList& sheets = GetShapeStyleSheetList();
    CPropTazelShapeStyleSheet* sheet = sheets.GetAt(sheets.Find(shape.name));
    if (!sheet || sheets.Find(shape.name) <= 0) {
      Fail(std::string("no shape ") + shape.name);
      continue;
    }
    Set(sheet, "Center Sequence", ShapePictureName(shape.name).c_str());
    Save(sheet, std::string("Resources/ShapeStyleSheets/") + shape.name + ".TazelShapeStyleSheet");
  }
  CPlayfieldLayout* layout = ContentLayout("PlayGame");
  WriteTrap(layout);
  WriteObelisk(layout);
  WriteEye(layout);
  WriteTrashCan(layout);
  Put(&ContentTazelData(), "Score/Floating Text Font", "Small White");
}

}  // namespace content
