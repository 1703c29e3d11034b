/*
 * Holds small props and statements: an editor marker, groups that carry their members along, and a
 * frame sequence that corrects its time for a speed change and fades. Group membership is stored
 * twice, in the group's array and as a reference on the prop; AddMember and RemoveMember update
 * both, and the list of live groups lets a stored reference be checked before it is followed. For
 * fading, the statement only sets a target and a rate, the sequence's Update moves the current
 * alpha and Draw turns it into a byte.
 */
#include "script/SmallProps.h"

#include <algorithm>

#include "frame/DirtyRectFrame.h"
#include "frame/Frame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "object/ArrayProperty.h"
#include "object/DynamicProperties.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/NamedList.h"
#include "object/ResourceReferenceProperty.h"
#include "object/StringProperty.h"
#include "platform/ScreenFrame.h"
#include "script/PropDraw.h"
#include "script/PropServices.h"

namespace {

const SStaticArrayPair kClocks[] = {{0, "Tobb Time"}, {1, "Game Time"}, {0, nullptr}};
CStaticArrayList& ClockList() {
  static CStaticArrayList s_List(kClocks);
  return s_List;
}

// Every live group, so that a prop's group can be found without a field on the prop.
// Kept to the end of the process: props may die during static destruction.
std::vector<CPropGroup*>& LiveGroups() {
  static auto* s_Groups = new std::vector<CPropGroup*>;
  return *s_Groups;
}

}  // namespace

void CPropPositionMarker::DrawEditorIcon() {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target) return;
  // Looked up once for the whole process, so a failed search is remembered too and the marker then
  // shows no frame.
  static const int32_t s_Sequence = GetSequenceList().Find("PositionMarker");
  CSequence* sequence = s_Sequence > 0 ? GetSequenceList().GetAt(s_Sequence) : nullptr;
  if (CFrame* frame = sequence ? sequence->GetFrame(0) : nullptr) {
    frame->SetOffset(-6, -6);
    FPoint at;
    GetPosition(at);
    DrawPropFrame(target, frame, at.x, at.y, 0.0f, 1.0f, CColor::CColorRGBA(255, 255, 255, 128), 0, 0, 1);
    if (IsSelected()) {
      // Held to 50 to 255 before the narrowing cast: 20 becomes 50, 300 becomes 255.
      const auto alpha = static_cast<uint8_t>(std::min(255, std::max(GetSelectionPulseAlpha(), 50)));
      DrawPropFrame(target, frame, at.x, at.y, 0.0f, 1.0f, CColor::CColorRGBA(255, 255, 255, alpha), 1, 0, 1);
    }
  }
  const CIntPair at = GetInitialPositionRef();
  if (at.x < 8 || at.x > target->GetWidth() - 8 || at.y < 8 || at.y > target->GetHeight() - 8)
    CProp::DrawEditorIcon();
}

IMPLEMENT_CLASS(CPropPositionMarker, 1.0f, nullptr);

CObjectReferenceProperty* GetMemberOfGroupProperty() {
  static CObjectReferenceProperty* s_Property = new CObjectReferenceProperty(
      "Member Of Group", 0, sizeof(CObject*), 0, CPropGroup::SGetClassInfo(), kPropertyHidden);
  return s_Property;
}

namespace {

ArrayProperty* g_pMemberArray = nullptr;

// Only compared, never followed: the group it names may be gone.
CObject* StoredGroupOf(CProp* prop) { return GetMemberOfGroupProperty()->GetReference(prop); }

void StoreGroupOf(CProp* prop, CPropGroup* group) { GetMemberOfGroupProperty()->SetReference(prop, group); }

}  // namespace

CPropGroup::CPropGroup() {
  ConstructOwnProperties();
  LiveGroups().push_back(this);
}

// The group leaves the live list first, so that no lookup can find it from here on. Members'
// references are cleared only where they still name this group, and before DestructOwnProperties,
// because GetMembers reads the array.
CPropGroup::~CPropGroup() {
  auto& groups = LiveGroups();
  groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
  for (CProp* member : GetMembers())
    if (StoredGroupOf(member) == this) StoreGroupOf(member, nullptr);
  DestructOwnProperties();
}

