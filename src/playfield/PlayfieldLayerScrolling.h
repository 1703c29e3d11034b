// A layer whose props live in a vertically scrolling window: nothing of it is drawn outside its
// clip rectangle and no mouse input reaches its props there; a scroll offset, gliding towards a
// target, is added to every prop's stored position. One prop can be repeated as rows of a list
// whose length an expression gives, each row told its number in a local variable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DString.h"
#include "object/PairProperty.h"
#include "playfield/PlayfieldLayer.h"
#include "script/PropPlugins.h"
#include "script/Script.h"

class CPlayfieldLayerScrolling : public CPlayfieldLayer {
  DECLARE_CLASS_INFO(CPlayfieldLayerScrolling, CPlayfieldLayer)
 public:
  CPlayfieldLayerScrolling();
  ~CPlayfieldLayerScrolling() override;

  void HandleMessage(CMessage* message) override;
  void ExecuteScripts(float seconds) override;
  void StartScripts() override;
  void OnLayoutUncovered() override;
  void OnLayoutCovered() override;
  void Draw() override;
  void DrawEditor() override;

  void ApplyScrollToProps();
  // One step of the glide; true when the offset changed.
  bool StepScroll();
  int32_t GetRemainingScrollDistanceAbove();
  int32_t GetRemainingScrollDistanceBelow();
  bool IsSelectableObjectAbove();
  bool IsSelectableObjectBelow();
  void ScrollToFraction(float fraction);
  void ScrollUpBy(int32_t pixels);
  void ScrollDownBy(int32_t pixels);
  void RequestInstantScroll() {
    if (m_InstantFrames == 0) m_InstantFrames = 1;
  }
  void BuildRows();
  void RemoveRows();
  void RebuildRowsIfCountChanged();

  int32_t GetWindowHeight() const { return m_ClipBottom - m_ClipTop; }
  bool IsInsideClip(int32_t x, int32_t y) const {
    return x >= m_ClipLeft && x < m_ClipRight && y >= m_ClipTop && y < m_ClipBottom;
  }
  const CFloatPair& GetScrollOffset() const { return m_ScrollOffset; }
  const CFloatPair& GetTargetOffset() const { return m_TargetOffset; }
  void SetTargetOffset(const CFloatPair& target) { m_TargetOffset = target; }
  int32_t GetInstantFrames() const { return m_InstantFrames; }
  int32_t GetEnumerationCount() const { return m_EnumerationCount; }

  CFloatPair m_ScrollOffset{0.0f, 0.0f};
  float m_fScrollRate = 0.3f;
  int32_t m_ClipLeft = 100, m_ClipRight = 300, m_ClipTop = 100, m_ClipBottom = 300;
  CExpression* m_pEnumerationExpression = nullptr;
  DString m_RequiredNameForEnumeration;
  DString m_EnumerationVariableName;
  int32_t m_EnumerationVariableBase = 0;
  CIntPair m_EnumerationOffset{0, 100};

 private:
  static void RegisterProperties(ClassInfo* info);
  bool EvaluateRowCount(int32_t& out);

  CFloatPair m_TargetOffset{0.0f, 0.0f};
  uint8_t m_bPressedInside = 0;
  int32_t m_EnumerationCount = 0;
  int32_t m_InstantFrames = 0;
  std::vector<std::unique_ptr<CWeakObjectPointer>> m_Rows;
};

// The scrolling layer a script means: with no name the first of the current layout, else the
// named layer when it scrolls.
CPlayfieldLayerScrolling* FindScrollingLayer(const DString& name);

#define TROVEL_SCROLL_EXPRESSION(Name)                                      \
  class Name : public CExpression {                                         \
    DECLARE_CLASS_INFO(Name, CExpression)                                   \
   public:                                                                  \
    Name() { ConstructOwnProperties(); }                                    \
    ~Name() override { DestructOwnProperties(); }                           \
    void Evaluate(ScriptExecutionContext&, CExpressionValue& out) override; \
    DString m_LayerToCheck;                                                 \
                                                                            \
   private:                                                                 \
    static void RegisterProperties(ClassInfo* info);                        \
  };
TROVEL_SCROLL_EXPRESSION(CExpressionIsSelectableObjectAbove)
TROVEL_SCROLL_EXPRESSION(CExpressionIsSelectableObjectBelow)
TROVEL_SCROLL_EXPRESSION(CExpressionGetRemainingScrollDistanceAbove)
TROVEL_SCROLL_EXPRESSION(CExpressionGetRemainingScrollDistanceBelow)
TROVEL_SCROLL_EXPRESSION(CExpressionGetScrollingWindowHeight)
#undef TROVEL_SCROLL_EXPRESSION

// Scrolls the window by a distance; 0 ("Auto Scroll") works one out once, kept beside the
// stored value so that a saved layout keeps its 0.
class CStatementScrollUp : public CStatement {
  DECLARE_CLASS_INFO(CStatementScrollUp, CStatement)
 public:
  CStatementScrollUp() { ConstructOwnProperties(); }
  ~CStatementScrollUp() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
  int32_t GetDistance(CPlayfieldLayerScrolling* layer);

  uint32_t m_DistanceToScroll = 0;
  DString m_LayerToCheck;

 private:
  static void RegisterProperties(ClassInfo* info);
  int32_t m_AutoDistance = -1;
};

class CStatementScrollDown : public CStatementScrollUp {
  DECLARE_CLASS_INFO(CStatementScrollDown, CStatementScrollUp)
 public:
  CStatementScrollDown() { ConstructOwnProperties(); }
  ~CStatementScrollDown() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;
};

class CStatementSetVerticalScrollPosition0to1 : public CStatement {
  DECLARE_CLASS_INFO(CStatementSetVerticalScrollPosition0to1, CStatement)
 public:
  CStatementSetVerticalScrollPosition0to1() { ConstructOwnProperties(); }
  ~CStatementSetVerticalScrollPosition0to1() override { DestructOwnProperties(); }
  void Execute(ScriptExecutionContext& context) override;

  DString m_LayerToCheck;
  CExpression* m_pPositionExpression = nullptr;
  uint8_t m_bChangeInstantly = 0;

 private:
  static void RegisterProperties(ClassInfo* info);
};
