/*
 * Keeps one replaceable source of answers for level-set questions; GetLevelSetServices can always
 * return an object, because the pointer starts at the built-in default and installing null puts
 * that default back.
 */
#include "game/LevelSetServices.h"

namespace {
CLevelSetServices g_DefaultServices;
CLevelSetServices* g_pServices = &g_DefaultServices;
}  // namespace

CLevelSetServices::~CLevelSetServices() = default;
bool CLevelSetServices::HasCurrentPlayer() { return false; }
int32_t CLevelSetServices::GetIntegerVariable(const char*) { return 0; }
void CLevelSetServices::SetIntegerVariable(const char*, int32_t) {}
int32_t CLevelSetServices::GetLevelSetIndex() { return 0; }
int32_t CLevelSetServices::GetCurrentGridType() { return -1; }

void SetLevelSetServices(CLevelSetServices* services) {
  g_pServices = services != nullptr ? services : &g_DefaultServices;
}

CLevelSetServices& GetLevelSetServices() { return *g_pServices; }
