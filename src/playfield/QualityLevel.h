// Quality levels: named sets of switches for how much is shown, in their own list. One is
// current: chosen on first use from the setting "Quality" (by the level's list name), else by
// the processor, and written back only when a script sets one.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/ResourceList.h"
#include "script/Script.h"

class CQualityLevel : public CObject {
  DECLARE_CLASS_INFO(CQualityLevel, CObject)
 public:
  CQualityLevel();
  ~CQualityLevel() override;

  DString m_Name;
  uint8_t m_bMainCharacterFiltered = 1;
  uint8_t m_bGrubsFiltered = 1;
  uint8_t m_bEnemiesFiltered = 0;
  uint8_t m_bMovingSpitablesFiltered = 0;
  uint8_t m_bDefaultObjectsFiltered = 1;
  uint8_t m_bGhostPlaybackFiltered = 1;
  uint8_t m_bParticlesFiltered = 0;
  uint8_t m_bScoreDisplayOff = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CQualityLevelList : public CResourceList<CQualityLevel> {
 public:
  static constexpr uint32_t kNotChosen = 0xFFFFFFFFu;

  CQualityLevelList();

  CQualityLevel* GetCurrentQualityLevel();
  // An index past the count changes nothing.
  void SetCurrentQualityLevel(uint32_t index);
  // The chosen index, kNotChosen before the first choice.
  uint32_t GetCurrentIndex() const { return m_CurrentIndex; }
  // The level's "Name", else its list name.
  DString GetItemDisplayText(int32_t index);
  DString GetItemDisplayName(int32_t index) const override;
  // The next use chooses again.
  void ForgetCurrent() { m_CurrentIndex = kNotChosen; }

 private:
  uint32_t m_CurrentIndex = kNotChosen;
};

CQualityLevelList& GetQualityLevelList();
// The processor class the first choice goes by (the system's own query unless replaced).
using ProcessorClassQuery = int32_t (*)();
void SetQualityProcessorClassQuery(ProcessorClassQuery query);

class CExpressionGetSpecificQualityLevelIndex : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetSpecificQualityLevelIndex, CExpression)
 public:
  CExpressionGetSpecificQualityLevelIndex();
  ~CExpressionGetSpecificQualityLevelIndex() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  uint32_t m_QualityLevel = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CExpressionGetCurrentQualityLevelIndex : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetCurrentQualityLevelIndex, CExpression)
 public:
  CExpressionGetCurrentQualityLevelIndex();
  ~CExpressionGetCurrentQualityLevelIndex() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSetCurrentQualityLevel : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetCurrentQualityLevel, CStatement)
 public:
  CStatementSetCurrentQualityLevel();
  ~CStatementSetCurrentQualityLevel() override;
  void Execute(ScriptExecutionContext& context) override;
  uint32_t m_QualityLevel = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
