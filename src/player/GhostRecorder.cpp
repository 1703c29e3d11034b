/*
 * Records what the game draws as a stream of small blocks and plays such a stream back. The Record
 * calls and WriteStartDrawBlock append blocks to the record stream; DrawFrame reads blocks from
 * the playback stream, and the dispatcher passes each one to its static reader. A StartDraw block
 * ends one recorded frame and carries a length in time, which the time budget weighs against
 * AdvanceTime. While playback replaces gameplay and is re-recorded, the readers write each block
 * on to the record stream. Writer and reader of a block must agree on the order, width and range
 * of its fields.
 */
#include "player/GhostRecorder.h"

#include <algorithm>
#include <cmath>

#include "frame/DirtyRectFrame.h"
#include "frame/Sequence.h"
#include "frame/SequenceList.h"
#include "game/GameRoot.h"
#include "platform/ScreenFrame.h"
#include "playfield/ParticlePlugin.h"
#include "playfield/ParticleSystem.h"
#include "script/PropDraw.h"
#include "script/PropServices.h"
#include "script/Script.h"

namespace {

// The 800 x 600 screen with half its size added on each side. Stored positions are fractions of
// these ranges, so changing one changes the meaning of streams already recorded.
constexpr float kMinX = -400.0f;
constexpr float kMaxX = 1200.0f;
constexpr float kMinY = -300.0f;
constexpr float kMaxY = 900.0f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kMaxFrameSeconds = 0.25f;
// 0.95 of a 1/60-second frame.
constexpr float kMinStartDrawSeconds = 0.015833333f;
constexpr float kIndicatorX = 740.0f;
constexpr float kIndicatorY = 580.0f;

// Each block type is named after its reader, with a leading '!'; flag word 3.
CFunctionMessageHandler* g_pBlockHandlers[GHOST_BLOCK_COUNT] = {};

float WrapToTurn(float radians) {
  // fmod keeps the sign, so -90 degrees (-1.571) becomes 4.712. A tiny negative angle can round up
  // to a whole turn when the turn is added, which the last test brings back to 0.
  float wrapped = std::fmod(radians, kTwoPi);
  if (wrapped < 0.0f) wrapped += kTwoPi;
  if (wrapped >= kTwoPi) wrapped = 0.0f;
  return wrapped;
}

// Marks are compared without making one: each holds a table.
bool IsAhead(uint32_t position, uint32_t bits, const CGhostStreamMark& mark) {
  // Within one byte position the smaller bit state is the later one, so the second comparison runs
  // the other way round.
  if (position != mark.m_Position) return position > mark.m_Position;
  return bits < mark.m_BitState;
}

CSequence* SequenceNamed(const char* name) {
  CSequenceList& list = GetSequenceList();
  // A name that is not in the list falls back to the first sequence, so callers may get a picture
  // other than the one they named.
  int32_t index = list.Find(name, -1);
  return list.GetAt(index < 0 ? 0 : index);
}

void DrawOnScreen(CFrame* frame, float x, float y, float angle, float scale, const CColor& colour,
                  uint32_t flags) {
  CDirtyRectFrame* target = GetCurrentDirtyRectFrame();
  if (!target || !frame) return;
  DrawPropFrame(target, frame, x, y, angle, scale, colour, flags, 0, 0);
}

void DrawIndicator() {
  CSequence* sequence = SequenceNamed("Rec");
  if (!sequence || sequence->GetFrameCount() == 0) return;
  DrawOnScreen(sequence->GetFrame(0), kIndicatorX, kIndicatorY, 0.0f, 1.0f, ColorWhite, 0);
}

}  // namespace

// Marks

CGhostStreamMark::CGhostStreamMark() { m_Table.SetFollowsListChanges(false); }

bool CGhostStreamMark::IsAheadOf(const CGhostStreamMark& other) const {
  if (m_Position != other.m_Position) return m_Position > other.m_Position;
  return m_BitState < other.m_BitState;
}

void CGhostStreamMark::CopyFrom(const CGhostStreamMark& other) {
  m_Position = other.m_Position;
  m_BitState = other.m_BitState;
  m_fTime = other.m_fTime;
  m_Table.CopyFrom(other.m_Table);
}

// Keeps a copy of the reference table beside the position, because list references further on are
// read against what the stream has named up to here. Going back to a mark needs both.
void CGhostStreamMark::TakeReadPosition(const CMessageStream& stream, float time) {
  m_Position = stream.GetReadPosition();
  m_BitState = stream.GetReadBitState();
  m_fTime = time;
  if (CListReferenceTable* table = stream.GetReadTable()) {
    m_Table.CopyFrom(*table);
  } else {
    m_Table.Clear();
  }
}

// Quantised fields

