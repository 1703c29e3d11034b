// The CLIPBOARD selection of an X display, owned and read on a connection of its own so that
// the program's private clipboard formats travel between running copies. While this program
// holds a copy its window owns the selection and answers requests from the pump: TARGETS,
// UTF8_STRING, TEXT and STRING (the text, or a private format's text form) and each private format by its
// name. Reading another owner's contents converts the selection into a property of our own
// window and waits for it, at most a few seconds; large transfers go in INCR steps both ways.
// What another owner offers is fetched once per change of owner (XFixes tells of changes).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace port {

class X11Selection {
 public:
  // The selection of the display SDL's video runs on, opened on first use; null when the video
  // driver is not X11 or the display cannot be opened.
  static X11Selection* Get();
  // The selection Get opened, without opening one.
  static X11Selection* GetIfOpen();
  // Closes the connection of the selection Get made, if any.
  static void Shutdown();

  ~X11Selection();
  X11Selection(const X11Selection&) = delete;
  X11Selection& operator=(const X11Selection&) = delete;

  // Takes the selection with these contents; false when the server did not give it.
  bool Own(const std::string& utf8Text, bool hasText,
           const std::map<std::string, std::vector<uint8_t>>& formats);
  bool IsOwner() const { return m_bOwner; }
  // Another owner's offer: its target names, and the bytes of one target. False when there is
  // no other owner or it did not answer.
  bool GetTargets(std::vector<std::string>* targets);
  bool Fetch(const std::string& target, std::vector<uint8_t>* bytes);
  // Answers requests and follows changes of owner; the message pump calls it.
  void Pump();
  // Grows whenever another program takes the selection or changes what it holds.
  uint32_t GetForeignChanges() const { return m_ForeignChanges; }

 private:
  struct Transfer;  // an INCR send in progress
  X11Selection(void* display, unsigned long window);
  void Handle(void* event);
  void AnswerRequest(void* event);
  bool WaitFor(int type, unsigned long window, unsigned long property, void* event);
  bool ReadProperty(unsigned long property, std::vector<uint8_t>* bytes, unsigned long* type);
  bool Convert(unsigned long target, std::vector<uint8_t>* bytes, unsigned long* type);
  unsigned long Intern(const std::string& name);
  std::string AtomName(unsigned long atom);
  unsigned long ServerTime();
  void ForgetForeign();

  void* m_pDisplay;        // Display*
  unsigned long m_Window;  // our own, never mapped
  int m_FixesEvent = -1;   // XFixes' first event number, -1 without XFixes
  unsigned long m_Clipboard, m_Targets, m_Utf8, m_Text8, m_Incr, m_Timestamp, m_Multiple, m_Property,
      m_AtomType;
  size_t m_ChunkBytes = 0;  // the largest property written in one piece
  bool m_bOwner = false;
  unsigned long m_OwnedSince = 0;
  std::string m_Text;
  bool m_bHasText = false;
  std::map<std::string, std::vector<uint8_t>> m_Formats;
  std::vector<Transfer*> m_Transfers;
  uint32_t m_ForeignChanges = 0;
  // Another owner's offer, fetched once per change.
  bool m_bForeignTargetsRead = false;
  bool m_bForeignTargetsOk = false;
  std::vector<std::string> m_ForeignTargets;
  std::map<std::string, std::pair<bool, std::vector<uint8_t>>> m_ForeignData;
  unsigned long m_ForeignOwner = 0;
};

}  // namespace port
