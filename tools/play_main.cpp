// Plays XML files to the plug-in and prints what comes back.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <span>
#include <stdexcept>

#include <tinyxml2.h>

#include "scratch_folder.h"
#include "stand_in_host.h"

namespace standin {
namespace {

using namespace std::chrono_literals;

constexpr const char* Usage = R"(Usage: quillon-play [OPTION...] STEP...
Loads the plug-in, takes the steps in order and prints what comes back. The plug-in keeps
quillon.xml and quillon.db in the working directory.

Steps:
  --config FILE    send a configuration update
  --system FILE    send the system document
  --alarm FILE     send an alarm
  --search FILE    send a search request
  --expect TEXT    wait until something that came back contains the text, and fail if nothing
                   does; right after a search, that search is repeated meanwhile

Options:
  --library FILE   the plug-in (default: libquillon.so beside this program)
  --log-level N    show log lines of this level and above (default: 50; 25 shows all)
  --help           show this text
)";

struct Step {
  std::string Option;
  std::string Argument;
  std::string Document;
};

struct Arguments {
  std::string Library = std::filesystem::read_symlink("/proc/self/exe").replace_filename("libquillon.so");
  std::uint64_t LogLevel = 50;
  std::vector<Step> Steps;
};

Arguments ParseArguments(std::span<char*> words) {
  Arguments arguments;
  for (; !words.empty(); words = words.subspan(2)) {
    const std::string option = words[0];
    const auto value = [&]() -> std::string {
      if (words.size() < 2) throw std::runtime_error(option + " needs a value");
      return words[1];
    };
    if (option == "--library") {
      arguments.Library = std::filesystem::absolute(value());
    } else if (option == "--log-level") {
      if (value().find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error(option + " needs a number");
      arguments.LogLevel = std::strtoull(value().c_str(), nullptr, 10);
    } else if (option == "--expect") {
      arguments.Steps.push_back({option, value()});
    } else if (option == "--config" || option == "--system" || option == "--alarm" || option == "--search") {
      arguments.Steps.push_back({option, value(), ReadFile(value())});
    } else {
      throw std::runtime_error("unknown option " + option + " (try --help)");
    }
  }
  return arguments;
}

// The document indented, without its declaration.
std::string Readable(const std::string& text) {
  tinyxml2::XMLDocument document;
  if (document.Parse(text.c_str()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr) return text + '\n';
  tinyxml2::XMLPrinter printer;
  document.RootElement()->Accept(&printer);
  return printer.CStr();
}

class Player {
 public:
  explicit Player(const Arguments& arguments) : LogLevel(arguments.LogLevel), Host(arguments.Library) {
    Host.Received.Observe([this](const Message& message) { Show(message); });
    if (!Host.Start()) throw std::runtime_error("the plug-in did not open");
    Settle();
  }

  void Play(const std::vector<Step>& steps) {
    const Step* previous = nullptr;
    for (const Step& step : steps) {
      if (step.Option == "--expect") {
        Expect(step.Argument, previous != nullptr && previous->Option == "--search" ? previous : nullptr);
      } else {
        Print("\n>> " + step.Option.substr(2) + ' ' + step.Argument + '\n');
        if (Send(step) != Done) throw std::runtime_error("the plug-in refused " + step.Argument);
        Settle();
      }
      previous = &step;
    }
  }

 private:
  Outcome Send(const Step& step) const {
    if (step.Option == "--config") return Host.Configure(step.Document);
    if (step.Option == "--system") return Host.System(step.Document);
    return step.Option == "--alarm" ? Host.Alarm(step.Document) : Host.Search(step.Document);
  }

  // The plug-in acknowledges nothing, so a step counts as over when it has fallen quiet.
  void Settle() const {
    while (Host.Received.WaitFor("", Host.Received.Count("") + 1, 200ms)) {
    }
  }

  // A search sees an alarm only once the worker has committed it.
  void Expect(const std::string& text, const Step* search) const {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!Host.Received.WaitFor(text, 1, 1s)) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("nothing came back with " + text);
      if (search != nullptr) Send(*search);
    }
  }

  void Show(const Message& message) {
    if (message.Via != Channel::Log) {
      const char* heading = message.Via == Channel::Reply    ? "<< reply\n"
                            : message.Via == Channel::Status ? "<< status\n"
                                                             : "<< configuration\n";
      Print(heading + Readable(message.Text));
    } else if (message.Level >= LogLevel) {
      const char* lineEnd = message.Text.ends_with('\n') ? "" : "\n";
      Print("<< log " + std::to_string(message.Level) + ": " + message.Text + lineEnd);
    }
  }

  void Print(const std::string& text) {
    const std::scoped_lock lock(OutputMutex);
    std::cout << text << std::flush;
  }

  std::uint64_t LogLevel;
  std::mutex OutputMutex;
  StandInHost Host;
};

}  // namespace
}  // namespace standin

int main(int argc, char** argv) try {
  const std::span<char*> words(argv + 1, argv + argc);
  if (words.empty() || std::ranges::find(words, std::string_view("--help")) != words.end()) {
    (words.empty() ? std::cerr : std::cout) << standin::Usage;
    return words.empty() ? 2 : 0;
  }
  const standin::Arguments arguments = standin::ParseArguments(words);
  standin::Player(arguments).Play(arguments.Steps);
} catch (const std::exception& error) {
  std::cerr << "quillon-play: " << error.what() << '\n';
  return 1;
}
