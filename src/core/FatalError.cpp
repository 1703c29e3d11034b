/*
 * Turns a fatal data error into a message box and process exit or, while a catching body runs,
 * into an exception that carries the report. A depth counter picks the route. With nested bodies
 * the innermost one takes the report.
 */
#include "core/FatalError.h"

#include "core/Application.h"
#include "port/Exit.h"
#include "port/MessageBox.h"

namespace {

// Main thread only, as every reader is; nested catching bodies are allowed.
int g_CatchingDepth = 0;

// Local to this file, so no handler elsewhere can name the type.
struct SCaughtFatalDataError {
  std::string m_Report;
};

}  // namespace

void ShowFatalDataError(const char* title, const char* text) {
  ShowSystemCursor();
  port::PortMessageBox(title, text, port::MB_OK, MainWindowHandle());
  SetNoSystemCursor();
}

void ExitWithFatalDataError(const char* title, const char* text) {
  if (g_CatchingDepth > 0) {
    std::string report = title ? title : "";
    report += "\n";
    report += text ? text : "";
    throw SCaughtFatalDataError{std::move(report)};
  }
  ShowFatalDataError(title, text);
  port::PortExitProcess(-1);
}

bool RunCatchingFatalDataErrors(FatalDataErrorBody body, void* user, std::string* outReport) {
  if (outReport) outReport->clear();
  ++g_CatchingDepth;
  bool ok = false;
  try {
    ok = body(user);
  } catch (SCaughtFatalDataError& caught) {
    if (outReport) *outReport = std::move(caught.m_Report);
    ok = false;
  }
  --g_CatchingDepth;
  return ok;
}
