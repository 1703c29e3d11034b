/*
 * Renders characters into glyph frames on demand, and measures and draws text from those frames.
 * Nearly everything goes through GetGlyph, which maps a code to its table record and has
 * GenerateGlyph fill the record if it has no frame. The face is opened by the first glyph that
 * needs it, so the family and size must be set by then, and the setters that affect glyph shapes
 * call ReleaseGlyphs to start over. Measuring can therefore create glyphs just as drawing does.
 */
#include "vector/Font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "blit/BlitDispatch.h"
#include "blit/BlitType.h"
#include "blit/ColorProperty.h"
#include "core/Hooks.h"
#include "core/InputQueries.h"
#include "core/MathTables.h"
#include "core/MemoryFile.h"
#include "core/StringList.h"
#include "frame/Frame.h"
#include "frame/FrameProcessStep.h"
#include "object/BoolProperty.h"
#include "object/FloatProperty.h"
#include "object/NamedList.h"
#include "object/ObjectFile.h"
#include "object/ResourceReferenceProperty.h"
#include "vector/FontList.h"
#include "vector/FontPreviewHook.h"
#include "vector/FreeTypeGlyphSource.h"

namespace {

// Decimal 20, so codes 20 to 31 are drawn and measured although CountPrintable, which starts at
// 32, leaves them out.
constexpr uint32_t kFirstDrawnCode = 20;
constexpr uint32_t kFirstPrintableCode = 32;
constexpr uint32_t kInitialGlyphCount = 256;
constexpr uint32_t kMaxGlyphCount = 0x10000;

bool g_bShowGlyphBoxes = false;
// Set while a box label is being drawn, so that the label's own digits get no boxes.
bool g_bDrawingGlyphBoxLabel = false;

// A reference into a list that is reached through its getter at first use, so registering
// the class at program load does not build the list (the blit types need the blitter's
// tables first).
class CLazyListReferenceProperty : public CResourceReferencePropertyBase {
 public:
  using ListGetter = VirtualArray* (*)();

  CLazyListReferenceProperty(const char* name, uint32_t offset, ListGetter getter, const char* defaultName,
                             Setter setter)
      : CResourceReferencePropertyBase(name, offset, sizeof(int32_t), offset, kPropertyShown, defaultName,
                                       setter, false),
        m_pGetList(getter) {}

  CProperty* Clone() override { return new CLazyListReferenceProperty(*this); }
  VirtualArray* GetList(void*) override { return m_pGetList(); }

 private:
  ListGetter m_pGetList;
};

VirtualArray* FontFileListAsArray() { return &GetFontFileList(); }
VirtualArray* BlitTypeListAsArray() { return GetBlitTypeList(); }

// Glyph cells are converted to the default frame depth and run-length encoded like every other
// loaded frame; the chain keeps their size and offsets.
void ProcessGlyphFrame(CFrame& frame) {
  CFrameProcessStep chain;
  chain.AddStep(kFrameStepBitDepth);
  chain.AddStep(kFrameStepRunLength);
  chain.ApplyChain(&frame);
}

CFont* EditorFont() {
  CFontList& list = GetFontList();
  int32_t index = list.FindIncludingAliases("Editor", -1);
  return index >= 0 ? list.GetAt(index) : nullptr;
}

// Unsigned character codes of either text form, up to the terminator.
inline uint32_t CodeOf(char c) { return static_cast<uint8_t>(c); }
inline uint32_t CodeOf(char16_t c) { return static_cast<uint16_t>(c); }

}  // namespace

// The blit type is kept both as a pointer for drawing and as a list index for the property; the
// index is searched from the pointer so that the two agree.
CFont::CFont() : m_Glyphs(kInitialGlyphCount) {
  ConstructOwnProperties();
  m_Color.SetForGamePalette(255, 255, 255, 255);
  m_pBlitType = GetTransparentMaskBlitType();
  m_BlitTypeIndex = GetBlitTypeList()->IndexOfValue(reinterpret_cast<uintptr_t>(m_pBlitType));
  // Finds the property by its registered name. If that name changes in RegisterProperties but not
  // here, new fonts fall back to entry 0 of the font-file list.
  auto* family = static_cast<CResourceReferencePropertyBase*>(SGetClassInfo()->FindProperty("Font Family"));
  m_FontFileIndex = family != nullptr ? family->GetDefaultIndex(this) : 0;
}