void GhostWriteQuantized(CMessageStream& stream, float value, uint32_t bits, float lo, float hi) {
  float max = static_cast<float>((1u << bits) - 1u);
  // Scales the range onto whole steps and rounds to the nearest. With 12 bits over -400 to 1200, x
  // = 0 gives 400 x 4095 / 1600 = 1023.75, stored as 1024 and read back as about 0.1.
  float q = (value - lo) * (max / (hi - lo));
  // Written as a negated test so that NaN also becomes 0; a plain "q < 0" would let it through to
  // the integer conversion.
  if (!(q >= 0.0f)) q = 0.0f;
  if (q > max) q = max;
  stream.WriteBits(static_cast<uint32_t>(std::nearbyint(q)), bits);
}

float GhostReadQuantized(CMessageStream& stream, uint32_t bits, float lo, float hi) {
  float max = static_cast<float>((1u << bits) - 1u);
  return lo + static_cast<float>(stream.ReadBits(bits)) * ((hi - lo) / max);
}

void GhostWriteUnitByte(CMessageStream& stream, float value, float lo, float hi) {
  float b = (value - lo) / (hi - lo) * 255.0f;
  if (!(b >= 0.0f)) b = 0.0f;
  if (b > 255.0f) b = 255.0f;
  // The cast cuts off instead of rounding: 0.5 in a range of 0 to 1 gives 127.5, is stored as 127
  // and reads back as 0.498.
  stream.WriteByte(static_cast<uint8_t>(b));
}

float GhostReadUnitByte(CMessageStream& stream, float lo, float hi) {
  uint8_t b = 0;
  stream.ReadByte(b);
  return lo + (hi - lo) * static_cast<float>(b) / 255.0f;
}

// The block types

CMessageHandlerRegistration* GetGhostBlockHandler(GhostBlockType type) {
  return type < GHOST_BLOCK_COUNT ? g_pBlockHandlers[type] : nullptr;
}

// Registers the eight block types with the program's handler registry, once, at start-up.
static void RegisterGhostBlockHandlers() {
  // clang-format off
  static CFunctionMessageHandler s_Mouse("!CGhostRecorder::DrawMouseFromStream", 3, &CPlayerGhostRecorder::DrawMouseFromStream);
  static CFunctionMessageHandler s_Tongue("!CGhostRecorder::DrawTongueFromStream", 3, &CPlayerGhostRecorder::DrawTongueFromStream);
  static CFunctionMessageHandler s_ReInit("!CGhostRecorder::ReInitFromStream", 3, &CPlayerGhostRecorder::ReInitFromStream);
  static CFunctionMessageHandler s_Simple("!CGhostRecorder::SimpleBlitFromStream", 3, &CPlayerGhostRecorder::SimpleBlitFromStream);
  static CFunctionMessageHandler s_Spawn("!CGhostRecorder::SpawnParticlesFromStream", 3, &CPlayerGhostRecorder::SpawnParticlesFromStream);
  static CFunctionMessageHandler s_Uncolored("!CGhostRecorder::UncoloredBlitFromStream", 3, &CPlayerGhostRecorder::UncoloredBlitFromStream);
  static CFunctionMessageHandler s_EndOfFrame("!EndOfFrameBlockReader", 3, &CPlayerGhostRecorder::EndOfFrameFromStream);
  static CFunctionMessageHandler s_StartDraw("!StartDrawBlockReader", 3, &CPlayerGhostRecorder::StartDrawFromStream);
  // clang-format on
  g_pBlockHandlers[GHOST_BLOCK_DRAW_MOUSE] = &s_Mouse;
  g_pBlockHandlers[GHOST_BLOCK_DRAW_TONGUE] = &s_Tongue;
  g_pBlockHandlers[GHOST_BLOCK_REINIT] = &s_ReInit;
  g_pBlockHandlers[GHOST_BLOCK_SIMPLE_BLIT] = &s_Simple;
  g_pBlockHandlers[GHOST_BLOCK_SPAWN_PARTICLES] = &s_Spawn;
  g_pBlockHandlers[GHOST_BLOCK_UNCOLORED_BLIT] = &s_Uncolored;
  g_pBlockHandlers[GHOST_BLOCK_END_OF_FRAME] = &s_EndOfFrame;
  g_pBlockHandlers[GHOST_BLOCK_START_DRAW] = &s_StartDraw;
}

namespace {
// Its initialiser runs the registration at start-up. The handler table starts out as nulls without
// any start-up code, so nothing clears it again afterwards.
const int g_BlocksRegistered = (RegisterGhostBlockHandlers(), 0);
}  // namespace

// The recorder

