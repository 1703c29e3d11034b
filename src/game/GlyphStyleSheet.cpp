/*
 * Implements the object that describes one glyph: its primitives, its revealed and board props,
 * its particle markers, two transitions, and a script with statements. RegisterProperties builds
 * the property descriptors and keeps four array descriptors in file-level pointers, through which
 * entries are added and some are removed, so registration must come before such edits. Lookups
 * compare addresses and yield an index, which the reordering and deleting methods then use. After
 * a read, AfterRead corrects primitive depths and drops shapes that are degenerate.
 */
#include "game/GlyphStyleSheet.h"

#include <utility>

#include "game/BoardPrimitive.h"
#include "object/ArrayProperty.h"
#include "object/ClassList.h"
#include "object/ObjectPointerProperty.h"
#include "object/StringProperty.h"
#include "playfield/ABTransition.h"
#include "script/Prop.h"
#include "script/PropShape.h"
#include "script/SmallProps.h"

namespace {

// These four are set in RegisterProperties and shared by all instances; the object being edited is
// passed to the descriptor as owner on each call.
ArrayProperty* g_pPrimitiveArray = nullptr;
ArrayProperty* g_pRevealedPropArray = nullptr;
ArrayProperty* g_pGameBoardPropArray = nullptr;
ArrayProperty* g_pMarkerArray = nullptr;

CObjectPointerProperty* Owned(const char* name, uint32_t offset, ClassInfo* required,
                              uint32_t visibility = kPropertyShown) {
  return new CObjectPointerProperty(name, offset, sizeof(CObject*), 0, required, visibility);
}

// Describes a TOwnedArray member to the property system. Each offset is the array's place in the
// owning object plus the field's place inside TOwnedArray, so count, capacity and data are all
// reached from the owner's address. The element descriptor has offset 0 because it describes a
// single pointer slot.
template <typename T>
ArrayProperty* OwnedArray(const char* name, const char* elementName, const char* memberName, uint32_t offset,
                          ClassInfo* required) {
  return new ArrayProperty(name, offset + PROPERTY_OFFSET(TOwnedArray<T>, m_Count), sizeof(uint32_t),
                           offset + PROPERTY_OFFSET(TOwnedArray<T>, m_Capacity), sizeof(uint32_t),
                           offset + PROPERTY_OFFSET(TOwnedArray<T>, m_pData), sizeof(T**), memberName, true,
                           Owned(elementName, 0, required), kPropertyShown, nullptr);
}

// Appends to an owned array through its descriptor; -1 (and the object deleted) when the
// array could not grow.
template <typename T>
int32_t Append(ArrayProperty* descriptor, CObject* owner, TOwnedArray<T>& array, T* element) {
  if (element == nullptr) return -1;
  const uint32_t count = array.m_Count;
  // Growing goes through the descriptor, and success is judged by the count afterwards: with 3
  // entries it must read 4, and the new element then goes to index 3.
  descriptor->SetCount(owner, count + 1);
  if (array.m_Count != count + 1) {
    // The caller has already given the element up, so it is freed here and must not be used after
    // a -1.
    delete element;
    return -1;
  }
  // m_pData is read only after SetCount, since growing may move the storage.
  array.m_pData[count] = element;
  return static_cast<int32_t>(count);
}

// Finds the first slot holding this very address; contents are not compared. The result is -1 when
// there is none.
template <typename T>
int32_t IndexIn(const TOwnedArray<T>& array, const void* element) {
  for (uint32_t i = 0; i < array.m_Count; ++i) {
    if (array.m_pData[i] == element) return static_cast<int32_t>(i);
  }
  return -1;
}

// Takes the first entry equal to the element out of the array; the element lives on.
template <typename T>
void Detach(TOwnedArray<T>& array, const void* element) {
  const int32_t found = IndexIn(array, element);
  if (found < 0) return;
  // Later entries close the gap and keep their order, then the vacated last slot is cleared.
  // Nothing is deleted, so whoever called for the removal must look after the element.
  for (uint32_t i = static_cast<uint32_t>(found); i + 1 < array.m_Count; ++i)
    array.m_pData[i] = array.m_pData[i + 1];
  array.m_pData[--array.m_Count] = nullptr;
}

}  // namespace

CPropTazelGlyphStyleSheet::CPropTazelGlyphStyleSheet() { ConstructOwnProperties(); }

CPropTazelGlyphStyleSheet::~CPropTazelGlyphStyleSheet() { DestructOwnProperties(); }

