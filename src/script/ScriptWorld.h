// What the script vocabulary reaches of the playfield above it: the props of the layout at
// the top of the stack, and adding a prop to it. The playfield installs the real one; with
// none installed there are no props to find.
#pragma once

#include <cstdint>

#include "core/DString.h"

class CProp;

class CScriptWorld {
 public:
  virtual ~CScriptWorld() = default;
  // Every prop of every layer of the top layout, layers and props in order; stops when visit
  // answers false.
  virtual void VisitTopLayoutProps(bool (*visit)(CProp* prop, void* user), void* user) = 0;
  // The layer of the top layout that holds the prop, asked for the next prop of its series.
  virtual CProp* FindNextPropInSequence(CProp* prop) = 0;
  // At the end of the top layout's last layer, its script started; false when there is no
  // such layer (the caller keeps the prop).
  virtual bool AddToTopLayout(CProp* prop) = 0;
  // At the end of the top layout's first layer of that name (ignoring case), its script started;
  // false when there is none (the caller keeps the prop).
  virtual bool AddToTopLayoutLayer(CProp* prop, const DString& name) {
    (void)prop;
    (void)name;
    return false;
  }
  // Into every layer of that name of the current layout, each later one a copy; the layout
  // takes the prop (destroyed when no layer has the name). False without a current layout
  // (the caller keeps the prop).
  virtual bool AddToTopLayoutLayersNamed(CProp* prop, const DString& name) {
    (void)prop;
    (void)name;
    return false;
  }
};

CScriptWorld* GetScriptWorld();
void SetScriptWorld(CScriptWorld* world);