CPlayerGhostRecorder::CPlayerGhostRecorder()
    : m_pRecordStream(new CMessageStream),
      m_pPlaybackStream(new CMessageStream),
      m_PlaybackColor(ColorWhite),
      m_ItemAddedType(RegisterMessageType("CItemAddedToVirtualArrayMessage")) {
  (void)g_BlocksRegistered;
  // The recorder itself follows list changes (see HandleMessage); the tables must not.
  for (CMessageStream* stream : {m_pRecordStream, m_pPlaybackStream}) {
    stream->SetListTablesFollowChanges(false);
    stream->AddHandlers(0);
  }
}

CPlayerGhostRecorder::~CPlayerGhostRecorder() {
  delete m_pRecordStream;
  delete m_pPlaybackStream;
  delete m_pWhenDone;
  delete m_pRunningWhenDone;
}

CPlayerGhostRecorder* GetPlayerGhostRecorder() {
  static CPlayerGhostRecorder s_Recorder;
  return &s_Recorder;
}

// Drops both streams, so a recording that is still wanted has to be taken out first. The statement
// in m_pRunningWhenDone is left alone, so a Reset made while it executes does not free it.
void CPlayerGhostRecorder::Reset() {
  m_nMode = GHOST_IDLE;
  for (CMessageStream* stream : {m_pRecordStream, m_pPlaybackStream}) {
    stream->Clear();
    stream->ResetListTables();
  }
  m_FrameStart.TakeReadPosition(*m_pPlaybackStream, 0.0f);
  // Both marks must be equal at the start: the first StartDraw block then counts as new and moves
  // m_NextFrame ahead.
  m_NextFrame.CopyFrom(m_FrameStart);
  m_fTimeBudget = 0.0f;
  m_fTimeSinceStartDraw = 0.0f;
  m_fPlaybackRate = 1.0f;
  m_fRecordingTime = 0.0f;
  m_bMarkerRead = m_bSkipDrawing = m_bRepeatingFrame = m_bSuppressRecording = 0;
  m_PlaybackColor = ColorWhite;
  m_bDontShowMouse = m_bInsteadOfGameplay = m_bAutomatic = 0;
  m_MouseX = m_MouseY = 0.0f;
  m_bMouseLeft = m_bMouseRight = 0;
  m_OwnerName = DString();
  delete m_pWhenDone;
  m_pWhenDone = nullptr;
}

bool CPlayerGhostRecorder::IsRecording() {
  return m_nMode == GHOST_RECORDING || m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING ||
         m_nMode == GHOST_PLAYING_AND_RECORDING;
}

bool CPlayerGhostRecorder::IsPlaying() const {
  return m_nMode == GHOST_PLAYING || m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING ||
         m_nMode == GHOST_PLAYING_AND_RECORDING;
}

bool CPlayerGhostRecorder::IsPlayingInsteadOfGameplay() { return IsPlaying() && m_bInsteadOfGameplay; }

bool CPlayerGhostRecorder::IsReRecording() const {
  // A frame that is drawn again was already written on when it was first read; without this test
  // its blocks would be recorded twice.
  return m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING && !m_bRepeatingFrame;
}

bool CPlayerGhostRecorder::HandleMessage(CMessage& message) {
  // A list that gains an item may shift its indices: what the record stream has named so far
  // is sent again after a ReInit block, which tells the reader to forget as well.
  if (message.GetType() == m_ItemAddedType && IsRecording()) {
    m_pRecordStream->BeginMessage(g_pBlockHandlers[GHOST_BLOCK_REINIT], 2);
    // Writer and reader must forget at the same point of the stream, so the tables are emptied
    // right behind the block and before the next reference is written.
    m_pRecordStream->ResetListTables();
  }
  return false;
}

// The mode that is active decides the new one, and a playback goes on. When a recording is already
// running the mode does not change, and the stream and its clocks are kept.
void CPlayerGhostRecorder::StartRecording(bool automatic) {
  uint32_t mode = m_nMode;
  if (mode == GHOST_PLAYING) {
    mode = m_bInsteadOfGameplay ? GHOST_PLAYING_INSTEAD_AND_RERECORDING : GHOST_PLAYING_AND_RECORDING;
  } else if (mode == GHOST_IDLE) {
    mode = GHOST_RECORDING;
  }
  if (mode != m_nMode) {
    m_nMode = mode;
    m_bAutomatic = automatic ? 1 : 0;
    m_fTimeSinceStartDraw = 0.0f;
    m_fRecordingTime = 0.0f;
    m_pRecordStream->Clear();
    m_pRecordStream->ResetListTables();
    m_bSuppressRecording = 0;
  }
  MarkRecordingIndicatorDirty();
}

// Leaves the recorded stream as it is and lets a playback continue; only the recording half of the
// mode ends.
void CPlayerGhostRecorder::StopRecording() {
  if (m_nMode == GHOST_RECORDING) {
    m_nMode = GHOST_IDLE;
  } else if (m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING || m_nMode == GHOST_PLAYING_AND_RECORDING) {
    m_nMode = GHOST_PLAYING;
  }
  MarkRecordingIndicatorDirty();
}

