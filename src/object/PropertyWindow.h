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
};

// Tells the property windows that an object is about to be deleted, so rows on it go away.
// Does nothing until the editors install a handler.
using ObjectDeletedHandler = void (*)(CObject* object);
void NotifyPropertyWindowObjectDeleted(CObject* object);
ObjectDeletedHandler SetObjectDeletedHandler(ObjectDeletedHandler handler);
