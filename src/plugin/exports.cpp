#include "plugin/exports.h"

#include <string_view>

#include "db/db_manager.h"
#include "host/host_link.h"
#include "plugin/message_pump.h"

namespace quillon {
namespace {

constexpr const char* PluginVersion = "20.09.8.0";

// Everything that lives from Load to Unload.
struct Plugin {
  hx::CEventsHelper EventsHelper;
  CDBManager Manager{EventsHelper};
  HostMessagePump Pump{Manager};

  // Closing begins first, so that a worker that is kept waiting cannot hold up a pump that waits for its queue.
  void Close() {
    Manager.BeginClosing();
    Pump.Stop();
    Pump.WaitStopped();
    Manager.Close();
  }
};

// Owned, and written by Load and Unload alone. It is a plain pointer because a host that exits without Unload must not
// have it destroyed under the threads that it lent.
Plugin* LoadedPlugin = nullptr;

std::string_view DataOf(const char* data, std::int32_t length) {
  return data != nullptr && length > 0 ? std::string_view(data, static_cast<std::size_t>(length)) : std::string_view();
}

void Describe(PluginDescriptor& descriptor) {
  descriptor.ModuleId = QuillonModuleId;
  descriptor.Properties = {0, 0, 0x7000010, 0, 0, 0, 0x1000000, 0};
  descriptor.Flags = {1, 0, 1, 1, 0, 0};
}

void SendModuleDescription() {
  XMLDocument document;
  XMLElement& root = XmlNewRoot(document);
  root.SetAttribute("Delta", 0);
  XMLElement& description = XmlAppendChild(XmlAppendChild(root, "Modules"), "Module");
  description.SetAttribute("Name", "Quillon");
  description.SetAttribute("ID", QuillonModuleId);
  description.SetAttribute("Version", PluginVersion);
  SendXmlDocument(document, HostTargetConfiguration);
}

// Logs why the request is skipped when the database cannot take it.
bool IsReadyFor(const char* request) {
  if (LoadedPlugin != nullptr && LoadedPlugin->Manager.IsOpen()) return true;
  HostLog(LogError, "Skipping %s - %s.", request,
          LoadedPlugin == nullptr ? "database manager missing" : "database not opened");
  return false;
}

// The status is written before the work that follows it, since the host may look at it from its callback. Each of
// these returns false when the export is to report its failure.

bool OpenPlugin(PluginStatus& status) {
  SendModuleDescription();
  if (LoadedPlugin == nullptr || !LoadedPlugin->Manager.IsOpen()) {
    HostLog(LogSevere, "Failed to open plugin.");
    return false;
  }
  status = StatusDone;
  return LoadedPlugin->Pump.RunOnOpen();
}

bool PumpOrSearch(const DataRequest& request, PluginStatus& status) {
  if (LoadedPlugin != nullptr && LoadedPlugin->Pump.Run()) return true;
  if (!IsReadyFor("search request")) return false;
  LoadedPlugin->Manager.ProcessSearchRequest(request.PeerModule, DataOf(request.Data, request.Length));
  status = StatusDone;
  return true;
}

bool QueueAlarm(const DataRequest& request, PluginStatus& status) {
  if (!IsReadyFor("incoming alarm")) return false;
  if (request.PeerModule == QuillonModuleId) return true;  // one of our own documents, passed back
  status = StatusDone;
  LoadedPlugin->Pump.Post(HostMessageKind::AlarmDocument, DataOf(request.Data, request.Length));
  return true;
}

bool Control(const IoctlRequest& request, PluginStatus& status) {
  if (LoadedPlugin == nullptr) {
    HostLog(LogError, "Ignoring IOCTL - database manager missing.");
    return false;
  }
  switch (request.Code) {
    case IoctlRunDatabaseWorker:
      if (!LoadedPlugin->Manager.WorkerMain()) {
        HostLog(LogError, "Terminating worker thread - database manager failed to start.");
        return false;
      }
      status = StatusDone;
      break;
    case IoctlConfigUpdate:
      if (!IsReadyFor("config update")) return false;
      status = StatusDone;
      LoadedPlugin->Pump.Post(HostMessageKind::ConfigUpdate, DataOf(request.Data, request.Length));
      break;
    case IoctlSystemDocument:
      status = StatusDone;
      LoadedPlugin->Pump.Post(HostMessageKind::SystemDocument, DataOf(request.Data, request.Length));
      break;
  }
  return true;
}

// Writes the failure status when the work returns false or throws.
template <typename Work>
std::int32_t RunExport(const char* name, PluginStatus& status, PluginStatus failure, const Work& work) {
  bool succeeded = false;
  RunGuarded(name, [&] { succeeded = work(); });
  if (!succeeded) status = failure;
  return 0;
}

}  // namespace
}  // namespace quillon

using namespace quillon;

std::int32_t Load(const LoadRequest* request, PluginDescriptor* descriptor) {
  PluginHostCallback = request->Callback;
  const bool loaded = RunGuarded("Load", [] { LoadedPlugin = new Plugin; });
  Describe(*descriptor);
  descriptor->Status = loaded ? StatusDone : StatusOpenFailed;
  return 0;
}

std::int32_t Open(const void*, ControlCallState* state) {
  return RunExport("Open", state->Status, StatusOpenFailed, [&] { return OpenPlugin(state->Status); });
}

std::int32_t Read(const DataRequest* request, DataCallState* state) {
  if (request->Direction == 0) {
    state->Status = StatusReadRefused;
    return -1;
  }
  return RunExport("Read", state->Status, StatusSearchSkipped, [&] { return PumpOrSearch(*request, state->Status); });
}

std::int32_t Write(const DataRequest* request, DataCallState* state) {
  if (request->Direction != 0) {
    state->Status = StatusNotSupported;
    return 0;
  }
  return RunExport("Write", state->Status, StatusAlarmSkipped, [&] { return QueueAlarm(*request, state->Status); });
}

std::int32_t IOCTL(const IoctlRequest* request, ControlCallState* state) {
  return RunExport("IOCTL", state->Status, StatusIoctlFailed, [&] { return Control(*request, state->Status); });
}

std::int32_t Seek(const void*, PlainCallState* state) {
  state->Status = StatusNotSupported;
  return 0;
}

std::int32_t Close(const void*, PlainCallState* state) {
  RunGuarded("Close", [] {
    if (LoadedPlugin != nullptr) LoadedPlugin->Close();
  });
  state->Status = StatusDone;
  return 0;
}

std::int32_t Unload(const void*, PlainCallState* state) {
  RunGuarded("Unload", [] {
    if (LoadedPlugin == nullptr) return;
    LoadedPlugin->Manager.StopExpectingWorker();
    LoadedPlugin->Close();  // in case the host did not
    delete LoadedPlugin;
    LoadedPlugin = nullptr;
  });
  state->Status = StatusDone;
  return 0;
}
