/*
 * Runs script statements by handing their stored fields to the program's shared services: audio,
 * triggers, the script world, the screen frame, the settings file and the main window. Execute
 * does the work of a statement, and the IMPLEMENT_CLASS line after it ties the class to its
 * registration function, where it has one, which describes the fields, category and reach of the
 * class. Statements that need the world, the screen frame or the root window test for it first and
 * do nothing without it. The input switch and the closing flag belong to the whole program, so
 * what one script sets holds for the others too.
 */
#include "script/SystemStatements.h"

#include <algorithm>

#include "core/Application.h"
#include "core/ConfigFile.h"
#include "object/FloatProperty.h"
#include "object/NamedList.h"
#include "object/ObjectPointerProperty.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/GameBase.h"
#include "platform/MainWindow.h"
#include "platform/ScreenFrame.h"
#include "platform/VSynchSwitch.h"
#include "platform/sound/AudioObjects.h"
#include "script/Prop.h"
#include "script/PropServices.h"
#include "script/ScriptWorld.h"
#include "ui/SoundOptionsWindow.h"

namespace {

// The numbers are the values of POSITION_OF_CLONE and POSITION_OF_EXECUTING in the header and must
// stay equal to them. The entry with the null name ends the table.
const SStaticArrayPair kSpawnPositions[] = {
    {0, "Object To Clone Position"}, {1, "Executing Object's Position"}, {0, nullptr}};

// The offset must be that of a DString member, because the size given here is fixed to
// sizeof(DString).
CStringProperty* TextProperty(const char* name, uint32_t offset) {
  return new CStringProperty(name, offset, sizeof(DString), 0, kPropertyShown, "", nullptr);
}

// A null argument leaves that setting of the class untouched, so callers pass only what they want
// to change.
void Classify(ClassInfo* info, const char* category, const char* displayName, const char* help) {
  if (category) info->SetCategory(category);
  if (displayName) info->SetDisplayName(displayName);
  if (help) info->SetDescription(help);
}

// The switch is set first and then stored as the number 1 or 0 under "VSynch".
void SetVSynch(uint8_t on) {
  SetVSynchSwitch(on);
  // Written every time, so the choice persists even when it was already on.
  CConfigFile& settings = GetSettingsFile();
  WriteConfigInt(settings.GetFileName(), settings.GetSection(), "VSynch", on);
}

}  // namespace

// Built on the first call and the same object from then on, so a property can keep its address.
CStaticArrayList& GetSpawnPositionList() {
  static CStaticArrayList s_List(kSpawnPositions);
  return s_List;
}

bool IsInputEnabled() { return IsAllInputEnabled(); }

void CStatementPlayAudio::Execute(ScriptExecutionContext& context) {
  // The number is looked up in the same list that the property below offers, so both must go on
  // using GetAudioList().
  GetAudioList().PlayAudio(m_WhichAudio, CAudioPlayParams{1.0f, 1.0f});
  Finish(context);
}