// Ends a running recording first, because StartRecording empties the stream only when the mode
// changes.
void CPlayerGhostRecorder::StartAutomaticRecording() {
  if (IsRecording()) {
    m_nMode = m_nMode == GHOST_RECORDING ? GHOST_IDLE : GHOST_PLAYING;
    MarkRecordingIndicatorDirty();
  }
  if (m_nMode == GHOST_PLAYING || m_nMode == GHOST_IDLE) StartRecording(true);
}

void CPlayerGhostRecorder::AdvanceTime(float seconds) {
  if (IsRecording()) {
    m_fTimeSinceStartDraw += seconds;
    m_fRecordingTime += seconds;
  }
  if (IsPlaying()) {
    // The budget is recorded time read ahead of the clock; below zero, the next frame is due.
    // After a 1/60-second frame is read for a 1/120-second tick, about 1/120 is left, so the
    // following tick brings it to about zero and the same frame is drawn again.
    m_fTimeBudget -= seconds * m_fPlaybackRate;
    if (m_fTimeBudget < 0.0f && m_NextFrame.IsAheadOf(m_FrameStart)) m_FrameStart.CopyFrom(m_NextFrame);
  }
}

// Recording

void CPlayerGhostRecorder::RecordSequenceBlit(bool flag, int32_t sequenceIndex, int32_t frameIndex, float x,
                                              float y, float angle, float scale, const CColor&,
                                              uint32_t flags, uint32_t word1, uint32_t word2) {
  // In this mode the block readers fill the record stream, so live drawing is kept out of it. The
  // same test stands in RecordMouse and RecordParticleSpawn.
  if (m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING) return;
  float position = 0.0f;
  CSequence* sequence = GetSequenceList().GetAt(sequenceIndex);
  // Stores the frame as a fraction of the sequence: frame 5 of 10 gives 5 / 9 = 0.556. A single
  // frame would divide by zero and stays at 0.
  if (sequence && sequence->GetFrameCount() > 1 && frameIndex > 0)
    position = static_cast<float>(frameIndex) / static_cast<float>(sequence->GetFrameCount() - 1);
  // The two words are the frame's pivot, as the blit took them.
  WriteBlitBlock(flag, sequenceIndex, position, x, y, angle, scale, flags,
                 static_cast<float>(static_cast<int32_t>(word1)),
                 static_cast<float>(static_cast<int32_t>(word2)));
}

void CPlayerGhostRecorder::WriteBlitBlock(bool flag, int32_t sequenceIndex, float framePosition, float x,
                                          float y, float angle, float scale, uint32_t flags, float hotX,
                                          float hotY) {
  // A blit placed outside the range is dropped, since the quantiser would otherwise pull it to the
  // edge and make it visible there.
  if (x < kMinX || x > kMaxX || y < kMinY || y > kMaxY || !m_pRecordStream || m_bSuppressRecording) return;
  // The stream has no pivot field, so the pivot is worked into the position, mirrored and turned
  // as the picture is. A pivot of (10, 0) at 90 degrees turns into (0, 10), and at scale 2 that
  // moves y up by 20. Playback then draws with pivot 0.
  if (hotX != 0.0f || hotY != 0.0f) {
    if (flags & 4) hotX = -hotX;
    if (flags & 8) hotY = -hotY;
    if (angle != 0.0f) {
      float radians = angle * 0.017453292f;
      float c = std::cos(radians);
      float s = std::sin(radians);
      float rx = hotX * c - hotY * s;
      float ry = hotX * s + hotY * c;
      hotX = rx;
      hotY = ry;
    }
    x = x - scale * hotX;
    y = y - scale * hotY;
  }
  bool flipY = (flags & 8) != 0;
  // Decides whether the short block will do. A horizontal mirror (flag 4) has its bit in both
  // blocks; a vertical mirror, angle or scale needs the long one.
  bool simple = scale == 1.0f && angle == 0.0f && !flipY;
  CMessageStream& stream = *m_pRecordStream;
  stream.BeginMessage(g_pBlockHandlers[simple ? GHOST_BLOCK_SIMPLE_BLIT : GHOST_BLOCK_UNCOLORED_BLIT], 2);
  stream.WriteBit(flag);
  stream.WriteListItemReference(sequenceIndex, GetSequenceList());
  GhostWriteUnitByte(stream, framePosition, 0.0f, 1.0f);
  GhostWriteQuantized(stream, x, 12, kMinX, kMaxX);
  GhostWriteQuantized(stream, y, 11, kMinY, kMaxY);
  stream.WriteBit((flags & 4) != 0);
  if (simple) return;
  stream.WriteBit(flipY);
  // An angle takes 8 bits, in steps of about 1.4 degrees; the scale takes 4 bits over 0 to 2, so
  // 1.5 is stored as 11 and read back as 1.467, and anything above 2 becomes 2.
  GhostWriteQuantized(stream, WrapToTurn(angle * 0.017453292f), 8, 0.0f, kTwoPi);
  GhostWriteQuantized(stream, scale, 4, 0.0f, 2.0f);
}

