/*
 * Builds the property window's rows for numbers, yes/no values, text, pairs and colours, and
 * carries values both ways between controls and object. InstallScalarPropertyEditors registers a
 * factory per kind; the factory checks the descriptor's class and makes the row. BuildControls
 * then places the controls on the category page and fills them, UpdateFromValue refreshes them
 * from the object, and OnControlEvent writes user input back through the descriptor. In these
 * handlers code 1 comes from a text or number field and code 0 from a check box; a false result
 * means the event was not this row's. A colour row also shares a private colour copy with a
 * separate picker window.
 */
#include "editor/PropertyEditors.h"

#include <cinttypes>
#include <cstdio>
#include <type_traits>

#include "blit/ColorProperty.h"
#include "core/LocalizedString.h"
#include "editor/ColorPicker.h"
#include "frame/ProxyFrame.h"
#include "object/PropertyWindow.h"
#include "ui/Button.h"
#include "ui/Callback.h"
#include "ui/TextEdit.h"

namespace {

// Texts used for layout. The first gives a filled text field its width; the second is passed in
// when an empty field is made and cleared again before the field joins the page.
constexpr const char* kWideTextSample = "Max Edit Field Width Example Text WWW";
constexpr const char* kEmptyTextSample = "Let's give them some room";

// Every control of a scalar row goes to the default place after the one before it.
void AddRowControl(CJWindow* page, CJWindow* control) {
  if (page) page->AddChild(control, 14, nullptr, CJWindow::kDefaultGap, CJWindow::kDefaultGap, 0);
}

// One formatter for every number kind. Integers are widened to 64 bits, so a single format serves
// each signedness, and the longest result, 20 characters, fits the buffer easily. Floating values
// use %g, which keeps six significant digits: a float 0.1 reads "0.1", not "0.100000001".
template <typename T>
DString NumberText(T value) {
  char text[64];
  if constexpr (std::is_floating_point_v<T>) {
    std::snprintf(text, sizeof text, "%g", double(value));
  } else if constexpr (std::is_signed_v<T>) {
    std::snprintf(text, sizeof text, "%" PRId64, int64_t(value));
  } else {
    std::snprintf(text, sizeof text, "%" PRIu64, uint64_t(value));
  }
  return DString(text);
}

// True for kinds whose descriptor has a GetNamedValues member. The number editor tests it with if
// constexpr, so kinds without that member still compile and behave as if their list were empty.
template <typename TProperty>
concept HasNamedValues = requires(TProperty* p) {
  p->GetNamedValues();
};

// The cast guards against a descriptor of another class being registered under this kind: the
// result is then null and no row is made. The typed pointer is passed on because the number
// editor's constructor asks for it.
template <typename TProperty>
CPropertyEditor* MakeNumberEditor(CProperty* d, void* object, CPropertyWindow* window, CProperty* row) {
  auto* typed = dynamic_cast<TProperty*>(d);
  return typed ? new TNumberPropertyEditor<TProperty>(typed, object, window, row) : nullptr;
}

// As above, but for an editor class named by the caller, whose constructor also takes the typed
// descriptor; the pair rows use it.
template <typename TEditor, typename TProperty>
CPropertyEditor* MakeNumberEditorOf(CProperty* d, void* object, CPropertyWindow* window, CProperty* row) {
  auto* typed = dynamic_cast<TProperty*>(d);
  return typed ? new TEditor(typed, object, window, row) : nullptr;
}

// For editors that keep a plain CProperty pointer. They static_cast it to TProperty later without
// checking, so this dynamic_cast is what makes those casts valid.
template <typename TEditor, typename TProperty>
CPropertyEditor* MakeEditor(CProperty* d, void* object, CPropertyWindow* window, CProperty* row) {
  return dynamic_cast<TProperty*>(d) ? new TEditor(d, object, window, row) : nullptr;
}

}  // namespace

// ---- Numbers -----------------------------------------------------------------------------