CFont::~CFont() {
  ReleaseGlyphs();
  DestructOwnProperties();
}

const CFontGlyph& CFont::GetCharGlyph(uint8_t code) { return GetGlyph(code); }

const CFontGlyph& CFont::GetWideCharGlyph(uint16_t code) { return GetGlyph(code); }

// Returns the record for a code, creating its glyph if needed. The code is first cut to 16 bits
// (0x10041 becomes 0x41), then folded to a capital if the switch is on, so a lower-case letter
// shares the record of its capital. The result may still have a null frame when rendering failed.
const CFontGlyph& CFont::GetGlyph(uint32_t code) {
  code &= 0xFFFF;
  // Only the 26 ASCII letters are folded: 'a' (97) becomes 'A' (65), while accented letters keep
  // their own glyphs.
  if (m_bAllCaps && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  // Grows just far enough, so code 300 makes 301 records. Growing may move the table, which
  // invalidates references to records obtained earlier.
  if (code >= m_Glyphs.size()) m_Glyphs.resize(std::min<size_t>(size_t(code) + 1, kMaxGlyphCount));
  CFontGlyph& record = m_Glyphs[code];
  if (record.m_pFrame == nullptr) GenerateGlyph(record, code);
  return record;
}

// Renders one glyph and fills its record. On failure the new frame is deleted and the record left
// as it was, so its null frame makes GetGlyph try again next time.
bool CFont::GenerateGlyph(CFontGlyph& record, uint32_t code) {
  auto* frame = new CFrame;
  // Writes full opacity into the font's own colour, not into a copy, so GetColor reports alpha 255
  // from here on.
  m_Color.Set(m_Color.GetRed(), m_Color.GetGreen(), m_Color.GetBlue(), 255);
  // The face takes path and size only when it is opened; later changes reach it only after it has
  // been dropped.
  if (!m_pFace) {
    DString path;
    GetFontFileList().GetString(m_FontFileIndex, path);
    m_pFace = std::make_unique<CFreeTypeFont>(path.GetText(), m_PointSize);
  }
  if (!m_pFace->RenderGlyph(*frame, code, m_Color)) {
    delete frame;
    return false;
  }
  record.m_pFrame = frame;
  // Width and ink bounds are taken from the frame as rendered, before ProcessGlyphFrame converts
  // and encodes it.
  record.m_Advance = static_cast<uint32_t>(frame->GetWidth());
  CRect bounds{0, 0, 0, 0};
  frame->GetContentBounds(bounds);
  // Clamped before the cast, since a negative bottom would turn into a huge unsigned value and win
  // every maximum in GetMaxInkBottom.
  record.m_InkBottom = static_cast<uint32_t>(std::max(0, bounds.bottom));
  ProcessGlyphFrame(*frame);
  return true;
}

// Frames handed out by GetGlyphFrame are deleted here, so callers must not keep them across a
// change of family, size or capitals.
void CFont::ReleaseGlyphs() {
  m_pFace.reset();
  m_LineHeight = 0;
  // The remembered layout was measured with the old advances.
  m_WrappedTextCache.m_pKey = nullptr;
  for (CFontGlyph& record : m_Glyphs) {
    delete record.m_pFrame;
    record = CFontGlyph();
  }
}

void CFont::BeforeRead() {
  CObject::BeforeRead();
  // Reading resets every property, and a reset stores the value without its setter.
  ReleaseGlyphs();
}

FontPreviewRowMaker g_FontPreviewRowMaker = nullptr;

// Returns the maker that was installed before, so that a caller can put it back.
FontPreviewRowMaker SetFontPreviewRowMaker(FontPreviewRowMaker maker) {
  FontPreviewRowMaker previous = g_FontPreviewRowMaker;
  g_FontPreviewRowMaker = maker;
  NoteHookInstalled("SetFontPreviewRowMaker", maker != nullptr);
  return previous;
}

// Only the face is dropped: glyphs already made and the cached line height stay.
void CFont::AddEditorPanels(CPropertyWindow* window) {
  CObject::AddEditorPanels(window);
  m_pFace.reset();
  if (!g_FontPreviewRowMaker) RequireHook("SetFontPreviewRowMaker");
  g_FontPreviewRowMaker(window, this);
}

// Control codes are answered without touching the table. The frame returned belongs to the font.
CFrame* CFont::GetGlyphFrame(uint32_t code) {
  if (code < kFirstDrawnCode) return nullptr;
  return GetGlyph(code).m_pFrame;
}

uint32_t CFont::GetCharWidth(uint32_t code) {
  if (code < kFirstDrawnCode) return 0;
  return GetGlyph(code).m_Advance;
}

// Asking for 'A' has the side effect of opening the face if that glyph does not exist yet. The
// height is tested again afterwards because an overriding GetCharGlyph may have set it through
// SetKnownLineHeight, and that value must win over the face's ascent.
void CFont::EnsureLineHeight() {
  if (m_LineHeight != 0) return;
  GetCharGlyph('A');
  if (m_LineHeight == 0 && m_pFace) m_LineHeight = m_pFace->GetAscent();
}

int32_t CFont::GetLineHeight() {
  EnsureLineHeight();
  return m_LineHeight;
}

// Uses the first generated glyph in code order and adds its frame's vertical offset to the ascent:
// offset 4 and ascent 12 give 16. Without any glyph the ascent alone is returned.
int32_t CFont::GetLineStep() {
  for (const CFontGlyph& record : m_Glyphs) {
    if (record.m_pFrame != nullptr) {
      int32_t offsetY = record.m_pFrame->GetOffsetY();
      EnsureLineHeight();
      return offsetY + m_LineHeight;
    }
  }
  EnsureLineHeight();
  return m_LineHeight;
}

// Counts one line more than there are "\n" characters, and adds the spacing after the last line
// too: "a\nb" with step 16 and spacing 2 is 36 high.
int32_t CFont::GetTextBlockHeight(const DString& text, int32_t spacing) {
  return (GetLineStep() + spacing) * (static_cast<int32_t>(text.CountChar('\n')) + 1);
}

int32_t CFont::GetTextBlockHeight(const char* text, int32_t spacing) {
  return GetTextBlockHeight(DString(text), spacing);
}

int32_t CFont::GetPointSize() { return CeilToInt(m_PointSize); }

// Stops at the terminator even when count is larger; a negative count means no limit. Null text
// has width 0. Each character not seen before is rendered on the way.
template <typename Char>
int32_t CFont::SumAdvances(const Char* text, int32_t count) {
  if (text == nullptr) return 0;
  int32_t width = 0;
  for (int32_t i = 0; (count < 0 || i < count) && text[i] != 0; ++i) {
    width += static_cast<int32_t>(GetCharWidth(CodeOf(text[i])));
  }
  return width;
}

int32_t CFont::GetTextWidth(const char* text, int32_t count) { return SumAdvances(text, count); }

int32_t CFont::GetWideTextWidth(const char16_t* text, int32_t count) { return SumAdvances(text, count); }

int32_t CFont::GetStringWidth(const DString& text, int32_t count) {
  return text.IsWide() ? GetWideTextWidth(text.GetData(), count) : GetTextWidth(text.GetText(), count);
}

// The terminator closes a line just as "\n" does, so the last line takes part in the maximum and
// empty text gives 0.
int32_t CFont::GetStringWidthByLines(const DString& text) {
  int32_t widest = 0;
  int32_t line = 0;
  for (uint32_t i = 0;; ++i) {
    uint32_t code = text.GetAt(i);
    if (code == 0 || code == '\n') {
      widest = std::max(widest, line);
      line = 0;
      if (code == 0) break;
      continue;
    }
    line += static_cast<int32_t>(GetCharWidth(code));
  }
  return widest;
}

int32_t CFont::GetStringWidthByLines(const char* text) { return GetStringWidthByLines(DString(text)); }

// A maximum over the whole text: line breaks do not add up, and the frames' vertical offsets are
// not included.
int32_t CFont::GetStringHeight(const DString& text) {
  int32_t tallest = 0;
  for (uint32_t i = 0;; ++i) {
    uint32_t code = text.GetAt(i);
    if (code == 0) break;
    if (CFrame* frame = GetGlyphFrame(code)) tallest = std::max(tallest, frame->GetHeight());
  }
  return tallest;
}

// Unlike GetStringHeight, this asks for a glyph for every code, control characters included. A
// glyph that could not be rendered counts 0.
int32_t CFont::GetMaxInkBottom(const DString& text) {
  uint32_t deepest = 0;
  for (uint32_t i = 0;; ++i) {
    uint32_t code = text.GetAt(i);
    if (code == 0) break;
    deepest = std::max(deepest, GetWideCharGlyph(static_cast<uint16_t>(code)).m_InkBottom);
  }
  return static_cast<int32_t>(deepest);
}

int32_t CFont::CountPrintable(const DString& text) {
  int32_t count = 0;
  for (uint32_t i = 0;; ++i) {
    uint32_t code = text.GetAt(i);
    if (code == 0) break;
    if (code >= kFirstPrintableCode) ++count;
  }
  return count;
}

// Draws one line from left to right. Alignment is settled first by moving x, so the loop always
// works from the left edge. With a fixed cell the pen moves by the cell's advance, otherwise by
// each glyph's own.
template <typename Char>
void CFont::DrawCharacters(CFrameInterface* frame, int32_t x, int32_t y, const Char* text, int32_t alignment,
                           uint32_t fixedCell) {
  int32_t cell = 0;
  if (fixedCell >= kFirstDrawnCode) cell = static_cast<int32_t>(GetGlyph(fixedCell).m_Advance);
  if (text == nullptr || text[0] == 0) return;
  if (alignment == kAlignCentre || alignment == kAlignRight) {
    int32_t width = 0;
    if (cell != 0) {
      int32_t printable = 0;
      for (const Char* c = text; *c != 0; ++c) {
        if (CodeOf(*c) >= kFirstPrintableCode) ++printable;
      }
      // Three digits in a cell of 8 make 24, so centring moves x left by 12 and right alignment by
      // 24.
      width = printable * cell;
    } else {
      // The same advances that move the pen below, so the aligned text ends where the measurement
      // says.
      width = SumAdvances(text, -1);
    }
    x -= alignment == kAlignCentre ? static_cast<int32_t>(static_cast<uint32_t>(width) >> 1) : width;
  }
  for (const Char* c = text; *c != 0; ++c) {
    uint32_t code = CodeOf(*c);
    // Skipped without moving the pen, so "\n" does not start a new line here.
    if (code < kFirstDrawnCode) continue;
    const CFontGlyph& record = GetGlyph(code);
    CFrame* glyph = record.m_pFrame;
    if (glyph == nullptr) continue;
    // Copied before anything is drawn, so the pen step no longer depends on the record reference.
    uint32_t advance = record.m_Advance;
    // Centres the glyph in its cell: width 5 in a cell of 8 starts 1 pixel in. A glyph wider than
    // the cell gets a negative shift and overhangs.
    int32_t drawX = cell != 0 ? x + (cell - glyph->GetWidth()) / 2 : x;
    frame->BlitAt(glyph, drawX, y, m_pBlitType);
    if (g_bShowGlyphBoxes && !g_bDrawingGlyphBoxLabel) DrawGlyphBox(frame, x, y, cell, code, glyph);
    x += cell != 0 ? cell : static_cast<int32_t>(advance);
  }
}

void CFont::DrawText(CFrameInterface* frame, int32_t x, int32_t y, const DString& text, int32_t alignment,
                     uint32_t fixedCell) {
  if (text.IsWide()) {
    DrawCharacters(frame, x, y, text.GetData(), alignment, fixedCell);
  } else {
    DrawCharacters(frame, x, y, text.GetText(), alignment, fixedCell);
  }
}

void CFont::DrawCString(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t alignment,
                        uint32_t fixedCell) {
  DrawCharacters(frame, x, y, text, alignment, fixedCell);
}

void CFont::DrawNumber(CFrameInterface* frame, int32_t x, int32_t y, int32_t value, int32_t alignment) {
  // The longest value, -2147483648, needs 11 characters and a terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  DrawCString(frame, x, y, text, alignment, 0);
}

// Repeats the alignment arithmetic of DrawCharacters without a fixed cell, and the two must stay
// in step: text 30 wide centred on 100 clears columns 85 up to 115.
void CFont::ClearTextArea(CFrameInterface* frame, int32_t x, int32_t y, const char* text, int32_t alignment) {
  int32_t width = GetTextWidth(text, -1);
  int32_t left = x;
  if (alignment == kAlignCentre) {
    left = x - static_cast<int32_t>(static_cast<uint32_t>(width) >> 1);
  } else if (alignment == kAlignRight) {
    left = x - width;
  }
  frame->ClearRect(CRect{left, y, left + width, y + GetPointSize()});
}

void CFont::ClearNumberArea(CFrameInterface* frame, int32_t x, int32_t y, int32_t value, int32_t alignment) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  ClearTextArea(frame, x, y, text, alignment);
}