void CPlayerGhostRecorder::RecordMouse(float x, float y, bool left, bool right) {
  if (m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING) return;
  WriteDrawMouseBlock(x, y, left, right);
}

void CPlayerGhostRecorder::WriteDrawMouseBlock(float x, float y, bool left, bool right) {
  if (!m_pRecordStream) return;
  // The pointer is held at the screen edge, not dropped, so a mouse outside the window still
  // leaves a position.
  x = std::clamp(x, 0.0f, 800.0f);
  y = std::clamp(y, 0.0f, 600.0f);
  CMessageStream& stream = *m_pRecordStream;
  stream.BeginMessage(g_pBlockHandlers[GHOST_BLOCK_DRAW_MOUSE], 2);
  GhostWriteQuantized(stream, x, 10, 0.0f, 800.0f);
  GhostWriteQuantized(stream, y, 9, 0.0f, 600.0f);
  stream.WriteBit(left);
  stream.WriteBit(right);
}

void CPlayerGhostRecorder::RecordParticleSpawn(bool flag, float x, float y, int32_t systemIndex) {
  if (m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING) return;
  WriteSpawnParticlesBlock(flag, x, y, systemIndex);
}

void CPlayerGhostRecorder::WriteSpawnParticlesBlock(bool flag, float x, float y, int32_t systemIndex) {
  // The ranges are tested for being inside, so a NaN position fails as well and writes nothing.
  if (!(x >= kMinX && x <= kMaxX && y >= kMinY && y <= kMaxY) || !m_pRecordStream) return;
  CMessageStream& stream = *m_pRecordStream;
  stream.BeginMessage(g_pBlockHandlers[GHOST_BLOCK_SPAWN_PARTICLES], 2);
  stream.WriteBit(flag);
  GhostWriteQuantized(stream, x, 12, kMinX, kMaxX);
  GhostWriteQuantized(stream, y, 11, kMinY, kMaxY);
  stream.WriteListItemReference(systemIndex, GetParticleSystemList());
}

void CPlayerGhostRecorder::WriteDrawTongueBlock(float startX, float startY, float endX, float endY,
                                                bool flag) {
  if (m_bSuppressRecording || !m_pRecordStream) return;
  CMessageStream& stream = *m_pRecordStream;
  stream.BeginMessage(g_pBlockHandlers[GHOST_BLOCK_DRAW_TONGUE], 2);
  GhostWriteQuantized(stream, startX, 12, kMinX, kMaxX);
  GhostWriteQuantized(stream, startY, 11, kMinY, kMaxY);
  // The end point has only 9 bits per axis, steps of about 3.1 across and 2.3 down, against 0.4
  // and 0.6 for the start point.
  GhostWriteQuantized(stream, endX, 9, kMinX, kMaxX);
  GhostWriteQuantized(stream, endY, 9, kMinY, kMaxY);
  stream.WriteBit(flag);
}

bool CPlayerGhostRecorder::WriteStartDrawBlock() {
  // The length is stored in steps of 0.25 / 15 = 1/60 second. The least time accepted is 0.95 of a
  // step and rounds to 1, so no marker has length zero; 0.05 seconds is stored as 3, and more than
  // 0.25 as 15.
  if (!m_pRecordStream || !IsRecording() || m_fTimeSinceStartDraw < kMinStartDrawSeconds) return false;
  m_pRecordStream->BeginMessage(g_pBlockHandlers[GHOST_BLOCK_START_DRAW], 2);
  GhostWriteQuantized(*m_pRecordStream, m_fTimeSinceStartDraw, 4, 0.0f, kMaxFrameSeconds);
  m_fTimeSinceStartDraw = 0.0f;
  return true;
}

// Draws the indicator once with its own blit mode and dirty flags, then puts back the frame's
// settings so that later drawing is not affected.
void CPlayerGhostRecorder::MarkRecordingIndicatorDirty() {
  if (!IsGamePlayFlagSet()) return;
  CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
  if (!frame) return;
  uint32_t mode = frame->GetBlitMode();
  uint32_t flags = frame->GetDirtyFlags();
  frame->SetBlitMode(0);
  frame->SetDirtyFlags(5);
  DrawIndicator();
  frame->SetBlitMode(mode);
  frame->SetDirtyFlags(flags);
}