// m_RevealText has no registered property, so it is copied by hand. A source of another class, or
// the object itself, leaves it unchanged.
void CPropTazelGlyphStyleSheet::CopyFrom(CObject* source) {
  CObject::CopyFrom(source);
  if (auto* glyph = dynamic_cast<CPropTazelGlyphStyleSheet*>(source); glyph && glyph != this)
    m_RevealText = glyph->m_RevealText;
}

// Runs after the object's data has been read. Playable depths below 1, such as 0 or -2, are raised
// to 1, while higher ones stay as read.
void CPropTazelGlyphStyleSheet::AfterRead(CObjectSlot* replacementSlot) {
  CObject::AfterRead(replacementSlot);
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i) {
    CTazelPrimitive* primitive = m_Primitives.m_pData[i];
    if (primitive != nullptr && primitive->GetPlayableDepth() < 1) primitive->SetPlayableDepth(1);
  }
  // Shapes that would draw nothing cannot be picked in the editor either: they go.
  const std::pair<ArrayProperty*, TOwnedArray<CProp>*> lists[] = {{g_pRevealedPropArray, &m_RevealedProps},
                                                                  {g_pGameBoardPropArray, &m_GameBoardProps}};
  for (const auto& [descriptor, list] : lists) {
    // Counting down means a removal at i can shift only entries that were already checked. The
    // test before the decrement also ends the unsigned loop correctly at 0 and skips an empty
    // list.
    for (uint32_t i = list->m_Count; i-- > 0;) {
      CProp* prop = list->m_pData[i];
      if (prop != nullptr && prop->IsKindOf(CPropShape::SGetClassInfo()) &&
          static_cast<CPropShape*>(prop)->IsDegenerate()) {
        descriptor->RemoveElementAt(this, i);
      }
    }
  }
}

// Creates the transition on first request and keeps it in the slot, so later calls return the same
// object. The class is looked up by name; if it is unknown, not derived from CABTransition or
// cannot be created, the result is null and the slot stays empty, so the next call tries again.
// Callers must allow for null.
CABTransition* CPropTazelGlyphStyleSheet::MakeTransition(CABTransition*& slot, const char* className) {
  if (slot != nullptr) return slot;
  ClassInfo* info = GetClassList()->Find(className);
  if (info == nullptr || !info->IsDerivedFrom(CABTransition::SGetClassInfo())) return nullptr;
  CObject* made = info->CreateObject();
  if (made == nullptr) return nullptr;
  made->ResetAllPropertiesToDefault();
  // The cast relies on the IsDerivedFrom test above.
  slot = static_cast<CABTransition*>(made);
  return slot;
}

CABTransition* CPropTazelGlyphStyleSheet::GetRevealTransition() {
  return MakeTransition(m_pRevealTransition, "CABBurnTransition");
}

CABTransition* CPropTazelGlyphStyleSheet::GetNextGlyphTransition() {
  return MakeTransition(m_pNextGlyphTransition, "CABFlipTransition");
}

// Takes ownership of the statement and deletes the previous one. The comparison keeps setting the
// same pointer again from destroying the object that is about to be stored; null simply clears it.
void CPropTazelGlyphStyleSheet::SetCompletionStatement(CStatement* statement) {
  if (m_pCompletionStatement != statement) delete m_pCompletionStatement;
  m_pCompletionStatement = statement;
}

void CPropTazelGlyphStyleSheet::SetTransitionStatement(CStatement* statement) {
  if (m_pTransitionStatement != statement) delete m_pTransitionStatement;
  m_pTransitionStatement = statement;
}

int32_t CPropTazelGlyphStyleSheet::AddPrimitive(CTazelPrimitive* primitive) {
  return Append(g_pPrimitiveArray, this, m_Primitives, primitive);
}

void CPropTazelGlyphStyleSheet::DeletePrimitive(uint32_t index) {
  if (index < m_Primitives.m_Count) g_pPrimitiveArray->RemoveElementAt(this, index);
}

// Kind 0 means the revealed props and kind 1 the board props, here and in GetProp, AddProp and
// GetPropList. Other kinds count as empty.
uint32_t CPropTazelGlyphStyleSheet::GetNumProps(uint32_t kind) const {
  return kind == 0 ? m_RevealedProps.m_Count : kind == 1 ? m_GameBoardProps.m_Count : 0;
}

