/*
 * Script statements that pick a target or move path for a prop and then move the prop by it. The
 * selecting statements store their choice on the prop through SetTargetOfProp or SetPropMovePath,
 * and the moving ones read it back, so a selection has to run first. Statements that last several
 * frames clear m_bContinue and hold back Finish until they are done. Those that find no target or
 * path to work with finish at once, so they do not hold up the script.
 */
#include "script/MovementStatements.h"

#include <cmath>

#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "script/MovePath.h"
#include "script/Prop.h"
#include "script/PropPluginKinds.h"
#include "script/PropPlugins.h"
#include "script/ScriptWorld.h"

namespace {

const SStaticArrayPair kTrackTypes[] = {
    {0, "Both Directions"}, {1, "Horizontally"}, {2, "Vertically"}, {0, nullptr}};
CStaticArrayList& TrackTypeList() {
  static CStaticArrayList s_List(kTrackTypes);
  return s_List;
}

void Classify(ClassInfo* info, const char* category, const char* displayName) {
  info->SetCategory(category);
  if (displayName) info->SetDisplayName(displayName);
}

// Zero lies outside the 1 to 1999 given as limits, so it is added as a named value of its own.
void AddSelectClosest(ClassInfo* info, uint32_t offset) {
  auto* closest = new CUIntProperty("Select Closest Within", "Pixels", offset, sizeof(uint32_t), 0,
                                    kPropertyShown, 0, nullptr, 1, 1999);
  closest->AddNamedValue(0, "Ignore Distance");
  info->AddProperty(closest);
}

void AddVelocity(ClassInfo* info, uint32_t offset) {
  info->AddProperty(CFloatPropertyWithUnits("Velocity", "Pixels Per Second", offset, sizeof(float), 0,
                                            kPropertyShown, 64.0f, nullptr, 0.0f, 0.0f, 0.0f));
}

// The size of 1 means that the field behind the offset must be a single byte.
void AddFlag(ClassInfo* info, const char* name, uint32_t offset, uint8_t value, const char* help = nullptr) {
  auto* flag = new CBoolProperty(name, offset, 1, 0, kPropertyShown, value, nullptr);
  if (help) flag->SetDescription(help);
  info->AddProperty(flag);
}

void AddText(ClassInfo* info, const char* name, uint32_t offset) {
  info->AddProperty(new CStringProperty(name, offset, sizeof(DString), 0, kPropertyShown, "", nullptr));
}

// The unit direction from p to the target and the distance; d itself for a zero length.
FPoint Direction(CProp* prop, CProp* target, float& distance) {
  FPoint from, to;
  prop->GetPosition(from);
  target->GetPosition(to);
  // From (10,10) to (40,50) this is (30,40), so the distance is 50 and the unit direction (0.6,
  // 0.8).
  const FPoint d{to.x - from.x, to.y - from.y};
  distance = std::sqrt(d.x * d.x + d.y * d.y);
  return distance == 0.0f ? d : FPoint{d.x / distance, d.y / distance};
}

struct NamedTargetSearch {
  CStatementSelectNamedTarget* statement;
  CProp* found;
};

// Takes the first prop that fits and returns false to end the visit. With m_bChooseUntargetedOnly,
// a prop that already has pursuers is passed over and the search goes on to others of the same
// name.
bool VisitForTarget(CProp* prop, void* user) {
  auto* search = static_cast<NamedTargetSearch*>(user);
  if (prop->GetName().Compare(search->statement->m_TargetName) != 0) return true;
  if (search->statement->m_bChooseUntargetedOnly && CountPropPursuers(prop) != 0) return true;
  search->found = prop;
  return false;
}

struct PathSearch {
  const DString* name;
  CProp* owner;
};

// Keeps visiting after a match, so among several paths of the same name the last one visited wins.
// The cast rejects other props that happen to share the name.
bool VisitForPath(CProp* prop, void* user) {
  auto* search = static_cast<PathSearch*>(user);
  if (dynamic_cast<CPropMovePath*>(prop) != nullptr && prop->GetName().Compare(*search->name) == 0) {
    SetPropMovePath(search->owner, prop);
    // The distance belongs to the path just chosen, so it starts again from the first point.
    SetPropDistanceAlongPath(search->owner, 0.0f);
  }
  return true;
}

}  // namespace

// Finishes before searching, so the statement takes one call whether or not a prop is found.
// Without a match the prop keeps the target it had.
void CStatementSelectNamedTarget::Execute(ScriptExecutionContext& context) {
  Finish(context);
  CProp* prop = context.m_pProp;
  CScriptWorld* world = GetScriptWorld();
  if (prop == nullptr || !m_bSearchGamePlayfield || world == nullptr) return;
  NamedTargetSearch search{this, nullptr};
  world->VisitTopLayoutProps(&VisitForTarget, &search);
  if (search.found) SetTargetOfProp(prop, search.found);
}