template <typename TProperty>
int32_t TNumberPropertyEditor<TProperty>::NamedCount() const {
  // The list itself may be null even for a kind that can have one; that counts as no named values.
  if constexpr (HasNamedValues<TProperty>) {
    return m_pTyped->GetNamedValues() ? m_pTyped->GetNamedValues()->GetCount() : 0;
  } else {
    return 0;
  }
}

// The index must lie in 0 to NamedCount() - 1; it is the same index as in m_NamedBoxes. The
// Value{} branch just satisfies the compiler, since kinds without names never get a box to click.
template <typename TProperty>
typename TNumberPropertyEditor<TProperty>::Value TNumberPropertyEditor<TProperty>::NamedValueAt(
    int32_t i) const {
  if constexpr (HasNamedValues<TProperty>) {
    return Value(m_pTyped->GetNamedValues()->GetValueAt(i));
  } else {
    (void)i;
    return Value{};
  }
}

// Returns -1 when the value has no name or the kind has no list, which callers read as "show it as
// a number".
template <typename TProperty>
int32_t TNumberPropertyEditor<TProperty>::IndexOfNamed(Value value) const {
  if constexpr (HasNamedValues<TProperty>) {
    if (!m_pTyped->GetNamedValues()) return -1;
    return m_pTyped->GetNamedValues()->IndexOfValue(value);
  } else {
    (void)value;
    return -1;
  }
}

// Expects a value as stored and converts it to display units first, the units that the field's
// limits and SetFromDisplayText work in.
template <typename TProperty>
void TNumberPropertyEditor<TProperty>::ShowValue(Value value) {
  m_pField->SetTitle(NumberText(m_pTyped->GetConversion()->Apply(value)));
}

// A kind with named values gets a number box plus one box per name, added in list order so that a
// box's position is its value's index. The number box is created first because each named box
// takes it as an argument. With units, the named boxes come first and the units label the number
// box beside the field; without units, the number box and field lead. A kind without names gets
// the field and, if there are units, a text after it.
template <typename TProperty>
void TNumberPropertyEditor<TProperty>::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  m_pField = new CJNumberField(page);
  // A descriptor step of 0 means none was given, and the field then moves by 0.5.
  const float step = m_pTyped->GetStep();
  m_pField->SetLimits(float(m_pTyped->GetDisplayMinimum()), float(m_pTyped->GetDisplayMaximum()),
                      step == 0.0f ? 0.5f : step);
  m_pField->SetEnabled(enabled);
  const DString& units = m_pTyped->GetUnits();
  if (const int32_t named = NamedCount(); named > 0) {
    m_pNumberBox = new CJCheckBox(page, units, nullptr, nullptr);
    m_pNumberBox->SetEnabled(enabled);
    for (int32_t i = 0; i < named; ++i) {
      DString name;
      if constexpr (HasNamedValues<TProperty>) name = m_pTyped->GetNamedValues()->GetItemName(i);
      auto* box = new CJCheckBox(page, name, nullptr, m_pNumberBox);
      box->SetEnabled(enabled);
      m_NamedBoxes.push_back(box);
    }
    if (!units.IsEmpty()) {
      for (CJCheckBox* box : m_NamedBoxes) AddRowControl(page, box);
      AddRowControl(page, m_pNumberBox);
      AddRowControl(page, m_pField);
    } else {
      AddRowControl(page, m_pNumberBox);
      AddRowControl(page, m_pField);
      for (CJCheckBox* box : m_NamedBoxes) AddRowControl(page, box);
    }
  } else {
    AddRowControl(page, m_pField);
    if (!units.IsEmpty()) AddRowControl(page, new CJStaticText(page, units));
  }
  UpdateFromValue();
}

// A value with a name checks that name's box and empties the field, so the row shows one or the
// other. Any other value checks the number box, if there is one, and appears in the field.
template <typename TProperty>
void TNumberPropertyEditor<TProperty>::UpdateFromValue() {
  if (!m_pField) return;
  const Value value = m_pTyped->GetValue(m_pObject);
  if (m_pNumberBox) {
    const int32_t index = IndexOfNamed(value);
    if (index >= 0 && size_t(index) < m_NamedBoxes.size()) {
      m_NamedBoxes[size_t(index)]->SetChecked(true);
      m_pField->ClearTitle();
      return;
    }
    m_pNumberBox->SetChecked(true);
  }
  ShowValue(value);
}

