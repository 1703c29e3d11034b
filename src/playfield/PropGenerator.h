// Makes copies of a template prop over time into its own layer, at its position or a named
// target's, until its count is reached; then runs a statement.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropGenerator : public CProp {
  DECLARE_CLASS_INFO(CPropGenerator, CProp)
 public:
  CPropGenerator() { ConstructOwnProperties(); }
  ~CPropGenerator() override { DestructOwnProperties(); }
  void Update(float seconds) override;
  void Draw() override;
  void DrawEditorIcon() override;
  // index -1 appends.
  virtual void Generate(int32_t index);
  void ResetAndActivate();

  CExpression* m_pHowMany = nullptr;
  CExpression* m_pSecondsBetween = nullptr;
  CProp* m_pTemplate = nullptr;
  DString m_TargetName;
  uint8_t m_bEnabled = 0;
  uint32_t m_Generated = 0;
  float m_fSinceLast = 0.0f;
  CStatement* m_pWhenDone = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementResetAndActivateGenerator : public CStatement {
  DECLARE_CLASS_INFO(CStatementResetAndActivateGenerator, CStatement)
 public:
  CStatementResetAndActivateGenerator() { ConstructOwnProperties(); }
  ~CStatementResetAndActivateGenerator() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  DString m_GeneratorName;

 private:
  static void RegisterProperties(ClassInfo* info);
};
