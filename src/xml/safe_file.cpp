#include "xml/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

namespace quillon {
namespace {

// The configuration holds webhook secrets.
constexpr mode_t OwnerOnly = S_IRUSR | S_IWUSR;

class Descriptor {
 public:
  Descriptor(const char* path, int flags) : Value(open(path, flags | O_CLOEXEC, OwnerOnly)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int Get() const { return Value; }
  bool Close() { return Value < 0 || close(std::exchange(Value, -1)) == 0; }

 private:
  int Value;
};

std::string SystemFailure(const char* what) {
  const int number = errno;
  return what + std::to_string(number);
}

std::optional<std::string> WriteToDisk(const std::string& name, std::string_view bytes) {
  Descriptor file(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (file.Get() < 0) return SystemFailure("create error ");
  // A file left by an interrupted save keeps its old mode. File systems without modes may refuse.
  fchmod(file.Get(), OwnerOnly);

  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t count = write(file.Get(), bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return SystemFailure("write error ");
    if (count == 0) return "only wrote " + std::to_string(written) + " of " + std::to_string(bytes.size()) + " bytes";
    written += static_cast<std::size_t>(count);
  }
  if (fsync(file.Get()) != 0) return SystemFailure("write error ");
  if (!file.Close()) return SystemFailure("close error ");
  return std::nullopt;
}

bool FlushDirectoryOf(const std::string& name) {
  const std::filesystem::path directory = std::filesystem::path(name).parent_path() / ".";
  const Descriptor descriptor(directory.c_str(), O_RDONLY | O_DIRECTORY);
  return descriptor.Get() >= 0 && fsync(descriptor.Get()) == 0;
}

bool SwapIn(const std::string& pending, const std::string& name) {
  const std::string backup = name + ".bak";
  if (unlink(backup.c_str()) != 0 && errno != ENOENT) return false;
  if (std::rename(name.c_str(), backup.c_str()) != 0 && errno != ENOENT) return false;
  if (std::rename(pending.c_str(), name.c_str()) != 0) {
    std::rename(backup.c_str(), name.c_str());
    return false;
  }
  // Until the new name is known to be on disk, the backup is the only copy that a power cut cannot take.
  if (FlushDirectoryOf(name)) unlink(backup.c_str());
  return true;
}

const tinyxml2::XMLElement* LoadRoot(tinyxml2::XMLDocument& document, const std::string& name) {
  return document.LoadFile(name.c_str()) == tinyxml2::XML_SUCCESS ? document.FirstChildElement("hxRoot") : nullptr;
}

}  // namespace

const tinyxml2::XMLElement* LoadFileWithBackup(tinyxml2::XMLDocument& document, const std::string& name) {
  const std::string backup = name + ".bak";
  if (const tinyxml2::XMLElement* root = LoadRoot(document, name)) {
    unlink(backup.c_str());
    return root;
  }
  const tinyxml2::XMLElement* root = LoadRoot(document, backup);
  if (root != nullptr) std::rename(backup.c_str(), name.c_str());
  return root;
}

std::optional<std::string> SaveFileSafe(const tinyxml2::XMLDocument& document, const std::string& name) {
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  const std::string_view textAndTerminator(printer.CStr(), static_cast<std::size_t>(printer.CStrSize()));

  const std::string pending = name + ".pending";
  std::optional<std::string> failure = WriteToDisk(pending, textAndTerminator);
  if (!failure && !SwapIn(pending, name)) failure = "xml file swap failed";
  if (failure) unlink(pending.c_str());
  return failure;
}

std::string UnusedSuffix(const std::vector<std::string>& names, std::int64_t number) {
  for (;; ++number) {
    std::string suffix = '.' + std::to_string(number);
    const auto isTaken = [&](const std::string& name) {
      std::error_code error;
      return std::filesystem::exists(std::filesystem::symlink_status(name + suffix, error));
    };
    if (std::ranges::none_of(names, isTaken)) return suffix;
  }
}

}  // namespace quillon
