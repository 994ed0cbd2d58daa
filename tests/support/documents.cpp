#include "support/documents.h"

#include <algorithm>

namespace test {

std::string Substitute(std::string pattern, const Texts& values) {
  std::size_t position = 0;
  for (const std::string& value : values) {
    position = pattern.find("{}", position);
    pattern.replace(position, 2, value);
    position += value.size();
  }
  return pattern;
}

std::string Plain(std::string document) {
  const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  if (!document.starts_with(declaration)) return "no declaration: " + document;
  document.erase(0, declaration.size());
  if (document.starts_with("<hxRoot>")) document = document.substr(8, document.size() - 8 - 9);
  std::ranges::replace(document, '"', '\'');
  return document;
}

Texts Plain(Texts documents) {
  for (std::string& document : documents) document = Plain(document);
  return documents;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Root(const std::string& content) { return "<hxRoot>" + content + "</hxRoot>"; }

std::string Delta(const std::string& content, const std::string& settings) {
  return Fill("<hxRoot Delta='1'><Events ID='655360' {}>{}</Events></hxRoot>", settings, content);
}

std::string Event(const std::string& attributes, const std::string& source, const std::string& action,
                  const std::string& schedule) {
  return Fill("<Event {}>{}{}{}</Event>", attributes, source, action.empty() ? "" : "<Action>" + action + "</Action>",
              schedule);
}

std::string Search(std::int64_t start, std::int64_t end, const std::string& sources) {
  return Fill("<hxRoot Type='1' Start='{}' End='{}'><Events>{}</Events></hxRoot>", start, end, sources);
}

namespace {

std::string Trigger(const std::string& content) {
  return "<Devices ID='65536'><Device Number='1'><Trigger>" + content + "</Trigger></Device></Devices>";
}

std::string Camera(const std::string& content) {
  return "<Analytics ID='196608'><Device Number='1'><Input Number='2'>" + content + "</Input></Device></Analytics>";
}

}  // namespace

std::string Door(int number) { return Trigger(Fill("<Input Number='{}' Alarm='1'/>", number)); }

std::string DoorAlarm(int number, bool on, std::int64_t time, int milliseconds) {
  return Root(
      Trigger(Fill("<Input Number='{}' Alarm='{}' Time='{}' Milliseconds='{}'/>", number, on, time, milliseconds)));
}

std::string Relay(int number) { return Trigger(Fill("<Output Number='{}'/>", number)); }

std::string RelayCommand(int number, bool on, std::int64_t time, int eventId, int milliseconds) {
  return Trigger(Fill("<Output Number='{}' Time='{}' Milliseconds='{}' Action='{}' Alarm='{}'/>", number, time,
                      milliseconds, eventId, on));
}

std::string Rule(int id, const std::string& metadata) {
  return Camera(metadata.empty() ? Fill("<Rule ID='{}'/>", id) : Fill("<Rule ID='{}'>{}</Rule>", id, metadata));
}

std::string RuleAlarm(int id, bool on, std::int64_t time, const std::string& metadata) {
  return Root(Camera(Fill("<Rule ID='{}' Alarm='{}' Time='{}'>{}</Rule>", id, on, time, metadata)));
}

std::string Pair(const std::string& key, const std::string& value) {
  return Fill("<EventMetadata Key='{}' Value='{}'/>", key, value);
}

std::string Webhook(const std::string& target, const std::string& route) {
  return Fill("<Webhooks ID='655360'><Target ID='{}'><Route ID='{}'/></Target></Webhooks>", target, route);
}

std::string Group(int id) { return Fill("<SourceGroup ID='{}'/>", id); }

std::string GroupOf(int id, bool any, const Texts& members) {
  std::string entries;
  for (const std::string& member : members) entries += "<Entry>" + member + "</Entry>";
  return Fill("<SourceGroup ID='{}' Name='group' Any='{}'>{}</SourceGroup>", id, any, entries);
}

std::string Inverted(std::string chain) { return chain.insert(chain.find('>'), " Inverse='1'"); }

std::string Cases(const std::string& caseId, const std::string& bookmarks) {
  return Fill("<Cases><Case ID='{}'>{}</Case></Cases>", caseId, bookmarks);
}

std::string Bookmark(const std::string& id, std::int64_t start, std::int64_t end, const std::string& resources) {
  return Fill("<Bookmark ID='{}' Name='{}' Start='{}' End='{}'><Events ID='655360'>{}</Events></Bookmark>", id, id,
              start, end, resources);
}

}  // namespace test
