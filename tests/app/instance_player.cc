// Plays one program instance for the two-process tests: starts with a launch key the
// way the program does (hand-off or claim), keeps a working folder and the instance
// lists, and writes every entry text handed to it into a file.
//
// Usage: instance_player FOLDER SETTINGS WORK_ROOT KEY TARGET MODE RECEIVED
// Prints "handed-off" and ends with 0 after a hand-off; otherwise prints
// "running ID WORKING_FOLDER" and polls until RECEIVED.stop exists (30 s at most).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/settings_folder.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "storage/working_folder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: instance_player FOLDER SETTINGS WORK_ROOT KEY TARGET MODE OUT\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const mz::SettingsFolder settings(argv[2]);
  const fs::path work_root = argv[3];
  const std::string key = argv[4];
  const std::string target = argv[5];
  const auto mode = static_cast<mz::OpeningMode>(std::stoi(argv[6]));
  const fs::path received = argv[7];

  auto start = mz::StartInstance(folder, key, target);
  if (!start.ok()) {
    std::fprintf(stderr, "%s\n", start.status().message().c_str());
    return 3;
  }
  if (start->handed_off) {
    std::printf("handed-off\n");
    return 0;
  }
  (void)settings.Prepare();
  auto lock = mz::InstanceLock::Acquire(folder);
  auto working = mz::WorkingFolder::Create(work_root, mz::LocalTime::Now());
  if (!lock.ok() || !working.ok()) {
    return 4;
  }
  auto alive = [&folder](std::string_view id) { return mz::IsInstanceAlive(folder, id); };
  const mz::LocalTime now = mz::LocalTime::Now();
  mz::SweepStaleWorkingFolders(settings.WorkingFolderJournal(), work_root, now, alive);
  (void)mz::RecordWorkingFolder(settings.WorkingFolderJournal(), working->path(), lock->id(), mode,
                                now);
  (void)mz::FindOpenBook(settings.OpenBookList(), key, alive);
  (void)mz::RecordOpenBook(settings.OpenBookList(), key, lock->id(), now);
  std::printf("running %s %s\n", lock->id().c_str(), working->path().c_str());
  std::fflush(stdout);

  fs::path stop = received;
  stop += ".stop";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(stop) && std::chrono::steady_clock::now() < deadline) {
    if (start->channel) {
      for (const std::string& text : start->channel->Poll()) {
        std::ofstream(received, std::ios::app) << "got:" << text << "\n";
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