void CFont::DrawGlyphBox(CFrameInterface* frame, int32_t penX, int32_t y, int32_t cell, uint32_t code,
                         CFrame* glyph) {
  // Must match the centring in DrawCharacters, or the outline would sit beside the glyph.
  int32_t boxX = penX + (cell != 0 ? (cell - glyph->GetWidth()) / 2 : 0);
  CRect box;
  glyph->GetBounds(box);
  box.Offset(boxX, y);
  const int32_t l = box.left, t = box.top, r = box.right, b = box.bottom;
  const CColor edge = CColor::CColorRGBA(50, 25, 220, 100);
  frame->FillRectCoords(l, t, r, t + 1, edge);
  // The maximum keeps the line inside the box: for a box of height 0 it gives an empty rectangle,
  // not a row above the top.
  frame->FillRectCoords(l, std::max(t, b - 1), r, b, edge);
  frame->FillRectCoords(l, t, l + 1, b, edge);
  frame->FillRectCoords(std::max(l, r - 1), t, r, b, edge);
  // Takes the glyph's vertical offset back out of the box top, giving the row where the pen stood.
  const int32_t penRow = t - glyph->GetOffsetY();
  frame->FillRectCoords(l, penRow, r, penRow + 1, CColor::CColorRGBA(50, 225, 120, 100));
  const int32_t ascentRow = t + GetLineHeight();
  frame->FillRectCoords(l, ascentRow, r, ascentRow + 1, CColor::CColorRGBA(250, 25, 120, 100));

  int32_t mouseX = 0, mouseY = 0;
  GetInputMousePosition(&mouseX, &mouseY);
  // Right and bottom edges are exclusive, so the mouse is never inside two adjoining boxes at
  // once.
  if (mouseX < l || mouseX >= r || mouseY < t || mouseY >= b) return;
  CFont* label = EditorFont();
  if (label == nullptr) return;
  // DrawNumber comes back through DrawCharacters; without this flag a label digit under the mouse
  // would ask for a label itself, and so on without end. Any return added before the flag is
  // cleared would switch the boxes off for good.
  g_bDrawingGlyphBoxLabel = true;
  const int32_t middle = l + static_cast<int32_t>(static_cast<uint32_t>(r - l) >> 1);
  frame->FillRectCoords(middle - 15, t - 4, middle + 15, t + 12, CColor::CColorRGBA(0, 0, 0, 128));
  label->DrawNumber(frame, middle, t, static_cast<int32_t>(code), kAlignCentre);
  g_bDrawingGlyphBoxLabel = false;
}

