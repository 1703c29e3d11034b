/*
 * Checks that a message type name gets one number for good, and that a broadcast calls the
 * handlers in the global list. A handler joins the list when constructed and leaves it when
 * destroyed, so counts are compared with one taken beforehand.
 */
#include "core/Message.h"

#include <gtest/gtest.h>

namespace {

// Counts calls separately from its answer, so a test can tell being reached from having handled
// the message.
class CountingHandler : public CMessageHandler {
 public:
  CountingHandler(uint32_t accepts, bool answer) : m_Accepts(accepts), m_Answer(answer) {}
  bool HandleMessage(CMessage& message) override {
    ++m_Calls;
    return message.GetType() == m_Accepts && m_Answer;
  }
  uint32_t m_Accepts;
  bool m_Answer;
  int m_Calls = 0;
};

TEST(Message, TypesAreNumberedOncePerName) {
  uint32_t a = RegisterMessageType("CTestAlphaMessage");
  uint32_t b = RegisterMessageType("CTestBetaMessage");
  EXPECT_NE(a, b);
  // Consecutive only because nothing registers a new name in between.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(RegisterMessageType("CTestAlphaMessage"), a);
}

TEST(Message, BroadcastReachesEveryHandlerAndLeavesWithIt) {
  uint32_t type = RegisterMessageType("CTestBroadcastMessage");
  uint32_t before = GetMessageHandlerList().GetCount();
  CountingHandler first(type, false);
  {
    CountingHandler second(type, true);
    EXPECT_EQ(GetMessageHandlerList().GetCount(), before + 2);
    EXPECT_EQ(GetMessageHandlerList().GetAt(before), &first);
    CMessage message(type);
    // True because the second handler accepts. The first one's refusal does not stop the
    // broadcast, and both are called once.
    EXPECT_TRUE(SendMessageToHandlers(message));
    EXPECT_EQ(first.m_Calls, 1);
    EXPECT_EQ(second.m_Calls, 1);
  }
  EXPECT_EQ(GetMessageHandlerList().GetCount(), before + 1);
  CMessage message(type);
  EXPECT_FALSE(SendMessageToHandlers(message));
  EXPECT_EQ(first.m_Calls, 2);
}

}  // namespace
