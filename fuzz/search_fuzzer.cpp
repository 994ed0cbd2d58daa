// Search requests against a small log. An input with a '|' is also taken as two polygons, since both sides of that
// comparison come from outside.
#include "db/search/polygon.h"
#include "fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::optional<fuzz::Rig> rig;
  if (!rig) {
    rig.emplace().Manager.HandleConfigUpdate(fuzz::Seed("config/linkages.xml"));
    rig->Alarm(fuzz::Seed("alarm/devices.xml"));
  }

  const std::string text(fuzz::TextOf(data, size));
  rig->Manager.ProcessSearchRequest(1, text);
  if (const std::size_t bar = text.find('|'); bar != std::string::npos) {
    hx_server::PolygonsIntersect(text.substr(0, bar), text.substr(bar + 1));
  }
  return 0;
}