// The first pass accepts a stored reference only when a live group has that address and lists the
// prop, so a new group at a dead group's address is not taken for the old one. The second pass
// finds a prop that is listed while its reference names something else.
CPropGroup* CPropGroup::FindGroupOfProp(CProp* prop) {
  if (prop == nullptr) return nullptr;
  // The stored reference is only compared, never followed, until it names a live group.
  CObject* stored = StoredGroupOf(prop);
  for (CPropGroup* group : LiveGroups())
    if (static_cast<CObject*>(group) == stored && group->HasMember(prop)) return group;
  for (CPropGroup* group : LiveGroups())
    if (group->HasMember(prop)) return group;
  return nullptr;
}

// Uses the prop only as an address. Indices run downwards so that removing an element does not
// shift the ones still to be looked at; a group that is itself the prop is skipped.
void CPropGroup::ForgetDestroyedProp(CProp* prop) {
  for (CPropGroup* group : LiveGroups())
    if (group != prop)
      for (uint32_t i = group->m_GroupMemberReferenceArray.m_Count; i-- > 0;)
        if (group->m_GroupMemberReferenceArray.m_pData[i] == prop) group->RemoveAt(i);
}

bool CPropGroup::HasMember(CProp* prop) const {
  for (uint32_t i = 0; i < m_GroupMemberReferenceArray.m_Count; ++i)
    if (m_GroupMemberReferenceArray.m_pData[i] == prop) return true;
  return false;
}

// A copy without the null entries, so a caller can go through it while the group's array changes.
std::vector<CProp*> CPropGroup::GetMembers() const {
  std::vector<CProp*> members;
  for (uint32_t i = 0; i < m_GroupMemberReferenceArray.m_Count; ++i)
    if (CProp* prop = m_GroupMemberReferenceArray.m_pData[i]) members.push_back(prop);
  return members;
}

void CPropGroup::RemoveAt(uint32_t index) { g_pMemberArray->RemoveElementAt(this, index); }

void CPropGroup::AddMember(CProp* prop) {
  // A group in itself would make SetPosition and SetVelocity call themselves without end.
  if (prop == nullptr || prop == this) return;
  if (FindGroupOfProp(prop) == this) return;
  // Leaving the old group first keeps a prop from being listed in both.
  if (CPropGroup* other = FindGroupOfProp(prop)) other->RemoveMember(prop);
  StoreGroupOf(prop, this);
  // Another group may have been found first while this one already listed the prop; then only the
  // reference needed changing.
  if (HasMember(prop)) return;
  const uint32_t count = m_GroupMemberReferenceArray.m_Count;
  g_pMemberArray->SetCount(this, count + 1);
  // Written only when the count shows that the array grew; otherwise the index would lie past its
  // end.
  if (m_GroupMemberReferenceArray.m_Count == count + 1) m_GroupMemberReferenceArray.m_pData[count] = prop;
}

void CPropGroup::RemoveMember(CProp* prop) {
  for (uint32_t i = 0; i < m_GroupMemberReferenceArray.m_Count; ++i)
    if (m_GroupMemberReferenceArray.m_pData[i] == prop) {
      RemoveAt(i);
      // A reference that names another group by now is left alone.
      if (StoredGroupOf(prop) == this) StoreGroupOf(prop, nullptr);
      return;
    }
}

// Moves members by the group's own displacement, so the old position is read before it is
// overwritten. When the group goes from (10, 10) to (15, 8), a member at (20, 20) goes to (25,
// 18).
void CPropGroup::SetPosition(const FPoint& point) {
  FPoint old;
  GetPosition(old);
  CProp::SetPosition(point);
  const float dx = point.x - old.x;
  const float dy = point.y - old.y;
  for (CProp* member : GetMembers()) {
    FPoint at;
    member->GetPosition(at);
    member->SetPosition(FPoint{at.x + dx, at.y + dy});
  }
}

