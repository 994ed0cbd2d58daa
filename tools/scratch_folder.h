#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace standin {

// A new, empty working directory for as long as the object lives.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

 private:
  std::filesystem::path Previous = std::filesystem::current_path();
  std::filesystem::path Folder;
};

// Both throw std::runtime_error on failure.
std::string ReadFile(const std::string& name);
void WriteFile(const std::string& name, std::string_view content);

}  // namespace standin
