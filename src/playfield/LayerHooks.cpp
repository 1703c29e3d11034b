// The hooks the playfield installs below it: the script vocabulary sees the top layout.
#include "playfield/ParticlePlugin.h"
#include "playfield/PlayfieldLayer.h"
#include "playfield/PlayfieldLayout.h"
#include "playfield/SequencePlayer.h"
#include "script/Prop.h"
#include "script/ScriptWorld.h"

namespace {

// Answers script requests by asking the stack for its layout on each call and keeping no pointer
// between calls, so a layout that is pushed or removed later cannot leave a stale one here. A
// missing layout gives null, false or no visits.
class CPlayfieldScriptWorld : public CScriptWorld {
 public:
  void VisitTopLayoutProps(bool (*visit)(CProp* prop, void* user), void* user) override {
    CPlayfieldLayout* layout = GetPlayfieldStack().GetTopLayout();
    if (!layout) return;
    // Layer and prop counts are read again on every step instead of being stored. The walk stops
    // completely, not just for this layer, as soon as the visitor returns false.
    for (uint32_t l = 0; l < layout->GetLayerCount(); ++l) {
      CPlayfieldLayer* layer = layout->GetLayer(l);
      for (uint32_t i = 0; i < layer->GetPropCount(); ++i)
        if (CProp* prop = layer->GetProp(i))
          if (!visit(prop, user)) return;
    }
  }
  CProp* FindNextPropInSequence(CProp* prop) override {
    CPlayfieldLayout* layout = GetPlayfieldStack().GetTopLayout();
    CPlayfieldLayer* layer = layout ? layout->FindLayerContainingProp(prop) : nullptr;
    return layer ? layer->FindNextPropInSequence(prop) : nullptr;
  }
  bool AddToTopLayout(CProp* prop) override {
    CPlayfieldLayout* layout = GetPlayfieldStack().GetTopLayout();
    if (!layout || layout->GetLayerCount() == 0) return false;
    // The last layer takes the prop: with 3 layers that is index 2. The zero check above matters
    // because the count is unsigned and 0 - 1 would wrap.
    layout->GetLayer(layout->GetLayerCount() - 1)->AddProp(prop);
    return true;
  }
  bool AddToTopLayoutLayer(CProp* prop, const DString& name) override {
    CPlayfieldLayout* layout = GetPlayfieldStack().GetTopLayout();
    CPlayfieldLayer* layer = layout ? layout->FindLayer(name) : nullptr;
    if (!layer) return false;
    layer->AddProp(prop);
    return true;
  }
  bool AddToTopLayoutLayersNamed(CProp* prop, const DString& name) override {
    // The layout takes the prop whether or not a layer has the name.
    CPlayfieldLayout* layout = GetCurrentPlayfieldLayout();
    if (!layout) return false;
    layout->AddPropToLayersNamed(prop, name);
    return true;
  }
};

// The constructor of this file-level object does the installing during static initialisation. The
// world is a static inside the constructor, so it is built before its address is handed over.
struct CInstallWorld {
  CInstallWorld() {
    static CPlayfieldScriptWorld s_World;
    SetScriptWorld(&s_World);
  }
} s_InstallWorld;

}  // namespace

namespace {

// Particle effects and sequence players on props.
struct CInstallPresentation {
  CInstallPresentation() {
    InstallParticleService();
    InstallSequencePlayer();
  }
} s_InstallPresentation;

}  // namespace
