/*
 * Builds one object with many kinds of property, saves it as text and as binary, and feeds
 * shortened or altered copies back to the readers. The text reader may stop the program on bad
 * input, so each read runs under a capture that turns the exit into a return. The binary reader
 * reports failure through its result. The intact record is read as well and compared with the
 * source object.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "PropertyKindsFixture.h"
#include "core/MemoryFile.h"
#include "object/ArrayProperty.h"
#include "object/ObjectBinary.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"
#include "support/TestSupport.h"

namespace {

void FillKinds(kindstest::CKindsAll& object) {
  object.m_Limited = 9;
  object.m_Width = 0xFFFFFFFFu;
  object.m_Angle = 0.25f;
  object.m_Enabled = 0;
  object.m_Options = 32;
  object.m_Text = "two\nlines";
  object.m_Big = -123456789012LL;
  object.m_Precise = 0.125;
  auto* values = kindstest::Property<ArrayProperty>("Values");
  ASSERT_NE(values, nullptr);
  values->SetCount(&object, 3);
  for (int i = 0; i < 3; ++i) object.m_pValues[i] = i * 7 - 3;
  // The object takes ownership; the derived class makes the record carry a class name.
  object.m_pOwned = new kindstest::CKindsSpecialPart;
}

// Every cut of a full record, text or binary, and every damaged binary byte is read without
// a crash or an overrun; only the complete record reads back equal.
TEST(DamagedRecords, EveryCutAndDamagedByteReadsSafely) {
  kindstest::CKindsAll written;
  FillKinds(written);
  uint32_t size = 0;
  void* buffer = written.WriteTextToMemory(size);
  ASSERT_NE(buffer, nullptr);
  const std::string text(static_cast<const char*>(buffer), size);
  // WriteTextToMemory leaves the buffer to its caller, who releases it with free, so the text is
  // copied first.
  std::free(buffer);

  CObjectFile out;
  out.OpenOnStream(new CMemoryFile, kOpenCreate | kOpenWrite, true);
  written.WriteBinary(&out);
  auto* memory = static_cast<CMemoryFile*>(out.GetStream());
  const std::string binary(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());

  for (size_t length = 0; length <= text.size(); ++length) {
    std::string cut = text.substr(0, length);
    testsupport::FatalCapture capture;
    // Stays null when the read ends in a captured exit, which makes the delete below harmless.
    CObject* read = nullptr;
    testsupport::CaptureExit(
        [&] { read = CreateObjectFromMemory(cut.data(), static_cast<uint32_t>(cut.size())); });
    if (length == text.size()) {
      ASSERT_NE(read, nullptr);
      EXPECT_TRUE(read->IsEqualTo(&written));
    }
    delete read;
  }

  auto readBinary = [](const std::string& bytes, kindstest::CKindsAll& into) {
    CObjectFile file;
    auto* source = new CMemoryFile;
    source->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    source->Seek(0);
    file.OpenOnStream(source, kOpenRead, true);
    testsupport::FatalCapture capture;
    bool ok = false;
    testsupport::CaptureExit([&] { ok = CObject_ReadBin(&into, &file); });
    return ok;
  };
  for (size_t length = 0; length < binary.size(); ++length) {
    kindstest::CKindsAll read;
    EXPECT_FALSE(readBinary(binary.substr(0, length), read)) << length << " bytes";
  }
  // The first eight bytes are left as written. Results are not checked, since an altered value
  // byte can still form a valid record.
  for (size_t at = 8; at < binary.size(); ++at) {
    for (unsigned char value : {0x00, 0x7F, 0xFF}) {
      std::string damaged = binary;
      damaged[at] = static_cast<char>(value);
      kindstest::CKindsAll read;
      readBinary(damaged, read);
    }
  }
  kindstest::CKindsAll whole;
  ASSERT_TRUE(readBinary(binary, whole));
  EXPECT_TRUE(whole.IsEqualTo(&written));
}

}  // namespace
