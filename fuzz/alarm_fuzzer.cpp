// Alarm and system documents, against a configuration with many kinds of source and action.
#include "fuzz_rig.h"
#include "linkage/documents/system_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The log and the known sources grow with every input, so the rig is replaced now and then.
  static std::optional<fuzz::Rig> rig;
  static int inputs = 0;
  if (inputs++ % 1000 == 0) rig.emplace().Manager.HandleConfigUpdate(fuzz::Seed("config/linkages.xml"));

  quillon::ReadServerMac(fuzz::TextOf(data, size));
  rig->Alarm(fuzz::TextOf(data, size));
  return 0;
}