template <typename TProperty>
bool TNumberPropertyEditor<TProperty>::OnControlEvent(CJWindow* control, int32_t code) {
  if (!control) return false;
  // Typed text goes through the descriptor, which takes it in display units. The number box is
  // then checked, because a named box may have been the chosen one until now.
  if (control == m_pField && code == 1) {
    m_pTyped->SetFromDisplayText(m_pObject, m_pField->GetTitle());
    if (m_pNumberBox) m_pNumberBox->SetChecked(true);
    OnValueChanged();
    return true;
  }
  if (code != 0 || !m_pNumberBox) return false;
  // Choosing "number" starts from the default. If the default is itself a named value, keeping it
  // would make the next UpdateFromValue select the named box again, so the display minimum is
  // shown and stored instead. With a default of -1 that has a name and a display minimum of 1, the
  // field reads "1" and that is what the object gets.
  if (control == m_pNumberBox) {
    m_pTyped->ResetToDefault(m_pObject);
    if (IndexOfNamed(m_pTyped->GetDefault()) >= 0) {
      m_pField->SetTitle(NumberText(m_pTyped->GetDisplayMinimum()));
      m_pTyped->SetFromDisplayText(m_pObject, m_pField->GetTitle());
    } else {
      ShowValue(m_pTyped->GetDefault());
    }
    return true;
  }
  // A named box stores its value directly with SetValue, with no display conversion, since the
  // list holds values as stored.
  for (size_t i = 0; i < m_NamedBoxes.size(); ++i) {
    if (control != m_NamedBoxes[i]) continue;
    m_pField->ClearTitle();
    m_pTyped->SetValue(m_pObject, NamedValueAt(int32_t(i)));
    return true;
  }
  return false;
}

template <typename TProperty>
void TNumberPropertyEditor<TProperty>::SetEnabled(bool enabled) {
  if (m_pField) m_pField->SetEnabled(enabled);
}

// Replaces the limits taken from the descriptor, in the field alone, and fixes the step at 0.1.
// Before BuildControls it has no effect.
template <typename TProperty>
void TNumberPropertyEditor<TProperty>::SetRange(float minimum, float maximum) {
  if (m_pField) m_pField->SetLimits(minimum, maximum, 0.1f);
}

// The member bodies live in this source file, so other files can link just the kinds instantiated
// here. A new number kind needs its own line, besides a factory below.
template class TNumberPropertyEditor<CIntProperty>;
template class TNumberPropertyEditor<CLongProperty>;
template class TNumberPropertyEditor<CUIntProperty>;
template class TNumberPropertyEditor<CInt64Property>;
template class TNumberPropertyEditor<CFloatProperty>;
template class TNumberPropertyEditor<CDoubleProperty>;

// ---- Yes/no ------------------------------------------------------------------------------

bool CBoolPropertyEditor::ReadValue() {
  return static_cast<CBoolProperty*>(m_pDescriptor)->GetValue(m_pObject) != 0;
}

void CBoolPropertyEditor::WriteValue(bool on) {
  static_cast<CBoolProperty*>(m_pDescriptor)->SetValue(m_pObject, on ? 1 : 0);
}

// The bit flag differs from the boolean in these two hooks alone; building, refreshing and event
// handling come from the base class and reach the flag through them.
bool CBitFlagPropertyEditor::ReadValue() {
  return static_cast<CBitFlagProperty*>(m_pDescriptor)->GetValue(m_pObject);
}

void CBitFlagPropertyEditor::WriteValue(bool on) {
  static_cast<CBitFlagProperty*>(m_pDescriptor)->SetValue(m_pObject, on);
}

void CBoolPropertyEditor::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  m_pBox = new CJCheckBox(page, DString(), nullptr, nullptr);
  m_pBox->SetChecked(ReadValue());
  m_pBox->SetEnabled(enabled);
  AddRowControl(page, m_pBox);
}

