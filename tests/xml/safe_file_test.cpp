#include "xml/safe_file.h"

#include <sys/stat.h>

#include "support/unit_test.h"
#include "xml/xml_helpers.h"

namespace {

// Sees each step of a save before it happens, and makes it fail by returning false.
std::function<bool(const std::string& step)> BeforeStep;

bool Fails(const std::string& step) {
  if (!BeforeStep || BeforeStep(step)) return false;
  errno = EIO;
  return true;
}

}  // namespace

extern "C" {
int __real_fsync(int);
int __real_rename(const char*, const char*);
int __real_unlink(const char*);

int __wrap_fsync(int descriptor) {
  struct stat status {};
  fstat(descriptor, &status);
  return Fails(S_ISDIR(status.st_mode) ? "flush directory" : "flush file") ? -1 : __real_fsync(descriptor);
}
int __wrap_rename(const char* from, const char* to) {
  return Fails(std::string("rename ") + from) ? -1 : __real_rename(from, to);
}
int __wrap_unlink(const char* name) { return Fails(std::string("delete ") + name) ? -1 : __real_unlink(name); }
}

namespace test {
namespace {

namespace fs = std::filesystem;
using standin::WriteFile;

class SafeFile : public UnitTest {
 protected:
  ~SafeFile() override { BeforeStep = nullptr; }

  static std::optional<std::string> Save(const std::string& content) {
    XMLDocument document;
    XmlAppendChild(document, "hxRoot").SetText(content.c_str());
    return SaveFileSafe(document, "f");
  }

  static std::string Load(const std::string& name = "f") {
    XMLDocument document;
    const XMLElement* root = LoadFileWithBackup(document, name);
    return root != nullptr ? root->GetText() : "nothing";
  }

  static Texts Files() {
    Texts names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    return names;
  }
};

TEST_F(SafeFile, TheFileIsPrivateAndEndsWithAZeroByte) {
  WriteFile("f.pending", "left by a crash, readable by all, and longer than the document");
  EXPECT_EQ(Save("new"), std::nullopt);
  EXPECT_THAT(Files(), ElementsAre("f"));
  EXPECT_EQ(standin::ReadFile("f"), std::string("<hxRoot>new</hxRoot>\n") + '\0');
  EXPECT_EQ(fs::status("f").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SafeFile, ASaveThatStopsAtAnyStepLeavesACompleteDocument) {
  ASSERT_EQ(Save("old"), std::nullopt);
  Texts steps;
  BeforeStep = [&](const std::string& step) {
    const std::string snapshot = "crash" + std::to_string(steps.size());
    fs::create_directory(snapshot);
    for (const char* name : {"f", "f.bak", "f.pending"}) {
      if (fs::exists(name)) fs::copy(name, snapshot);
    }
    steps.push_back(step);
    return true;
  };
  ASSERT_EQ(Save("new"), std::nullopt);
  BeforeStep = nullptr;

  int crash = 0;
  for (std::string& step : steps) step += ": " + Load(Fill("crash{}/f", crash++));
  EXPECT_THAT(steps, ElementsAre("flush file: old", "delete f.bak: old", "rename f: old", "rename f.pending: old",
                                 "flush directory: new", "delete f.bak: new"));
}

TEST_F(SafeFile, ASaveThatFailsSaysWhyAndLeavesTheOldFile) {
  ASSERT_EQ(Save("old"), std::nullopt);
  for (const std::string failing : {"flush file", "delete f.bak", "rename f", "rename f.pending"}) {
    BeforeStep = [&](const std::string& step) { return step != failing; };
    EXPECT_EQ(Save("new"), failing == "flush file" ? "write error 5" : "xml file swap failed");
    EXPECT_THAT(Files(), ElementsAre("f")) << failing;
    EXPECT_EQ(Load(), "old");
    BeforeStep = nullptr;
  }
  {
    const FullDisk disk(3);
    EXPECT_EQ(Save("new"), "write error 27");
  }
  fs::create_directory("f.pending");
  EXPECT_EQ(Save("new"), "create error 21");
  EXPECT_EQ(Load(), "old");
}

TEST_F(SafeFile, TheBackupStandsInForADamagedFileAndGoesBesideAGoodOne) {
  EXPECT_EQ(Load(), "nothing");
  EXPECT_THAT(Files(), IsEmpty());
  for (const auto& [content, expected] :
       {std::pair{"<dama", "backup"}, {"<?xml version='1.0'?>", "backup"}, {"<hxRoot>good</hxRoot>", "good"}}) {
    WriteFile("f", content);
    WriteFile("f.bak", "<hxRoot>backup</hxRoot>");
    EXPECT_EQ(Load(), expected);
    EXPECT_THAT(Files(), ElementsAre("f"));
    EXPECT_EQ(Load(), expected);
  }
}

}  // namespace
}  // namespace test
