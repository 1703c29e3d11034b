// The one-line text field and the number field built on it.
#pragma once

#include "object/Callback.h"
#include "ui/JWindow.h"

class CJButton;

class CJTextEdit : public CJWindow {
 public:
  explicit CJTextEdit(CJWindow* parent);
  CJTextEdit(CJWindow* parent, const DString& title);
  ~CJTextEdit() override;

  virtual bool IsTextAcceptable(const DString& text);

  void Draw(COffsetClippedProxyFrame* target) override;
  bool OnMouseDown(int32_t button, CJPoint point) override;
  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  bool OnKeyDown(int32_t key) override;
  void SetActive(bool active) override;
  bool Cut() override { return CutText(true); }
  bool Copy() override { return CopyText(true); }
  bool Paste() override { return PasteText(true); }
  bool Delete() override { return DeleteText(true); }
  void SetTitle(const DString& text) override;
  int32_t GetCursorAt(CJPoint point) override;

  // doIt false: only whether the command could be done.
  bool CutText(bool doIt);
  bool CopyText(bool doIt);
  bool PasteText(bool doIt);
  bool DeleteText(bool doIt);

  DString GetDisplayText() const { return m_Title; }
  void MoveCaret(int32_t index, int32_t mode);
  void TypeText(const DString& text);
  int32_t CharIndexAtX(int32_t x);
  void ScrollToShow(int32_t left, int32_t right, int32_t visibleWidth, int32_t textWidth);
  bool FitsLimits(const DString& text);
  void SetNumbersOnly(bool numbersOnly) { m_bNumbersOnly = numbersOnly; }
  void SetValueRange(float minimum, float maximum) {
    m_Minimum = minimum;
    m_Maximum = maximum;
  }
  void SetRefusedCharacters(const char* text) { m_Refused = text ? DString(text) : DString(); }
  bool IsEditable() const { return m_bEditable; }
  void SetEditable(bool editable) { m_bEditable = editable; }
  void SetClipboardAllowed(bool allowed) { m_bClipboardAllowed = allowed; }
  int32_t GetCaret() const { return m_Caret; }
  int32_t GetAnchor() const { return m_Anchor; }
  int32_t GetExtent() const { return m_Extent; }
  void SetSelection(int32_t anchor, int32_t extent);

  static bool IsInsertMode();
  static void SetInsertMode(bool insert);
  // A number as a field shows it: no trailing zeros.
  static DString FormatNumber(double value);
  // With a value range: a text that typing may still bring into it (below a positive
  // minimum, empty, a lone sign). It is kept without a report; leaving the field settles
  // it on the nearest limit, or on the last accepted text when it holds no number.
  bool IsTextPending(const DString& text) const;
  void SettlePendingText();

  uint8_t m_MaxLength = 0;  // 0: none
  bool m_bFitWidth = false;

 private:
  void Construct();
  void Commit(const DString& oldText);
  bool HasValueRange() const;
  void ReportUnlessPending();
  bool TypeCharacter(int32_t c, const DString& oldText);
  int32_t Length() const { return int32_t(m_Title.GetLength()); }

  int32_t m_Caret = 0;
  int32_t m_Anchor = 0;
  int32_t m_Extent = 0;
  int32_t m_ScrollOffset = 0;
  bool m_bNumbersOnly = false;
  DString m_Refused;
  float m_Minimum = 0.0f;
  float m_Maximum = 0.0f;
  bool m_bClipboardAllowed = true;
  bool m_bEditable = true;
  DString m_Accepted;  // the last text set or reported
};

class CJNumberField : public CJWindow {
 public:
  explicit CJNumberField(CJWindow* parent);
  CJNumberField(CJWindow* parent, const char* title, const char* sample);
  ~CJNumberField() override;

  bool OnDrag(CJPoint point, CJPoint moveInfo, uint32_t buttonBits, int32_t& cursor) override;
  bool OnMouseWheel(int32_t delta, CJPoint point) override;
  bool OnKeyDown(int32_t key) override;
  void OnChildNotify(CJWindow* child, int32_t code) override;
  void BringChildToFront(CJWindow* child) override;
  void SetTitle(const DString& text) override;
  const char* GetTitleText() override;
  const DString& GetTitle() override;
  bool ShowToolTip(CJPoint point) override;

  void Step(float delta);
  void StepUp() { Step(m_Step); }
  void StepDown() { Step(-m_Step); }
  void SetRange(int32_t minimum, int32_t maximum, int32_t step);
  // Limits and step in display units; both limits 0: none.
  void SetLimits(float minimum, float maximum, float step);
  float GetMinimum() const { return m_Minimum; }
  float GetMaximum() const { return m_Maximum; }
  float GetStep() const { return m_Step; }
  void SetChangeCallback(CCallback* record);
  void SetToolTip(const char* text, int32_t kind);
  void FireChange();
  CJTextEdit* GetTextEdit() const { return m_pEdit; }
  CJButton* GetUpButton() const { return m_pUp; }
  CJButton* GetDownButton() const { return m_pDown; }

 private:
  void Construct(const char* sample);

  CJTextEdit* m_pEdit = nullptr;
  CJButton* m_pUp = nullptr;
  CJButton* m_pDown = nullptr;
  float m_Minimum = 0.0f;
  float m_Maximum = 0.0f;
  float m_Step = 1.0f;
  CCallback* m_pChange = nullptr;
  DString m_ToolTip;
  int32_t m_ToolTipKind = 0;
};
