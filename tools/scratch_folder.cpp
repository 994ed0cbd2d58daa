#include "scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace standin {

ScratchFolder::ScratchFolder() {
  std::string name = std::filesystem::temp_directory_path() / "quillon-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create " + name);
  Folder = name;
  std::filesystem::current_path(Folder);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(Previous, ignored);
  std::filesystem::remove_all(Folder, ignored);
}

std::string ReadFile(const std::string& name) {
  const std::ifstream file(name, std::ios::binary);
  if (!file || std::filesystem::is_directory(name)) throw std::runtime_error("cannot read " + name);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void WriteFile(const std::string& name, std::string_view content) {
  if (!(std::ofstream(name, std::ios::binary) << content << std::flush))
    throw std::runtime_error("cannot write " + name);
}

}  // namespace standin