void CPlayerGhostRecorder::DrawFrame() {
  // Limits recording to about 60 frames a second. With draws 1/120 second apart, one draw is too
  // early and its blits are suppressed, and the next writes a marker and its blits. Mouse and
  // particle blocks do not look at this flag.
  if (m_nMode == GHOST_RECORDING || m_nMode == GHOST_PLAYING_AND_RECORDING)
    m_bSuppressRecording = WriteStartDrawBlock() ? 0 : 1;

  if (IsPlaying()) {
    CDirtyRectFrame* frame = GetCurrentDirtyRectFrame();
    bool changed = frame && IsGamePlayFlagSet();
    uint32_t savedMode = 0;
    uint32_t savedFlags = 0;
    if (changed) {
      savedMode = frame->GetBlitMode();
      savedFlags = frame->GetDirtyFlags();
      frame->SetBlitMode(1);
      frame->SetDirtyFlags(3);
    }
    m_bMarkerRead = 0;
    m_bSkipDrawing = 0;
    CMessageStream& stream = *m_pPlaybackStream;
    const uint32_t position = stream.GetReadPosition();
    const uint32_t bits = stream.GetReadBitState();
    // A read position beyond the frame's start means that this frame was read before; its blocks
    // are drawn again but must not spawn particles or be re-recorded.
    if (IsAhead(position, bits, m_FrameStart)) m_bRepeatingFrame = 1;
    if (m_FrameStart.m_Position <= stream.GetSize() &&
        (position != m_FrameStart.m_Position || bits != m_FrameStart.m_BitState)) {
      stream.SetReadPosition(m_FrameStart.m_Position, m_FrameStart.m_BitState);
      // The table has read on past this point, so it goes back together with the position;
      // otherwise the references of the frame would resolve differently the second time.
      if (CListReferenceTable* table = stream.GetReadTable()) table->CopyFrom(m_FrameStart.m_Table);
    }
    for (;;) {
      // The first marker ends the frame that is drawn. If the budget is still negative, reading
      // goes on with drawing off: a 1/30-second tick over 1/60-second frames draws the first and
      // only reads the second, which still updates the mouse, the tables and new particles.
      if (m_bMarkerRead) {
        m_bRepeatingFrame = 0;
        m_bSkipDrawing = 1;
        if (m_fTimeBudget >= 0.0f) break;
        if (m_NextFrame.IsAheadOf(m_FrameStart)) m_FrameStart.CopyFrom(m_NextFrame);
        m_bMarkerRead = 0;
      }
      if (!stream.CanRead(1)) break;
      if (!stream.ReadAndDispatchMessage()) break;
    }
    // Comes after the blocks, so the pointer lies on top of what they drew and shows the last
    // state read.
    if (!m_bDontShowMouse) DrawPlaybackMouse();
    // Playback ends in the same draw that uses up the stream; no later call is needed.
    if (!stream.CanRead(1)) StopPlayback();
    if (changed) {
      frame->SetBlitMode(savedMode);
      frame->SetDirtyFlags(savedFlags);
    }
  }

  if (IsRecording() && (!m_bAutomatic || IsLevelEditorEnabled())) DrawIndicator();
}

// Playback

void CPlayerGhostRecorder::ResetPlaybackPosition() {
  m_pPlaybackStream->ResetListTables();
  m_pPlaybackStream->RewindRead();
  m_FrameStart.TakeReadPosition(*m_pPlaybackStream, 0.0f);
  m_NextFrame.CopyFrom(m_FrameStart);
}

// Plays what the playback stream already holds, from its beginning. A recording of live gameplay
// carries on beside it, while a re-recording ends.
void CPlayerGhostRecorder::StartPlayback(const CColor& colour, bool dontShowMouse, bool insteadOfGameplay) {
  if (m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING) {
    m_nMode = GHOST_PLAYING;
    MarkRecordingIndicatorDirty();
  }
  m_nMode = (m_nMode == GHOST_RECORDING || m_nMode == GHOST_PLAYING_AND_RECORDING)
                ? GHOST_PLAYING_AND_RECORDING
                : GHOST_PLAYING;
  m_bDontShowMouse = dontShowMouse ? 1 : 0;
  m_bInsteadOfGameplay = insteadOfGameplay ? 1 : 0;
  m_PlaybackColor = colour;
  m_fTimeBudget = 0.0f;
  m_fPlaybackRate = 1.0f;
  m_bRepeatingFrame = 0;
  ResetPlaybackPosition();
}

