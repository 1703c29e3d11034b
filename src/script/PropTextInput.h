// A text field over the playfield while the prop's layout is showing: an engine text edit,
// a child of the game's root window, made when the layout is uncovered and closed (with
// what was typed) when it is covered. An expression reads the text and a statement clears it.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "script/GenericExpressions.h"
#include "script/Prop.h"
#include "script/Script.h"

class CJTextEdit;
class CJWindow;

class CPropTextInput : public CProp {
  DECLARE_CLASS_INFO(CPropTextInput, CProp)

 public:
  enum : uint32_t { kNoLimit = 0xFFFFFFFFu };

  CPropTextInput();
  ~CPropTextInput() override;
  void StartScript() override {}
  void Update(float) override {}
  void OnLayoutUncovered() override;
  void OnLayoutCovered() override;
  void Draw() override;
  void DrawEditorIcon() override;
  bool HitTestPoint(const CIntPair& point) override;

  CJTextEdit* GetEdit() const { return m_pEdit; }
  // The edit's length limit: "No Limit" is none, anything else at most 255 characters.
  uint8_t GetEditLimit() const;
  // The window the fields are added to; by default the game base's root window.
  static void SetRootWindow(CJWindow* root);

  int32_t m_Font = 0;
  uint32_t m_Height = 25;
  uint32_t m_Width = 200;
  uint8_t m_bUseWidthAsMaximum = 0;
  uint32_t m_SpaceAroundText = 0;
  uint32_t m_MaximumTextLength = 32;

 private:
  static void RegisterProperties(ClassInfo* info);
  CJTextEdit* m_pEdit = nullptr;  // owned
};

class CExpressionTextInput : public CExpressionVariable {
  DECLARE_CLASS_INFO(CExpressionTextInput, CExpressionVariable)

 public:
  CExpressionTextInput() { ConstructOwnProperties(); }
  ~CExpressionTextInput() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  DString m_PropName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementClearTextInput : public CStatement {
  DECLARE_CLASS_INFO(CStatementClearTextInput, CStatement)

 public:
  CStatementClearTextInput() { ConstructOwnProperties(); }
  ~CStatementClearTextInput() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  DString m_PropName;

 private:
  static void RegisterProperties(ClassInfo* info);
};