void CBoolPropertyEditor::UpdateFromValue() {
  if (m_pBox) m_pBox->SetChecked(ReadValue());
}

void CBoolPropertyEditor::SetEnabled(bool enabled) {
  if (m_pBox) m_pBox->SetEnabled(enabled);
}

bool CBoolPropertyEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (!m_pBox || control != m_pBox || code != 0) return false;
  // The box has already changed when the event arrives, so its state is the wanted value. It is
  // compared with what the descriptor reports after the write.
  const bool wanted = m_pBox->IsChecked();
  WriteValue(wanted);
  // A setter that kept the old value: the window is rebuilt to show what was kept.
  if (ReadValue() != wanted) OpenPropertyWindowOnTargets();
  return true;
}

// ---- Character strings -------------------------------------------------------------------

void CCharStringPropertyEditor::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  const char* text = static_cast<CCharStringProperty*>(m_pDescriptor)->GetText(m_pObject);
  if (text && *text) {
    m_pField = new CJTextEdit(page, DString(text));
    m_pField->SetWidthToText(DString(kWideTextSample));
  } else {
    m_pField = new CJTextEdit(page, DString(kEmptyTextSample));
    m_pField->ClearTitle();
  }
  m_pField->SetEnabled(enabled);
  AddRowControl(page, m_pField);
}

void CCharStringPropertyEditor::UpdateFromValue() {
  if (!m_pField) return;
  const char* text = static_cast<CCharStringProperty*>(m_pDescriptor)->GetText(m_pObject);
  m_pField->SetTitle(DString(text ? text : ""));
}

void CCharStringPropertyEditor::SetEnabled(bool enabled) {
  if (m_pField) m_pField->SetEnabled(enabled);
}

// The localization token check is switched off while the typed text is stored, then put back to
// its earlier state rather than simply on, so a caller that had it off keeps it off.
bool CCharStringPropertyEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (!m_pField || control != m_pField || code != 1) return false;
  const bool check = IsLocalizationTokenCheckOn();
  SetLocalizationTokenCheck(false);
  SetValueText(m_pField->GetTitle());
  SetLocalizationTokenCheck(check);
  return true;
}

// ---- Strings -----------------------------------------------------------------------------

void CStringPropertyEditor::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  DString text;
  m_pDescriptor->ValueToText(m_pObject, text);
  if (!text.IsEmpty()) {
    m_pField = new CJTextEdit(page, text);
    m_pField->SetWidthToText(DString(kWideTextSample));
  } else {
    m_pField = new CJTextEdit(page, DString(kEmptyTextSample));
    m_pField->ClearTitle();
  }
  // The field's own limit is one byte; longer limits are kept when the text is entered.
  if (const uint32_t limit = static_cast<CStringProperty*>(m_pDescriptor)->GetMaxLength();
      limit && limit < 256)
    m_pField->m_MaxLength = uint8_t(limit);
  m_pField->SetEnabled(enabled);
  AddRowControl(page, m_pField);
}

void CStringPropertyEditor::UpdateFromValue() {
  if (!m_pField) return;
  DString text;
  m_pDescriptor->ValueToText(m_pObject, text);
  m_pField->SetTitle(text);
}

void CStringPropertyEditor::SetEnabled(bool enabled) {
  if (m_pField) m_pField->SetEnabled(enabled);
}

bool CStringPropertyEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (!m_pField || control != m_pField || code != 1) return false;
  DString text = m_pField->GetTitle();
  // A limit of 0 means unlimited. Limits of 1 to 255 are also given to the field in BuildControls;
  // 256 would wrap to 0 in its one-byte limit, so longer ones are enforced here. With a limit of
  // 300, a text of 305 is cut to 300, the field shows the cut text with the caret moved to 300,
  // and the same text is stored.
  const uint32_t limit = static_cast<CStringProperty*>(m_pDescriptor)->GetMaxLength();
  if (limit && text.GetLength() > limit) {
    text = text.Left(limit);
    m_pField->SetTitle(text);
    m_pField->MoveCaret(int32_t(limit), 1);
  }
  SetValueText(text);
  return true;
}

