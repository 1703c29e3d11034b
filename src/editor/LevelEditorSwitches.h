// Whether the level editor may be used in this installation and whether its window is open:
// asked by props, layers, the game's draw and the recorder, so it stands apart from the
// editor window itself. The open query is the script machine's `IsLevelEditorWindowOpen`,
// kept in step with the slot here.
#pragma once

class CLevelEditorWindow;

// True when "Enable Unsupported Level Editor.txt" is in the program folder at the first call;
// later calls keep that answer for the run.
bool IsLevelEditorEnabled();
// The open editor window, or null.
CLevelEditorWindow* GetLevelEditorWindow();
// Written by the editor window as it opens (itself) and closes (null).
void SetLevelEditorWindow(CLevelEditorWindow* window);

// Lets a test ask the folder again.
void ResetLevelEditorEnabledForTest();
