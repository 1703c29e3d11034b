// The sequence list: every animation of the game is a folder "-<name>" below the list folder
// (its images and "Properties.txt"), or only a cache "Cache/<folder>/<name>.Sequence" when the
// images were left out. Items load on first use: the properties are read, then the cache is
// taken when it is up to date, else the frames are rebuilt from the images.
#pragma once

#include <cstdint>

#include "frame/FrameProcessStep.h"
#include "frame/Sequence.h"
#include "object/ResourceList.h"
#include "object/VisitorBase.h"

class CSequenceList : public CResourceList<CSequence> {
 public:
  CSequenceList() : CResourceList<CSequence>("") {}

  // Registers the list under its name and enumerates the folder: folders whose names begin
  // with '-' (at any depth that does not pass through another '-' folder), then caches of the
  // cache extension that have no folder.
  void Init(const char* listName, const char* folder, uint32_t flags);
  // The sequence of folder/-name: its properties, then its cache or a rebuild. Always an
  // object, even when nothing could be loaded.
  CObject* CreateItem(const char* folder, const char* name, CObject** outObject);

  CObject* CreateObjectFromFile(const char* folder, const char* name, CObject** outObject) override {
    return CreateItem(folder, name, outObject);
  }
  // folder/-name/Properties.txt.
  void GetItemFilePath(DString& out, int32_t index) override;
  uintptr_t GetRegistryTag() override { return reinterpret_cast<uintptr_t>(GetPreviewFactory()); }
  static ItemPreviewFactory GetPreviewFactory();

  CFrameProcessStep& GetChain() { return m_Chain; }

 private:
  CFrameProcessStep m_Chain;
  uint8_t m_bChainInitialised = 0;
};

// The one sequence list of the program, "Sequences" over "Resources" once the game starts it.
CSequenceList& GetSequenceList();