void CPlayerGhostRecorder::StopPlayback() {
  if (m_nMode == GHOST_PLAYING_INSTEAD_AND_RERECORDING) {
    m_nMode = GHOST_PLAYING;
    MarkRecordingIndicatorDirty();
  }
  if (!IsPlaying()) return;
  // The mode changes before the statement runs, so the statement finds this playback finished and
  // can start a new one.
  m_nMode = m_nMode == GHOST_PLAYING ? GHOST_IDLE : GHOST_RECORDING;
  if (m_pWhenDone) {
    // Moved out first: the statement may start another playback with a "When Done" of its own.
    delete m_pRunningWhenDone;
    m_pRunningWhenDone = m_pWhenDone;
    m_pWhenDone = nullptr;
    CStatement::ExecuteForProp(m_pRunningWhenDone, nullptr, 0.0f);
    delete m_pRunningWhenDone;
    m_pRunningWhenDone = nullptr;
  }
}

// Takes ownership of the statement and deletes the one it replaces; null just removes it. It runs
// once, at the end of a playback.
void CPlayerGhostRecorder::SetWhenDone(CStatement* statement) {
  delete m_pWhenDone;
  m_pWhenDone = statement;
}

// Reads ahead without drawing until the recorded time covers the debt in the budget. Marking the
// frames as repeated also keeps particles and re-recording out. At the end of the stream it
// returns and leaves StopPlayback to DrawFrame.
void CPlayerGhostRecorder::CatchUp() {
  m_bMarkerRead = 0;
  m_bSkipDrawing = 1;
  m_bRepeatingFrame = 1;
  CMessageStream& stream = *m_pPlaybackStream;
  for (;;) {
    if (m_bMarkerRead) {
      if (m_fTimeBudget >= 0.0f) return;
      if (m_NextFrame.IsAheadOf(m_FrameStart)) m_FrameStart.CopyFrom(m_NextFrame);
      m_bMarkerRead = 0;
    }
    if (!stream.CanRead(1)) return;
    if (!stream.ReadAndDispatchMessage()) return;
  }
}

void CPlayerGhostRecorder::JogByTime(float seconds) {
  if (seconds > 0.0f) {
    m_fTimeBudget -= seconds;
    CatchUp();
    return;
  }
  // Reading only goes forward, so a jog back starts again from the beginning. A target of 2
  // seconds sets the budget to -2, and each marker adds its length: about 120 frames of 1/60
  // second bring it back to zero. Targets before the start become 0.
  float target = m_FrameStart.m_fTime - m_fTimeBudget + seconds;
  if (target < 0.0f) target = 0.0f;
  m_fTimeBudget = -target;
  ResetPlaybackPosition();
  CatchUp();
}

void CPlayerGhostRecorder::DrawPlaybackMouse() {
  // These four names are the sequence folders that GhostContent.cpp writes.
  const char* name = m_bMouseLeft ? (m_bMouseRight ? "ShowClickBoth" : "ShowClickLeft")
                                  : (m_bMouseRight ? "ShowClickRight" : "ShowMouse");
  CSequence* sequence = SequenceNamed(name);
  if (!sequence || sequence->GetFrameCount() == 0) return;
  DrawOnScreen(sequence->GetFrameAtTime(), m_MouseX, m_MouseY, 0.0f, 1.0f, ColorWhite, 0);
}

// Block readers

void CPlayerGhostRecorder::StartDrawFromStream(CMessageStream& stream) {
  CPlayerGhostRecorder& r = *GetPlayerGhostRecorder();
  float seconds = GhostReadQuantized(stream, 4, 0.0f, kMaxFrameSeconds);
  // A repeated frame ends at a marker already counted. Without this test every redraw would add
  // its length again, and playback would fall behind the clock.
  if (IsAhead(stream.GetReadPosition(), stream.GetReadBitState(), r.m_NextFrame)) {
    r.m_NextFrame.TakeReadPosition(stream, r.m_NextFrame.m_fTime + seconds);
    r.m_fTimeBudget += seconds;
  }
  r.m_bMarkerRead = 1;
  if (r.IsReRecording()) {
    // Puts the recorded length in place of the live clock, so the new stream gets the same step
    // whatever the speed of playback.
    r.m_fTimeSinceStartDraw = seconds;
    r.WriteStartDrawBlock();
  }
}

void CPlayerGhostRecorder::EndOfFrameFromStream(CMessageStream&) {}

void CPlayerGhostRecorder::ReInitFromStream(CMessageStream& stream) {
  CPlayerGhostRecorder& r = *GetPlayerGhostRecorder();
  // The writer forgot what it had named; the reader does the same.
  stream.ResetListTables();
  if (r.IsReRecording()) {
    // The record stream has reference tables of its own, so it needs its own ReInit block at the
    // matching place.
    r.m_pRecordStream->BeginMessage(g_pBlockHandlers[GHOST_BLOCK_REINIT], 2);
    r.m_pRecordStream->ResetListTables();
  }
}

