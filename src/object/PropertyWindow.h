// What the property kinds need of the property window that hosts their editor rows. The
// window itself belongs to the editors, which implement it; the object model sees only this
// interface.
#pragma once

#include <cstdint>

#include "core/DString.h"

class CJWindow;
class CObject;
class CProperty;
class CPropertyEditor;

class CPropertyWindow {
 public:
  virtual ~CPropertyWindow();

  // Appends the editor as the row of one property in its group and lets it build its
  // controls; a null editor (one that could not be created) adds no row.
  virtual void AddPropertyRow(CPropertyEditor* editor, const DString& rowLabel) = 0;
  // The page that holds the rows of a category ("General" for an empty one).
  virtual CJWindow* GetCategoryPage(const DString& category) = 0;
  // The editor of the selected row, or null.
  virtual CPropertyEditor* GetActiveRow() = 0;
  // Rebuilds the rows on the edited objects and selects the row of the given field or
  // element (a slot was deleted, inserted or appended).
  virtual void RebuildAndSelect(void* target, CProperty* descriptor, int32_t flag) = 0;
  // Opens a further property window on the same objects.
  virtual void OpenOnSameTargets() = 0;
  // Pixels by which the next row label is moved down, once.
  virtual void SetPendingLabelOffset(int32_t pixels) { (void)pixels; }
  // The shown object and the object whose file is saved at close.
  virtual CObject* GetEditedObject() { return nullptr; }
  virtual CObject* GetOwner() { return nullptr; }
  // Whether the rows accept changes.
  virtual bool IsEditable() { return true; }
  // Rows were added on an object that can die while the window shows it (an owned object
  // that is replaced): once it has, the window rebuilds before its rows are used again.
  virtual void WatchShownObject(CObject* object) { (void)object; }
};

// The editor rows of the property kinds come from the editors, which install one factory
// per kind; until then a kind offers no row.
enum : int32_t {
  kEditorInt,
  kEditorLong,
  kEditorUInt,
  kEditorInt64,
  kEditorFloat,
  kEditorDouble,
  kEditorBool,
  kEditorBitFlag,
  kEditorCharString,
  kEditorString,
  kEditorColor,
  kEditorIntPair,
  kEditorFloatPair,
  kEditorObjectReference,
  kEditorResourceReference,
  kEditorArrayCount,
  kEditorArrayNewSlot,
  kEditorObjectPointer,
  kEditorKindCount,
};
using PropertyEditorFactory = CPropertyEditor* (*)(CProperty* descriptor, void* object,
                                                   CPropertyWindow* window, CProperty* rowDescriptor);
PropertyEditorFactory SetPropertyEditorFactory(int32_t kind, PropertyEditorFactory factory);
// Makes the kind's editor and adds it to the window as a row under the label.
void AddPropertyEditorRow(int32_t kind, CProperty* descriptor, CPropertyWindow* window, void* object,
                          CProperty* rowDescriptor, const DString& rowLabel);

// Tells the property windows that an object is about to be deleted, so rows on it go away.
// Does nothing until the editors install a handler.
using ObjectDeletedHandler = void (*)(CObject* object);
void NotifyPropertyWindowObjectDeleted(CObject* object);
ObjectDeletedHandler SetObjectDeletedHandler(ObjectDeletedHandler handler);
