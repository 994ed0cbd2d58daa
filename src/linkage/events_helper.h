#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "host/host_link.h"
#include "host/tick.h"

namespace hx {

// The linkage configuration's link to the host and the clocks. Tests derive from it to move time. Any thread.
class CEventsHelper {
 public:
  virtual ~CEventsHelper() = default;

  virtual void SendXmlDocument(const std::string& text, quillon::HostTarget target) {
    quillon::SendXmlDocument(text, target);
  }

  // Unix seconds.
  virtual std::int64_t Now() const { return std::time(nullptr); }

  virtual std::uint32_t TickMs() const { return quillon::GetTickMs(); }
};

}  // namespace hx
