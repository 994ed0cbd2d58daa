#include "plugin_library.h"

#include <dlfcn.h>

#include <stdexcept>

#include "raw_record.h"
#include "recorder.h"

namespace standin {
namespace {

Outcome Call(std::int32_t (*entry)(void*, void*), Record request, std::size_t statusOffset) {
  Record state;
  const auto untouched = FieldAt<std::int32_t>(&state, statusOffset);
  const std::int32_t returned = entry(&request, &state);
  const auto status = FieldAt<std::int32_t>(&state, statusOffset);
  return {returned, status != untouched ? std::optional(status) : std::nullopt};
}

Record DataRequest(Payload data, std::uint64_t peer, bool direction) {
  Record request;
  SetFieldAt(&request, 12, direction);
  SetFieldAt(&request, 16, data.Length);
  SetFieldAt(&request, 24, data.Data);
  SetFieldAt(&request, 32, peer);
  return request;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string& path) : Handle(dlopen(path.c_str(), RTLD_NOW), dlclose) {}

PluginLibrary::Export PluginLibrary::Find(const char* name) const {
  void* address = Handle != nullptr ? dlsym(Handle.get(), name) : nullptr;
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the text is kept for each thread
  if (address == nullptr) throw std::runtime_error(std::string("cannot load the plug-in: ") + dlerror());
  return reinterpret_cast<Export>(address);
}

Record PluginLibrary::Load() const {
  Record request;
  Record descriptor;
  SetFieldAt(&request, 16, &Recorder::Callback);
  LoadExport(&request, &descriptor);
  return descriptor;
}

Outcome PluginLibrary::Open() const { return Call(OpenExport, {}, 12); }

Outcome PluginLibrary::Read(Payload data, std::uint64_t peer, bool direction) const {
  return Call(ReadExport, DataRequest(data, peer, direction), 24);
}

Outcome PluginLibrary::Write(Payload data, std::uint64_t peer, bool direction) const {
  return Call(WriteExport, DataRequest(data, peer, direction), 24);
}

Outcome PluginLibrary::Ioctl(std::uint32_t code, Payload data) const {
  Record request;
  SetFieldAt(&request, 8, code);
  SetFieldAt(&request, 24, data.Length);
  SetFieldAt(&request, 32, data.Data);
  return Call(IoctlExport, request, 12);
}

Outcome PluginLibrary::Seek() const { return Call(SeekExport, {}, 8); }

Outcome PluginLibrary::Close() const { return Call(CloseExport, {}, 8); }

Outcome PluginLibrary::Unload() const { return Call(UnloadExport, {}, 8); }

}  // namespace standin
