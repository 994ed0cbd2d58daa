// The documents that tests send, and a readable form of those that come back. Attributes stand in single quotes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

using Texts = std::vector<std::string>;

// Replaces each {} with the next argument.
std::string Substitute(std::string pattern, const Texts& values);
inline std::string ToText(const std::string& text) { return text; }
inline std::string ToText(std::int64_t number) { return std::to_string(number); }
template <typename... Values>
std::string Fill(const std::string& pattern, const Values&... values) {
  return Substitute(pattern, {ToText(values)...});
}

// Without the declaration and a bare hxRoot, and with single quotes.
std::string Plain(std::string document);
Texts Plain(Texts documents);

int Occurrences(const std::string& text, const std::string& part);

inline const std::string Always = "<Schedule><Entry FirstHour='0' LastHour='167' AlarmEnabled='3'/></Schedule>";

std::string Root(const std::string& content);
std::string Delta(const std::string& content, const std::string& settings = "");
std::string Event(const std::string& attributes, const std::string& source, const std::string& action = "",
                  const std::string& schedule = Always);
std::string Search(std::int64_t start, std::int64_t end, const std::string& sources);

// Alarm inputs and relays of device 1 of module 65536.
std::string Door(int number);
std::string DoorAlarm(int number, bool on, std::int64_t time, int milliseconds = 0);
std::string Relay(int number);
std::string RelayCommand(int number, bool on, std::int64_t time, int eventId, int milliseconds = 0);

// Analytics rules of input 2 of device 1 of module 196608.
std::string Rule(int id, const std::string& metadata = "");
std::string RuleAlarm(int id, bool on, std::int64_t time, const std::string& metadata = "");
std::string Pair(const std::string& key, const std::string& value);

std::string Webhook(const std::string& target, const std::string& route);

// A source group, as a source and as a definition. Each member is a chain.
std::string Group(int id);
std::string GroupOf(int id, bool any, const Texts& members);
std::string Inverted(std::string chain);

std::string Cases(const std::string& caseId, const std::string& bookmarks);
std::string Bookmark(const std::string& id, std::int64_t start, std::int64_t end, const std::string& resources);

}  // namespace test