CProp* CPropTazelGlyphStyleSheet::GetProp(uint32_t kind, uint32_t index) const {
  return kind == 0 ? m_RevealedProps.GetAt(index) : kind == 1 ? m_GameBoardProps.GetAt(index) : nullptr;
}

// For kinds 0 and 1 the list takes the prop over and the result is its index. Any other kind gives
// -1 and leaves the prop untouched.
int32_t CPropTazelGlyphStyleSheet::AddProp(uint32_t kind, CProp* prop) {
  if (kind == 0) return Append(g_pRevealedPropArray, this, m_RevealedProps, prop);
  if (kind == 1) return Append(g_pGameBoardPropArray, this, m_GameBoardProps, prop);
  return -1;
}

int32_t CPropTazelGlyphStyleSheet::AddParticleMarker(CPropPositionMarker* marker) {
  return Append(g_pMarkerArray, this, m_ParticleMarkers, marker);
}

// Hands out the live array, so changes made through the pointer act on this object directly; null
// for an unknown kind.
TOwnedArray<CProp>* CPropTazelGlyphStyleSheet::GetPropList(uint32_t kind) {
  return kind == 0 ? &m_RevealedProps : kind == 1 ? &m_GameBoardProps : nullptr;
}

// Where primitives overlap, the one earliest in the array wins. Empty slots are skipped.
CTazelPrimitive* CPropTazelGlyphStyleSheet::FindPrimitiveAt(const FPoint& point) const {
  for (uint32_t i = 0; i < m_Primitives.m_Count; ++i) {
    CTazelPrimitive* primitive = m_Primitives.m_pData[i];
    if (primitive != nullptr && primitive->ContainsPoint(point)) return primitive;
  }
  return nullptr;
}

void CPropTazelGlyphStyleSheet::DeletePrimitiveAt(const FPoint& point) {
  const int32_t index = IndexIn(m_Primitives, FindPrimitiveAt(point));
  if (index >= 0) DeletePrimitive(static_cast<uint32_t>(index));
}

void CPropTazelGlyphStyleSheet::RemoveParticleMarker(CPropPositionMarker* marker) {
  if (marker != nullptr) Detach(m_ParticleMarkers, marker);
}

// The kind is not needed, because Detach does nothing in a list that lacks the prop. The prop is
// not deleted.
void CPropTazelGlyphStyleSheet::RemoveProp(CProp* prop) {
  if (prop == nullptr) return;
  Detach(m_RevealedProps, prop);
  Detach(m_GameBoardProps, prop);
}

// Returns which list holds the prop and writes its position to index. On -1, index is left as it
// was. Markers are searched first, and only when the prop is of the marker class.
int32_t CPropTazelGlyphStyleSheet::FindPropList(CProp* prop, uint32_t& index) const {
  if (prop == nullptr) return -1;
  int32_t found = -1;
  if (prop->IsKindOf(CPropPositionMarker::SGetClassInfo()) &&
      (found = IndexIn(m_ParticleMarkers, prop)) >= 0) {
    index = static_cast<uint32_t>(found);
    return LIST_MARKERS;
  }
  if ((found = IndexIn(m_RevealedProps, prop)) >= 0) {
    index = static_cast<uint32_t>(found);
    return LIST_REVEALED;
  }
  if ((found = IndexIn(m_GameBoardProps, prop)) >= 0) {
    index = static_cast<uint32_t>(found);
    return LIST_GAME_BOARD;
  }
  return -1;
}

// Gives the position without telling which list it belongs to; use FindPropList when that matters.
// The test relies on the LIST_ values not being negative.
int32_t CPropTazelGlyphStyleSheet::FindProp(CProp* prop) const {
  uint32_t index = 0;
  return FindPropList(prop, index) >= 0 ? static_cast<int32_t>(index) : -1;
}

namespace {

// The entry at index goes to the end (0), the start (1), one later (2) or one earlier (3);
// the others keep their order.
template <typename T>
void MoveWithin(TOwnedArray<T>& array, uint32_t index, int32_t where) {
  // The index must be inside the array; MoveProp ensures this by taking it from FindPropList.
  T* moved = array.m_pData[index];
  uint32_t target = index;
  switch (where) {
    case 0:
      target = array.m_Count - 1;
      break;
    case 1:
      target = 0;
      break;
    case 2:
      // The last entry has nowhere later to go and stays put, as does the first one when moved
      // earlier.
      target = index + 1 < array.m_Count ? index + 1 : index;
      break;
    default:
      target = index > 0 ? index - 1 : 0;
      break;
  }
  // At most one of the two loops runs, shifting the entries between the old and new places by one.
  // From A B C, moving index 0 to the end gives B C A; moving index 2 to the start gives C A B.
  for (; index < target; ++index) array.m_pData[index] = array.m_pData[index + 1];
  for (; index > target; --index) array.m_pData[index] = array.m_pData[index - 1];
  array.m_pData[target] = moved;
}

}  // namespace

