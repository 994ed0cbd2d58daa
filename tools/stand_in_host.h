#pragma once

#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_library.h"
#include "recorder.h"

namespace standin {

// The least that takes the recording server's place: it loads the library and lends it threads in the server's order.
// The plug-in keeps its files in the working directory.
class StandInHost {
 public:
  explicit StandInHost(const std::string& libraryPath) : Plugin(libraryPath) {}
  ~StandInHost() { Stop(); }

  // Load, the worker, Open and the pump. False when Open failed.
  bool Start();

  // The steps of Start, for those who want another order. StartPump needs the worker, and after it every Read is a
  // search.
  Record Load();
  void StartWorker();
  void StartPump();

  // Close, if there is a worker, and Unload. Returns the outcome of the worker's call. Start may follow again.
  Outcome Stop();

  Outcome Alarm(std::string_view document) const { return Plugin.Write(document); }
  Outcome Configure(std::string_view document) const { return Plugin.Ioctl(2, document); }
  Outcome System(std::string_view document) const { return Plugin.Ioctl(3, document); }
  Outcome Search(std::string_view document) const { return Plugin.Read(document); }

  Recorder Received;
  const PluginLibrary Plugin;

 private:
  bool Loaded = false;
  std::future<Outcome> Worker;
  std::vector<std::future<void>> Readers;
};

}  // namespace standin
