// Loading an object text of 4,000 records (about 1.1 MB: ints, floats, a bool, strings, a colour
// and an int array each) from memory, from disk (whole-file load) and line by line through the
// plain file stream, against RapidJSON and nlohmann-json parsing the same content as JSON and
// filling plain structs with it, and RapidJSON filling the same engine objects the text reader
// fills: the like-for-like rival, from memory, from the whole file read at once, and parsed as
// it is read through its own buffered file stream (the rival of the line-by-line read). The
// engine's text is the writer's own; the JSON holds the same values. Each run reports its own
// text's MB/s and records/s; compare records/s (the same content) across the rows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/filereadstream.h>

#include "blit/Color.h"
#include "blit/ColorProperty.h"
#include "core/DString.h"
#include "core/MemoryFile.h"
#include "object/ArrayProperty.h"
#include "object/BoolProperty.h"
#include "object/ClassInfo.h"
#include "object/EmbeddedObjectProperty.h"
#include "object/FloatProperty.h"
#include "object/IntProperty.h"
#include "object/Object.h"
#include "object/ObjectFile.h"
#include "object/ObjectSaveLoad.h"
#include "object/StringProperty.h"

namespace benchtext {

// Shared by the generator, the load checks and the rate counter, so changing it here alters the
// content and what every row expects together.
constexpr int kRecords = 4000;
constexpr int kValues = 3;

// The engine-side record. RegisterRecord describes these fields by offset and size, so a field
// whose type changes here must have its registration changed with it.
class CBenchRecord : public CObject {
  DECLARE_CLASS_INFO(CBenchRecord, CObject)
 public:
  CBenchRecord() { ConstructOwnProperties(); }
  ~CBenchRecord() override { DestructOwnProperties(); }

  int32_t m_Id = 0;
  int32_t m_Score = 0;
  float m_Speed = 0;
  float m_Weight = 0;
  uint8_t m_Visible = 0;
  DString m_Name;
  DString m_Note;
  CColor m_Tint;
  // Count, capacity and pointer form one array, registered together as "Values". Size it through
  // the ArrayProperty's SetCount before indexing m_pValues; the code below writes elements but
  // never sets these three by hand.
  uint32_t m_ValueCount = 0;
  uint32_t m_ValueCapacity = 0;
  int32_t* m_pValues = nullptr;
};

// The root object of the text. Its records lie by value in one block, so m_pRecords[i] is the
// record itself and not a pointer to one.
class CBenchBook : public CObject {
  DECLARE_CLASS_INFO(CBenchBook, CObject)
 public:
  CBenchBook() { ConstructOwnProperties(); }
  ~CBenchBook() override { DestructOwnProperties(); }

