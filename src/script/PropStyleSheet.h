// Style sheets: named objects in their own list that hold the look of a kind of prop, the prop
// base that refers to one and keeps the reference to a sheet of the right class, and the
// expression that counts the props using a sheet.
#pragma once

#include <cstdint>

#include "core/DString.h"
#include "object/ResourceList.h"
#include "script/Prop.h"
#include "script/Script.h"

class CPropStyleSheet : public CObject {
  DECLARE_CLASS_INFO(CPropStyleSheet, CObject)
 public:
  CPropStyleSheet() { ConstructOwnProperties(); }
  ~CPropStyleSheet() override { DestructOwnProperties(); }
  DString m_Name;

 private:
  static void RegisterProperties(ClassInfo* info);
};

CResourceList<CPropStyleSheet>& GetPropStyleSheetList();

class CPropStyleSheeted : public CProp {
  DECLARE_CLASS_INFO(CPropStyleSheeted, CProp)
 public:
  CPropStyleSheeted() { ConstructOwnProperties(); }
  ~CPropStyleSheeted() override { DestructOwnProperties(); }
  void AfterRead(CObjectSlot* replacementSlot) override;
  virtual ClassInfo* GetRequiredStyleSheetClass();
  CPropStyleSheet* GetStyleSheet();
  // Past the count: 0; a sheet of another class: the first of the right class, else 0.
  uint32_t SetStyleSheetIndex(uint32_t index);
  uint32_t GetStyleSheetIndex() const { return m_StyleSheet; }

 private:
  static void RegisterProperties(ClassInfo* info);
  uint32_t m_StyleSheet = 0;
};

class CExpressionNumberOfPropsUsingStyleSheet : public CExpression {
  DECLARE_CLASS_INFO(CExpressionNumberOfPropsUsingStyleSheet, CExpression)
 public:
  CExpressionNumberOfPropsUsingStyleSheet() { ConstructOwnProperties(); }
  ~CExpressionNumberOfPropsUsingStyleSheet() override { DestructOwnProperties(); }
  void Evaluate(ScriptExecutionContext& context, CExpressionValue& out) override;
  uint32_t m_StyleSheet = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