void CStatementSelectNamedTarget::RegisterProperties(ClassInfo* info) {
  Classify(info, "Target Selection", "Select A Specific Target");
  using S = CStatementSelectNamedTarget;
  AddText(info, "Target Name", PROPERTY_OFFSET(S, m_TargetName));
  AddSelectClosest(info, PROPERTY_OFFSET(S, m_SelectClosestWithin));
  AddFlag(info, "Choose Untargeted Only", PROPERTY_OFFSET(S, m_bChooseUntargetedOnly), 0,
          "The named target will only be selected if no other object already has it as it's target.\nThis is "
          "useful "
          "when you don't want more than one object to have the same target.");
  AddFlag(info, "Search Game Playfield", PROPERTY_OFFSET(S, m_bSearchGamePlayfield), 1);
  AddFlag(info, "Search HUD Playfield", PROPERTY_OFFSET(S, m_bSearchHudPlayfield), 0);
}

IMPLEMENT_CLASS(CStatementSelectNamedTarget, 1.0f, &CStatementSelectNamedTarget::RegisterProperties);

// Steps on from the current target, so one must have been selected before; with none, nothing
// changes.
void CStatementSelectNextTargetInGroup::Execute(ScriptExecutionContext& context) {
  Finish(context);
  CProp* prop = context.m_pProp;
  CProp* target = prop ? GetTargetOfProp(prop) : nullptr;
  CScriptWorld* world = GetScriptWorld();
  if (target == nullptr || world == nullptr) return;
  SetTargetOfProp(prop, world->FindNextPropInSequence(target));
}

void CStatementSelectNextTargetInGroup::RegisterProperties(ClassInfo* info) {
  Classify(info, "Target Selection", "Select The Next Target In A Group");
  AddSelectClosest(info, PROPERTY_OFFSET(CStatementSelectNextTargetInGroup, m_SelectClosestWithin));
}

IMPLEMENT_CLASS(CStatementSelectNextTargetInGroup, 1.0f,
                &CStatementSelectNextTargetInGroup::RegisterProperties);

// When no path has the name, the prop's earlier path and distance stay as they were.
void CStatementSelectNamedMovePath::Execute(ScriptExecutionContext& context) {
  Finish(context);
  CScriptWorld* world = GetScriptWorld();
  if (context.m_pProp == nullptr || world == nullptr) return;
  PathSearch search{&m_MovePathName, context.m_pProp};
  world->VisitTopLayoutProps(&VisitForPath, &search);
}

void CStatementSelectNamedMovePath::RegisterProperties(ClassInfo* info) {
  Classify(info, "Movement", "Select A Specific Movement Path");
  AddText(info, "Move Path Name", PROPERTY_OFFSET(CStatementSelectNamedMovePath, m_MovePathName));
  AddSelectClosest(info, PROPERTY_OFFSET(CStatementSelectNamedMovePath, m_SelectClosestWithin));
}

IMPLEMENT_CLASS(CStatementSelectNamedMovePath, 1.0f, &CStatementSelectNamedMovePath::RegisterProperties);

// Runs again each frame until the target is within one frame's travel, aiming afresh each time so
// that a moving target is followed. At velocity 64 and 0.05 seconds a step is 3.2: at distance 100
// it goes on, at distance 3 it finishes.
void CStatementMoveTowardsTargetAtFixedSpeed::Execute(ScriptExecutionContext& context) {
  context.m_bContinue = 0;
  CProp* prop = context.m_pProp;
  CProp* target = prop ? GetTargetOfProp(prop) : nullptr;
  if (target == nullptr) {
    Finish(context);
    return;
  }
  float distance = 0.0f;
  const FPoint direction = Direction(prop, target, distance);
  m_fLastDistance = distance;
  // With no distance there is no direction to scale, so the prop is stopped instead.
  if (distance == 0.0f)
    prop->StopMoving();
  else
    prop->SetVelocity(FPoint{direction.x * m_fVelocity, direction.y * m_fVelocity});
  if (context.m_fSecondsThisFrame * m_fVelocity < distance) return;
  // Without this flag the prop leaves the statement still carrying its last velocity. With it, the
  // prop halts where it is, up to one step short of the target.
  if (m_bStopAtEnd) prop->SetVelocity(FPoint{0.0f, 0.0f});
  Finish(context);
}

void CStatementMoveTowardsTargetAtFixedSpeed::RegisterProperties(ClassInfo* info) {
  Classify(info, "Movement", "Blocking Move Towards Target At Fixed Speed");
  AddVelocity(info, PROPERTY_OFFSET(CStatementMoveTowardsTargetAtFixedSpeed, m_fVelocity));
  AddFlag(info, "Stop at End", PROPERTY_OFFSET(CStatementMoveTowardsTargetAtFixedSpeed, m_bStopAtEnd), 0);
}

IMPLEMENT_CLASS(CStatementMoveTowardsTargetAtFixedSpeed, 1.0f,
                &CStatementMoveTowardsTargetAtFixedSpeed::RegisterProperties);