// Members get the group's velocity itself, not a difference, and lose their own.
void CPropGroup::SetVelocity(const FPoint& velocity) {
  CProp::SetVelocity(velocity);
  for (CProp* member : GetMembers()) member->SetVelocity(velocity);
}

void CPropGroup::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Editor");
  using G = CPropGroup;
  info->AddProperty(g_pMemberArray = new ArrayProperty(
                        "Group Members", PROPERTY_OFFSET(G, m_GroupMemberReferenceArray.m_Count),
                        sizeof(uint32_t), PROPERTY_OFFSET(G, m_GroupMemberReferenceArray.m_Capacity),
                        sizeof(uint32_t), PROPERTY_OFFSET(G, m_GroupMemberReferenceArray.m_pData),
                        sizeof(CProp**), "m_GroupMemberReferenceArray", false,
                        new CObjectReferenceProperty("Group Member", 0, sizeof(CObject*), 0,
                                                     CProp::SGetClassInfo(), kPropertyShown),
                        kPropertyShown, nullptr));
  auto* id = new CUIntProperty("Group Unique ID", PROPERTY_OFFSET(CPropGroup, m_UniqueId), sizeof(uint32_t),
                               0, 0, 0, nullptr, 0, 0);
  info->AddProperty(id);
}

IMPLEMENT_CLASS(CPropGroup, 1.0f, &CPropGroup::RegisterProperties);

void CStatementSendEvent::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CStringProperty("Recipient Name",
                                        PROPERTY_OFFSET(CStatementSendEvent, m_RecipientName),
                                        sizeof(DString), 0, kPropertyShown, "", nullptr));
}

IMPLEMENT_CLASS(CStatementSendEvent, 1.0f, &CStatementSendEvent::RegisterProperties);

CPropOutsideOfTimeFrameSequence::CPropOutsideOfTimeFrameSequence() { ConstructOwnProperties(); }
CPropOutsideOfTimeFrameSequence::~CPropOutsideOfTimeFrameSequence() { DestructOwnProperties(); }

// Without an active speed change the time passes unchanged. Otherwise kTobbTime multiplies by the
// exempt multiplier and kGameTime divides by the general one: with a general multiplier of 0.5,
// 0.016 seconds become 0.032. A multiplier of zero leaves the time alone, which also avoids a
// division by zero.
float CPropOutsideOfTimeFrameSequence::ConvertSeconds(float seconds) const {
  const CGameRootState& root = GetGameRootState();
  if (!root.m_bSpeedChangeActive) return seconds;
  if (m_Clock == kTobbTime)
    return root.m_fExemptMultiplier != 0.0f ? seconds * root.m_fExemptMultiplier : seconds;
  if (m_Clock == kGameTime)
    return root.m_fGeneralMultiplier != 0.0f ? seconds / root.m_fGeneralMultiplier : seconds;
  return seconds;
}

// When moving objects are exempt, kGameTime divides by both multipliers together: 4 and 0.5 make
// 2, so 0.016 becomes 0.008. The other clock then passes the time unconverted. In the remaining
// cases the particles use the same time as Update.
void CPropOutsideOfTimeFrameSequence::UpdateParticles(float seconds) {
  const CGameRootState& root = GetGameRootState();
  if (root.m_bSpeedChangeActive && root.m_bMovingObjectsExempt) {
    const float product = root.m_fExemptMultiplier * root.m_fGeneralMultiplier;
    CPropFrameSequence::UpdateParticles(m_Clock == kGameTime && product != 0.0f ? seconds / product
                                                                                : seconds);
  } else {
    CPropFrameSequence::UpdateParticles(ConvertSeconds(seconds));
  }
}

void CPropOutsideOfTimeFrameSequence::Update(float seconds) {
  const float converted = ConvertSeconds(seconds);
  CPropFrameSequence::Update(converted);
  if (m_fCurrentAlpha != m_fTargetAlpha) {
    const float step = converted * m_fAlphaChangeRate;
    // Limits the change to one step, so the alpha lands on the target without overshooting: with
    // step 0.2 and target 1, 0.5 goes to 0.7 but 0.9 goes to 1. std::clamp requires that step is
    // not negative.
    const float change = std::clamp(m_fTargetAlpha - m_fCurrentAlpha, -step, step);
    // Draw's cast to a byte relies on the range 0 to 1.
    m_fCurrentAlpha = std::clamp(m_fCurrentAlpha + change, 0.0f, 1.0f);
  }
}