// ---- Pairs -------------------------------------------------------------------------------

template <typename TProperty>
void TPairPropertyEditor<TProperty>::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  // Without a page both field pointers stay null, and the other methods test for that.
  if (!page) return;
  auto* x = new CJStaticText(page, "X:");
  page->AddChild(x, 14, nullptr, CJWindow::kDefaultGap, 1, 0);
  m_pX = new CJNumberField(page, "", "10000");
  m_pX->SetEnabled(enabled);
  page->AddChild(m_pX, 14, nullptr, CJWindow::kDefaultGap, -1, 0);
  auto* y = new CJStaticText(page, "Y:");
  page->AddChild(y, 14, nullptr, CJWindow::kDefaultGap, 1, 0);
  m_pY = new CJNumberField(page, "", "10000");
  m_pY->SetEnabled(enabled);
  page->AddChild(m_pY, 14, nullptr, CJWindow::kDefaultGap, -1, 0);
  UpdateFromValue();
}

template <typename TProperty>
void TPairPropertyEditor<TProperty>::UpdateFromValue() {
  if (!m_pX || !m_pY) return;
  const auto& pair = m_pPair->Pair(m_pObject);
  m_pX->SetTitle(NumberText(float(pair.x)));
  m_pY->SetTitle(NumberText(float(pair.y)));
}

template <typename TProperty>
void TPairPropertyEditor<TProperty>::SetEnabled(bool enabled) {
  if (m_pX) m_pX->SetEnabled(enabled);
  if (m_pY) m_pY->SetEnabled(enabled);
}

template <typename TProperty>
bool TPairPropertyEditor<TProperty>::OnControlEvent(CJWindow* control, int32_t code) {
  if (code != 1 || !control || (control != m_pX && control != m_pY)) return false;
  // auto makes a copy even if Pair returns a reference, so the object changes through Store alone.
  // Both fields are read whichever one changed, and the pair is stored as a whole.
  auto pair = m_pPair->Pair(m_pObject);
  using Element = decltype(pair.x);
  // The element type picks the parser: text such as "1.5" keeps its fraction for float pairs.
  if constexpr (std::is_floating_point_v<Element>) {
    pair.x = Element(m_pX->GetTitle().ToFloat());
    pair.y = Element(m_pY->GetTitle().ToFloat());
  } else {
    pair.x = Element(m_pX->GetTitle().ToInt());
    pair.y = Element(m_pY->GetTitle().ToInt());
  }
  m_pPair->Store(m_pObject, pair);
  return true;
}

// The same rule as for the number kinds: a further pair kind must be instantiated here.
template class TPairPropertyEditor<CIntPairProperty>;
template class TPairPropertyEditor<CFloatPairProperty>;

// ---- Colours -----------------------------------------------------------------------------

// The 22 x 22 spot that shows the field's colour and, on an editable row, opens the picker.
class CColorSpot : public CJWindow {
 public:
  CColorSpot(CJWindow* parent, CColorPropertyEditor* editor)
      : CJWindow(parent, "Color Spot"), m_pEditor(editor) {
    SetSize(22, 22);
  }
  // The colour is read from the row at each draw, so the spot keeps no copy that could go stale.
  // The outline goes on after the fill, which would otherwise cover it.
  void Draw(COffsetClippedProxyFrame* target) override {
    const CRect all{0, 0, GetWidth(), GetHeight()};
    target->FillRect(all, m_pEditor->GetValue());
    target->DrawRectOutline(all, GetColour(kColourOutline));
  }
  bool OnMouseDown(int32_t button, CJPoint point) override {
    // The click point is tested against the screen rectangle, with right and bottom edges
    // excluded. Button 0 inside it is consumed even on a row that is not editable; other clicks go
    // to the base class.
    const CRect& r = m_ScreenRect;
    if (button != 0 || point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom)
      return CJWindow::OnMouseDown(button, point);
    if (m_pEditor->IsRowEditable()) m_pEditor->OpenPicker();
    return true;
  }

