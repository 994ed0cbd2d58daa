#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Every byte of a record that the plug-in has no business with holds this.
inline constexpr std::uint8_t Untouched = 0xAB;

struct Record {
  Record() { Bytes.fill(Untouched); }
  alignas(8) std::array<std::uint8_t, 128> Bytes;
};

struct Outcome {
  std::int32_t Returned = 0;
  std::optional<std::int32_t> Status;  // nothing when the status word was left alone

  bool operator==(const Outcome&) const = default;
};

inline constexpr Outcome Done{0, 0};

// The arguments of Read, Write and IOCTL.
struct Payload {
  Payload(std::string_view text) : Data(text.data()), Length(static_cast<std::int32_t>(text.size())) {}
  Payload(const char* data, std::int32_t length) : Data(data), Length(length) {}

  const char* Data;
  std::int32_t Length;
};

// The shared object and its eight exports, called one by one.
class PluginLibrary {
 public:
  // The module that alarms and searches come from unless another is named.
  static constexpr std::uint64_t PeerModule = 0x10000;

  // Throws std::runtime_error when the library or an export is missing.
  explicit PluginLibrary(const std::string& path);

  // Hands over the recorder's callback and returns the descriptor.
  Record Load() const;

  Outcome Open() const;
  Outcome Read(Payload data, std::uint64_t peer = PeerModule, bool direction = true) const;
  Outcome Write(Payload data, std::uint64_t peer = PeerModule, bool direction = false) const;
  Outcome Ioctl(std::uint32_t code, Payload data = {nullptr, 0}) const;
  Outcome Seek() const;
  Outcome Close() const;
  Outcome Unload() const;

 private:
  using Export = std::int32_t (*)(void*, void*);
  Export Find(const char* name) const;

  std::unique_ptr<void, int (*)(void*)> Handle;
  Export LoadExport = Find("Load");
  Export OpenExport = Find("Open");
  Export ReadExport = Find("Read");
  Export WriteExport = Find("Write");
  Export IoctlExport = Find("IOCTL");
  Export SeekExport = Find("Seek");
  Export CloseExport = Find("Close");
  Export UnloadExport = Find("Unload");
};

}  // namespace standin
