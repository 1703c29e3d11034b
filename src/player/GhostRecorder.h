// The ghost recorder: records what the game drew (sequence frames, the mouse, particle starts
// and the time between frames) into a bit-packed message stream, and plays such a stream back
// over the running game. One recorder exists; the props see it through the script layer's
// recorder interface.
#pragma once

#include <cstdint>

#include "blit/Color.h"
#include "core/DString.h"
#include "core/Message.h"
#include "object/MessageStream.h"
#include "script/PropServices.h"

class CStatement;
class CMessageHandlerRegistration;

// A place in a stream and what a reader needs to resume there.
class CGhostStreamMark {
 public:
  CGhostStreamMark();

  // Ahead: a later byte, or the same byte with fewer bits left unread.
  bool IsAheadOf(const CGhostStreamMark& other) const;
  void CopyFrom(const CGhostStreamMark& other);
  // The stream's read position with a copy of its read table (empty when it has none).
  void TakeReadPosition(const CMessageStream& stream, float time);

  uint32_t m_Position = 0;
  uint32_t m_BitState = 0;
  float m_fTime = 0.0f;
  CListReferenceTable m_Table;
};

enum GhostMode : uint32_t {
  GHOST_RECORDING = 0,
  GHOST_PLAYING = 1,
  GHOST_IDLE = 2,
  GHOST_PLAYING_INSTEAD_AND_RERECORDING = 3,
  GHOST_PLAYING_AND_RECORDING = 4,
};

// The recording's block types, in the order their names give them in every stream.
enum GhostBlockType : uint32_t {
  GHOST_BLOCK_DRAW_MOUSE = 0,
  GHOST_BLOCK_DRAW_TONGUE = 1,
  GHOST_BLOCK_REINIT = 2,
  GHOST_BLOCK_SIMPLE_BLIT = 3,
  GHOST_BLOCK_SPAWN_PARTICLES = 4,
  GHOST_BLOCK_UNCOLORED_BLIT = 5,
  GHOST_BLOCK_END_OF_FRAME = 6,
  GHOST_BLOCK_START_DRAW = 7,
  GHOST_BLOCK_COUNT = 8,
};
CMessageHandlerRegistration* GetGhostBlockHandler(GhostBlockType type);

class CPlayerGhostRecorder : public CGhostRecorder, public CMessageHandler {
 public:
  CPlayerGhostRecorder();
  ~CPlayerGhostRecorder() override;

  uint32_t GetMode() const { return m_nMode; }
  bool IsRecording() override;
  bool IsPlaying() const;
  bool IsPlayingInsteadOfGameplay() override;

  void StartRecording(bool automatic);
  void StopRecording();
  // Drops a running recording unsaved, then starts an automatic one.
  void StartAutomaticRecording();

  // The game's update: the seconds it covered.
  void AdvanceTime(float seconds);
  // The game's draw, after the playfield has been drawn.
  void DrawFrame();

  void RecordSequenceBlit(bool flag, int32_t sequenceIndex, int32_t frameIndex, float x, float y, float angle,
                          float scale, const CColor& colour, uint32_t flags, uint32_t word1,
                          uint32_t word2) override;
  void RecordMouse(float x, float y, bool left, bool right);
  void RecordMouse(int32_t x, int32_t y, bool left, bool right) override {
    RecordMouse(static_cast<float>(x), static_cast<float>(y), left, right);
  }
  void RecordParticleSpawn(bool flag, float x, float y, int32_t systemIndex) override;

  void WriteBlitBlock(bool flag, int32_t sequenceIndex, float framePosition, float x, float y, float angle,
                      float scale, uint32_t flags, float hotX, float hotY);
  void WriteDrawMouseBlock(float x, float y, bool left, bool right);
  void WriteSpawnParticlesBlock(bool flag, float x, float y, int32_t systemIndex);
  void WriteDrawTongueBlock(float startX, float startY, float endX, float endY, bool flag);
  bool WriteStartDrawBlock();
  void MarkRecordingIndicatorDirty();