  uint32_t m_RecordCount = 0;
  uint32_t m_RecordCapacity = 0;
  CBenchRecord* m_pRecords = nullptr;
};

// Describes each field of CBenchRecord by name, offset and size. The names are also a contract
// with the rest of the benchmark: "Values" is looked up again through FindProperty, and the JSON
// uses the same names as its keys.
void RegisterRecord(ClassInfo* info) {
  info->AddProperty(
      new CIntProperty("Id", PROPERTY_OFFSET(CBenchRecord, m_Id), 4, 0, kPropertyShown, 0, nullptr, 0, 0));
  info->AddProperty(new CIntProperty("Score", PROPERTY_OFFSET(CBenchRecord, m_Score), 4, 0, kPropertyShown, 0,
                                     nullptr, 0, 0));
  info->AddProperty(new CFloatProperty("Speed", PROPERTY_OFFSET(CBenchRecord, m_Speed), 4, 0, kPropertyShown,
                                       0, nullptr, 0, 0, 0));
  info->AddProperty(new CFloatProperty("Weight", PROPERTY_OFFSET(CBenchRecord, m_Weight), 4, 0,
                                       kPropertyShown, 0, nullptr, 0, 0, 0));
  info->AddProperty(new CBoolProperty("Visible", PROPERTY_OFFSET(CBenchRecord, m_Visible), 1, 0,
                                      kPropertyShown, 0, nullptr));
  info->AddProperty(new CStringProperty("Name", PROPERTY_OFFSET(CBenchRecord, m_Name), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(new CStringProperty("Note", PROPERTY_OFFSET(CBenchRecord, m_Note), sizeof(DString), 0,
                                        kPropertyShown, "", nullptr));
  info->AddProperty(CColorProperty::CColorPropertyFromColor(
      "Tint", PROPERTY_OFFSET(CBenchRecord, m_Tint), sizeof(CColor), 0, kPropertyShown, nullptr, nullptr));
  // The element property has offset 0 because it describes one int32_t measured from the start of
  // its own element, while the three offsets before it are measured from the record.
  info->AddProperty(new ArrayProperty(
      "Values", PROPERTY_OFFSET(CBenchRecord, m_ValueCount), 4,
      PROPERTY_OFFSET(CBenchRecord, m_ValueCapacity), 4, PROPERTY_OFFSET(CBenchRecord, m_pValues),
      sizeof(int32_t*), "m_pValues", true,
      new CIntProperty("Value", 0, 4, 0, kPropertyShown, 0, nullptr, 0, 0), kPropertyShown, nullptr));
}

// Registers the records as an array of embedded objects, with sizeof(CBenchRecord) as the element
// size. It needs the class info of CBenchRecord, which it asks for when this function runs.
void RegisterBook(ClassInfo* info) {
  info->AddProperty(new ArrayProperty(
      "Records", PROPERTY_OFFSET(CBenchBook, m_RecordCount), 4, PROPERTY_OFFSET(CBenchBook, m_RecordCapacity),
      4, PROPERTY_OFFSET(CBenchBook, m_pRecords), sizeof(CBenchRecord*), "m_pRecords", false,
      new CEmbeddedObjectProperty("Record", 0, sizeof(CBenchRecord), 0, CBenchRecord::SGetClassInfo(),
                                  kPropertyShown),
      kPropertyShown, nullptr));
}

IMPLEMENT_CLASS(CBenchRecord, 0, &RegisterRecord);
IMPLEMENT_CLASS(CBenchBook, 0, &RegisterBook);

// What the JSON readers fill.
struct Record {
  int32_t id = 0, score = 0;
  float speed = 0, weight = 0;
  bool visible = false;
  std::string name, note;
  uint8_t tint[4] = {};
  std::vector<int32_t> values;
};

// Holds both texts and owns the temporary folder. The destructor deletes that folder, so exactly
// one Content may hold a given folder name: a second copy going out of scope would take the files
// with it.
struct Content {
  ~Content() {
    std::error_code ec;
    // An empty name means no folder was made, so there is nothing to remove. The error_code form
    // reports a failure without throwing, which a destructor must not do.
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
  std::string text, json;  // the engine's text and the JSON of the same records
  std::string textPath, jsonPath;
  bool ok = false;
};

// The generator picks words with rng() % 16, so the list must keep at least sixteen entries, and
// entries beyond the sixteenth would not be picked.
const char* const kWords[] = {"amber",  "basalt",  "cobalt", "dune",    "ember", "fjord",
                              "garnet", "harbour", "indigo", "juniper", "kelp",  "lagoon",
                              "meadow", "nectar",  "onyx",   "pebble"};

// Builds the content once, on the first call, and hands the same object to every benchmark. Any
// step that fails returns early with ok still false, and each benchmark then skips itself with an
// error instead of timing an empty load.
Content& GetContent() {
  static Content content = [] {
    Content c;
    // The fixed seed gives the same sequence of draws on each run. Adding, removing or reordering
    // a draw below shifts all later values, and with them the size of both texts.
    std::mt19937 rng(5);
    std::vector<Record> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      Record& r = records[i];
      r.id = i + 1;
      r.score = static_cast<int32_t>(rng() % 2000000) - 1000000;
      // Ranges from 0.5 to 1562.984375 (99999 / 64 + 0.5). Steps of 1/64 are exact in a float; the
      // weight below, in steps of 1/1000, mostly is not.
      r.speed = static_cast<float>(rng() % 100000) / 64.0f + 0.5f;
      r.weight = -static_cast<float>(rng() % 100000) / 1000.0f - 0.25f;
      r.visible = true;
      r.name = std::string(kWords[rng() % 16]) + " " + std::to_string(i);
      r.note = std::string(kWords[rng() % 16]) + " and " + kWords[rng() % 16];
      for (uint8_t& t : r.tint) t = static_cast<uint8_t>(rng() % 255 + 1);
      r.tint[3] = 255;  // the text form writes no alpha
      for (int v = 0; v < kValues; ++v) r.values.push_back(static_cast<int32_t>(rng() % 100000) + 1);
    }
    CBenchBook book;
    // The casts rely on both names being registered as ArrayProperty. One property object serves
    // every instance of its class, so SetCount is told which object's array to size.
    auto* array = static_cast<ArrayProperty*>(CBenchBook::SGetClassInfo()->FindProperty("Records"));
    auto* values = static_cast<ArrayProperty*>(CBenchRecord::SGetClassInfo()->FindProperty("Values"));
    // Must come before the loop, which indexes m_pRecords directly. The same holds for each
    // record's own values further down.
    array->SetCount(&book, kRecords);
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < kRecords; ++i) {
      const Record& r = records[i];
      CBenchRecord& o = book.m_pRecords[i];
      o.m_Id = r.id;
      o.m_Score = r.score;
      o.m_Speed = r.speed;
      o.m_Weight = r.weight;
      o.m_Visible = r.visible ? 1 : 0;
      o.m_Name = r.name.c_str();
      o.m_Note = r.note.c_str();
      o.m_Tint.Set(r.tint[0], r.tint[1], r.tint[2], r.tint[3]);
      values->SetCount(&o, kValues);
      for (int v = 0; v < kValues; ++v) o.m_pValues[v] = r.values[v];
      // A braced list of pairs that start with a string becomes a JSON object, while the three
      // bare tint numbers become an array. The floats are stored as doubles, so a weight can be
      // dumped with many more digits than a float needs.
      list.push_back({{"Id", r.id},
                      {"Score", r.score},
                      {"Speed", r.speed},
                      {"Weight", r.weight},
                      {"Visible", r.visible},
                      {"Name", r.name},
                      {"Note", r.note},
                      {"Tint", {r.tint[0], r.tint[1], r.tint[2]}},
                      {"Values", r.values}});
    }
    {
      // A file that keeps no references, as a level's text is written.
      CObjectFile file;
      auto* memory = new CMemoryFile;
      file.OpenOnStream(memory, kOpenWrite, true);
      book.WriteText(&file, true);
      file.FinishReferences();
      // The bytes are copied out after FinishReferences and inside this block, while the file and
      // its memory stream still exist.
      c.text.assign(reinterpret_cast<const char*>(memory->GetBuffer()), memory->GetSize());
    }
    // The doubled braces make an object with the single key "Records". Without arguments, dump
    // writes no indentation or line breaks, so the JSON is compact.
    c.json = nlohmann::json{{"Records", list}}.dump();
    // The engine's text reads back to the same records (floats to the text's six digits).
    {
      std::unique_ptr<CObject> read(
          CreateObjectFromMemory(c.text.data(), static_cast<uint32_t>(c.text.size())));
      auto* back = dynamic_cast<CBenchBook*>(read.get());
      // A null result, an object of another class and a wrong record count all end here, before
      // any record is indexed.
      if (back == nullptr || back->m_RecordCount != kRecords) return c;
      for (int i = 0; i < kRecords; ++i) {
        const Record& r = records[i];
        const CBenchRecord& o = back->m_pRecords[i];
        // The tolerance allows for the rounding in the text: 1562.984375 written with six digits
        // is 1562.98, about 0.0044 away and within 0.01. Integers, strings, colours and values
        // must match exactly.
        const bool same = o.m_Id == r.id && o.m_Score == r.score && std::fabs(o.m_Speed - r.speed) < 0.01f &&
                          std::fabs(o.m_Weight - r.weight) < 0.01f && (o.m_Visible != 0) == r.visible &&
                          r.name == o.m_Name.GetText() && r.note == o.m_Note.GetText() &&
                          o.m_Tint.GetRed() == r.tint[0] && o.m_Tint.GetGreen() == r.tint[1] &&
                          o.m_Tint.GetBlue() == r.tint[2] && o.m_ValueCount == kValues &&
                          std::equal(r.values.begin(), r.values.end(), o.m_pValues);
        if (!same) return c;
      }
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "trovel-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The folder
    // name is stored only after it succeeds, which keeps the destructor from removing a folder
    // that was not made here.
    if (mkdtemp(pattern.data()) == nullptr) return c;
    c.folder = pattern;
    c.textPath = c.folder + "/Book.txt";
    c.jsonPath = c.folder + "/Book.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file. Both files are therefore closed before any benchmark opens them.
    std::ofstream(c.textPath, std::ios::binary) << c.text;
    std::ofstream(c.jsonPath, std::ios::binary) << c.json;
    c.ok = true;
    return c;
  }();
  return content;
}

// Call once after the loop, with the size of one text. Bytes are multiplied by the iterations to
// give a rate, "MB" is the plain size of one text (1,100,000 bytes show as 1.1), and "records/s"
// is divided by the elapsed time.
void Finish(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
  state.counters["MB"] = double(bytes) / 1e6;
  state.counters["records/s"] =
      benchmark::Counter(double(kRecords) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Checks a loaded object and takes ownership of it: it is deleted whether or not the check passes,
// and null is accepted and fails. Callers use it inside the timed loop, so destroying the objects
// is part of each engine-object row. After false the caller must leave the loop, because the run
// has been marked as skipped.
bool Loaded(benchmark::State& state, CObject* object) {
  auto* book = dynamic_cast<CBenchBook*>(object);
  // The order of the tests matters: the last record may be indexed only once the count is known to
  // match. Looking at that one record shows that the load reached the end without adding a full
  // comparison to the timing.
  const bool ok = book != nullptr && book->m_RecordCount == kRecords &&
                  book->m_pRecords[kRecords - 1].m_ValueCount == kValues;
  delete object;
  if (!ok) state.SkipWithError("the text did not load");
  return ok;
}

void EngineTextFromMemory(benchmark::State& state) {
  Content& c = GetContent();
  if (!c.ok) return state.SkipWithError("no content");
  for (auto _ : state) {
    if (!Loaded(state, CreateObjectFromMemory(c.text.data(), static_cast<uint32_t>(c.text.size())))) return;
  }
  Finish(state, c.text.size());
}
BENCHMARK(EngineTextFromMemory)->Unit(benchmark::kMillisecond);

void EngineTextFromDisk(benchmark::State& state) {
  Content& c = GetContent();
  if (!c.ok) return state.SkipWithError("no content");
  const DString path(c.textPath.c_str());
  for (auto _ : state) {
    // 0x20: the name is a host path, used unchanged.
    if (!Loaded(state, LoadObjectFromFile(path, kOpenUnchangedName, false, nullptr, false))) return;
  }
  Finish(state, c.text.size());
}
BENCHMARK(EngineTextFromDisk)->Unit(benchmark::kMillisecond);

// The same file read line by line through the plain file stream (no whole-file load).
void EngineTextFromDiskStream(benchmark::State& state) {
  Content& c = GetContent();
  if (!c.ok) return state.SkipWithError("no content");
  for (auto _ : state) {
    // A new file object is opened in each iteration, so reading starts at the beginning again and
    // the cost of opening is timed too.
    CObjectFile file;
    if (!file.Open(c.textPath.c_str(), kOpenRead | kOpenUnchangedName, true)) {
      return state.SkipWithError("the file does not open");
    }
    if (!Loaded(state, CreateObjectFromFile(&file))) return;
  }
  Finish(state, c.text.size());
}
BENCHMARK(EngineTextFromDiskStream)->Unit(benchmark::kMillisecond);

// Returns the whole file as bytes, or an empty string if it cannot be opened. Both JSON parsers
// reject empty input, so a missing file shows up as a failed load.
std::string ReadWhole(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    // The second resize trims the string to what was really read, in case fread returns less than
    // the measured size.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
  }
  return bytes;
}

// Returns false for a parse error, a root that is not an object or a wrong record count. Member
// names and types are taken for granted: RapidJSON's accessors assert on a mismatch instead of
// reporting it, so the keys must stay those GetContent writes.
bool RapidFill(const std::string& json, std::vector<Record>& out) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  if (doc.HasParseError() || !doc.IsObject()) return false;
  const auto& list = doc["Records"];
  // The caller passes the same vector each time. Clearing keeps its capacity, so reserve allocates
  // only on the first pass, while the strings and value lists inside the records are built anew.
  out.clear();
  out.reserve(list.Size());
  for (const auto& item : list.GetArray()) {
    Record& r = out.emplace_back();
    r.id = item["Id"].GetInt();
    r.score = item["Score"].GetInt();
    r.speed = item["Speed"].GetFloat();
    r.weight = item["Weight"].GetFloat();
    r.visible = item["Visible"].GetBool();
    r.name.assign(item["Name"].GetString(), item["Name"].GetStringLength());
    r.note.assign(item["Note"].GetString(), item["Note"].GetStringLength());
    const auto& tint = item["Tint"];
    for (int i = 0; i < 3; ++i) r.tint[i] = static_cast<uint8_t>(tint[i].GetUint());
    r.tint[3] = 255;
    for (const auto& v : item["Values"].GetArray()) r.values.push_back(v.GetInt());
  }
  return out.size() == kRecords;
}

// The same parse filling the engine's own objects, as the text reader does: a book made by the
// class registry, its record array sized through the array property, strings into DStrings.
CBenchBook* RapidFillObjects(const rapidjson::Document& doc) {
  if (doc.HasParseError() || !doc.IsObject()) return nullptr;
  const auto& list = doc["Records"];
  // Function statics, so the two lookups by name happen once and are not repeated in each timed
  // iteration.
  static auto* array = static_cast<ArrayProperty*>(CBenchBook::SGetClassInfo()->FindProperty("Records"));
  static auto* values = static_cast<ArrayProperty*>(CBenchRecord::SGetClassInfo()->FindProperty("Values"));
  auto* book = static_cast<CBenchBook*>(CBenchBook::SGetClassInfo()->CreateObject());
  // Sizes the array from the JSON list, so the running index below stays inside it, at one record
  // for each list item.
  array->SetCount(book, list.Size());
  uint32_t i = 0;
  for (const auto& item : list.GetArray()) {
    CBenchRecord& o = book->m_pRecords[i++];
    o.m_Id = item["Id"].GetInt();
    o.m_Score = item["Score"].GetInt();
    o.m_Speed = item["Speed"].GetFloat();
    o.m_Weight = item["Weight"].GetFloat();
    o.m_Visible = item["Visible"].GetBool() ? 1 : 0;
    o.m_Name.SetTextMeasured(item["Name"].GetString(), item["Name"].GetStringLength());
    o.m_Note.SetTextMeasured(item["Note"].GetString(), item["Note"].GetStringLength());
    const auto& tint = item["Tint"];
    o.m_Tint.Set(static_cast<uint8_t>(tint[0].GetUint()), static_cast<uint8_t>(tint[1].GetUint()),
                 static_cast<uint8_t>(tint[2].GetUint()), 255);
    const auto& numbers = item["Values"];
    values->SetCount(&o, numbers.Size());
    for (uint32_t v = 0; v < numbers.Size(); ++v) o.m_pValues[v] = numbers[v].GetInt();
  }
  return book;
}

CBenchBook* RapidFillObjects(const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  return RapidFillObjects(doc);
}

// The file parsed as it is read, through RapidJSON's own buffered file stream with a block of the
// size the engine's host-file stream reads ahead: the rival of the engine's line-by-line read.
CBenchBook* RapidFillObjectsFromStream(const std::string& path) {
  std::FILE* handle = std::fopen(path.c_str(), "rb");
  if (handle == nullptr) return nullptr;
  // Static, so the 64 KiB stay off the stack and are reused by each call. Two calls must not run
  // at the same time, since they would share the block.
  static char block[65536];
  rapidjson::FileReadStream stream(handle, block, sizeof block);
  rapidjson::Document doc;
  doc.ParseStream(stream);
  // The file can be closed before the fill: ParseStream copies strings into the document, which
  // then needs neither the handle nor the block.
  std::fclose(handle);
  return RapidFillObjects(doc);
}

enum class Source { kMemory, kDisk, kDiskStream };

// The source is a template argument, so the choice is settled at compile time. A file that does
// not open or parse yields a null book, which Loaded turns into a skipped run.
template <Source kSource>
void RapidObjectsLoad(benchmark::State& state) {
  Content& c = GetContent();
  if (!c.ok) return state.SkipWithError("no content");
  for (auto _ : state) {
    CBenchBook* book = kSource == Source::kMemory ? RapidFillObjects(c.json)
                       : kSource == Source::kDisk ? RapidFillObjects(ReadWhole(c.jsonPath))
                                                  : RapidFillObjectsFromStream(c.jsonPath);
    if (!Loaded(state, book)) return;
  }
  Finish(state, c.json.size());
}
BENCHMARK(RapidObjectsLoad<Source::kMemory>)
    ->Name("RapidJsonObjectsFromMemory")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RapidObjectsLoad<Source::kDisk>)->Name("RapidJsonObjectsFromDisk")->Unit(benchmark::kMillisecond);
BENCHMARK(RapidObjectsLoad<Source::kDiskStream>)
    ->Name("RapidJsonObjectsFromDiskStream")
    ->Unit(benchmark::kMillisecond);

// The false argument turns parse exceptions off, so bad input comes back as a discarded value and
// is tested for. The at() calls still throw if a key is missing.
bool NlohmannFill(const std::string& json, std::vector<Record>& out) {
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) return false;
  const auto& list = doc.at("Records");
  out.clear();
  out.reserve(list.size());
  for (const auto& item : list) {
    Record& r = out.emplace_back();
    r.id = item.at("Id").get<int32_t>();
    r.score = item.at("Score").get<int32_t>();
    r.speed = item.at("Speed").get<float>();
    r.weight = item.at("Weight").get<float>();
    r.visible = item.at("Visible").get<bool>();
    r.name = item.at("Name").get<std::string>();
    r.note = item.at("Note").get<std::string>();
    const auto& tint = item.at("Tint");
    for (int i = 0; i < 3; ++i) r.tint[i] = tint.at(static_cast<size_t>(i)).get<uint8_t>();
    r.tint[3] = 255;
    r.values = item.at("Values").get<std::vector<int32_t>>();
  }
  return out.size() == kRecords;
}

// Runs either parser from memory or from disk. The disk form calls ReadWhole inside the loop, so
// file reading is timed along with parsing, and the records vector lives outside the loop so that
// its storage is reused.
template <bool (*Fill)(const std::string&, std::vector<Record>&), bool kFromDisk>
void JsonLoad(benchmark::State& state) {
  Content& c = GetContent();
  if (!c.ok) return state.SkipWithError("no content");
  std::vector<Record> records;
  for (auto _ : state) {
    const bool ok = kFromDisk ? Fill(ReadWhole(c.jsonPath), records) : Fill(c.json, records);
    if (!ok) return state.SkipWithError("the JSON did not load");
    benchmark::DoNotOptimize(records.data());
  }
  Finish(state, c.json.size());
}
BENCHMARK(JsonLoad<RapidFill, false>)->Name("RapidJsonFromMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(JsonLoad<RapidFill, true>)->Name("RapidJsonFromDisk")->Unit(benchmark::kMillisecond);
BENCHMARK(JsonLoad<NlohmannFill, false>)->Name("NlohmannJsonFromMemory")->Unit(benchmark::kMillisecond);
BENCHMARK(JsonLoad<NlohmannFill, true>)->Name("NlohmannJsonFromDisk")->Unit(benchmark::kMillisecond);

}  // namespace benchtext
