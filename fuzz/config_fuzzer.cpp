// Configuration updates, applied while events are on and others wait.
#include "fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string linkages = fuzz::Seed("config/linkages.xml");
  static const std::string alarms = fuzz::Seed("alarm/devices.xml");

  fuzz::Rig rig;
  rig.Manager.HandleConfigUpdate(linkages);
  rig.Alarm(alarms);
  rig.Manager.HandleConfigUpdate(fuzz::TextOf(data, size));
  rig.Alarm(alarms);

  // Whatever was saved, the next start must be able to load it.
  if (tinyxml2::XMLDocument().LoadFile("quillon.xml") != tinyxml2::XML_SUCCESS) std::abort();
  return 0;
}