void CPlayerGhostRecorder::ReadBlit(CMessageStream& stream, bool uncolored) {
  // The fields come in the order in which WriteBlitBlock wrote them, and all are read before any
  // early return; otherwise the next block would start in the middle of this one.
  bool flag = stream.ReadBit();
  int32_t sequenceIndex = stream.ReadListItemReference(GetSequenceList());
  float position = GhostReadUnitByte(stream, 0.0f, 1.0f);
  float x = GhostReadQuantized(stream, 12, kMinX, kMaxX);
  float y = GhostReadQuantized(stream, 11, kMinY, kMaxY);
  uint32_t flags = stream.ReadBit() ? 4u : 0u;
  float angle = 0.0f;
  float scale = 1.0f;
  if (uncolored) {
    if (stream.ReadBit()) flags |= 8u;
    angle = GhostReadQuantized(stream, 8, 0.0f, kTwoPi) * 57.295776f;
    scale = GhostReadQuantized(stream, 4, 0.0f, 2.0f);
  }
  if (sequenceIndex < 0) return;
  if (!m_bSkipDrawing) {
    CSequence* sequence = GetSequenceList().GetAt(sequenceIndex);
    uint32_t count = sequence ? sequence->GetFrameCount() : 0;
    if (count > 0) {
      // Turns the fraction back into a frame: 5 of 10 was stored as byte 141, reads as 0.553 and
      // gives 5.53, so frame 5. A fraction of 1 would give 10 and is held at the last frame, 9.
      uint32_t index = std::min(static_cast<uint32_t>(static_cast<float>(count) * position), count - 1);
      DrawOnScreen(sequence->GetFrame(index), x, y, angle, scale, m_PlaybackColor, flags);
    }
  }
  // The position already contains the pivot, so the pivot is passed as zero; passing it again
  // would shift the picture a second time.
  if (IsReRecording()) WriteBlitBlock(flag, sequenceIndex, position, x, y, angle, scale, flags, 0.0f, 0.0f);
}

void CPlayerGhostRecorder::SimpleBlitFromStream(CMessageStream& stream) {
  GetPlayerGhostRecorder()->ReadBlit(stream, false);
}

void CPlayerGhostRecorder::UncoloredBlitFromStream(CMessageStream& stream) {
  GetPlayerGhostRecorder()->ReadBlit(stream, true);
}

void CPlayerGhostRecorder::DrawTongueFromStream(CMessageStream& stream) {
  CPlayerGhostRecorder& r = *GetPlayerGhostRecorder();
  // All five fields are read even when nothing is re-recorded, because the next block begins right
  // behind them.
  float startX = GhostReadQuantized(stream, 12, kMinX, kMaxX);
  float startY = GhostReadQuantized(stream, 11, kMinY, kMaxY);
  float endX = GhostReadQuantized(stream, 9, kMinX, kMaxX);
  float endY = GhostReadQuantized(stream, 9, kMinY, kMaxY);
  bool flag = stream.ReadBit();
  if (r.IsReRecording()) r.WriteDrawTongueBlock(startX, startY, endX, endY, flag);
}

void CPlayerGhostRecorder::DrawMouseFromStream(CMessageStream& stream) {
  CPlayerGhostRecorder& r = *GetPlayerGhostRecorder();
  // Kept in the recorder, so a frame without a mouse block shows the pointer where it was last.
  r.m_MouseX = GhostReadQuantized(stream, 10, 0.0f, 800.0f);
  r.m_MouseY = GhostReadQuantized(stream, 9, 0.0f, 600.0f);
  r.m_bMouseLeft = stream.ReadBit() ? 1 : 0;
  r.m_bMouseRight = stream.ReadBit() ? 1 : 0;
  if (r.IsReRecording()) r.WriteDrawMouseBlock(r.m_MouseX, r.m_MouseY, r.m_bMouseLeft, r.m_bMouseRight);
}

void CPlayerGhostRecorder::SpawnParticlesFromStream(CMessageStream& stream) {
  CPlayerGhostRecorder& r = *GetPlayerGhostRecorder();
  bool flag = stream.ReadBit();
  float x = GhostReadQuantized(stream, 12, kMinX, kMaxX);
  float y = GhostReadQuantized(stream, 11, kMinY, kMaxY);
  int32_t index = stream.ReadListItemReference(GetParticleSystemList());
  if (index < 0) return;
  // Does not depend on m_bSkipDrawing: a spawn in a frame that is passed over for time still has
  // to happen, while one in a repeated frame has happened already.
  if (!r.m_bRepeatingFrame) SpawnParticleSystemAt(FPoint{x, y}, static_cast<uint32_t>(index), false);
  if (r.IsReRecording()) r.WriteSpawnParticlesBlock(flag, x, y, index);
}
