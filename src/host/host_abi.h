// The host's binary interface. The host owns these layouts: fields named Unused are never read or written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillon {

// The source of every message to the host, and the ID of the plug-in's own elements.
inline constexpr std::uint32_t QuillonModuleId = 0xA0000;

template <std::size_t Size>
using Bytes = std::array<std::uint8_t, Size>;

// From the plug-in to the host.

enum HostCommand : std::uint64_t {
  HostCommandQueryLogLevel = 1,
  HostCommandLogText = 0x1000002,
  HostCommandXmlDocument = 0x1000010,
  HostCommandReply = 0x4000010,
};

enum HostTarget : std::uint64_t {
  HostTargetStatus = 4,
  HostTargetLog = 64,
  HostTargetConfiguration = 256,
};

// It and its data are valid only during the call that carries it.
struct HostMessage {
  std::uint32_t Size = 224;
  std::uint32_t Version = 1;
  std::uint32_t Length = 0;
  Bytes<4> Zero12{};
  const char* Data = nullptr;
  std::uint64_t Source = QuillonModuleId;
  std::uint64_t Destination = 0;
  HostTarget Target{};
  HostCommand Command{};
  Bytes<8> Zero56{};
  std::uint64_t Level = 0;
  Bytes<152> Zero72{};
};
static_assert(sizeof(HostMessage) == 224);
static_assert(offsetof(HostMessage, Length) == 8);
static_assert(offsetof(HostMessage, Data) == 16);
static_assert(offsetof(HostMessage, Source) == 24);
static_assert(offsetof(HostMessage, Destination) == 32);
static_assert(offsetof(HostMessage, Target) == 40);
static_assert(offsetof(HostMessage, Command) == 48);
static_assert(offsetof(HostMessage, Level) == 64);

struct HostCallStatus {
  std::uint32_t Size = 12;
  std::uint32_t Version = 1;
  std::int32_t Result = 0;  // The host's answer: its log threshold for the query, otherwise an error code.
};
static_assert(sizeof(HostCallStatus) == 12);
static_assert(offsetof(HostCallStatus, Result) == 8);

// Synchronous, and called from many threads at once.
using HostCallback = std::int32_t (*)(HostMessage*, HostCallStatus*);

// From the host to the plug-in.

enum PluginStatus : std::int32_t {
  StatusDone = 0,
  StatusReadRefused = -1,
  StatusOpenFailed = -2,
  StatusNotSupported = -4,
  StatusAlarmSkipped = -5,
  StatusIoctlFailed = -6,
  StatusSearchSkipped = -7,
};

enum IoctlCode : std::uint32_t {
  IoctlRunDatabaseWorker = 1,
  IoctlConfigUpdate = 2,
  IoctlSystemDocument = 3,
};

struct LoadRequest {
  Bytes<16> Unused0;
  HostCallback Callback;
};
static_assert(offsetof(LoadRequest, Callback) == 16);

// What the properties and flags mean is known to the host alone.
struct PluginDescriptor {
  Bytes<8> Unused0;
  std::uint64_t ModuleId;
  std::array<std::uint64_t, 8> Properties;
  Bytes<16> Unused80;
  Bytes<6> Flags;
  Bytes<2> Unused102;
  PluginStatus Status;
};
static_assert(offsetof(PluginDescriptor, ModuleId) == 8);
static_assert(offsetof(PluginDescriptor, Properties) == 16);
static_assert(offsetof(PluginDescriptor, Flags) == 96);
static_assert(offsetof(PluginDescriptor, Status) == 104);

// The request of Read and Write. The data has no terminator.
struct DataRequest {
  Bytes<12> Unused0;
  std::uint8_t Direction;  // Non-zero for Read, zero for Write.
  Bytes<3> Unused13;
  std::int32_t Length;
  Bytes<4> Unused20;
  const char* Data;
  std::uint64_t PeerModule;  // Who asks, or who sent the document.
};
static_assert(offsetof(DataRequest, Direction) == 12);
static_assert(offsetof(DataRequest, Length) == 16);
static_assert(offsetof(DataRequest, Data) == 24);
static_assert(offsetof(DataRequest, PeerModule) == 32);

// The data has no terminator.
struct IoctlRequest {
  Bytes<8> Unused0;
  IoctlCode Code;
  Bytes<12> Unused12;
  std::int32_t Length;
  Bytes<4> Unused28;
  const char* Data;
};
static_assert(offsetof(IoctlRequest, Code) == 8);
static_assert(offsetof(IoctlRequest, Length) == 24);
static_assert(offsetof(IoctlRequest, Data) == 32);

// The state record of an export. Only the place of the status word differs between exports.
template <std::size_t StatusOffset>
struct CallState {
  Bytes<StatusOffset> Unused0;
  PluginStatus Status;
};
using PlainCallState = CallState<8>;     // Close, Seek, Unload
using ControlCallState = CallState<12>;  // Open, IOCTL
using DataCallState = CallState<24>;     // Read, Write
static_assert(offsetof(PlainCallState, Status) == 8);
static_assert(offsetof(ControlCallState, Status) == 12);
static_assert(offsetof(DataCallState, Status) == 24);

}  // namespace quillon