  // Playback. The caller has put the recording's bytes into the playback stream.
  void StartPlayback(const CColor& colour, bool dontShowMouse, bool insteadOfGameplay);
  void StopPlayback();
  void JogByTime(float seconds);
  void CatchUp();
  void DrawPlaybackMouse();
  // Takes ownership; replaces a pending one.
  void SetWhenDone(CStatement* statement);

  float GetPlaybackRate() const { return m_fPlaybackRate; }
  void SetPlaybackRate(float rate) { m_fPlaybackRate = rate; }
  float GetRecordingTime() const { return m_fRecordingTime; }
  const DString& GetOwnerName() const { return m_OwnerName; }
  void SetOwnerName(const DString& name) { m_OwnerName = name; }
  bool IsInsteadOfGameplay() const { return m_bInsteadOfGameplay != 0; }
  float GetMouseX() const { return m_MouseX; }
  float GetMouseY() const { return m_MouseY; }
  bool IsMouseLeft() const { return m_bMouseLeft != 0; }
  bool IsMouseRight() const { return m_bMouseRight != 0; }

  CMessageStream& GetRecordStream() { return *m_pRecordStream; }
  CMessageStream& GetPlaybackStream() { return *m_pPlaybackStream; }

  // Back to the state of a new recorder (tests share the one recorder).
  void Reset();

  bool HandleMessage(CMessage& message) override;

  // The block readers, on the one recorder.
  static void StartDrawFromStream(CMessageStream& stream);
  static void EndOfFrameFromStream(CMessageStream& stream);
  static void ReInitFromStream(CMessageStream& stream);
  static void SimpleBlitFromStream(CMessageStream& stream);
  static void UncoloredBlitFromStream(CMessageStream& stream);
  static void DrawTongueFromStream(CMessageStream& stream);
  static void DrawMouseFromStream(CMessageStream& stream);
  static void SpawnParticlesFromStream(CMessageStream& stream);

 private:
  bool IsReRecording() const;
  void ReadBlit(CMessageStream& stream, bool uncolored);
  void ResetPlaybackPosition();

  uint32_t m_nMode = GHOST_IDLE;
  CMessageStream* m_pRecordStream = nullptr;
  CMessageStream* m_pPlaybackStream = nullptr;
  CGhostStreamMark m_FrameStart;
  CGhostStreamMark m_NextFrame;
  float m_fTimeBudget = 0.0f;
  float m_fTimeSinceStartDraw = 0.0f;
  float m_fPlaybackRate = 1.0f;
  float m_fRecordingTime = 0.0f;
  uint8_t m_bMarkerRead = 0;
  uint8_t m_bSkipDrawing = 0;
  uint8_t m_bRepeatingFrame = 0;
  uint8_t m_bSuppressRecording = 0;
  CColor m_PlaybackColor;
  uint8_t m_bDontShowMouse = 0;
  uint8_t m_bInsteadOfGameplay = 0;
  uint8_t m_bAutomatic = 0;
  float m_MouseX = 0.0f;
  float m_MouseY = 0.0f;
  uint8_t m_bMouseLeft = 0;
  uint8_t m_bMouseRight = 0;
  DString m_OwnerName;
  CStatement* m_pWhenDone = nullptr;
  CStatement* m_pRunningWhenDone = nullptr;
  uint32_t m_ItemAddedType = 0;
};

// The recorder, created on first use.
CPlayerGhostRecorder* GetPlayerGhostRecorder();

// Quantised fields: n bits over lo..hi, rounded to the nearest step (halves to even); and one
// whole byte over lo..hi, truncated.
void GhostWriteQuantized(CMessageStream& stream, float value, uint32_t bits, float lo, float hi);
float GhostReadQuantized(CMessageStream& stream, uint32_t bits, float lo, float hi);
void GhostWriteUnitByte(CMessageStream& stream, float value, float lo, float hi);
float GhostReadUnitByte(CMessageStream& stream, float lo, float hi);
