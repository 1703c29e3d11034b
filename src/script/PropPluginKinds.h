// Three prop plug-ins: local variables (named values scripts set and read), the target (the
// prop a prop has selected, cleared when it dies) and the tool tip shown while hovering.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/Object.h"
#include "object/PairProperty.h"
#include "object/PointerToBeNulled.h"
#include "object/StringProperty.h"
#include "script/Script.h"

class CObjectPointerProperty;
class CProp;

// One named value, kept as text together with the kind to convert it to when read.
class CLocalVariable : public CObject {
  DECLARE_CLASS_INFO(CLocalVariable, CObject)
 public:
  CLocalVariable();
  ~CLocalVariable() override;
  void GetDescription(DString& out, const char* prefixToRemove) override;

  DString m_Name;
  DString m_Value;
  // Expected range 0 to 3; starts as text, so an untouched variable reads back as its plain
  // string.
  uint32_t m_Type = CExpressionValue::KIND_TEXT;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CPropPluginLocalVariables : public CObject {
  DECLARE_CLASS_INFO(CPropPluginLocalVariables, CObject)
 public:
  CPropPluginLocalVariables();
  ~CPropPluginLocalVariables() override;

  // With create false, the result is null for a prop that has no variables yet.
  static CPropPluginLocalVariables* FindForProp(CProp* prop, bool create = false);
  // out := empty text, then the first variable of that name (ignoring case).
  bool GetVariable(const DString& name, CExpressionValue& out) const;
  // Names are matched as in GetVariable, so "Score" and "score" are one variable.
  void SetVariable(const DString& name, const CExpressionValue& value);
  uint32_t GetCount() const { return m_Variables.m_Count; }
  CLocalVariable* GetAt(uint32_t index) const { return m_Variables.GetAt(index); }

 private:
  static void RegisterProperties(ClassInfo* info);
  // Its count, capacity and data pointer are registered by offset as an array property, which also
  // resizes it.
  TOwnedArray<CLocalVariable> m_Variables;
};

bool GetPropLocalVariable(CProp* prop, const DString& name, CExpressionValue& out);
void SetPropLocalVariable(CProp* prop, const DString& name, const CExpressionValue& value);

// Holds one target at a time; SetTarget replaces the previous one, and null clears it.
class CPropPluginTarget : public CObject {
  DECLARE_CLASS_INFO(CPropPluginTarget, CObject)
 public:
  CPropPluginTarget();
  ~CPropPluginTarget() override;

  static CPropPluginTarget* FindForProp(CProp* prop, bool create = false);
  CProp* GetTarget() const;
  void SetTarget(CProp* target);

 private:
  // The link runs both ways: the target knows its holders, which lets it tell them when it is
  // destroyed and lets its pursuers be counted.
  class Holder : public CPointerToBeNulled {
   public:
    // Clears the link so the target is not left with an entry for a holder that no longer exists.
    ~Holder() override;
    void Set(CObject* target);
    // Drops the pointer, so GetTarget gives null afterwards instead of a dead prop.
    void OnTargetDestroyed() override { ForgetTarget(); }
  };
  Holder m_Holder;
};

CProp* GetTargetOfProp(CProp* prop);
void SetTargetOfProp(CProp* prop, CProp* target);
uint32_t CountPropPursuers(CProp* prop);

// Keeps a normal and a disabled set of text, font, offset and expression; width limit,
// justification and hover time are common to both.
class CPropPluginToolTip : public CObject {
  DECLARE_CLASS_INFO(CPropPluginToolTip, CObject)
 public:
  CPropPluginToolTip();
  ~CPropPluginToolTip() override;

  static CPropPluginToolTip* FindForProp(CProp* prop, bool create = false);
  void Update(CProp* prop, float seconds);
  void Draw(CProp* prop);
  // With a hover time of 0.4 and updates of 0.25 seconds, the first update over the prop is too
  // early and the second, at 0.5, shows the tip.
  bool IsShowing() const { return m_fHoverTimer >= m_fHoverTime; }
  void MarkDirtyArea(CProp* prop);
  // The text the tool tip shows for the prop now, "<br>" made line breaks.
  DString GetShownText(CProp* prop);

  CStringPair m_DisplayText;
  int32_t m_Font = 0;
  CIntPair m_Offset{0, 0};
  // Size found by the last Draw that got as far as measuring; 64 by 64 until then.
  int32_t m_LastWidth = 64;
  int32_t m_LastHeight = 64;
  uint32_t m_MaxTextWidth = 0xFFFFFFFFu;
  int32_t m_ExtraLineHeight = 2;
  // When set, its result is shown in place of m_DisplayText.
  CExpression* m_pAdditionalText = nullptr;
  int32_t m_Justification = 0;
  uint8_t m_bPrintForHelpSystem = 0;
  // Used only when m_bPrintForHelpSystem is set.
  uint32_t m_HelpSystemTopMargin = 0;
  float m_fHoverTime = 0.4f;
  // A single string, unlike m_DisplayText, which has a localized form.
  DString m_DisabledDisplayText;
  int32_t m_DisabledFont = 0;
  CIntPair m_DisabledOffset{0, 0};
  CExpression* m_pDisabledAdditionalText = nullptr;
  // Seconds of unbroken hovering so far; Update alone advances or resets it.
  float m_fHoverTimer = 0.0f;

 private:
  static void RegisterProperties(ClassInfo* info);
};

void SetToolTipOfProp(CProp* prop, CPropPluginToolTip* toolTip);

class CExpressionGetPropLocalVariable : public CExpression {
  DECLARE_CLASS_INFO(CExpressionGetPropLocalVariable, CExpression)
 public:
  CExpressionGetPropLocalVariable();
  ~CExpressionGetPropLocalVariable() override;
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  DString m_VariableName;

 private:
  static void RegisterProperties(ClassInfo* info);
};

class CStatementSetPropLocalVariable : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetPropLocalVariable, CStatement)
 public:
  CStatementSetPropLocalVariable();
  ~CStatementSetPropLocalVariable() override;
  void Execute(ScriptExecutionContext& context) override;
  DString m_VariableName;
  // May be null; the statement then stores empty text.
  CExpression* m_pValue = nullptr;

 private:
  static void RegisterProperties(ClassInfo* info);
};

CObjectPointerProperty* GetPropLocalVariablesProperty();
CObjectPointerProperty* GetPropTargetProperty();
CObjectPointerProperty* GetPropToolTipProperty();