// Writes the fields directly, not through the setters, so glyphs this font already holds are not
// released. Family and blit type are not copied.
void CFont::CopySettingsFrom(CFont* other) {
  if (other == nullptr || other == this) return;
  m_PointSize = other->m_PointSize;
  m_Color = other->m_Color;
  m_bAllCaps = other->m_bAllCaps;
}

bool CFont::ReadFromText(const DString& text) {
  // Works on a copy, so narrowing leaves the caller's text as it was.
  DString narrow(text);
  if (narrow.IsWide()) narrow.MakeNarrow();
  uint32_t size = narrow.GetByteLength();
  void* copy = std::malloc(size + 1);
  if (copy == nullptr) return false;
  // The buffer has one byte more for a terminator, but the stream is given only the text's own
  // length.
  std::memcpy(copy, narrow.GetText(), size);
  static_cast<char*>(copy)[size] = 0;
  CObjectFile file;
  if (!file.OpenOnStream(new CMemoryFile(copy, size, true), kOpenRead, true)) return false;
  bool ok = ReadFromStream(&file);
  file.Close();
  return ok;
}

void CFont::SetFontFamily(void* object, int32_t index) {
  auto* font = static_cast<CFont*>(object);
  font->m_FontFileIndex = index;
  font->ReleaseGlyphs();
}