void CPropOutsideOfTimeFrameSequence::Draw() {
  if (IsSelected()) {
    CPropFrameSequence::Draw();
    return;
  }
  const int32_t index = GetCurrentSequence();
  if (index == 0 && !ShowsSequenceZero()) return;
  FPoint at;
  GetPosition(at);
  const auto alpha = static_cast<uint8_t>(m_fCurrentAlpha * 255.0f);
  BlitSequenceAtFraction(index, m_fFramePosition, at.x, at.y, m_fInitialAngle, m_fInitialScale,
                         CColor::CColorRGBA(255, 255, 255, alpha), 0, 0, 0);
}

void CPropOutsideOfTimeFrameSequence::RegisterProperties(ClassInfo* info) {
  using O = CPropOutsideOfTimeFrameSequence;
  info->AddProperty(new CResourceReferenceProperty("Clock to Run at", PROPERTY_OFFSET(O, m_Clock),
                                                   sizeof(int32_t), 0, &ClockList(), kPropertyShown,
                                                   "Game Time"));
  info->AddProperty(new CFloatProperty("Current Alpha Level", "", PROPERTY_OFFSET(O, m_fCurrentAlpha),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 1.0f, 0.0f));
  info->AddProperty(new CFloatProperty("Target Alpha Level", "", PROPERTY_OFFSET(O, m_fTargetAlpha),
                                       sizeof(float), 0, kPropertyShown, 1.0f, nullptr, 0.0f, 1.0f, 0.0f));
  info->AddProperty(CFloatPropertyWithUnits("Alpha Change Rate", "Alpha/sec",
                                            PROPERTY_OFFSET(O, m_fAlphaChangeRate), sizeof(float), 0,
                                            kPropertyShown, 2.0f, nullptr, 0.0f, 100000.0f, 0.0f));
}

IMPLEMENT_CLASS(CPropOutsideOfTimeFrameSequence, 1.0f, &CPropOutsideOfTimeFrameSequence::RegisterProperties);

// Only starts the fade and finishes in the same call, so the next statement does not wait for the
// fade to end. On a prop of another class, or with none, nothing changes but the statement still
// finishes.
void CStatementFadeThisOutsideOfTimeProp::Execute(ScriptExecutionContext& context) {
  if (auto* prop = dynamic_cast<CPropOutsideOfTimeFrameSequence*>(context.m_pProp)) {
    prop->m_fAlphaChangeRate = m_fAlphaChangeRate;
    prop->m_fTargetAlpha = m_fTargetAlpha;
  }
  Finish(context);
}

void CStatementFadeThisOutsideOfTimeProp::RegisterProperties(ClassInfo* info) {
  info->SetCategory("Power-up");
  using S = CStatementFadeThisOutsideOfTimeProp;
  // The default target is 0, so an unedited statement fades the prop out; at the default rate of 2
  // a full fade takes half a second of converted time.
  info->AddProperty(new CFloatProperty("Target Alpha Level", "", PROPERTY_OFFSET(S, m_fTargetAlpha),
                                       sizeof(float), 0, kPropertyShown, 0.0f, nullptr, 0.0f, 1.0f, 0.0f));
  info->AddProperty(CFloatPropertyWithUnits("Alpha Change Rate", "Alpha/sec",
                                            PROPERTY_OFFSET(S, m_fAlphaChangeRate), sizeof(float), 0,
                                            kPropertyShown, 2.0f, nullptr, 0.0f, 100000.0f, 0.0f));
}

IMPLEMENT_CLASS(CStatementFadeThisOutsideOfTimeProp, 1.0f,
                &CStatementFadeThisOutsideOfTimeProp::RegisterProperties);
