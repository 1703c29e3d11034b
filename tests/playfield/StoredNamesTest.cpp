/*
 * Checks that object text using older class and property names still loads, that it is written
 * back under the current names, and that certain misspelt names stay as they are. Each case loads
 * a text into an object, looks at the fields it filled, and writes it out again to search the
 * result. Audio entries are resolved by name through the global audio list, so that list is filled
 * before the load and emptied after the object is gone.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "object/ClassInfo.h"
#include "object/ClassList.h"
#include "object/ObjectSaveLoad.h"
#include "object/ObjectTextOf.h"
#include "platform/sound/AudioObjects.h"
#include "platform/sound/MusicMixer.h"
#include "playfield/WayPointMap.h"
#include "script/GenericExpressions.h"

namespace {

// Reports the class info of CAudio itself, so list entries pass as plain audio objects while Play
// makes no sound and needs no device.
class SilentAudio : public CAudio {
 public:
  ClassInfo* GetClassInfo() const override { return CAudio::SGetClassInfo(); }
  void Play(const CAudioPlayParams&) override {}
};

// Returns null when the text gives no object, which the tests check first. The caller deletes the
// result.
CObject* Load(const std::string& text) {
  return CreateObjectFromMemory(text.data(), static_cast<uint32_t>(text.size()));
}

using objecttest::TextOf;

}  // namespace

TEST(StoredNames, OldNamesLoadAndSaveCanonical) {
  CObject* map = Load("CPathData\r\n{\r\n\tMaxDistToConnect=40\r\n}\r\n");
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->IsKindOf(CWayPointMap::SGetClassInfo()));
  EXPECT_EQ(static_cast<CWayPointMap*>(map)->m_MaxDistToConnect, 40u);
  const std::string written = TextOf(map);
  // Position 0 means that the text opens with the current class name. The minimum distance was not
  // in the input, and so it does not appear in the output.
  EXPECT_EQ(written.find("CWayPointMap"), 0u) << written;
  EXPECT_EQ(written.find("MinDistBetweenWayPoints"), std::string::npos) << written;
  delete map;

  GetAudioList().AddWithObject(new SilentAudio, "!None");
  GetAudioList().AddWithObject(new SilentAudio, "Beep");
  CObject* series = Load(
      "CAudioSeriesFromSet\r\n{\r\n\tRandom "
      "List=Array\r\n\t{\r\n\t\tAudio=Beep\r\n\t\tAudio=Beep\r\n\t}\r\n}\r\n");
  ASSERT_NE(series, nullptr);
  // Naming the same audio twice gives two entries; duplicates are not merged.
  EXPECT_EQ(static_cast<CAudioSet*>(series)->GetSetCount(), 2u);
  EXPECT_EQ(static_cast<CAudioSet*>(series)->GetSetAt(0), GetAudioList().Find("Beep"));
  EXPECT_NE(TextOf(series).find("Audio Set"), std::string::npos) << TextOf(series);
  delete series;
  GetAudioList().RemoveAll();

  EXPECT_NE(CMusicMixerData::SGetClassInfo()->FindProperty("Ambiant Song"), nullptr);
}

TEST(StoredNames, MisspellingsStayExact) {
  // These spellings are lookup keys for stored data, so correcting one here or in the class would
  // make existing texts fail to load.
  EXPECT_NE(GetClassList()->Find("CExpresionVSynchState", nullptr), nullptr);
  EXPECT_NE(GetClassList()->Find("CExpresionIsFullScreenState", nullptr), nullptr);
  CObject* random = Load("CExpressionRandomInteger\r\n{\r\n\tMinumum (inclusive)=3\r\n}\r\n");
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(static_cast<CExpressionRandomInteger*>(random)->m_Minimum, 3);
  EXPECT_NE(TextOf(random).find("Minumum (inclusive)=3"), std::string::npos);
  delete random;
}