// True means the prop was found in one of the three lists, even if it was already at the wanted
// place. It never moves from one list to another.
bool CPropTazelGlyphStyleSheet::MoveProp(CProp* prop, int32_t where) {
  uint32_t index = 0;
  switch (FindPropList(prop, index)) {
    case LIST_MARKERS:
      MoveWithin(m_ParticleMarkers, index, where);
      return true;
    case LIST_REVEALED:
      MoveWithin(m_RevealedProps, index, where);
      return true;
    case LIST_GAME_BOARD:
      MoveWithin(m_GameBoardProps, index, where);
      return true;
    default:
      return false;
  }
}

bool CPropTazelGlyphStyleSheet::MovePropToEnd(CProp* prop) { return MoveProp(prop, 0); }
bool CPropTazelGlyphStyleSheet::MovePropToStart(CProp* prop) { return MoveProp(prop, 1); }
bool CPropTazelGlyphStyleSheet::MovePropLater(CProp* prop) { return MoveProp(prop, 2); }
bool CPropTazelGlyphStyleSheet::MovePropEarlier(CProp* prop) { return MoveProp(prop, 3); }

void CPropTazelGlyphStyleSheet::RegisterProperties(ClassInfo* info) {
  using Self = CPropTazelGlyphStyleSheet;
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(Self, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "New Puzzle On Level", nullptr));
  // The descriptor is stored in the same step that registers it, so the pointer used for later
  // edits is the one the class information holds.
  info->AddProperty(g_pPrimitiveArray = OwnedArray<CTazelPrimitive>(
                        "Primitives/Primitives", "Primitives/Primitive", "m_pShapePrimitiveArray",
                        PROPERTY_OFFSET(Self, m_Primitives), CTazelPrimitive::SGetClassInfo()));
  info->AddProperty(g_pMarkerArray = OwnedArray<CPropPositionMarker>(
                        "ParticleSystems/Particle Systems", "ParticleSystems/ParticleSystem",
                        "m_pPositionMarkerWithParticleSystemArray", PROPERTY_OFFSET(Self, m_ParticleMarkers),
                        CPropPositionMarker::SGetClassInfo()));
  info->AddProperty(
      Owned("Transition/Reveal", PROPERTY_OFFSET(Self, m_pRevealTransition), CABTransition::SGetClassInfo()));
  // Applies to the property added last, so it must directly follow the Reveal entry. After the
  // next AddProperty it would give the old name to the wrong transition.
  info->GetLastProperty()->SetOldName("Transition");
  info->AddProperty(Owned("Transition/Next Glyph", PROPERTY_OFFSET(Self, m_pNextGlyphTransition),
                          CABTransition::SGetClassInfo()));
  info->AddProperty(g_pRevealedPropArray = OwnedArray<CProp>(
                        "Reveal/Revealed Props", "Reveal/Revealed Prop", "m_pRevealedPropArray",
                        PROPERTY_OFFSET(Self, m_RevealedProps), CProp::SGetClassInfo()));
  info->AddProperty(g_pGameBoardPropArray =
                        OwnedArray<CProp>("Game Board/Props", "Game Board/Prop", "m_pGameBoardPropArray",
                                          PROPERTY_OFFSET(Self, m_GameBoardProps), CProp::SGetClassInfo()));
  info->AddProperty(Owned("Glyph Script", PROPERTY_OFFSET(Self, m_pGlyphScript), CScript::SGetClassInfo(),
                          kPropertyQuorbinOnly));
  info->AddProperty(Owned("Glyph Completion Statement", PROPERTY_OFFSET(Self, m_pCompletionStatement),
                          CStatement::SGetClassInfo(), kPropertyQuorbinOnly));
  info->AddProperty(Owned("Glyph Transition Statement", PROPERTY_OFFSET(Self, m_pTransitionStatement),
                          CStatement::SGetClassInfo(), kPropertyQuorbinOnly));
}

IMPLEMENT_CLASS(CPropTazelGlyphStyleSheet, 1.0f, &CPropTazelGlyphStyleSheet::RegisterProperties);