 private:
  CColorPropertyEditor* m_pEditor;
};

// Between a row and its picker: the picker's closing tells the row, the row's end stops that.
class CPickerLink : public CCallback {
 public:
  explicit CPickerLink(CColorPropertyEditor* editor) : m_pEditor(editor) {}
  void Invoke() override {
    // Null once the row has been destroyed; closing the picker then has nothing to tell.
    if (m_pEditor) m_pEditor->ForgetPicker();
  }
  CColorPropertyEditor* m_pEditor;
};

// Holds the row without a null test. That works because the row's destructor removes this handler
// from the picker before the row is gone.
class CPickerChanged : public CCallback {
 public:
  explicit CPickerChanged(CColorPropertyEditor* editor) : m_pEditor(editor) {}
  void Invoke() override { m_pEditor->OnPickerChanged(); }

 private:
  CColorPropertyEditor* m_pEditor;
};

CColorPropertyEditor::CColorPropertyEditor(CProperty* descriptor, void* object, CPropertyWindow* window,
                                           CProperty* row)
    : CPropertyEditor(descriptor, object, window, 0, row),
      m_pColor(static_cast<CColorProperty*>(descriptor)) {}

// The picker may still be open. Its target points at this row's m_PickerColour and its handler at
// the row, so both are withdrawn, and the link is cut so that a later close does not call back. If
// the picker closed earlier, ForgetPicker has already nulled both pointers and nothing is touched.
CColorPropertyEditor::~CColorPropertyEditor() {
  if (m_pPicker) {
    m_pPicker->SetTargetColor(nullptr);
    m_pPicker->SetChangeHandler(nullptr);
  }
  if (m_pLink) m_pLink->m_pEditor = nullptr;
}

// Defined here because the conversion to CJWindow needs the full CColorSpot class, which the
// header merely declares.
CJWindow* CColorPropertyEditor::GetSpot() const { return m_pSpot; }

const CColor& CColorPropertyEditor::GetValue() { return m_pColor->Colour(m_pObject); }

void CColorPropertyEditor::BuildControls(bool enabled) {
  CJWindow* page = GetCategoryPage();
  if (!page) return;
  m_bEnabled = enabled;
  static const char* const kLabels[4] = {"R:", "G:", "B:", "A:"};
  // Without alpha the fourth field stays null, which is why the other methods test each field
  // before using it.
  const int32_t channels = m_pColor->GetShowAlpha() ? 4 : 3;
  for (int32_t i = 0; i < channels; ++i) {
    AddRowControl(page, new CJStaticText(page, kLabels[i]));
    m_pFields[i] = new CJNumberField(page, "", "255");
    m_pFields[i]->SetRange(0, 255, 1);
    m_pFields[i]->SetEnabled(enabled);
    AddRowControl(page, m_pFields[i]);
  }
  m_pSpot = new CColorSpot(page, this);
  AddRowControl(page, m_pSpot);
  UpdateFromValue();
}

void CColorPropertyEditor::UpdateFromValue() {
  const CColor& c = GetValue();
  // The bytes come in blue, green, red order while the fields run red, green, blue: bytes 10, 20,
  // 30 show as R 30, G 20, B 10.
  const uint8_t* bgr = c.Get24();
  const int32_t values[4] = {bgr[2], bgr[1], bgr[0], c.GetAlpha()};
  for (int32_t i = 0; i < 4; ++i) {
    if (m_pFields[i]) m_pFields[i]->SetTitle(NumberText(values[i]));
  }
}

void CColorPropertyEditor::SetEnabled(bool enabled) {
  m_bEnabled = enabled;
  for (CJNumberField* f : m_pFields) {
    if (f) f->SetEnabled(enabled);
  }
}

