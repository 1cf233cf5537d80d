// Which folder holds the launcher: beside the program as always, or the
// player's own folder when the program's folder is not the player's to
// write (an installed package). The whole start runs for each case, so the
// download's rules (the pin, the file put in place whole and executable)
// are seen to hold in the player's folder too.
#include <gtest/gtest.h>

#include <filesystem>

#include "launch/launcher.h"
#include "launch/launcher_folder.h"
#include "launch/launcher_pin.h"
#include "headless_test.h"
#include "launch_test_support.h"
#include "loopback_http_server.h"
#include "framework/core/runtime.h"

namespace {

namespace fs = std::filesystem;

TEST(LauncherFolder, PlayersFolderOnlyWhenTheProgramsIsNotWritableAndHoldsNoLauncher) {
  const struct {
    bool writable, readyBeside;
    const char* player;
    const char* chosen;
  } cases[] = {
      {true, false, "/home/p/.local/share/quorin-login", "/opt/q/bin"},
      {true, true, "/home/p/.local/share/quorin-login", "/opt/q/bin"},
      {false, true, "/home/p/.local/share/quorin-login", "/opt/q/bin"},
      {false, false, "/home/p/.local/share/quorin-login", "/home/p/.local/share/quorin-login"},
      {false, false, "", "/opt/q/bin"},  // no home: the download then says what failed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("writable ") + (c.writable ? "yes" : "no") + ", ready " + (c.readyBeside ? "yes" : "no") +
                 ", player folder '" + c.player + "'");
    EXPECT_EQ(LauncherDirectory("/opt/q/bin", c.writable, c.readyBeside, c.player), c.chosen);
  }
}

TEST(LauncherFolder, WritableMeansFilesCanBeMadeThere) {
  TempDir dir;
  WriteFileBytes(dir / "file", "x");
  EXPECT_TRUE(DirectoryWritable(dir.Path()));
  EXPECT_FALSE(DirectoryWritable(dir / "missing"));
  EXPECT_FALSE(DirectoryWritable(dir / "file"));
  EXPECT_FALSE(DirectoryWritable(""));
}

class LauncherFolderStart : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    m_launcher.body = ReadFileBytes(TestLauncherProgram());
    fs::create_directory(m_appDir);
    m_settings.appDirectory = m_appDir;
    m_settings.playerDirectory = m_player;
    m_settings.limits = LoopbackHttpLimits();
    m_settings.firstRetryPauseMs = kQuickRetryPauseMs;
    m_settings.pin = FileSha256(TestLauncherProgram());
  }

  TempDir m_root;
  TempDir m_work;
  ScopedCurrentDirectory m_cwd{m_work.Path()};
  std::string m_appDir = m_root / "usr games";
  std::string m_player = m_root / "home/.local/share/quorin-login";  // made when first needed
  std::string m_record = m_work / "record.json";
  ScopedEnvironment m_recordVariable{"QUORIN_TEST_LAUNCHER_RECORD", m_record.c_str()};
  ScriptedReply m_launcher;
  LaunchSettings m_settings;
};

// Program folder not writable (root owns it; the flag stands in for that,
// since root, who runs these tests, may write anywhere) unless the case
// says so.
TEST_F(LauncherFolderStart, TheLauncherIsFetchedToAndStartedFromTheFolderChosen) {
  const std::string matching = m_launcher.body;
  const std::string tampered = "#!/bin/sh\ntouch \"$QUORIN_TEST_LAUNCHER_RECORD.tampered\"\n";
  const struct {
    const char* name;
    bool writable;
    const std::string* beside;  // what lies beside the program, if anything
    const std::string* inPlayer;  // what lies in the player's folder, if anything
    bool fromPlayer;
    size_t requests;
  } cases[] = {
      {"installed without a launcher: fetched into the player's folder", false, nullptr, nullptr, true, 1},
      {"installed with its launcher: used as it is", false, &matching, nullptr, false, 0},
      {"the installed one fails the pin: the player's folder gets one that passes", false, &tampered, nullptr, true, 1},
      {"fetched before: started from the player's folder", false, nullptr, &matching, true, 0},
      {"fetched before, since tampered with: fetched again", false, nullptr, &tampered, true, 1},
      {"writable program folder: beside the program, as ever", true, nullptr, nullptr, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_root / "home");
    fs::remove_all(m_appDir);
    fs::create_directory(m_appDir);
    if (c.beside) WriteFileBytes(LauncherPathIn(m_appDir), *c.beside, 0755);
    if (c.inPlayer) {
      fs::create_directories(m_player);
      WriteFileBytes(LauncherPathIn(m_player), *c.inPlayer, 0755);
    }
    fs::remove(m_record);
    m_settings.appDirectoryWritable = c.writable;
    LoopbackHttpServer server({{kLauncherObjectPath, m_launcher}});
    m_settings.downloadUrl = server.Url(kLauncherObjectPath);

    StartGameWith(" ,id^7,auth_key^t&1&o&s", m_settings);
    ASSERT_EQ(QuitExitCode(), 16);
    ClearQuitRequest();
    Json::Value record = WaitForLauncherRecord(m_record);
    ASSERT_TRUE(record.isObject()) << "the launcher did not run";
    const std::string path = LauncherPathIn(c.fromPlayer ? m_player : m_appDir);
    EXPECT_EQ(record["exe"].asString(), path);
    EXPECT_EQ(record["command_line"].asString(), "\"" + path + "\" ,id^7,auth_key^t&1&o&s");
    EXPECT_EQ(record["cwd"].asString(), fs::canonical(m_work.Path()).string());
    EXPECT_TRUE(ReadFileBytes(path) == matching);
    EXPECT_EQ(FileMode(path), 0755u);
    EXPECT_EQ(server.Requests().size(), c.requests);
    EXPECT_FALSE(FileExists(m_record + ".tampered"));
    EXPECT_TRUE(backend->MessageBoxes().empty());
    if (c.fromPlayer) {
      EXPECT_EQ(FileMode(m_player), 0700u);
      EXPECT_EQ(DirectoryEntries(m_player), std::vector<std::string>{"tavrek_launch.exe"});  // nothing half made
      // What the package installed stays as it was.
      EXPECT_EQ(DirectoryEntries(m_appDir), c.beside ? std::vector<std::string>{"tavrek_launch.exe"}
                                                     : std::vector<std::string>{});
      if (c.beside) {
        EXPECT_TRUE(ReadFileBytes(LauncherPathIn(m_appDir)) == *c.beside);
      }
    } else {
      EXPECT_FALSE(FileExists(m_root / "home")) << "the player's folder is made only when it is used";
    }
  }
}

}  // namespace
