/*
 * Keeps a pointer to the player services in use, at first a static default object, so the getter
 * never returns null; replaced objects are not deleted.
 */
#include "game/PlayerServices.h"

namespace {

CPlayerServices g_InertServices;
CPlayerServices* g_pServices = &g_InertServices;

}  // namespace

CPlayerServices::~CPlayerServices() = default;
void CPlayerServices::SetCurrentLevelScore(int32_t) {}
void CPlayerServices::RecordShapeAction(int32_t, int32_t) {}
void CPlayerServices::AddLevelTime(float) {}

CPlayerServices& GetPlayerServices() { return *g_pServices; }

void SetPlayerServices(CPlayerServices* services) { g_pServices = services ? services : &g_InertServices; }