bool CColorPropertyEditor::OnControlEvent(CJWindow* control, int32_t code) {
  if (code != 1 || !control) return false;
  bool ours = false;
  for (CJNumberField* f : m_pFields) ours = ours || (f && f == control);
  if (!ours) return false;
  // Clamps before narrowing to a byte: 300 becomes 255 and -5 becomes 0, where a bare cast would
  // wrap 300 to 44.
  auto channel = [this](int32_t i) {
    const int32_t v = m_pFields[i] ? m_pFields[i]->GetTitle().ToInt() : 255;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  CColor c;
  // The colour is rebuilt from the fields whichever one changed. A row without an alpha field
  // stores alpha 255.
  c.Set(channel(0), channel(1), channel(2), m_pFields[3] ? channel(3) : 255);
  m_pColor->Store(m_pObject, c);
  return true;
}

void CColorPropertyEditor::OpenPicker() {
  // One picker per row: a second click raises the open one.
  if (m_pPicker) {
    if (CJWindow* parent = m_pPicker->GetParent()) parent->BringChildToFront(m_pPicker);
    return;
  }
  CJWindow* root = m_pSpot ? m_pSpot->GetRoot() : nullptr;
  if (!root) return;
  // The copy is filled before the picker gets its address, so the picker starts from the current
  // colour. Handler and close link are attached before the window is shown. It goes under the root
  // window, not the page, which is how it can outlast the row.
  m_PickerColour = GetValue();
  m_pPicker = new ColorPickerWindow(root);
  m_pPicker->SetTargetColor(&m_PickerColour);
  m_pPicker->SetChangeHandler(new CPickerChanged(this));
  m_pLink = new CPickerLink(this);
  m_pPicker->AddChild(new CJCloseCallbackWindow(m_pLink), 0, nullptr, 0, 0, CJWindow::kPlaceNoGrow);
  root->AddChildInFront(m_pPicker, 0, nullptr, 0, 0, 0);
}

// Stores first, then refreshes from the object, so the fields show the value the object holds
// after Store.
void CColorPropertyEditor::OnPickerChanged() {
  m_pColor->Store(m_pObject, m_PickerColour);
  UpdateFromValue();
}

// Runs from the close link as the picker goes away. It drops the pointers and deletes nothing; the
// next click on the spot can then open a new picker.
void CColorPropertyEditor::ForgetPicker() {
  m_pPicker = nullptr;
  m_pLink = nullptr;
}

CPropertyEditor* MakeColorEditor(CProperty* d, void* object, CPropertyWindow* window, CProperty* row) {
  return dynamic_cast<CColorProperty*>(d) ? new CColorPropertyEditor(d, object, window, row) : nullptr;
}

// Each kind's constant must be paired with the matching property class: on a mismatch the
// factory's cast fails and that property gets no row.
void InstallScalarPropertyEditors() {
  SetPropertyEditorFactory(kEditorColor, &MakeColorEditor);
  SetPropertyEditorFactory(kEditorInt, &MakeNumberEditor<CIntProperty>);
  SetPropertyEditorFactory(kEditorLong, &MakeNumberEditor<CLongProperty>);
  SetPropertyEditorFactory(kEditorUInt, &MakeNumberEditor<CUIntProperty>);
  SetPropertyEditorFactory(kEditorInt64, &MakeNumberEditor<CInt64Property>);
  SetPropertyEditorFactory(kEditorFloat, &MakeNumberEditor<CFloatProperty>);
  SetPropertyEditorFactory(kEditorDouble, &MakeNumberEditor<CDoubleProperty>);
  SetPropertyEditorFactory(kEditorBool, &MakeEditor<CBoolPropertyEditor, CBoolProperty>);
  SetPropertyEditorFactory(kEditorBitFlag, &MakeEditor<CBitFlagPropertyEditor, CBitFlagProperty>);
  SetPropertyEditorFactory(kEditorCharString, &MakeEditor<CCharStringPropertyEditor, CCharStringProperty>);
  SetPropertyEditorFactory(kEditorString, &MakeEditor<CStringPropertyEditor, CStringProperty>);
  SetPropertyEditorFactory(kEditorIntPair, &MakeNumberEditorOf<CIntPairPropertyEditor, CIntPairProperty>);
  SetPropertyEditorFactory(kEditorFloatPair,
                           &MakeNumberEditorOf<CFloatPairPropertyEditor, CFloatPairProperty>);
}
