// The font of the engine's debug texts (polygon edge numbers among them), which the game
// base above hands out once its windows are set up. The game base installs the source at
// program load; without a source, or before the windows, there is no font.
#pragma once

class CFont;

using DebugFontSource = CFont* (*)();
void SetDebugFontSource(DebugFontSource source);
CFont* GetEngineDebugFont();
