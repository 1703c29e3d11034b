// The engine's thin layer over the operating system for everything that is not a file:
// the program's own path, the command line, other programs and documents, message boxes,
// tick counts, the debugger output and the translation of virtual keys into engine key
// codes. It also keeps the file-name handlers through which any registered object can be
// saved without knowing where it lives.
#pragma once

#include "core/DString.h"

#include <cstdint>
#include <string>
#include <vector>

class CObject;

// The file of the start-up module (the launcher's own program when the record names
// none). False, with an empty buffer, when the path cannot be found or does not fit.
bool GetModuleFilePath(char* buffer, uint32_t size);
// That path up to and including its last separator.
bool GetModuleFolder(char* buffer, uint32_t size);
// The same folder at any length; empty when the path cannot be found.
std::string GetModuleFolderText();
// The file name of that path, cut at its first '.' and its first blank.
bool GetModuleBaseName(char* buffer, uint32_t size);
bool SetCurrentFolderFromModule();
// The system's temporary folder, with a trailing separator.
bool GetTempFolder(char* buffer, uint32_t size);

// The process's command line, stored once at start-up before any switch is queried.
void SetCommandLineText(const char* text);
const DString& GetCommandLineText();
// Whether the first case-insensitive occurrence of the switch ends the command line or is
// followed by a tab, blank, CR or LF.
bool HasCommandLineSwitch(const char* switchText);

using ProcessHandle = intptr_t;

// Starts a program with its own argument vector, never through a shell: each argument
// reaches the program whole, whatever blanks or quotes it holds. '\' in the program path
// and the working folder (null: the current one) separate folders. hidden sends the
// program's output nowhere. The handle, when asked for, is 0 on failure.
bool RunProgram(const char* programPath, const std::vector<DString>& arguments, bool hidden,
                ProcessHandle* pProcess = nullptr, const char* workingFolder = nullptr);
bool IsProcessRunning(ProcessHandle process);
// A document, folder or web address, opened by the desktop's handler for it.
bool OpenDocument(const char* path);
void CloseMainWindow();

// An OK box over the main window, with the arrow cursor showing.
void ShowMessageBox(const char* title, const char* text);
uint32_t GetScreenColorDepth();
// The millisecond tick, low 24 bits.
uint32_t GetTickCount24();
// a * 2^(shift & 31) / b, rounded to nearest; -1 when b is 0 or the result overflows.
int32_t MulDivPow2(int32_t a, int32_t b, int32_t shift);
void OutputDebugText(const char* text);

// Engine key codes of virtual keys (2 to 30); 0 for keys without one. Tab counts only
// while a Ctrl key is held.
uint32_t TranslateVirtualKey(uint32_t virtualKey);

// A handler names the file that holds an object, or answers false when it does not know it.
using FileNameHandler = bool (*)(CObject* object, DString& fileName);
void RegisterFileNameHandler(FileNameHandler handler);
// The first handler, in registration order, that knows the object's file.
bool GetFileNameForObject(CObject* object, DString& fileName);
// Saves the object to its file in text form; false when no handler knows the file.
bool SaveObject(CObject* object);
// What SaveObject writes with: the object model installs it at program load; until then
// nothing is saved.
using ObjectFileSaver = bool (*)(CObject* object, const DString& fileName);
void SetObjectFileSaver(ObjectFileSaver saver);
// True when no handler knows the object's file, else whether that file may be written.
bool CanSaveObject(CObject* object);
