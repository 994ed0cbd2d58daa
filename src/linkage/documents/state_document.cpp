/*
 * Writes the state report piece by piece into one string. The constructor stops inside the Events
 * start tag, the first child closes that tag, and Finish adds the end tag or, without children,
 * closes the element as empty. Finish comes last, since it moves the text out.
 */
#include "linkage/documents/state_document.h"

#include <array>
#include <charconv>
#include <utility>

#include "host/host_abi.h"

namespace quillon {

StateDocument::StateDocument(std::size_t expectedEvents) {
  constexpr std::size_t FrameBytes = 100;
  constexpr std::size_t EventBytes = 36;
  Text.reserve(FrameBytes + expectedEvents * EventBytes);
  Append(R"(<?xml version="1.0" encoding="UTF-8"?><hxRoot><Events ID=")", QuillonModuleId);
}

void StateDocument::Add(const EventLinkage& event) {
  BeginChild();
  Append(R"(<Event ID=")", event.ID);
  Text += event.Triggered ? R"(" Triggered="1"/>)" : R"(" Triggered="0"/>)";
}

void StateDocument::Add(const SourceGroup& group) {
  BeginChild();
  Append(R"(<SourceGroup ID=")", group.ID);
  Append(R"(" Alarm=")", group.Alarm ? 1 : 0);
  Append(R"(" Time=")", group.LastChange.Time);
  Append(R"(" Milliseconds=")", group.LastChange.Milliseconds);
  Text += R"("/>)";
}

std::string StateDocument::Finish() && {
  Text += HasChildren ? "</Events></hxRoot>" : R"("/></hxRoot>)";
  return std::move(Text);
}

void StateDocument::BeginChild() {
  if (!std::exchange(HasChildren, true)) Text += R"(">)";
}

void StateDocument::Append(std::string_view before, std::uint32_t number) {
  // The size includes the terminating null, so there are 11 places for at most 10 digits and
  // to_chars cannot run out of room.
  std::array<char, sizeof "4294967295"> digits;
  const char* end = std::to_chars(digits.begin(), digits.end(), number).ptr;
  Text += before;
  Text.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace quillon