void CStatementPlayAudio::RegisterProperties(ClassInfo* info) {
  Classify(info, nullptr, "Play an Audio (not blocking)", nullptr);
  // A second name for the class. Without it, a lookup by that name would no longer lead here.
  info->AddAlias("CStatementPlaySound");
  info->AddProperty(
      new CResourceReferenceProperty("Which Audio", PROPERTY_OFFSET(CStatementPlayAudio, m_WhichAudio),
                                     sizeof(int32_t), 0, &GetAudioList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementPlayAudio, 1.0f, &CStatementPlayAudio::RegisterProperties);

void CStatementSetTriggerNamed::Execute(ScriptExecutionContext& context) {
  SetTrigger(m_TriggerName);
  Finish(context);
}

void CStatementSetTriggerNamed::RegisterProperties(ClassInfo* info) {
  Classify(info, "Triggers", nullptr, nullptr);
  info->AddProperty(TextProperty("Trigger Name", PROPERTY_OFFSET(CStatementSetTriggerNamed, m_TriggerName)));
}

IMPLEMENT_CLASS(CStatementSetTriggerNamed, 1.0f, &CStatementSetTriggerNamed::RegisterProperties);

void CStatementClearTriggerNamed::Execute(ScriptExecutionContext& context) {
  ClearTrigger(m_TriggerName);
  Finish(context);
}

void CStatementClearTriggerNamed::RegisterProperties(ClassInfo* info) {
  Classify(info, "Triggers", nullptr, nullptr);
  info->AddProperty(
      TextProperty("Trigger Name", PROPERTY_OFFSET(CStatementClearTriggerNamed, m_TriggerName)));
}

IMPLEMENT_CLASS(CStatementClearTriggerNamed, 1.0f, &CStatementClearTriggerNamed::RegisterProperties);

// The prop is only marked, not deleted here, so the statement can run from the script of the very
// prop it removes. Without an executing prop nothing happens.
void CStatementDeleteMe::Execute(ScriptExecutionContext& context) {
  if (!context.m_pProp) return;
  context.m_pProp->MarkDirtyArea();
  context.m_pProp->MarkForDeletion();
}

IMPLEMENT_CLASS(CStatementDeleteMe, 1.0f, nullptr);

namespace {
// The user pointer must point to a DString, since the cast can't check it. The result is true for
// a match and a mismatch alike, so a match does not single itself out to the visitor, and props
// that share the name are treated the same.
bool MarkNamed(CProp* prop, void* user) {
  if (prop->GetName().Compare(*static_cast<const DString*>(user)) == 0) prop->MarkForDeletion();
  return true;
}
}  // namespace

void CStatementDeleteNamedObject::Execute(ScriptExecutionContext&) {
  // The address of the name travels as an untyped pointer and is cast back in MarkNamed. If the
  // type of the field changes, that cast must change with it.
  if (CScriptWorld* world = GetScriptWorld()) world->VisitTopLayoutProps(&MarkNamed, &m_NameToDelete);
}

void CStatementDeleteNamedObject::RegisterProperties(ClassInfo* info) {
  info->AddProperty(
      TextProperty("Name To Delete", PROPERTY_OFFSET(CStatementDeleteNamedObject, m_NameToDelete)));
}

IMPLEMENT_CLASS(CStatementDeleteNamedObject, 1.0f, &CStatementDeleteNamedObject::RegisterProperties);

void CStatementFadeScreenDown::Execute(ScriptExecutionContext&) {
  // Only the time until the automatic fade up comes from the script; the 0.5 is fixed, and the
  // fade up statement uses the same number.
  if (ScreenFrameExists()) GetScreenFrame()->FadeOut(0.5f, m_fTimeUntilAutoFadeUp, false);
}

void CStatementFadeScreenDown::RegisterProperties(ClassInfo* info) {
  Classify(info, "Rendering", nullptr, "This will cause the screen to fade down to black.");
  // The default of 2.0 repeats the initial value of the member in the header, so change the two
  // together.
  info->AddProperty(new CFloatProperty("Time Until Auto Fade Up", "",
                                       PROPERTY_OFFSET(CStatementFadeScreenDown, m_fTimeUntilAutoFadeUp),
                                       sizeof(float), 0, kPropertyShown, 2.0f, nullptr, 0.0f, 5.0f, 0.2f));
}

IMPLEMENT_CLASS(CStatementFadeScreenDown, 1.0f, &CStatementFadeScreenDown::RegisterProperties);

void CStatementFadeScreenUp::Execute(ScriptExecutionContext&) {
  if (ScreenFrameExists()) GetScreenFrame()->FadeIn(0.5f, false);
}

static void RegisterFadeUp(ClassInfo* info) {
  Classify(info, "Rendering", nullptr, "This will cause the screen to fade up from black.");
}
IMPLEMENT_CLASS(CStatementFadeScreenUp, 1.0f, &RegisterFadeUp);

// The switch has no timer here: input stays off until something turns it on again, such as
// CStatementEnableAllInput.
void CStatementDisableAllInput::Execute(ScriptExecutionContext&) { SetAllInputEnabled(false); }

static void RegisterDisableInput(ClassInfo* info) {
  Classify(info, "UI", nullptr,
           "Turn all mouse and keyboard input off durring events like a FadeScreenDown or FadeScreenUp.");
  info->AddAlias("CStatementDissableAllInput");
}
IMPLEMENT_CLASS(CStatementDisableAllInput, 1.0f, &RegisterDisableInput);

void CStatementEnableAllInput::Execute(ScriptExecutionContext&) { SetAllInputEnabled(true); }

static void RegisterEnableInput(ClassInfo* info) {
  Classify(info, "UI", nullptr, "Turn mouse and keyboard input back on after having DisabledAllInput.");
}
IMPLEMENT_CLASS(CStatementEnableAllInput, 1.0f, &RegisterEnableInput);

static void RegisterUI(ClassInfo* info) { Classify(info, "UI", nullptr, nullptr); }
// The choice is stored in the settings file for the runs to come.
static void RegisterStoredUI(ClassInfo* info) {
  // Builds on the plain UI registration, so the category is set in one place, and adds that the
  // statement writes files.
  RegisterUI(info);
  info->SetOutsideReach(kReachWritesFiles);
}

void CStatementEnableVSynch::Execute(ScriptExecutionContext&) { SetVSynch(1); }
IMPLEMENT_CLASS(CStatementEnableVSynch, 1.0f, &RegisterStoredUI);

void CStatementDisableVSynch::Execute(ScriptExecutionContext&) { SetVSynch(0); }
IMPLEMENT_CLASS(CStatementDisableVSynch, 1.0f, &RegisterStoredUI);

void CStatementRunInAWindow::Execute(ScriptExecutionContext&) {
  if (ScreenFrameExists()) SwitchToWindowed(false);
}
IMPLEMENT_CLASS(CStatementRunInAWindow, 1.0f, &RegisterStoredUI);

void CStatementRunFullScreen::Execute(ScriptExecutionContext&) {
  if (ScreenFrameExists()) SwitchToFullScreen();
}
IMPLEMENT_CLASS(CStatementRunFullScreen, 1.0f, &RegisterStoredUI);

// A window of its own over the game, whose choices are stored in the settings file.
static void RegisterWindowUI(ClassInfo* info) {
  RegisterUI(info);
  info->SetOutsideReach(kReachOpensWindows | kReachWritesFiles);
}

// Does nothing without a game or a root window, or when the window is already open, so running it
// again can't stack a second one.
void CStatementOpenSoundOptionsWindow::Execute(ScriptExecutionContext&) {
  CGameBase* game = GetGameBase();
  CJWindow* root = game ? game->GetRootWindow() : nullptr;
  if (!root) return;
  // Only direct children of the root are searched. The window is added straight to the root below,
  // which is what lets this check find it.
  for (CJWindow* child = root->GetFirstChild(); child; child = child->GetNextSibling())
    if (dynamic_cast<CSoundOptionsWindow*>(child)) return;
  auto* window = new CSoundOptionsWindow(root);
  // The screen behind waits until "DONE": left for another screen, the window would stay
  // over that one.
  window->SetStopsInput(true);
  root->AddChild(window, 0, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, CJWindow::kPlaceNoGrow);
  // Centred on the game's picture, which may be smaller than the window tree's root.
  CScreenFrame* screen = GetScreenFrame();
  // Falls back to the size of the root, for width and height separately, when there is no screen
  // frame or its size is not above zero.
  const int32_t width = screen && screen->GetWidth() > 0 ? screen->GetWidth() : root->GetWidth();
  const int32_t height = screen && screen->GetHeight() > 0 ? screen->GetHeight() : root->GetHeight();
  // Half of the spare room goes on each side: a width of 800 and a window of 300 give x = 250. A
  // window of 900 would give -50, which is raised to 0 so that its left edge stays in view.
  window->MoveTo(std::max(0, (width - window->GetWidth()) / 2),
                 std::max(0, (height - window->GetHeight()) / 2));
}
IMPLEMENT_CLASS(CStatementOpenSoundOptionsWindow, 1.0f, &RegisterWindowUI);

void CStatementResetNumberOfSecondsSinceMouseLastMoved::Execute(ScriptExecutionContext&) {
  GetGameRootState().m_fSecondsSinceMouseMoved = 0.0f;
}
IMPLEMENT_CLASS(CStatementResetNumberOfSecondsSinceMouseLastMoved, 1.0f, nullptr);

void CStatementExitGame::Execute(ScriptExecutionContext&) {
  // The flag goes up before the window is closed, so code that runs during the close can already
  // see that the program is ending.
  SetApplicationClosing(true);
  CloseMainWindow();
}
IMPLEMENT_CLASS(CStatementExitGame, 1.0f, &RegisterOutsideReach<kReachEndsGame>);

// Puts a clone of the chosen prop into the top layout; the chosen prop itself is not added. With
// an executing prop at (300, 40), mode 1 places the copy at (300, 40), while mode 0 leaves it
// where cloning put it.
void CStatementSpawnObject::Execute(ScriptExecutionContext& context) {
  if (!m_pObjectToSpawn) return;
  auto* copy = static_cast<CProp*>(m_pObjectToSpawn->Clone());
  if (!copy) return;
  CScriptWorld* world = GetScriptWorld();
  // Until the layout accepts the copy, it belongs to this method, so a refusal or an absent world
  // must delete it here or it would leak. After success it must not be deleted here.
  if (!world || !world->AddToTopLayout(copy)) {
    delete copy;
    return;
  }
  // Without an executing prop the copy keeps the position it got from the clone, even in mode 1.
  if (m_HowToPosition == POSITION_OF_EXECUTING && context.m_pProp) {
    FPoint position;
    context.m_pProp->GetPosition(position);
    // Both positions are set so that the starting point of the copy agrees with its current place
    // instead of staying at that of the original.
    copy->SetInitialPosition(position);
    copy->SetPosition(position);
  }
}

void CStatementSpawnObject::RegisterProperties(ClassInfo* info) {
  Classify(info, "Miscellaneous", nullptr, nullptr);
  info->AddProperty(new CObjectPointerProperty("Object to Spawn",
                                               PROPERTY_OFFSET(CStatementSpawnObject, m_pObjectToSpawn),
                                               sizeof(CObject*), 0, CProp::SGetClassInfo(), kPropertyShown));
  // The default is given by its text, so it must match an entry of kSpawnPositions exactly. It
  // stands for 0, the initial value of the member.
  info->AddProperty(new CResourceReferenceProperty(
      "How to Position", PROPERTY_OFFSET(CStatementSpawnObject, m_HowToPosition), sizeof(int32_t), 0,
      &GetSpawnPositionList(), kPropertyShown, "Object To Clone Position"));
}

IMPLEMENT_CLASS(CStatementSpawnObject, 1.0f, &CStatementSpawnObject::RegisterProperties);