// No glyphs are released, because the blit type only matters when a finished frame is drawn.
void CFont::SetBlitTypeIndex(void* object, int32_t index) {
  auto* font = static_cast<CFont*>(object);
  font->m_BlitTypeIndex = index;
  CBlitType* blitType = GetBlitTypeById(index);
  // A name that a binary file could not resolve leaves index -1: keep drawing.
  font->m_pBlitType = blitType != nullptr ? blitType : GetTransparentMaskBlitType();
}

// The release also closes the face, which was opened at the old size.
void CFont::SetPointSize(void* object, float value) {
  auto* font = static_cast<CFont*>(object);
  font->ReleaseGlyphs();
  font->m_PointSize = value;
}

void CFont::SetAllCaps(void* object, uint8_t value) {
  auto* font = static_cast<CFont*>(object);
  font->ReleaseGlyphs();
  font->m_bAllCaps = value;
}

void CFont::RegisterProperties(ClassInfo* info) {
  info->AddProperty(new CLazyListReferenceProperty("Font Family", PROPERTY_OFFSET(CFont, m_FontFileIndex),
                                                   &FontFileListAsArray, "!default.ttf",
                                                   &CFont::SetFontFamily));
  info->AddProperty(new CLazyListReferenceProperty("Blit Type", PROPERTY_OFFSET(CFont, m_BlitTypeIndex),
                                                   &BlitTypeListAsArray, "Transparent Mask",
                                                   &CFont::SetBlitTypeIndex));
  auto* colour =
      new CColorProperty("Generated Color", PROPERTY_OFFSET(CFont, m_Color), sizeof(CColor),
                         PROPERTY_OFFSET(CFont, m_Color), kPropertyShown, 255, 255, 255, 255, nullptr);
  colour->SetShowAlpha(true);
  info->AddProperty(colour);
  info->AddProperty(new CFloatProperty("Point Size", PROPERTY_OFFSET(CFont, m_PointSize), sizeof(float),
                                       PROPERTY_OFFSET(CFont, m_PointSize), kPropertyShown, 12.0f,
                                       &CFont::SetPointSize, 3.0f, 72.0f, 1.0f));
  info->AddProperty(new CBoolProperty("Generate All Caps", PROPERTY_OFFSET(CFont, m_bAllCaps), 1,
                                      PROPERTY_OFFSET(CFont, m_bAllCaps), kPropertyShown, 0,
                                      &CFont::SetAllCaps));
}

// Built at the first call, so the registrar below gets a finished descriptor during program load,
// and later callers get the same one.
CProperty* CFont::GetOriginalPointSizeProperty() {
  static CProperty* s_Property = CFloatPropertyWithUnits("OriginalPointSize", "Points", 0, sizeof(float), 0,
                                                         kPropertyShown, 12.0f, nullptr, 0.0f, 200.0f, 1.0f);
  return s_Property;
}

IMPLEMENT_CLASS(CFont, 13.0f, &CFont::RegisterProperties);

namespace {

CDynamicPropertyRegistrar s_OriginalPointSizeRegistrar(CFont::GetOriginalPointSizeProperty(),
                                                       CFont::SGetClassInfo(), 0, nullptr);

}  // namespace

void ToggleGlyphBoxes() { g_bShowGlyphBoxes = !g_bShowGlyphBoxes; }

bool AreGlyphBoxesShown() { return g_bShowGlyphBoxes; }
