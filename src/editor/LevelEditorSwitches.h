// Which level editor window is open, asked by props, layers, the game's draw and the
// recorder, so it stands apart from the editor window itself. The open query is the script
// machine's `IsLevelEditorWindowOpen`, kept in step with the slot here; whether the editor
// may be used at all is the game root's `IsLevelEditorEnabled` (game/GameRoot.h), which the
// game asks below the editors.
#pragma once

class CLevelEditorWindow;

// The open editor window, or null.
CLevelEditorWindow* GetLevelEditorWindow();
// Written by the editor window as it opens (itself) and closes (null).
void SetLevelEditorWindow(CLevelEditorWindow* window);