// Adds to the present velocity rather than replacing it, so m_fVelocity acts as an acceleration:
// 64 over a frame of 0.05 seconds adds 3.2 towards the target. It finishes in the same call, so a
// lasting pull needs the statement to be run repeatedly.
void CStatementApplyForceTowardsTarget::Execute(ScriptExecutionContext& context) {
  CProp* prop = context.m_pProp;
  CProp* target = prop ? GetTargetOfProp(prop) : nullptr;
  if (target != nullptr) {
    float distance = 0.0f;
    const FPoint direction = Direction(prop, target, distance);
    if (distance != 0.0f) {
      FPoint velocity;
      prop->GetVelocity(velocity);
      const float push = m_fVelocity * context.m_fSecondsThisFrame;
      prop->SetVelocity(FPoint{velocity.x + direction.x * push, velocity.y + direction.y * push});
    }
  }
  Finish(context);
}

void CStatementApplyForceTowardsTarget::RegisterProperties(ClassInfo* info) {
  Classify(info, "Movement", "Apply Force Towards Target");
  AddVelocity(info, PROPERTY_OFFSET(CStatementApplyForceTowardsTarget, m_fVelocity));
}

IMPLEMENT_CLASS(CStatementApplyForceTowardsTarget, 1.0f,
                &CStatementApplyForceTowardsTarget::RegisterProperties);

// Finishes only when the target is gone; until then each call sets the position directly and
// leaves the velocity alone.
void CStatementTrackTargetForever::Execute(ScriptExecutionContext& context) {
  context.m_bContinue = 0;
  CProp* prop = context.m_pProp;
  CProp* target = prop ? GetTargetOfProp(prop) : nullptr;
  if (target == nullptr) {
    Finish(context);
    return;
  }
  FPoint at, to;
  prop->GetPosition(at);
  target->GetPosition(to);
  // Starting from the prop's own position keeps the axis that is not tracked: horizontal tracking
  // copies x and leaves y.
  if (m_TrackType == kBoth) {
    at = to;
  } else if (m_TrackType == kHorizontally) {
    at.x = to.x;
  } else if (m_TrackType == kVertically) {
    at.y = to.y;
  }
  prop->SetPosition(at);
}

void CStatementTrackTargetForever::RegisterProperties(ClassInfo* info) {
  Classify(info, "Movement", "Blocking Track Target Forever");
  info->AddProperty(
      new CResourceReferenceProperty("Track Type", PROPERTY_OFFSET(CStatementTrackTargetForever, m_TrackType),
                                     sizeof(int32_t), 0, &TrackTypeList(), kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CStatementTrackTargetForever, 1.0f, &CStatementTrackTargetForever::RegisterProperties);

// Moves by velocity, not by setting the position: it finds the path points at the old and new
// distance and sets the speed that covers the gap in this frame. Only the difference counts, so
// the prop need not be on the path and keeps its offset from it.
void CStatementMoveAlongMovePathAtFixedSpeed::Execute(ScriptExecutionContext& context) {
  context.m_bContinue = 0;
  CProp* prop = context.m_pProp;
  auto* path = prop ? dynamic_cast<CPropMovePath*>(GetPropMovePath(prop)) : nullptr;
  if (path == nullptr) {
    Finish(context);
    return;
  }
  const float seconds = context.m_fSecondsThisFrame;
  const float from = GetPropDistanceAlongPath(prop);
  FPoint a;
  path->GetPositionAtDistance(from, a);
  float to = from + m_fVelocity * seconds;
  // Clamps the last step to the end. On a path 100 long, from 98 at velocity 64 and 0.05 seconds,
  // the new distance would be 101.2; it becomes 100, and on a straight stretch the speed drops to
  // 2 / 0.05 = 40. Landing exactly on the end finishes one call later.
  if (to > path->GetPathLength()) {
    to = path->GetPathLength();
    Finish(context);
  }
  SetPropDistanceAlongPath(prop, to);
  FPoint b;
  path->GetPositionAtDistance(to, b);
  // A frame of zero length would divide by zero, so the old velocity is kept. The velocity of the
  // final step also stays after finishing, until something else changes it.
  if (seconds != 0.0f) prop->SetVelocity(FPoint{(b.x - a.x) / seconds, (b.y - a.y) / seconds});
}

void CStatementMoveAlongMovePathAtFixedSpeed::RegisterProperties(ClassInfo* info) {
  Classify(info, "Movement", "Blocking Move Along Path At Fixed Speed");
  AddVelocity(info, PROPERTY_OFFSET(CStatementMoveAlongMovePathAtFixedSpeed, m_fVelocity));
}

IMPLEMENT_CLASS(CStatementMoveAlongMovePathAtFixedSpeed, 1.0f,
                &CStatementMoveAlongMovePathAtFixedSpeed::RegisterProperties);

// Finishes even without a prop, so the script can go on.
void CStatementStopMoving::Execute(ScriptExecutionContext& context) {
  if (context.m_pProp) context.m_pProp->SetVelocity(FPoint{0.0f, 0.0f});
  Finish(context);
}

namespace {
// A free function is enough here, as the statement has no properties to register and only needs
// its category.
void RegisterStopMoving(ClassInfo* info) { info->SetCategory("Movement"); }
}  // namespace

IMPLEMENT_CLASS(CStatementStopMoving, 1.0f, &RegisterStopMoving);
